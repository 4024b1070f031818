#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/cmd.h"
#include "support/corefs_files.h"
#include "support/coreio_files.h"

// Every type 1 to 32 as the replay format lays it out, written out by hand
// from the format: the type byte, the 16-bit payload size, then the payload
// words in order, little-endian. A command here holds the bit pattern
// 0x11111111 times (k + 1) in its word k, an int or a float alike, and in a
// string word "snd" (sounds) or "m.sol" (levels), written with its NUL.
struct golden_case
{
    int         type;
    const char *bytes;              // groups of hex digits; a quoted group is a string
};

static const golden_case golden[] = {
    {CMD_END_OF_UPDATE,      "01 0000"},
    {CMD_MAKE_BALL,          "02 0000"},
    {CMD_MAKE_ITEM,          "03 1400 11111111 22222222 33333333 44444444 55555555"},
    {CMD_PICK_ITEM,          "04 0400 11111111"},
    {CMD_TILT_ANGLES,        "05 0800 11111111 22222222"},
    {CMD_SOUND,              "06 0800 \"snd\" 22222222"},
    {CMD_TIMER,              "07 0400 11111111"},
    {CMD_STATUS,             "08 0400 11111111"},
    {CMD_COINS,              "09 0400 11111111"},
    {CMD_JUMP_ENTER,         "0a 0000"},
    {CMD_JUMP_EXIT,          "0b 0000"},
    {CMD_BODY_PATH,          "0c 0800 11111111 22222222"},
    {CMD_BODY_TIME,          "0d 0800 11111111 22222222"},
    {CMD_GOAL_OPEN,          "0e 0000"},
    {CMD_SWCH_ENTER,         "0f 0400 11111111"},
    {CMD_SWCH_TOGGLE,        "10 0400 11111111"},
    {CMD_SWCH_EXIT,          "11 0400 11111111"},
    {CMD_UPDATES_PER_SECOND, "12 0400 11111111"},
    {CMD_BALL_RADIUS,        "13 0400 11111111"},
    {CMD_CLEAR_ITEMS,        "14 0000"},
    {CMD_CLEAR_BALLS,        "15 0000"},
    {CMD_BALL_POSITION,      "16 0c00 11111111 22222222 33333333"},
    {CMD_BALL_BASIS,         "17 1800 11111111 22222222 33333333 44444444 55555555 66666666"},
    {CMD_BALL_PEND_BASIS,    "18 1800 11111111 22222222 33333333 44444444 55555555 66666666"},
    {CMD_VIEW_POSITION,      "19 0c00 11111111 22222222 33333333"},
    {CMD_VIEW_CENTER,        "1a 0c00 11111111 22222222 33333333"},
    {CMD_VIEW_BASIS,         "1b 1800 11111111 22222222 33333333 44444444 55555555 66666666"},
    {CMD_CURRENT_BALL,       "1c 0400 11111111"},
    {CMD_PATH_FLAG,          "1d 0800 11111111 22222222"},
    {CMD_STEP_SIMULATION,    "1e 0400 11111111"},
    {CMD_MAP,                "1f 0e00 \"m.sol\" 22222222 33333333"},
    {CMD_TILT_AXES,          "20 1800 11111111 22222222 33333333 44444444 55555555 66666666"},
};

static_assert(sizeof (golden) / sizeof (golden[0]) == 32, "every type 1 to 32");

// One group of a golden text: its bytes, and whether it is a string.
struct golden_group
{
    std::string bytes;
    bool        text;
};

static std::vector<golden_group> golden_groups(const char *bytes)
{
    std::vector<golden_group> out;

    for (const char *p = bytes; *p; )
    {
        const char *q = p;

        while (*q && *q != ' ')
            q++;
        if (*p == '"')
            out.push_back({ std::string(p + 1, q - 1) + '\0', true });
        else
        {
            std::string b;
            for (const char *h = p; h + 1 < q; h += 2)
                b += (char) strtol(std::string(h, 2).c_str(), nullptr, 16);
            out.push_back({ b, false });
        }
        p = *q ? q + 1 : q;
    }
    return out;
}

static std::string golden_bytes(const golden_case &g)
{
    std::string out;

    for (const golden_group &b : golden_groups(g.bytes))
        out += b.bytes;
    return out;
}

static std::string golden_stream(void)
{
    std::string out;

    for (const golden_case &g : golden)
        out += golden_bytes(g);
    return out;
}

static_assert(std::is_trivially_copyable<game_command>::value, "copied whole");

// Type 7, size 4, then the float 12.5, whose bits are 0x41480000 and which is therefore stored as
// 00 00 48 41.
static const std::string timer_12_5 = coreio_bytes({0x07, 0x04, 0x00, 0x00, 0x00, 0x48, 0x41});

class Cmd : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(coreio_scratch_open()); }

    // Runs after a failed assertion too, so the strings gathered so far are released even when a
    // test stops early.
    void TearDown() override
    {
        for (game_command &c : taken)
            cmd_free(&c);
        coreio_scratch_close();
    }

    // Writes the commands with cmd_put, closes, and gives the bytes on disk.
    std::string written(const std::vector<game_command> &cmds)
    {
        fs_file fh = fs_open("out.tlr", "w");
        EXPECT_NE(fh, nullptr);
        for (const game_command &c : cmds)
            EXPECT_EQ(cmd_put(fh, &c), 1);
        // The bytes are fetched by file name, not through this handle, so it is closed first to
        // push out anything still buffered.
        fs_close(fh);
        return coreio_get_bytes("out.tlr");
    }

    // Reads one command and takes its string, if any, into the test's care.
    int get(fs_file fh, game_command *cmd)
    {
        int r = cmd_get(fh, cmd);
        // At the end of a stream cmd_get can leave the command as it was, still holding the string
        // of the call before. Comparing with the last pointer taken keeps that string from being
        // recorded, and later freed, twice. The type is tested first because in other commands the
        // first word is a number, not a pointer.
        if ((cmd->type == CMD_SOUND || cmd->type == CMD_MAP) && cmd->w[0].s &&
            (taken.empty() || taken.back().w[0].s != cmd->w[0].s))
            taken.push_back(*cmd);
        return r;
    }

    // The stream's last command is the 12.5 s timer, whole, with result 0.
    void expect_final_timer(fs_file fh)
    {
        game_command cmd;
        memset(&cmd, 0, sizeof (cmd));
        EXPECT_EQ(get(fh, &cmd), 0);
        EXPECT_EQ(cmd.type, CMD_TIMER);
        EXPECT_EQ(cmd.w[0].f, 12.5f);
    }

    std::vector<game_command> taken;   // commands read back, their strings freed at the end
};

static game_command make(int type)
{
    game_command c;
    // Clearing the whole struct gives null strings and zero numbers, so a test sets only the words
    // it cares about.
    memset(&c, 0, sizeof (c));
    c.type = type;
    return c;
}

// The name stays the caller's: cmd_put only reads it.
static game_command sound(char *name, float volume)
{
    game_command c = make(CMD_SOUND);
    c.w[0].s = name;
    c.w[1].f = volume;
    return c;
}

static game_command timer(float t)
{
    game_command c = make(CMD_TIMER);
    c.w[0].f = t;
    return c;
}

static int golden_word(int k)
{
    return 0x11111111 * (k + 1);
}

TEST_F(Cmd, EveryTypeIsWrittenAndReadAsTheFormatLaysItOut)
{
    char sound_name[] = "snd";
    char map[] = "m.sol";

    for (const golden_case &g : golden)
    {
        SCOPED_TRACE(g.type);
        game_command c = make(g.type);

        // Words the type does not use hold patterns too: none may be written.
        for (int k = 0; k < CMD_WORDS; k++)
            c.w[k].i = golden_word(k);
        if (g.type == CMD_SOUND)
            c.w[0].s = sound_name;
        if (g.type == CMD_MAP)
            c.w[0].s = map;

        EXPECT_EQ(written({c}), golden_bytes(g));
    }

    fs_file fh = coreio_open_bytes("in.tlr", golden_stream());
    ASSERT_NE(fh, nullptr);

    for (size_t n = 0; n < 32; n++)
    {
        const golden_case &g = golden[n];
        SCOPED_TRACE(g.type);
        game_command got = make(CMD_NONE);

        // The last command of a file comes back whole, with result 0.
        EXPECT_EQ(get(fh, &got), n + 1 < 32 ? 1 : 0);
        ASSERT_EQ(got.type, g.type);

        const std::vector<golden_group> groups = golden_groups(g.bytes);
        for (size_t k = 0; k + 2 < groups.size(); k++)
        {
            const golden_group &b = groups[k + 2];
            if (b.text)
            {
                ASSERT_NE(got.w[k].s, nullptr);
                EXPECT_STREQ(got.w[k].s, b.bytes.c_str());
            }
            else
                EXPECT_EQ(got.w[k].i, golden_word((int) k)) << "word " << k;
        }
    }

    game_command last = timer(99.0f);
    EXPECT_EQ(cmd_get(fh, &last), 0);
    EXPECT_EQ(last.type, CMD_TIMER) << "untouched at the end";
    EXPECT_EQ(last.w[0].f, 99.0f);
    fs_close(fh);
}

TEST_F(Cmd, EncodingMatchesTheReplayFormat)
{
    char name[] = "snd/coin.ogg";
    game_command snd = sound(name, 1.0f);

    EXPECT_EQ(written({timer(12.5f)}), timer_12_5);
    EXPECT_EQ(written({make(CMD_END_OF_UPDATE)}), coreio_bytes({0x01, 0x00, 0x00}));
    // The size 0x11 is 17: twelve letters, the terminating zero and a four-byte volume. The
    // explicit length of 13 keeps the zero in the std::string, which would otherwise end before
    // it.
    EXPECT_EQ(written({snd}),
              coreio_bytes({0x06, 0x11, 0x00}) + std::string("snd/coin.ogg\0", 13)
                  + coreio_bytes({0x00, 0x00, 0x80, 0x3F}));
}

TEST_F(Cmd, NullStringIsWrittenAsEmptyName)
{
    game_command snd = sound(nullptr, 1.0f);
    game_command map = make(CMD_MAP);
    map.w[0].s = nullptr;
    map.w[1].i = 1;
    map.w[2].i = 2;

    // A null name still costs its terminating zero, so the sizes are 1 + 4 = 5 for the sound and 1
    // + 4 + 4 = 9 for the map.
    EXPECT_EQ(written({snd}), coreio_bytes({0x06, 0x05, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(written({map}), coreio_bytes({0x1F, 0x09, 0x00, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST_F(Cmd, PutWritesNothingForNullOrUnknownCommands)
{
    fs_file fh = fs_open("out.tlr", "w");
    ASSERT_NE(fh, nullptr);

    game_command none = make(CMD_NONE);
    // One past the last known type, 32. With 0 and -1 it covers both sides of the valid range.
    game_command past = make(33);
    game_command negative = make(-1);

    EXPECT_EQ(cmd_put(nullptr, &none), 0);
    EXPECT_EQ(cmd_put(fh, nullptr), 0);
    EXPECT_EQ(cmd_put(fh, &none), 0);
    EXPECT_EQ(cmd_put(fh, &past), 0);
    EXPECT_EQ(cmd_put(fh, &negative), 0);
    fs_close(fh);

    // An empty file shows that not even a header was written before the command was refused.
    EXPECT_EQ(coreio_get_bytes("out.tlr"), "");
}

TEST_F(Cmd, PutReportsAFailedWrite)
{
    // The handle comes from the helper that the reading tests use, so the write to it fails and
    // cmd_put has to report that.
    fs_file fh = coreio_open_bytes("in.tlr", "x");
    ASSERT_NE(fh, nullptr);

    game_command c = timer(1.0f);
    EXPECT_EQ(cmd_put(fh, &c), 0);
    fs_close(fh);
}

TEST_F(Cmd, GetReturnsZeroForNullArguments)
{
    fs_file fh = coreio_open_bytes("in.tlr", timer_12_5);
    ASSERT_NE(fh, nullptr);
    game_command c = make(CMD_NONE);

    EXPECT_EQ(cmd_get(nullptr, &c), 0);
    EXPECT_EQ(cmd_get(fh, nullptr), 0);
    // The position is still 0, so the null check comes before the type byte is consumed.
    EXPECT_EQ(fs_tell(fh), 0) << "nothing read";
    fs_close(fh);
}

struct stream_case
{
    const char *name;
    // A std::string carries its own length, which these streams need because they contain zero
    // bytes.
    std::string bytes;
};

// Commands the reader does not know are passed over by their size, so the
// stream stays aligned on the timer that follows.
TEST_F(Cmd, UnknownTypesAreSkippedBySize)
{
    const stream_case cases[] = {
        {"type 33", coreio_bytes({0x21, 0x03, 0x00, 0xAA, 0xBB, 0xCC}) + timer_12_5},
        {"type 255", coreio_bytes({0xFF, 0x02, 0x00, 0x07, 0x04}) + timer_12_5},
        {"type 0", coreio_bytes({0x00, 0x02, 0x00, 0x07, 0x04}) + timer_12_5},
        {"empty payload", coreio_bytes({0x40, 0x00, 0x00}) + timer_12_5},
    };

    for (const stream_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        fs_file fh = coreio_open_bytes("in.tlr", c.bytes);
        ASSERT_NE(fh, nullptr);
        // Starts as a timer so that the change to CMD_NONE is visible. The result is 1 because
        // more data follows, and a caller must therefore accept commands of type CMD_NONE in the
        // middle of a stream.
        game_command cmd = make(CMD_TIMER);

        EXPECT_EQ(get(fh, &cmd), 1);
        EXPECT_EQ(cmd.type, CMD_NONE);
        expect_final_timer(fh);
        fs_close(fh);
    }
}

// A size that points backwards (read as signed it would be -3 and rewind
// onto itself) or beyond the file ends the stream for good, also when the
// file is long enough for an unsigned skip to land inside later commands.
TEST_F(Cmd, SkipThatCannotBeMadeEndsTheStream)
{
    std::string timers;
    // 12000 timers of 7 bytes make 84000 bytes, more than the largest two-byte size of 65535, so
    // skips of 65533 and 32768 would both land inside the file.
    for (int i = 0; i < 12000; i++)
        timers += timer_12_5;

    const stream_case cases[] = {
        {"size FFFD", coreio_bytes({0x21, 0xFD, 0xFF}) + timer_12_5},
        {"size FFFD in a long stream", coreio_bytes({0x21, 0xFD, 0xFF}) + timers},
        {"size 8000 in a long stream", coreio_bytes({0x21, 0x00, 0x80}) + timers},
        {"size past the end", coreio_bytes({0x21, 0x00, 0x01, 0xAA}) + timer_12_5},
        {"size missing", coreio_bytes({0x21})},
        {"half a size", coreio_bytes({0x21, 0x05})},
    };

    for (const stream_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        fs_file fh = coreio_open_bytes("in.tlr", c.bytes);
        ASSERT_NE(fh, nullptr);
        game_command cmd = make(CMD_NONE);

        EXPECT_EQ(get(fh, &cmd), 0);
        EXPECT_NE(cmd.type, CMD_TIMER);

        // A stream that has ended must stay ended, so even the first retry has to return 0. The
        // limit of 100 keeps a reader that rewinds or carries on from looping for very long.
        int reads = 0;
        while (get(fh, &cmd) && reads < 100)
            reads++;
        EXPECT_EQ(reads, 0);
        fs_close(fh);
    }
}

// An archive member cannot seek past its end: the stream ends there rather
// than reading the rest of the payload as commands.
TEST_F(Cmd, FailedSkipInAnArchiveEndsTheStream)
{
    // The size is 256 but only 14 bytes follow, the two timers. They must not come out as commands
    // after the skip fails.
    const std::string stream = coreio_bytes({0x21, 0x00, 0x01}) + timer_12_5 + timer_12_5;
    const std::string zip = scratch_dir() + "/replays.zip";
    write_zip(zip, {{"in.tlr", stream, ZIP_STORED}});
    ASSERT_TRUE(fs_add_path(zip.c_str()));

    fs_file fh = fs_open("in.tlr", "r");
    ASSERT_NE(fh, nullptr);
    game_command cmd = make(CMD_NONE);

    EXPECT_EQ(get(fh, &cmd), 0);
    EXPECT_EQ(cmd.type, CMD_NONE);

    int reads = 0;
    // The raw fs_getc also has to find nothing, which shows that the leftover bytes were really
    // passed over and not merely hidden by the result of cmd_get.
    while (reads < 100 && (get(fh, &cmd) || fs_getc(fh) >= 0))
        reads++;
    EXPECT_EQ(reads, 0);
    EXPECT_NE(cmd.type, CMD_TIMER);
    fs_close(fh);
}

// For known types the payload follows the layout, whatever the size says.
TEST_F(Cmd, SizeFieldIsIgnoredForKnownTypes)
{
    const stream_case cases[] = {
        {"timer size 9", coreio_bytes({0x07, 0x09, 0x00, 0x00, 0x00, 0x48, 0x41}) + timer_12_5},
        {"timer size -1", coreio_bytes({0x07, 0xFF, 0xFF, 0x00, 0x00, 0x48, 0x41}) + timer_12_5},
        {"sound name shorter than size",
         coreio_bytes({0x06, 0x32, 0x00, 'a', 0x00, 0x00, 0x00, 0x48, 0x41}) + timer_12_5},
        {"sound name longer than size",
         coreio_bytes({0x06, 0x02, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 0x00, 0x00, 0x00, 0x48, 0x41})
             + timer_12_5},
    };

    for (const stream_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        fs_file fh = coreio_open_bytes("in.tlr", c.bytes);
        ASSERT_NE(fh, nullptr);
        game_command cmd = make(CMD_NONE);

        EXPECT_EQ(get(fh, &cmd), 1);
        if (cmd.type == CMD_SOUND)
        {
            // The name starts right after the 3-byte header and c_str() stops at its zero, so the
            // input serves as its own expected text.
            EXPECT_STREQ(cmd.w[0].s, c.bytes.c_str() + 3);
            EXPECT_EQ(cmd.w[1].f, 12.5f);
        }
        else
        {
            EXPECT_EQ(cmd.type, CMD_TIMER);
            EXPECT_EQ(cmd.w[0].f, 12.5f);
        }

        expect_final_timer(fh);
        fs_close(fh);
    }
}

TEST_F(Cmd, LongNameIsWrittenWholeAndReadBackCut)
{
    std::string name(300, 'n');
    game_command snd = sound(&name[0], 0.5f);

    std::string out = written({snd, timer(12.5f)});
    // The payload is 300 letters, a zero and a float, 305 bytes in all, which is 0x0131 and is
    // stored as 31 01.
    ASSERT_EQ(out.size(), 3 + 305 + timer_12_5.size());
    EXPECT_EQ(out.substr(1, 2), coreio_bytes({0x31, 0x01}));

    fs_file fh = fs_open("out.tlr", "r");
    ASSERT_NE(fh, nullptr);
    game_command cmd = make(CMD_NONE);

    EXPECT_EQ(get(fh, &cmd), 1);
    EXPECT_EQ(cmd.type, CMD_SOUND);
    // The name is cut to CMD_NAME_MAX characters, yet the reader must consume all 300. Otherwise
    // the volume and the timer behind it would be read from the middle of the name.
    EXPECT_EQ(std::string(cmd.w[0].s), name.substr(0, CMD_NAME_MAX));
    EXPECT_EQ(cmd.w[1].f, 0.5f);

    expect_final_timer(fh);
    fs_close(fh);
}

// Every cut of a valid stream reads to a clean end: one short command with
// result 0, then nothing.
TEST_F(Cmd, TruncatedStreamEndsCleanly)
{
    char name[] = "snd/coin.ogg";
    game_command snd = sound(name, 1.0f);
    game_command item = make(CMD_MAKE_ITEM);
    item.w[0].f = 1.0f;
    item.w[3].i = 1;
    item.w[4].i = 10;

    const std::string whole = written({snd, item});

    // The sound takes 20 bytes and the item 23, so the cuts run from 1 to 42 and fall on every
    // byte, within headers, the name and the numbers.
    for (size_t cut = 1; cut < whole.size(); cut++)
    {
        SCOPED_TRACE(cut);
        fs_file fh = coreio_open_bytes("in.tlr", whole.substr(0, cut));
        ASSERT_NE(fh, nullptr);
        game_command cmd = make(CMD_NONE);

        int reads = 0;
        while (get(fh, &cmd))
            reads++;
        // A cut up to byte 20 leaves the sound as the last command, which gives 0. From 21 on the
        // sound gives 1 and the cut item 0, so more than one successful read would mean an
        // invented command.
        EXPECT_LE(reads, 1);

        game_command after = timer(3.0f);
        // Calls cmd_get directly, since the command is expected to stay a timer and so has no
        // string to take over.
        EXPECT_EQ(cmd_get(fh, &after), 0);
        EXPECT_EQ(after.type, CMD_TIMER);
        fs_close(fh);
    }
}

TEST_F(Cmd, TruncatedPayloadReadsAsFF)
{
    fs_file fh = coreio_open_bytes("in.tlr", coreio_bytes({0x06, 0x11, 0x00, 's', 'n', 'd'}));
    ASSERT_NE(fh, nullptr);
    game_command cmd = make(CMD_NONE);

    EXPECT_EQ(get(fh, &cmd), 0);
    EXPECT_EQ(cmd.type, CMD_SOUND);
    EXPECT_STREQ(cmd.w[0].s, "snd");
    // Missing bytes read as FF, and a float with all bits set is not a number. Such a value is
    // unequal even to itself, so isnan is used in place of a comparison.
    EXPECT_TRUE(std::isnan(cmd.w[1].f));
    fs_close(fh);
}

TEST_F(Cmd, MapPayloadReadsOnItsOwn)
{
    fs_file fh = coreio_open_bytes("in.tlr", std::string("map/one.sol\0", 12)
                                                 + coreio_bytes({1, 0, 0, 0, 2, 0, 0, 0}));
    ASSERT_NE(fh, nullptr);
    game_command cmd = make(CMD_MAP);

    // Calls the payload reader without a header before it, so the type is set by hand. As this
    // bypasses get(), the string has to be handed to taken explicitly.
    cmd_get_CMD_MAP(fh, &cmd);
    taken.push_back(cmd);

    EXPECT_STREQ(cmd.w[0].s, "map/one.sol");
    EXPECT_EQ(cmd.w[1].i, 1);
    EXPECT_EQ(cmd.w[2].i, 2);
    // The payload is 12 + 8 = 20 bytes. The end must be reported as soon as the last is read,
    // without a further attempt.
    EXPECT_TRUE(fs_eof(fh));
    fs_close(fh);
}

// Only the two string-carrying types own anything; every other type keeps
// its words as they are, whatever they hold. Freeing twice is harmless.
TEST(CmdFree, ReleasesOnlyTheStringsOfSoundAndMap)
{
    for (const golden_case &t : golden)
    {
        game_command c = make(t.type);
        const bool owns = (t.type == CMD_SOUND || t.type == CMD_MAP);

        for (int k = 1; k < CMD_WORDS; k++)
            c.w[k].i = 100 + k;
        if (owns)
            c.w[0].s = strdup("snd/coin.ogg");
        else
            c.w[0].i = 7;

        const game_command before = c;

        cmd_free(&c);
        cmd_free(&c);

        EXPECT_EQ(c.type, t.type);
        if (owns)
            EXPECT_EQ(c.w[0].s, nullptr) << t.type;
        else
            EXPECT_EQ(c.w[0].i, 7) << t.type;
        for (int k = 1; k < CMD_WORDS; k++)
            EXPECT_EQ(c.w[k].i, before.w[k].i) << t.type;
    }
    cmd_free(nullptr);
}
