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
#include "speech.h"
#include "support/audio_clips.h"
#include "support/data_files.h"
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

// Every piece of music there is a description of, so that a new one is
// checked as soon as it is written.
static std::vector<std::string> song_names()
{
    std::vector<std::string> names = data_files(TEST_SOURCE_DIR "/data/sounds/bgm", ".txt");
    EXPECT_FALSE(names.empty());
    for (std::string &n : names)
        n.erase(n.size() - 4);
    return names;
}

// The songs that levels play: all but the title and menu music.
static bool is_level_song(const std::string &name)
{
    return name != "title" && name != "inter";
}

static std::vector<std::string> level_song_names()
{
    std::vector<std::string> names = song_names();
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string &n) { return !is_level_song(n); }),
                names.end());
    return names;
}

// Each of the three sets has seven songs of its own, so that none plays in
// more than four of its 25 levels.
TEST(SoundsData, EachSetHasSevenSongs)
{
    std::vector<std::string> names = level_song_names();
    for (const char *set : { "track", "medium", "hard" })
        for (int i = 1; i <= 7; i++)
        {
            std::string name = set + std::to_string(i);
            EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end()) << name;
        }
    EXPECT_EQ(names.size(), 21u);
}

static int peak(const audio_clip &d)
{
    int p = 0;
    for (short s : d.s)
        p = std::max(p, abs((int) s));
    return p;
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

// The loudness of a clip, 10 ms window by window (both channels mixed).
static std::vector<double> loudness(const audio_clip &d)
{
    const long w = d.rate / 100;
    std::vector<double> out;
    for (long at = 0; at + w <= d.frames(); at += w)
    {
        double sum = 0;
        for (long i = at; i < at + w; i++)
            for (int c = 0; c < d.channels; c++)
            {
                double v = d.s[i * d.channels + c] / 32768.0;
                sum += v * v;
            }
        out.push_back(sqrt(sum / (double) (w * d.channels)));
    }
    return out;
}

// The shares of a clip's energy in octave bands from 125 Hz up, over its
// loud part: a rough picture of how it sounds.
static std::vector<double> octave_shares(const audio_clip &d)
{
    std::vector<float> x((size_t) d.frames());
    for (long i = 0; i < d.frames(); i++)
        for (int c = 0; c < d.channels; c++)
            x[(size_t) i] += d.s[i * d.channels + c] / 32768.0f;

    std::vector<double> bands;
    double total = 0;
    for (double lo = 125; lo < 16000; lo *= 2)
    {
        double e = 0;
        for (double f = lo; f < 2 * lo; f *= 1.0905) // eight steps an octave
            e += energy_at(x, f);
        bands.push_back(e);
        total += e;
    }
    for (double &b : bands)
        b /= total;
    return bands;
}

// "Ready?", "Set?" and "GO!" are spoken over stingers of their own: each
// fits the screen it starts on (ready and set last a second, "GO!" shows
// for one), none clips, each is about as loud as the game's other sounds,
// and no two sound alike: each pair differs both in length and in colour.
TEST(SoundsData, CountDownCallsFitTheirScreensAndSoundApart)
{
    struct { const char *name; double most; } calls[] = {
        { "ready", 0.9 }, { "set", 0.9 }, { "go", 1.5 },
    };
    std::vector<double> loud_until;
    std::vector<std::vector<double>> colour;

    for (auto &c : calls)
    {
        SCOPED_TRACE(c.name);
        audio_clip d = audio_clip_decode(std::string(TEST_DATA_DIR) + "/snd/" + c.name + ".ogg");
        ASSERT_FALSE(d.s.empty());

        std::vector<double> level = loudness(d);
        double top = *std::max_element(level.begin(), level.end());
        size_t last = 0;
        for (size_t i = 0; i < level.size(); i++)
            if (level[i] > top * 0.1)
                last = i + 1;
        loud_until.push_back(last / 100.0);

        EXPECT_LE(loud_until.back(), c.most);
        EXPECT_GT(loud_until.back(), 0.3);      // words, not a click
        EXPECT_LT(peak(d), 31000);
        EXPECT_GT(top, 0.2);
        colour.push_back(octave_shares(d));
    }

    for (size_t a = 0; a < 3; a++)
        for (size_t b = a + 1; b < 3; b++)
        {
            double apart = 0;
            for (size_t k = 0; k < colour[a].size(); k++)
                apart += fabs(colour[a][k] - colour[b][k]);
            EXPECT_GT(apart, 0.2) << calls[a].name << " and " << calls[b].name;
            EXPECT_GT(fabs(loud_until[a] - loud_until[b]), 0.08) << calls[a].name << " and " << calls[b].name;
        }
}

// Level songs play for a minute and a half before they come round again;
// the title and menu pieces for at least 45 seconds.
TEST(SoundsData, SongsAreLongStereoPieces)
{
    for (const std::string &name : song_names())
    {
        SCOPED_TRACE(name);
        audio_clip d = audio_clip_decode(std::string(TEST_DATA_DIR) + "/bgm/" + name + ".ogg");

        ASSERT_EQ(d.channels, 2);
        EXPECT_EQ(d.rate, 44100);

        double seconds = (double) d.s.size() / 2 / d.rate;
        EXPECT_GE(seconds, is_level_song(name) ? 90.0 : 45.0);
        EXPECT_LE(seconds, 180.0);
        EXPECT_GT(peak(d), 6000);
    }
}

static synth_piece parse_song(const std::string &name)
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
    for (const std::string &name : level_song_names())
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

// The runs of four pitches that a song's instruments play, each
// instrument's notes in order of their start (chords by their lowest
// note); runs of one pitch (drums, pedal notes) are left out.
static std::set<std::vector<long>> pitch_runs(const synth_piece &piece)
{
    std::vector<std::vector<std::pair<float, long>>> rows(piece.instruments.size());
    for (const synth_note &n : piece.notes)
        rows[n.instrument].push_back({ n.start, lround(n.freq * 10) });

    std::set<std::vector<long>> runs;
    for (auto &row : rows)
    {
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end(),
                              [](const std::pair<float, long> &a, const std::pair<float, long> &b) {
                                  return a.first == b.first;
                              }),
                  row.end());
        for (size_t i = 0; i + 4 <= row.size(); i++)
        {
            std::vector<long> run = { row[i].second, row[i + 1].second, row[i + 2].second, row[i + 3].second };
            if (std::count(run.begin(), run.end(), run[0]) < 4)
                runs.insert(run);
        }
    }
    return runs;
}

// Every level song has tunes and figures of its own: no two of them share
// more than a small part of their runs of pitches, as a song copied under a
// new name, or moved to another set without a change, would.
TEST(SoundsData, NoTwoLevelSongsPlayTheSameMusic)
{
    std::vector<std::string> names = level_song_names();
    std::vector<std::set<std::vector<long>>> runs;
    for (const std::string &name : names)
        runs.push_back(pitch_runs(parse_song(name)));

    for (size_t a = 0; a < names.size(); a++)
        for (size_t b = a + 1; b < names.size(); b++)
        {
            size_t shared = 0;
            for (const auto &r : runs[a])
                shared += runs[b].count(r);
            double share = (double) shared / (double) std::min(runs[a].size(), runs[b].size());
            EXPECT_LT(share, 0.25) << names[a] << " and " << names[b];
        }
}

// The mixer rewinds a song at its end: the file must hold exactly the frames
// of its description, and the last frame must lead into the first as smoothly
// as neighbouring frames lead into each other.
TEST(SoundsData, SongsLoopSampleExactlyWithoutAClick)
{
    for (const std::string &name : song_names())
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
        // Words and voices go to the speech synthesiser: nothing in them may
        // read as one of its options or as anything but plain text.
        { "say 0 : -w /tmp/x\n",                      "line 1: say needs plain words" },
        { "say 0 : Go; rm x\n",                       "line 1: say needs plain words" },
        { "say 0 : $(date)\n",                        "line 1: say needs plain words" },
        { "say 0 voice=--stdout : Go\n",              "line 1: bad say setting voice=--stdout" },
        { "say 0 voice=en/../x : Go\n",               "line 1: bad say setting voice=en/../x" },
        { "say 0 pitch=120 : Go\n",                   "line 1: bad say setting pitch=120" },
        { "say 0 speed=12.5 : Go\n",                  "line 1: bad say setting speed=12.5" },
        { "say 0 voice=en-us Go\n",                   "line 1: bad say setting Go" },
        { "say 0 voice=en-us\n",                      "line 1: say needs ':' and words" },
        { "say -1 : Go\n",                            "line 1: say needs a start beat" },
        { "kind music\nlength 4\nsay 4 : Go\n",       "line 3: the words start past the end of the piece" },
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

// Spoken words are mixed in at their beat, their loudest sample at the
// say's volume, with their echoes after them; a sound lasts until the
// last echo has ended.
TEST(Synth, SaysMixTheirClipAtTheirBeatWithEchoes)
{
    synth_piece piece;
    std::string err;
    ASSERT_TRUE(synth_parse("tempo 120\nsay 1 volume=0.6 echo=0.5 delay=0.5 repeats=2 : Hello there\n",
                            piece, err)) << err;
    ASSERT_EQ(piece.says.size(), 1u);
    EXPECT_EQ(piece.says[0].words, "Hello there");

    synth_say &say = piece.says[0];
    say.clip.assign(441, 0.0f);
    say.clip[0] = 0.25f;
    say.clip[100] = -0.5f;

    // The words start half a second in; the echoes come a quarter of a
    // second apart.
    const long at = SYNTH_RATE / 2, gap = SYNTH_RATE / 4;
    EXPECT_EQ(synth_frames(piece), at + 2 * gap + 441 + 256);

    std::vector<float> out = synth_render(piece);
    ASSERT_EQ((long) out.size(), synth_frames(piece));
    const float gains[3] = { 0.6f, 0.3f, 0.15f };
    for (int r = 0; r < 3; r++)
    {
        EXPECT_NEAR(out[at + r * gap], tanhf(gains[r] / 2), 1e-5f) << r;
        EXPECT_NEAR(out[at + r * gap + 100], -tanhf(gains[r]), 1e-5f) << r;
    }
    EXPECT_EQ(out[at - 1], 0.0f);
    EXPECT_EQ(out[at + 1], 0.0f);
}

// A WAV as the speech synthesiser writes it: 16-bit PCM, its sizes given or,
// as when it writes to a pipe, a data size far past the end of the file.
static std::string make_wav(const std::vector<short> &samples, unsigned rate, unsigned channels = 1,
                            unsigned data_size = 0, unsigned bits = 16, unsigned format = 1)
{
    auto le = [](std::string &b, unsigned v, int bytes) {
        for (int i = 0; i < bytes; i++)
            b += (char) ((v >> (8 * i)) & 0xff);
    };
    std::string b = "RIFF";
    le(b, 36 + 2 * (unsigned) samples.size(), 4);
    b += "WAVEfmt ";
    le(b, 16, 4);
    le(b, format, 2);
    le(b, channels, 2);
    le(b, rate, 4);
    le(b, rate * channels * bits / 8, 4);
    le(b, channels * bits / 8, 2);
    le(b, bits, 2);
    b += "data";
    le(b, data_size ? data_size : 2 * (unsigned) samples.size(), 4);
    for (short v : samples)
        le(b, (unsigned short) v, 2);
    return b;
}

static std::vector<short> tone(double hz, unsigned rate, double seconds, long quiet_before = 0,
                               long quiet_after = 0)
{
    std::vector<short> s((size_t) quiet_before, 0);
    for (long i = 0; i < (long) (seconds * rate); i++)
        s.push_back((short) (12000 * sin(2 * M_PI * hz * (double) i / rate)));
    s.insert(s.end(), (size_t) quiet_after, 0);
    return s;
}

// The synthesiser writes 22050 Hz: its words come out at the tool's rate, at
// the same pitch and length, or moved and stretched together by a shift.
TEST(Speech, DecodesAWavToTheToolsRateAndMovesItByAShift)
{
    const std::string wav = make_wav(tone(300, 22050, 0.5), 22050);
    struct { float shift; double hz, seconds; } cases[] = {
        { 0, 300, 0.5 }, { 12, 600, 0.25 }, { -12, 150, 1.0 },
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.shift);
        std::vector<float> out;
        std::string err;
        ASSERT_TRUE(speech_decode(wav, c.shift, out, err)) << err;
        EXPECT_NEAR((double) out.size() / SYNTH_RATE, c.seconds, 0.01);
        EXPECT_GT(energy_at(out, c.hz), 100 * energy_at(out, c.hz * 1.2));
        EXPECT_GT(energy_at(out, c.hz), 100 * energy_at(out, c.hz / 1.2));
        float top = 0;
        for (float v : out)
            top = std::max(top, fabsf(v));
        EXPECT_NEAR(top, 12000 / 32768.0, 0.02);
    }
}

TEST(Speech, CutsTheSilenceAroundTheWordsAndReadsAPipedWav)
{
    std::vector<short> s = tone(440, 44100, 0.2, 22050, 44100);
    std::vector<float> out;
    std::string err;

    // Sizes as given, and a data size that says "as long as it takes".
    for (unsigned size : { 0u, 0x7ffff000u })
    {
        ASSERT_TRUE(speech_decode(make_wav(s, 44100, 1, size), 0, out, err)) << err;
        EXPECT_NEAR((double) out.size() / SYNTH_RATE, 0.21, 0.01) << size;
    }

    // Two channels are mixed into one.
    std::vector<short> st;
    for (short v : tone(440, 44100, 0.2))
    {
        st.push_back(v);
        st.push_back(0);
    }
    ASSERT_TRUE(speech_decode(make_wav(st, 44100, 2), 0, out, err)) << err;
    EXPECT_NEAR((double) out.size() / SYNTH_RATE, 0.2, 0.01);
    float top = 0;
    for (float v : out)
        top = std::max(top, fabsf(v));
    EXPECT_NEAR(top, 6000 / 32768.0, 0.01);
}

TEST(Speech, RefusesWavsItCannotRead)
{
    const std::vector<short> s = tone(440, 22050, 0.1);
    const std::string good = make_wav(s, 22050);
    std::string data_first = good.substr(0, 12) + good.substr(36) + good.substr(12, 24);
    struct { std::string wav; const char *error; } cases[] = {
        { "",                                  "not a WAV file" },
        { "RIFF\0\0\0\0AVI LIST",              "not a WAV file" },
        { good.substr(0, 30),                  "the WAV's format is cut short" },
        { make_wav(s, 22050, 1, 0, 8),         "the WAV is not 16-bit PCM" },
        { make_wav(s, 22050, 1, 0, 16, 3),     "the WAV is not 16-bit PCM" },
        { make_wav(s, 22050, 3),               "the WAV has an unusable channel count or rate" },
        { make_wav(s, 4000),                   "the WAV has an unusable channel count or rate" },
        { data_first,                          "the WAV's samples come before its format" },
        { make_wav(std::vector<short>(500, 0), 22050), "the WAV is silent" },
        { make_wav(std::vector<short>(), 22050), "the WAV is silent" },
        { good.substr(0, 36),                  "the WAV holds no samples" },
        { make_wav(tone(440, 8000, 31), 8000), "the WAV is too long" },
    };
    for (auto &c : cases)
    {
        std::vector<float> out;
        std::string err;
        EXPECT_FALSE(speech_decode(c.wav, 0, out, err)) << c.error;
        EXPECT_EQ(err, c.error);
    }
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
