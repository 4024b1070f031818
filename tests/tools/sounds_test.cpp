#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ogg_write.h"
#include "support/audio_clips.h"
#include "support/scratch.h"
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

static const char *const songs[] = {
    "inter", "title", "track1", "track2", "track3", "track4", "track5", "track6",
};

// The songs that levels play.
static const char *const level_songs[] = { "track1", "track2", "track3", "track4", "track5", "track6" };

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

// The share of a clip's energy above hz, from its spectrum over its first
// 8192 frames (both channels mixed).
static double share_above(const audio_clip &d, double hz)
{
    const size_t n = std::min<size_t>(8192, d.s.size() / d.channels);
    std::vector<double> x(n);
    for (size_t i = 0; i < n; i++)
        for (int c = 0; c < d.channels; c++)
            x[i] += d.s[i * d.channels + c] / 32768.0;

    double above = 0, total = 0;
    for (size_t k = 1; k < n / 2; k++)
    {
        double re = 0, im = 0, w = 2 * M_PI * (double) k / (double) n;
        for (size_t i = 0; i < n; i++)
        {
            re += x[i] * cos(w * (double) i);
            im -= x[i] * sin(w * (double) i);
        }
        double e = re * re + im * im;
        total += e;
        if ((double) k * d.rate / (double) n > hz)
            above += e;
    }
    return total > 0 ? above / total : 0;
}

// Small speakers play little below 300 Hz: the knocks of the ball must
// carry a good part of their energy above it to be heard there.
TEST(SoundsData, BumpsCarryAboveThreeHundredHertz)
{
    for (const char *name : { "bump", "bumpbig", "bumplil" })
    {
        SCOPED_TRACE(name);
        audio_clip d = audio_clip_decode(std::string(TEST_DATA_DIR) + "/snd/" + name + ".ogg");
        ASSERT_FALSE(d.s.empty());
        EXPECT_GT(share_above(d, 300), 0.3);
    }
}

// Level songs play for a minute and a half before they come round again;
// the title and menu pieces for at least 45 seconds.
TEST(SoundsData, SongsAreLongStereoPieces)
{
    for (const char *name : songs)
    {
        SCOPED_TRACE(name);
        audio_clip d = audio_clip_decode(std::string(TEST_DATA_DIR) + "/bgm/" + name + ".ogg");

        ASSERT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);

        double seconds = (double) d.s.size() / 2 / d.rate;
        bool level = std::string(name).compare(0, 5, "track") == 0;
        EXPECT_GE(seconds, level ? 90.0 : 45.0);
        EXPECT_LE(seconds, 180.0);
        EXPECT_GT(peak(d), 6000);
    }
}

static synth_piece parse_song(const char *name)
{
    synth_piece piece;
    std::string err;
    EXPECT_TRUE(synth_parse(read_text(std::string(TEST_SOURCE_DIR) + "/data/sounds/bgm/" + name + ".txt"),
                            piece, err)) << name << ": " << err;
    return piece;
}

// A level song is not one cycle played over and over: compared bar by bar
// with itself any number of bars later (up to a minute), a good part of
// its bars differ; its sections bring in and leave out instruments, so
// that its four-bar phrases play at least four different sets of them;
// and its instruments are of several kinds.
TEST(SoundsData, LevelSongsChangeThroughTheirSections)
{
    for (const char *name : level_songs)
    {
        SCOPED_TRACE(name);
        synth_piece piece = parse_song(name);
        const int bars = (int) (piece.length / 4);
        ASSERT_GT(bars, 8);

        // What each bar plays: instrument, pitch and place in the bar.
        std::vector<std::vector<std::string>> bar(bars);
        for (const synth_note &n : piece.notes)
        {
            int b = (int) (n.start / 4);
            char key[64];
            snprintf(key, sizeof key, "%d %.0f %.2f", n.instrument, n.freq, n.start - 4 * b);
            bar[b].push_back(key);
        }
        for (auto &b : bar)
            std::sort(b.begin(), b.end());

        const double bar_seconds = 4 * 60.0 / piece.tempo;
        for (int lag = 1; lag < bars && lag * bar_seconds <= 60.0; lag++)
        {
            int differ = 0;
            for (int b = 0; b + lag < bars; b++)
                differ += bar[b] != bar[b + lag];
            EXPECT_GE(differ, (bars - lag) / 4) << "bars " << lag << " apart";
        }

        std::vector<std::set<int>> phrase((bars + 3) / 4);
        for (const synth_note &n : piece.notes)
            phrase[(int) (n.start / 16)].insert(n.instrument);
        EXPECT_GE(std::set<std::set<int>>(phrase.begin(), phrase.end()).size(), 4u);

        std::set<int> waves;
        for (const synth_instrument &ins : piece.instruments)
            waves.insert(ins.wave);
        EXPECT_GE(piece.instruments.size(), 7u);
        EXPECT_GE(waves.size(), 4u);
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
        { "instrument a wave=harp\n",                 "line 1: bad instrument setting wave=harp" },
        { "instrument a\nplay a 0 : @riff\n",         "line 2: unknown pattern riff" },
        { "pattern p : C4/1\npattern p : D4/1\n",     "line 2: pattern needs a new name" },
        { "instrument a\npattern p : C4/1\nplay a 0 : @p+x\n", "line 3: bad transposition in @p+x" },
        { "instrument a\npattern p : C4/1 @p\nplay a 0 : @p\n", "line 3: patterns nest too deep at @p" },
        // A looping piece whose row runs past its end would play those notes
        // a second time over its start.
        { "kind music\nlength 4\ninstrument a\nplay a 0 x3 : C4/1 -/1\n",
          "line 4: a note starts at beat 4, past the end of the piece at beat 4" },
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

TEST(Synth, PatternsPlayInRowsMovedBySemitones)
{
    synth_piece piece;
    std::string err;
    ASSERT_TRUE(synth_parse("instrument a\npattern up : A3/1 -/0.5 C4+E4/0.5\n"
                            "pattern twice : @up @up+12\n"
                            "play a 1 x2 : @twice G4/1\n", piece, err)) << err;
    ASSERT_EQ(piece.notes.size(), 14u);

    // Each round: A3, C4+E4, then the same an octave up, then G4.
    const float starts[7] = { 1, 2.5f, 2.5f, 3, 4.5f, 4.5f, 5 };
    const float hz[7] = { 220, 261.626f, 329.628f, 440, 523.251f, 659.255f, 391.995f };
    for (int r = 0; r < 2; r++)
        for (int i = 0; i < 7; i++)
        {
            EXPECT_FLOAT_EQ(piece.notes[r * 7 + i].start, starts[i] + 5 * r) << i;
            EXPECT_NEAR(piece.notes[r * 7 + i].freq, hz[i], 0.01f) << i;
            EXPECT_EQ(piece.notes[r * 7 + i].line, 4);
        }
}

// The energy of a sound at one frequency (Goertzel), per sample.
static double energy_at(const std::vector<float> &x, double hz)
{
    double w = 2 * M_PI * hz / SYNTH_RATE, c = 2 * cos(w), s1 = 0, s2 = 0;
    for (float v : x)
    {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / ((double) x.size() * x.size());
}

static std::vector<float> render_one(const std::string &instrument, const char *note = "A3/1")
{
    synth_piece piece;
    std::string err;
    EXPECT_TRUE(synth_parse("instrument a " + instrument + "\nplay a 0 : " + note + "\n", piece, err)) << err;
    std::vector<float> out = synth_render(piece);
    out.resize(SYNTH_RATE / 2);
    return out;
}

// Each kind of tone has its partials where its kind puts them.
TEST(Synth, TonesCarryTheirOwnPartials)
{
    const double f = 220;
    std::vector<float> sine  = render_one("wave=sine sustain=1");
    std::vector<float> organ = render_one("wave=organ sustain=1");
    std::vector<float> fm0   = render_one("wave=fm ratio=1 index=0 sustain=1");
    std::vector<float> fm    = render_one("wave=fm ratio=1 index=2 sustain=1");
    std::vector<float> saw   = render_one("wave=saw partials=30 sustain=1");
    std::vector<float> dull  = render_one("wave=saw partials=30 sustain=1 lowpass=600");
    std::vector<float> pluck = render_one("wave=pluck sustain=1 decay=1 bright=0.6");

    EXPECT_LT(energy_at(sine, 2 * f), energy_at(sine, f) * 1e-4);
    EXPECT_GT(energy_at(organ, 2 * f), energy_at(organ, f) * 0.2);     // the second drawbar
    EXPECT_LT(energy_at(organ, 5 * f), energy_at(organ, f) * 1e-3);    // no fifth harmonic
    for (size_t i = 0; i < sine.size(); i++)
        ASSERT_NEAR(fm0[i], sine[i], 1e-5f) << i;                      // unmoved, it is a sine
    EXPECT_GT(energy_at(fm, 2 * f), energy_at(fm, f) * 0.2);           // moved, it has sidebands
    EXPECT_LT(energy_at(dull, 10 * f), energy_at(saw, 10 * f) * 0.05); // the filter darkens
    EXPECT_GT(energy_at(dull, f), energy_at(saw, f) * 0.5);

    // A plucked string rings at its note and dies away.
    EXPECT_GT(energy_at(pluck, f), 20 * energy_at(pluck, f * 1.06));
    double early = 0, late = 0;
    for (int i = 0; i < 2000; i++)
    {
        early += fabs(pluck[i]);
        late  += fabs(pluck[pluck.size() - 1 - i]);
    }
    EXPECT_GT(early, 3 * late);
}

// A detuned voice beats: its level swells and falls at the difference of
// its three voices' pitches.
TEST(Synth, DetunedVoicesBeat)
{
    std::vector<float> plain = render_one("wave=sine sustain=1", "A3/1");
    std::vector<float> wide  = render_one("wave=sine sustain=1 detune=30", "A3/1");
    auto swing = [](const std::vector<float> &x) {
        float lo = 1e9f, hi = 0;
        for (size_t w = 2205; w + 441 < x.size(); w += 441)
        {
            float peak = 0;
            for (size_t i = w; i < w + 441; i++)
                peak = std::max(peak, fabsf(x[i]));
            lo = std::min(lo, peak);
            hi = std::max(hi, peak);
        }
        return hi - lo;
    };
    EXPECT_LT(swing(plain), 0.02f);
    EXPECT_GT(swing(wide), 0.1f);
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
    const std::string dir = scratch_case_dir();

    for (int channels = 1; channels <= 2; channels++)
        for (long frames : { 1L, 1000L, 4096L, 12345L })
        {
            std::vector<float> s((size_t) (frames * channels));
            for (long i = 0; i < frames * channels; i++)
                s[i] = 0.5f * (float) sin(i * 0.05);

            std::string path = dir + "/t.ogg";
            ASSERT_TRUE(ogg_write(path.c_str(), s.data(), frames, channels, 0.1f, 7));
            audio_clip d = audio_clip_decode(path);
            EXPECT_EQ(d.channels, channels);
            EXPECT_EQ((long) d.s.size(), frames * channels) << frames;
            unlink(path.c_str());
        }
}

TEST(OggWrite, RefusesAPathThatCannotBeWritten)
{
    float s[2] = { 0, 0 };
    EXPECT_FALSE(ogg_write("/nonexistent-dir/x.ogg", s, 2, 1, 0.1f, 1));
    EXPECT_FALSE(ogg_write("/tmp/x.ogg", s, 1, 3, 0.1f, 1));
}
