#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ogg_write.h"
#include "support/audio_clips.h"
#include "synth.h"

static std::string read_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

static const char *const sounds[] = {
    "ball", "bump", "bumpbig", "bumplil", "coin", "fall", "go", "goal", "grow", "jump",
    "menu", "over", "ready", "select", "set", "shrink", "switch", "tick", "time", "tock",
};

static const char *const songs[] = { "inter", "title", "track1", "track2", "track3" };

static int peak(const audio_clip &d)
{
    int p = 0;
    for (short s : d.s)
        p = std::max(p, abs((int) s));
    return p;
}

TEST(SoundsData, EverySoundIsAShortAudibleClipAt44100Hz)
{
    for (const char *name : sounds)
    {
        SCOPED_TRACE(name);
        audio_clip d = audio_clip_decode(std::string(TEST_DATA_DIR) + "/snd/" + name + ".ogg");

        ASSERT_GE(d.channels, 1);
        EXPECT_LE(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);

        double seconds = (double) d.s.size() / d.channels / d.rate;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 3.0);
        EXPECT_GT(peak(d), 3000);

        // Effects end in silence, so that a cut-off never clicks.
        ASSERT_FALSE(d.s.empty());
        EXPECT_LT(abs((int) d.s.back()), 300);
    }
}

TEST(SoundsData, EverySongLastsTwentyToFortySecondsInStereo)
{
    for (const char *name : songs)
    {
        SCOPED_TRACE(name);
        audio_clip d = audio_clip_decode(std::string(TEST_DATA_DIR) + "/bgm/" + name + ".ogg");

        ASSERT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);

        double seconds = (double) d.s.size() / 2 / d.rate;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 40.0);
        EXPECT_GT(peak(d), 6000);
    }
}

// The mixer rewinds a song at its end: the file must hold exactly the frames
// of its description, and the last frame must lead into the first as smoothly
// as neighbouring frames lead into each other.
TEST(SoundsData, SongsLoopSampleExactlyWithoutAClick)
{
    for (const char *name : songs)
    {
        SCOPED_TRACE(name);
        synth_piece piece;
        std::string err;
        ASSERT_TRUE(synth_parse(read_text(std::string(TEST_SOURCE_DIR) + "/data/sounds/bgm/" +
                                          name + ".txt"), piece, err)) << err;
        ASSERT_TRUE(piece.music);

        audio_clip d = audio_clip_decode(std::string(TEST_DATA_DIR) + "/bgm/" + name + ".ogg");
        ASSERT_EQ(d.channels, 2);
        const long frames = (long) d.s.size() / 2;
        EXPECT_EQ(frames, synth_frames(piece));

        for (int c = 0; c < 2; c++)
        {
            int step = 0;
            for (long i = 1; i < 64; i++)
            {
                step = std::max(step, abs(d.s[i * 2 + c] - d.s[(i - 1) * 2 + c]));
                step = std::max(step, abs(d.s[(frames - i) * 2 + c] -
                                          d.s[(frames - i - 1) * 2 + c]));
            }
            int join = abs(d.s[c] - d.s[(frames - 1) * 2 + c]);
            EXPECT_LE(join, step * 2 + 200) << "channel " << c;
        }
    }
}

TEST(Synth, NoteNamesFollowEqualTemperamentFromA440)
{
    struct { const char *name; float hz; } cases[] = {
        { "A4", 440.0f }, { "A5", 880.0f }, { "C4", 261.626f }, { "C#4", 277.183f },
        { "Db4", 277.183f }, { "Bb3", 233.082f }, { "G2", 97.999f }, { "*", 440.0f },
    };
    for (auto &c : cases)
        EXPECT_NEAR(synth_note_freq(c.name), c.hz, 0.01f) << c.name;

    for (const char *bad : { "", "H4", "A", "A9", "C#", "Cx4", "A44" })
        EXPECT_EQ(synth_note_freq(bad), 0.0f) << bad;
}

TEST(Synth, ParseErrorsNameTheLine)
{
    struct { const char *text; const char *error; } cases[] = {
        { "instrument a\nplay b 0 : C4/1\n",          "line 2: unknown instrument b" },
        { "instrument a\n\nplay a 0 : H4/1\n",        "line 3: bad note name H4" },
        { "instrument a\nplay a 0 : C4\n",            "line 2: bad note C4 (expected NOTE/BEATS)" },
        { "instrument a wave=organ\n",                "line 1: bad instrument setting wave=organ" },
        { "channels 3\n",                             "line 1: channels is 1 or 2" },
        { "kind music\ninstrument a\nplay a 0 : C4/1\n", "a music piece needs a length" },
        { "instrument a # nothing played\n",          "nothing is played" },
    };
    for (auto &c : cases)
    {
        synth_piece piece;
        std::string err;
        EXPECT_FALSE(synth_parse(c.text, piece, err)) << c.text;
        EXPECT_EQ(err, c.error) << c.text;
    }
}

TEST(Synth, RowsRepeatAndChordsStackNotes)
{
    synth_piece piece;
    std::string err;
    ASSERT_TRUE(synth_parse("tempo 120\ninstrument a\nplay a 2 x2 : C4+E4/1 -/0.5 F#4/1\n",
                            piece, err)) << err;
    ASSERT_EQ(piece.notes.size(), 6u);

    const float starts[6] = { 2, 2, 3.5f, 4.5f, 4.5f, 6 };
    for (int i = 0; i < 6; i++)
        EXPECT_FLOAT_EQ(piece.notes[i].start, starts[i]) << i;
    EXPECT_NEAR(piece.notes[5].freq, 369.994f, 0.01f);
}

// What rings past the end of a looping piece comes back at its start.
TEST(Synth, MusicWrapsItsTailOntoTheStart)
{
    synth_piece piece;
    std::string err;
    ASSERT_TRUE(synth_parse("kind music\nlength 1\n"
                            "instrument a attack=0.001 sustain=1 release=0.5\n"
                            "play a 0.75 : A4/0.5\n", piece, err)) << err;
    std::vector<float> out = synth_render(piece);
    ASSERT_EQ((long) out.size(), 44100L);

    float early = 0;
    for (int i = 0; i < 4410; i++)
        early = std::max(early, fabsf(out[i]));
    EXPECT_GT(early, 0.2f);
}

TEST(OggWrite, DecodesToExactlyTheFramesWritten)
{
    char dir[] = "/tmp/tiltorama-ogg.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));

    for (int channels = 1; channels <= 2; channels++)
        for (long frames : { 1L, 1000L, 4096L, 12345L })
        {
            std::vector<float> s((size_t) (frames * channels));
            for (long i = 0; i < frames * channels; i++)
                s[i] = 0.5f * (float) sin(i * 0.05);

            std::string path = std::string(dir) + "/t.ogg";
            ASSERT_TRUE(ogg_write(path.c_str(), s.data(), frames, channels, 0.1f, 7));
            audio_clip d = audio_clip_decode(path);
            EXPECT_EQ(d.channels, channels);
            EXPECT_EQ((long) d.s.size(), frames * channels) << frames;
            unlink(path.c_str());
        }
    rmdir(dir);
}

TEST(OggWrite, RefusesAPathThatCannotBeWritten)
{
    float s[2] = { 0, 0 };
    EXPECT_FALSE(ogg_write("/nonexistent-dir/x.ogg", s, 2, 1, 0.1f, 1));
    EXPECT_FALSE(ogg_write("/tmp/x.ogg", s, 1, 3, 0.1f, 1));
}
