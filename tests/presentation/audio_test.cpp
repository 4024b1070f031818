#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "ogg_write.h"
#include "presentation/audio.h"
#include "support/audio_clips.h"
#include "support/scratch.h"

// The mixer runs on SDL's dummy driver with the device paused; each test
// calls the callback itself and compares what it mixed with a reference
// decode of the same fixture file.

static const int FRAMES = 2048;                 // frames per callback

static int saturate(int v)
{
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

class Audio : public ::testing::Test
{
protected:
    std::string dir;

    void SetUp() override
    {
        dir = scratch_case_dir();
        ASSERT_TRUE(fs_init("test_presentation"));
        ASSERT_TRUE(fs_add_path(dir.c_str()));
        config_init();
    }

    // Opens the (dummy) device and stops its own callbacks.
    void open_device()
    {
        audio_dummy_device();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        audio_init();
        SDL_PauseAudio(1);
        audio_volume(10, 10);
    }

    void TearDown() override
    {
        audio_free();
        SDL_Quit();
        fs_quit();
    }

    std::string host(const std::string &name) { return dir + "/" + name; }

    // Writes a fixture: a sine of the given frequency and amplitude per
    // channel (a frequency of 0 leaves that channel silent).
    void tone(const std::string &name, long frames, int channels,
              double hz0, double amp0, double hz1 = 0, double amp1 = 0)
    {
        std::vector<float> s((size_t) (frames * channels));
        for (long i = 0; i < frames; i++)
            for (int c = 0; c < channels; c++)
            {
                double hz = c ? hz1 : hz0, a = c ? amp1 : amp0;
                s[i * channels + c] = (float) (a * sin(2.0 * M_PI * hz * i / 44100.0));
            }
        ASSERT_TRUE(ogg_write(host(name).c_str(), s.data(), frames, channels, 0.3f, 1));
    }

    void raw(const std::string &name, const std::string &bytes)
    {
        FILE *fp = fopen(host(name).c_str(), "wb");
        ASSERT_TRUE(fp);
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    }

    std::string contents(const std::string &name)
    {
        std::string bytes;
        FILE *fp = fopen(host(name).c_str(), "rb");
        int c;
        while (fp && (c = fgetc(fp)) != EOF)
            bytes.push_back((char) c);
        if (fp)
            fclose(fp);
        return bytes;
    }

    audio_clip decode(const std::string &name) { return audio_clip_decode(host(name)); }

    static std::vector<short> step(int frames = FRAMES)
    {
        std::vector<short> out((size_t) frames * 2, 12345);
        audio_step(NULL, (Uint8 *) out.data(), frames * 4);
        return out;
    }

    static void expect_silence(int callbacks)
    {
        for (int k = 0; k < callbacks; k++)
            for (short s : step())
                ASSERT_EQ(s, 0) << "callback " << k;
    }

    // Starts the file both as a sound and as the music at full gain, then
    // mixes a few callbacks.
    static void play_everywhere(const std::string &name, int callbacks)
    {
        audio_play(name.c_str(), 1.0f);
        audio_music_fade_to(name.c_str(), 0.0f);
        for (int k = 0; k < callbacks; k++)
            step();
    }
};

// Left and right sample of frame i of a clip as the mixer feeds them.
static short left(const audio_clip &c, long i)  { return c.s[(size_t) (i * c.channels)]; }
static short right(const audio_clip &c, long i) { return c.s[(size_t) (i * c.channels + c.channels - 1)]; }

TEST_F(Audio, MonoSoundFeedsBothChannelsAtItsGain)
{
    tone("mono.ogg", 3000, 1, 440, 0.8);
    audio_clip ref = decode("mono.ogg");
    open_device();

    audio_play("mono.ogg", 0.5f);
    std::vector<short> out = step();

    for (long i = 0; i < FRAMES; i++)
    {
        int k = (int) (left(ref, i) * 0.5f);
        ASSERT_EQ(out[i * 2 + 0], k) << i;
        ASSERT_EQ(out[i * 2 + 1], k) << i;
    }
}

TEST_F(Audio, StereoSoundKeepsItsChannels)
{
    tone("stereo.ogg", 3000, 2, 440, 0.7, 0, 0);
    tone("right.ogg", 3000, 2, 0, 0, 660, 0.7);
    audio_clip l = decode("stereo.ogg"), r = decode("right.ogg");
    open_device();

    audio_play("stereo.ogg", 1.0f);
    audio_play("right.ogg", 1.0f);
    std::vector<short> out = step();

    for (long i = 0; i < FRAMES; i++)
    {
        ASSERT_EQ(out[i * 2 + 0], saturate(left(l, i) + left(r, i))) << i;
        ASSERT_EQ(out[i * 2 + 1], saturate(right(l, i) + right(r, i))) << i;
    }
}

TEST_F(Audio, GainsOutsideZeroToOneAreClamped)
{
    tone("s.ogg", 3000, 1, 440, 0.8);
    audio_clip ref = decode("s.ogg");
    open_device();

    struct { float asked, played; } cases[] = {
        { 1.5f, 1.0f }, { -0.2f, 0.0f }, { NAN, 0.0f }, { INFINITY, 1.0f }, { 0.25f, 0.25f },
    };
    for (auto &c : cases)
    {
        audio_play("s.ogg", c.asked);      // restarts the same voice each time
        std::vector<short> out = step(256);
        for (long i = 0; i < 256; i++)
            ASSERT_EQ(out[i * 2], (int) (left(ref, i) * c.played)) << c.asked << " at " << i;
    }
}

TEST_F(Audio, VolumeSettingsScaleAndZeroSilencesWithoutStopping)
{
    tone("s.ogg", 20000, 1, 440, 0.8);
    audio_clip ref = decode("s.ogg");
    open_device();

    struct { int setting; float gain; } cases[] = {
        { 10, 1.0f }, { 6, 0.6f }, { 0, 0.0f }, { 15, 1.0f }, { -3, 0.0f }, { 3, 0.3f },
    };
    audio_play("s.ogg", 1.0f);
    long at = 0;
    for (auto &c : cases)
    {
        audio_volume(c.setting, 10);
        std::vector<short> out = step(512);
        for (long i = 0; i < 512; i++)
            ASSERT_EQ(out[i * 2], (int) (left(ref, at + i) * c.gain)) << c.setting << " at " << i;
        at += 512;
    }
}

TEST_F(Audio, ReplayingARunningSoundRestartsItInsteadOfDoublingIt)
{
    tone("s.ogg", 20000, 1, 440, 0.8);
    audio_clip ref = decode("s.ogg");
    open_device();

    audio_play("s.ogg", 1.0f);
    step(4410);                            // 0.1 s
    audio_play("s.ogg", 1.0f);
    std::vector<short> out = step();

    for (long i = 0; i < FRAMES; i++)
        ASSERT_EQ(out[i * 2], left(ref, i)) << i;
}

TEST_F(Audio, SoundEndingInABufferPlaysToItsEndThenLeaves)
{
    tone("short.ogg", 1000, 1, 440, 0.8);
    audio_clip ref = decode("short.ogg");
    ASSERT_EQ(ref.frames(), 1000);
    open_device();

    audio_play("short.ogg", 1.0f);
    std::vector<short> out = step();
    for (long i = 0; i < FRAMES; i++)
        ASSERT_EQ(out[i * 2], i < 1000 ? left(ref, i) : 0) << i;

    expect_silence(1);

    // The finished voice is gone: a new play starts from the beginning.
    audio_play("short.ogg", 1.0f);
    out = step(500);
    for (long i = 0; i < 500; i++)
        ASSERT_EQ(out[i * 2], left(ref, i)) << i;
}

TEST_F(Audio, LoudSoundsSaturateInsteadOfWrapping)
{
    tone("a.ogg", 3000, 1, 100, 0.99);
    tone("b.ogg", 3000, 1, 100, 0.99);
    audio_clip a = decode("a.ogg"), b = decode("b.ogg");
    open_device();

    audio_play("a.ogg", 1.0f);
    audio_play("b.ogg", 1.0f);
    std::vector<short> out = step();

    int highs = 0, lows = 0;
    for (long i = 0; i < FRAMES; i++)
    {
        ASSERT_EQ(out[i * 2], saturate(left(a, i) + left(b, i))) << i;
        highs += out[i * 2] == 32767;
        lows  += out[i * 2] == -32768;
    }
    EXPECT_GT(highs, 0);
    EXPECT_GT(lows, 0);
}

// A device buffer longer than the one the settings asked for is decoded in
// several reads, never past the end of the scratch buffer.
TEST_F(Audio, CallbackLongerThanTheScratchBufferIsMixedWhole)
{
    tone("s.ogg", 20000, 2, 440, 0.5, 550, 0.5);
    audio_clip ref = decode("s.ogg");
    config_set_d(CONFIG_AUDIO_BUFF, 0);
    open_device();

    audio_play("s.ogg", 1.0f);
    std::vector<short> out = step(8192);
    for (long i = 0; i < 8192; i++)
    {
        ASSERT_EQ(out[i * 2 + 0], left(ref, i)) << i;
        ASSERT_EQ(out[i * 2 + 1], right(ref, i)) << i;
    }
}

// Follows a music voice the way the mixer does: position in its looping
// clip, gain and gain change per frame, all in the mixer's float steps.
struct follow
{
    const audio_clip *c;
    long  pos  = 0;
    float amp  = 0.0f;
    float damp = 0.0f;

    void fade(float t, float sign) { damp = sign * (t > 0 ? 1.0f / (t * 44100) : 1.0f); }

    // Checks one callback's worth of output against this voice alone.
    void expect(const std::vector<short> &out, float vol = 1.0f)
    {
        for (size_t i = 0; i < out.size() / 2; i++)
        {
            float g = vol * amp;
            long  f = pos % c->frames();
            ASSERT_EQ(out[i * 2 + 0], (int) (left(*c, f) * g))  << "frame " << pos;
            ASSERT_EQ(out[i * 2 + 1], (int) (right(*c, f) * g)) << "frame " << pos;
            amp += damp;
            amp = amp < 0 ? 0 : (amp > 1 ? 1 : amp);
            pos++;
        }
    }
};

TEST_F(Audio, MusicStartsSilentAndFadesInOverItsTime)
{
    tone("m.ogg", 30000, 2, 220, 0.6, 330, 0.6);
    audio_clip ref = decode("m.ogg");
    open_device();

    audio_music_play("m.ogg");
    follow m{ &ref };
    m.expect(step());

    audio_music_fade_in(1.0f);
    m.fade(1.0f, +1);
    for (int k = 0; k < 24; k++)           // past one second
        m.expect(step());
    EXPECT_EQ(m.amp, 1.0f);
}

TEST_F(Audio, LoopingMusicWrapsWithinABufferWithoutAGap)
{
    tone("loop.ogg", 1000, 2, 441, 0.6, 882, 0.6);
    audio_clip ref = decode("loop.ogg");
    ASSERT_EQ(ref.frames(), 1000);
    open_device();

    audio_music_play("loop.ogg");
    audio_music_fade_in(0.0f);
    follow m{ &ref };
    m.fade(0.0f, +1);
    for (int k = 0; k < 3; k++)
        m.expect(step());
}

TEST_F(Audio, MusicVolumeScalesTheMusicOnly)
{
    tone("m.ogg", 30000, 2, 220, 0.6, 330, 0.6);
    audio_clip ref = decode("m.ogg");
    open_device();

    audio_volume(10, 6);
    audio_music_play("m.ogg");
    audio_music_fade_in(0.0f);
    follow m{ &ref };
    m.fade(0.0f, +1);
    m.expect(step(), 0.6f);
}

TEST_F(Audio, CrossFadeFallsLinearlyThenSwitchesAndRises)
{
    tone("a.ogg", 30000, 2, 220, 0.6, 330, 0.6);
    tone("b.ogg", 25000, 2, 440, 0.6, 550, 0.6);
    audio_clip ra = decode("a.ogg"), rb = decode("b.ogg");
    open_device();

    audio_music_play("a.ogg");
    audio_music_fade_in(0.0f);
    follow a{ &ra }, b{ &rb };
    a.fade(0.0f, +1);
    a.expect(step());
    ASSERT_EQ(a.amp, 1.0f);

    audio_music_fade_to("b.ogg", 2.0f);
    a.fade(2.0f, -1);

    // The old piece falls to 0 in 88200 frames; the callback in which it
    // gets there still belongs to it.
    long callbacks = 0;
    while (a.amp > 0.0f && !HasFatalFailure())
    {
        a.expect(step());
        callbacks++;
    }
    EXPECT_EQ(callbacks, (88200 + FRAMES - 1) / FRAMES);

    // From the next callback the new piece rises from its start over 2 s.
    b.fade(2.0f, +1);
    for (int k = 0; k < 45; k++)
        b.expect(step());
    EXPECT_EQ(b.amp, 1.0f);
}

TEST_F(Audio, FadeToThePlayingPieceDropsTheQueuedOneAndFadesBackIn)
{
    tone("a.ogg", 30000, 2, 220, 0.6, 330, 0.6);
    tone("b.ogg", 25000, 2, 440, 0.6, 550, 0.6);
    audio_clip ra = decode("a.ogg");
    open_device();

    audio_music_play("a.ogg");
    audio_music_fade_in(0.0f);
    follow a{ &ra };
    a.fade(0.0f, +1);
    a.expect(step());

    audio_music_fade_to("b.ogg", 1.0f);
    a.fade(1.0f, -1);
    a.expect(step());

    audio_music_fade_to("a.ogg", 1.0f);
    a.fade(1.0f, +1);
    a.expect(step());

    // With nothing queued, fading out to silence keeps the same piece.
    audio_music_fade_out(0.0f);
    a.fade(0.0f, -1);
    a.expect(step());
    audio_music_fade_in(0.0f);
    a.fade(0.0f, +1);
    a.expect(step());
}

TEST_F(Audio, SecondFadeToBeforeTheSwitchQueuesTheThirdPiece)
{
    tone("a.ogg", 30000, 2, 220, 0.6, 330, 0.6);
    tone("b.ogg", 25000, 2, 440, 0.6, 550, 0.6);
    tone("c.ogg", 25000, 2, 660, 0.6, 770, 0.6);
    audio_clip ra = decode("a.ogg"), rc = decode("c.ogg");
    open_device();

    audio_music_play("a.ogg");
    audio_music_fade_in(0.0f);
    follow a{ &ra }, c{ &rc };
    a.fade(0.0f, +1);
    a.expect(step());

    audio_music_fade_to("b.ogg", 0.1f);
    audio_music_fade_to("c.ogg", 0.1f);
    a.fade(0.1f, -1);
    while (a.amp > 0.0f && !HasFatalFailure())
        a.expect(step());

    c.fade(0.1f, +1);
    for (int k = 0; k < 4; k++)
        c.expect(step());
}

// A cross-fade over no time at all switches at the next callback and the
// new piece is heard at full gain, not left silent.
TEST_F(Audio, FadeToInNoTimeSwitchesAtOnceAtFullGain)
{
    tone("a.ogg", 30000, 2, 220, 0.6, 330, 0.6);
    tone("b.ogg", 25000, 2, 440, 0.6, 550, 0.6);
    audio_clip ra = decode("a.ogg"), rb = decode("b.ogg");
    open_device();

    audio_music_fade_to("a.ogg", 0.5f);    // no music yet: starts it
    follow a{ &ra }, b{ &rb };
    a.fade(0.5f, +1);
    a.expect(step());

    audio_music_fade_to("b.ogg", 0.0f);
    a.fade(0.0f, -1);
    a.expect(step());

    b.amp = 1.0f;
    b.expect(step());
    b.expect(step());
}

TEST_F(Audio, StoppedMusicLeavesSilenceAndNoStalePiece)
{
    tone("a.ogg", 30000, 2, 220, 0.6, 330, 0.6);
    tone("b.ogg", 25000, 2, 440, 0.6, 550, 0.6);
    tone("c.ogg", 25000, 2, 660, 0.6, 770, 0.6);
    audio_clip rc = decode("c.ogg");
    open_device();

    audio_music_fade_to("a.ogg", 0.0f);
    step();
    audio_music_fade_to("b.ogg", 1.0f);    // b waits for a to fade out
    audio_music_stop();
    expect_silence(1);

    audio_music_fade_to("c.ogg", 0.0f);
    follow c{ &rc };
    c.fade(0.0f, +1);
    c.expect(step());

    // Fading c out must not bring the piece queued before the stop.
    audio_music_fade_out(0.0f);
    c.fade(0.0f, -1);
    c.expect(step());
    expect_silence(1);
}

TEST_F(Audio, MissingSoundAndMusicAreSilent)
{
    open_device();

    audio_play("snd/none.ogg", 1.0f);
    audio_play("snd/none.ogg", 1.0f);
    audio_music_fade_to("bgm/none.ogg", 0.0f);
    expect_silence(2);
}

// Sounds come from the data directory and from user archives: a cut or
// damaged file must play silently or in part, never crash or hang the
// audio thread.
TEST_F(Audio, TruncatedAndMalformedFilesNeverCrashOrHang)
{
    tone("whole.ogg", 20000, 2, 440, 0.5, 550, 0.5);
    std::string whole = contents("whole.ogg");
    ASSERT_GT(whole.size(), 200u);
    open_device();

    std::vector<size_t> cuts = { 0, 1, 4, 27, 28, 58, 100 };
    for (size_t n = 200; n < whole.size(); n += whole.size() / 23)
        cuts.push_back(n);

    int k = 0;
    for (size_t n : cuts)
    {
        std::string name = "cut" + std::to_string(k++) + ".ogg";
        raw(name, whole.substr(0, n));
        play_everywhere(name, 3);
    }

    // Damaged bytes in the middle of the audio data.
    std::string bad = whole;
    for (size_t i = bad.size() / 3; i < bad.size() / 3 + 64; i++)
        bad[i] = (char) (bad[i] ^ 0x5a);
    raw("bad.ogg", bad);
    play_everywhere("bad.ogg", 20);

    raw("noise.ogg", std::string(5000, '\x7f'));
    play_everywhere("noise.ogg", 0);
    expect_silence(3);
}

// A file that is there but cannot be played is named once, however often
// it is asked for as a sound or as music; a missing file is no fault (a
// level may name no music) and a playable one says nothing.
TEST_F(Audio, FileThatCannotBePlayedIsReportedOnce)
{
    tone("fine.ogg", 2000, 1, 440, 0.5, 0, 0);
    raw("noise.ogg", std::string(5000, '\x7f'));
    raw("empty.ogg", "");
    open_device();

    testing::internal::CaptureStderr();
    for (int k = 0; k < 3; k++)
    {
        play_everywhere("noise.ogg", 1);
        play_everywhere("empty.ogg", 1);
        play_everywhere("fine.ogg", 1);
        play_everywhere("none.ogg", 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failure to load sound file 'noise.ogg'\n"
              "Failure to load sound file 'empty.ogg'\n");

    // A new start of the mixer speaks again.
    audio_free();
    open_device();
    testing::internal::CaptureStderr();
    audio_music_fade_to("noise.ogg", 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failure to load sound file 'noise.ogg'\n");
}

// A looping piece with headers but no audio gives nothing even after its
// rewind: the callback gives up on it for the buffer instead of spinning.
TEST_F(Audio, LoopingPieceWithNoAudioStaysSilent)
{
    std::vector<float> none;
    ASSERT_TRUE(ogg_write(host("empty.ogg").c_str(), none.data(), 0, 2, 0.3f, 1));
    open_device();

    play_everywhere("empty.ogg", 0);
    expect_silence(3);
}

// Starting the mixer again lets go of every sound and piece it held.
TEST_F(Audio, InitAgainStartsWithNothingPlaying)
{
    tone("s.ogg", 30000, 1, 440, 0.5, 440, 0.5);
    open_device();
    play_everywhere("s.ogg", 2);

    audio_init();
    SDL_PauseAudio(1);
    expect_silence(3);

    // And it plays again.
    play_everywhere("s.ogg", 0);
    bool sound = false;
    for (short v : step())
        sound = sound || v != 0;
    EXPECT_TRUE(sound);
}

TEST_F(Audio, WithoutADeviceEveryRequestDoesNothing)
{
    tone("s.ogg", 3000, 1, 440, 0.8);
    const char *old = getenv("SDL_AUDIODRIVER");
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SDL_Init(0);

    testing::internal::CaptureStderr();
    audio_init();
    std::string err = testing::internal::GetCapturedStderr();
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\n');

    audio_play("s.ogg", 1.0f);
    audio_music_fade_to("s.ogg", 0.0f);
    audio_music_queue("s.ogg", 0.0f);
    audio_music_fade_in(0.0f);
    expect_silence(1);
}

// With the device running, the audio thread mixes while the main thread
// starts sounds, cross-fades and changes volumes under the lock. Once the
// music stops, the running device plays the last sounds to their end and
// frees them: the callback then mixes nothing. Had the audio thread not
// mixed, or lost a voice on the way, the sound would still be there.
TEST_F(Audio, LiveDeviceMixesWhileTheMainThreadChangesStreams)
{
    tone("a.ogg", 5000, 2, 220, 0.6, 330, 0.6);
    tone("b.ogg", 5000, 1, 440, 0.6);
    tone("s.ogg", 1500, 1, 880, 0.6);
    open_device();
    SDL_PauseAudio(0);

    for (int i = 0; i < 60; i++)
    {
        audio_play("s.ogg", 0.5f);
        audio_music_fade_to(i % 3 ? "a.ogg" : "b.ogg", 0.01f * (i % 4));
        audio_volume(i % 11, 10 - i % 11);
        if (i % 7 == 0)
            audio_music_stop();
        SDL_Delay(3);
    }
    audio_music_stop();
    SDL_Delay(1000);                // the sound lasts 34 ms, a callback 46 ms
    SDL_PauseAudio(1);
    expect_silence(2);
}
