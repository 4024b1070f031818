/*
 * Checks what happens around the start of the game: reading the command line, sorting an old flat
 * user directory into folders, rescuing a recording cut short, and turning ticks into timer steps.
 * The parser, the name filters and the step clock are tried from tables, one row a case. The
 * migration tests work on real files: the fixture mounts a temporary directory, main_migrate runs
 * on it, and the result is read back with plain stdio, past the game's own file layer. The crash
 * test instead takes its directory and replay from shared fixtures.
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/state.h"
#include "screens/main.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_common.h"
#include "replay_fixture.h"
#include "screens_fixture.h"

namespace {

// A row of the parser table. A null out or err is an expectation too: that stream must stay empty.
// The two paths are compared just for MAIN_RUN, so their values in the other rows have no effect.
struct ParseCase
{
    const char *name;
    std::vector<const char *> argv;
    int result;
    const char *data;               // expected data_path, null for none
    const char *demo;               // expected demo_path, null for none
    const char *out;                // text expected on stdout (a prefix), null for none
    const char *err;                // text expected on stderr (a part), null for none
};

class CommandLine : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLine, ArgumentsGiveTheirEffect)
{
    const ParseCase &c = GetParam();
    std::vector<char *> argv;
    // Nothing is filled in before the call, so the null paths that some rows expect must come from
    // main_parse itself.
    main_args args;

    // The literals lose their const here to fit the char * parameter, so the parser must not write
    // into its arguments.
    for (const char *a : c.argv)
        argv.push_back((char *) a);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = main_parse((int) argv.size(), argv.data(), &args);
    // Both captures end before the first check, because gtest prints its own failure messages to
    // stdout.
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.result);
    if (c.result == MAIN_RUN)
    {
        EXPECT_STREQ(args.data_path, c.data);
        EXPECT_STREQ(args.demo_path, c.demo);
    }
    // A search from the end limited to position 0 can match at the start alone, which makes this a
    // prefix test. The long help text therefore needs just its first lines in the table.
    if (c.out)
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
    else
        EXPECT_EQ(out, "");
    if (c.err)
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    else
        EXPECT_EQ(err, "");
}

// Several rows fix an order or a count. "--version -h" reports the version, a repeated -d keeps
// the later value, and a bare argument is the replay when it stands alone, while "one two" gives
// no replay and no error. The name of a row becomes part of the test name, so it must be unique
// and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, testing::Values(
    ParseCase{ "NoArguments", { "prog" }, MAIN_RUN, nullptr, nullptr, nullptr, nullptr },
    ParseCase{ "Version", { "prog", "-v" }, MAIN_VERSION, nullptr, nullptr, "1.5.4\n", nullptr },
    ParseCase{ "VersionBeforeHelp", { "prog", "--version", "-h" }, MAIN_VERSION, nullptr, nullptr, "1.5.4\n", nullptr },
    ParseCase{ "HelpWithProgramPath", { "bin/prog", "-h" }, MAIN_HELP, nullptr, nullptr,
               "Usage: bin/prog [options ...]\nOptions:\n"
               "  -h, --help                show this usage message.\n", nullptr },
    ParseCase{ "LongHelp", { "prog", "--help" }, MAIN_HELP, nullptr, nullptr, "Usage: prog", nullptr },
    ParseCase{ "Data", { "prog", "--data", "/d" }, MAIN_RUN, "/d", nullptr, nullptr, nullptr },
    ParseCase{ "LaterDataWins", { "prog", "-d", "/a", "-d", "/b" }, MAIN_RUN, "/b", nullptr, nullptr, nullptr },
    ParseCase{ "ReplayAndData", { "prog", "-r", "x/y.tlr", "-d", "/d" }, MAIN_RUN, "/d", "x/y.tlr", nullptr, nullptr },
    ParseCase{ "LongReplay", { "prog", "--replay", "y.tlr" }, MAIN_RUN, nullptr, "y.tlr", nullptr, nullptr },
    ParseCase{ "LoneArgumentIsTheReplay", { "prog", "lone.tlr" }, MAIN_RUN, nullptr, "lone.tlr", nullptr, nullptr },
    ParseCase{ "TwoLoneArgumentsAreIgnored", { "prog", "one", "two" }, MAIN_RUN, nullptr, nullptr, nullptr, nullptr },
    ParseCase{ "DataWithoutValue", { "prog", "--data" }, MAIN_ERROR, nullptr, nullptr, nullptr,
               "Option '--data' requires an argument.\n" },
    ParseCase{ "ReplayWithoutValue", { "prog", "-d", "/d", "-r" }, MAIN_ERROR, nullptr, nullptr, nullptr,
               "Option '-r' requires an argument.\n" },
    ParseCase{ "MistypedOption", { "prog", "--dat", "x" }, MAIN_ERROR, nullptr, nullptr, nullptr, "Usage: prog" },
    ParseCase{ "UnknownOption", { "prog", "-x" }, MAIN_ERROR, nullptr, nullptr, nullptr, "Unknown option '-x'" }),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(CommandLineLimits, ReplayPathLongerThanPathHelpersIsRefused)
{
    // The file need not exist: the length alone has to make the parser refuse, before anything is
    // opened.
    std::string path(300, 'a');
    char *argv[] = { (char *) "prog", (char *) "-r", (char *) path.c_str() };
    main_args args;

    testing::internal::CaptureStderr();
    EXPECT_EQ(main_parse(3, argv, &args), MAIN_ERROR);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
}

struct FilterCase
{
    const char *path;
    int replay;
    int score;
};

// A replay is known by its ending and a score file by its beginning. ".tlr" and "tiltoramahs-"
// show that nothing more is needed; "tlr" and "lr" are shorter than the ending and must be turned
// down without reading before their start.
TEST(MigrationFilters, NamesOfTheOldLayout)
{
    const FilterCase cases[] = {
        { "a.tlr", 1, 0 },
        { ".tlr", 1, 0 },
        { "tlr", 0, 0 },
        { "lr", 0, 0 },
        { "a.tlr.bak", 0, 0 },
        { "tiltoramahs-easy", 0, 1 },
        { "tiltoramahs-", 0, 1 },
        { "tiltoramahs", 0, 0 },
        { "xtiltoramahs-easy", 0, 0 },
    };

    for (const FilterCase &c : cases)
    {
        // With data null, the filters have to decide by the path.
        dir_item item = { (char *) c.path, nullptr };

        EXPECT_EQ(is_replay(&item), c.replay) << c.path;
        EXPECT_EQ(is_score(&item), c.score) << c.path;
    }
}

// A user directory of the old flat layout, mounted as the game mounts it.
class Migration : public testing::Test
{
protected:
    std::string dir;

    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/tiltorama-migrate.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        ASSERT_TRUE(fs_init("/proc/self/exe"));
        ASSERT_TRUE(fs_set_write_dir(dir.c_str()));
        ASSERT_TRUE(fs_add_path(dir.c_str()));
    }

    // The file layer lets go of the directory before it is deleted.
    void TearDown() override
    {
        fs_quit();
        std::filesystem::remove_all(dir);
    }

    // Makes the parent folders as needed, so putting "Scores/easy.txt" also creates Scores. A
    // failed assertion leaves just this helper; the calling test goes on.
    void put(const std::string &name, const std::string &text)
    {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        FILE *fp = fopen((dir + "/" + name).c_str(), "w");
        ASSERT_TRUE(fp);
        fputs(text.c_str(), fp);
        fclose(fp);
    }

    // The marker for an absent file keeps it apart from an empty one, which gives "".
    std::string get(const std::string &name)
    {
        std::string text;
        FILE *fp = fopen((dir + "/" + name).c_str(), "r");
        // An int, so that EOF differs from a byte of 0xFF.
        int c;

        if (!fp)
            return "<missing>";
        while ((c = fgetc(fp)) != EOF)
            text += (char) c;
        fclose(fp);
        return text;
    }
};

// A target that already exists blocks the move: "easy" and "kept.tlr" keep both copies as they
// were, while "hard" moves into the same Scores folder because its name is free there.
TEST_F(Migration, OldFilesMoveIntoTheirFoldersAndNewerOnesStay)
{
    put("old.tlr", "replay");
    put("tiltoramahs-easy", "old easy");
    put("tiltoramahs-hard", "old hard");
    put("Scores/easy.txt", "new easy");
    put("Replays/kept.tlr", "new kept");
    put("kept.tlr", "old kept");
    put("notes.txt", "notes");

    main_migrate();

    EXPECT_EQ(get("Replays/old.tlr"), "replay");
    EXPECT_EQ(get("old.tlr"), "<missing>");
    EXPECT_EQ(get("Scores/hard.txt"), "old hard");
    EXPECT_EQ(get("tiltoramahs-hard"), "<missing>");
    EXPECT_EQ(get("Scores/easy.txt"), "new easy");
    EXPECT_EQ(get("tiltoramahs-easy"), "old easy");
    EXPECT_EQ(get("Replays/kept.tlr"), "new kept");
    EXPECT_EQ(get("kept.tlr"), "old kept");
    EXPECT_EQ(get("notes.txt"), "notes");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/Screenshots"));

    // A second start finds only what could not move, and moves nothing.
    main_migrate();
    EXPECT_EQ(get("Scores/easy.txt"), "new easy");
    EXPECT_EQ(get("tiltoramahs-easy"), "old easy");
    EXPECT_EQ(get("Replays/old.tlr"), "replay");
}

// The folder cannot be made over a file of that name, so the replay must stay readable at its old
// place.
TEST_F(Migration, FileInTheWayOfAFolderMovesNothingIntoIt)
{
    put("Replays", "a file, not a folder");
    put("old.tlr", "replay");

    main_migrate();

    EXPECT_EQ(get("Replays"), "a file, not a folder");
    EXPECT_EQ(get("old.tlr"), "replay");
}

// A start after a crash in the middle of an attempt: what was recorded of
// it becomes the "Last" replay, which the replay list then holds.
class CrashStart : public ScreensTest {};

TEST_F(CrashStart, RecordingACrashCutShortIsListedAsTheLastReplay)
{
    replay_make(DEMO_LAST, REPLAY_FALL_OUT);
    std::string bytes = replay_bytes(replay_host(DEMO_LAST));
    // Guards the edits below: replace throws if its offset lies past the end, and size() - 5 would
    // wrap on a tiny string.
    ASSERT_GT(bytes.size(), 100u);
    bytes.replace(8, 12, std::string(12, '\0'));
    std::filesystem::remove(replay_host(DEMO_LAST));
    // The unfinished recording is a whole one with twelve bytes zeroed from offset 8 and the last
    // five cut off. The stream is a temporary, closed at the end of the statement, so the bytes
    // are in the file before main_migrate looks.
    std::ofstream(replay_host(DEMO_LAST) + ".tmp", std::ios::binary)
        << bytes.substr(0, bytes.size() - 5);

    main_migrate();

    array *items = demo_dir_scan();
    ASSERT_EQ(array_len(items), 1);
    const replay_record *r = (const replay_record *) ((dir_item *) array_get(items, 0))->data;
    EXPECT_STREQ(r->name, DEMO_LAST);
    // The source was made as a fall-out, but the rescued replay carries no result. Its time must
    // still be there.
    EXPECT_EQ(r->status, STATUS_NONE);
    EXPECT_GT(r->time, 100);
    // r points into the list, so the list is freed after the last use of r.
    demo_dir_free(items);
    EXPECT_FALSE(std::filesystem::exists(replay_host(DEMO_LAST) + ".tmp"));
}

// The step clock.

struct ClockCase
{
    // 0 lets the ticks decide. Any other value fixes the steps of a frame by its size: -2 gives 2,
    // and 1000 is held to MAIN_MAX_STEPS.
    int uniform;
    std::vector<unsigned> frames;   // SDL ticks of each frame, after a start at 1000
    std::vector<int> steps;         // timer steps each frame runs
    unsigned clock;                 // the step clock after the last frame
};

TEST(MainClock, StepsFollowTheTicksAndStayBounded)
{
    // In the first row a step runs while the clock is behind the ticks: 1001 moves it from 1000 to
    // 1011, 1011 runs none, 1012 moves it to 1022, and 1034 takes two steps, to 1033 and 1044.
    const ClockCase cases[] = {
        // 11 ms a step, the clock never ahead of the ticks by a whole step.
        { 0, { 1000, 1001, 1011, 1012, 1034 }, { 0, 1, 0, 1, 2 }, 1044 },
        // A two-second stall runs the bounded catch-up, and the next frame
        // finds the clock level with the ticks again.
        { 0, { 1000 + 2000, 1000 + 2011 }, { MAIN_MAX_STEPS, 1 }, 3011 },
        { 0, { 1000 + 11 * MAIN_MAX_STEPS }, { MAIN_MAX_STEPS }, 1000 + 11 * MAIN_MAX_STEPS },
        { 3, { 1000, 5000, 5001 }, { 3, 3, 3 }, 1000 + 99 },
        { -2, { 1000, 1000 }, { 2, 2 }, 1044 },
        { 1000, { 1000 }, { MAIN_MAX_STEPS }, 1000 + 11 * MAIN_MAX_STEPS },
    };

    for (const ClockCase &c : cases)
    {
        main_clock clock;
        std::vector<int> got;

        main_clock_init(&clock, c.uniform, 1000);
        for (unsigned now : c.frames)
            got.push_back(main_clock_steps(&clock, now));

        EXPECT_EQ(got, c.steps) << "uniform " << c.uniform;
        EXPECT_EQ(clock.step, c.clock) << "uniform " << c.uniform;
    }
}

TEST(MainClock, SlowFramesNeverFallFurtherBehind)
{
    main_clock clock;
    unsigned now = 0;

    main_clock_init(&clock, 0, now);

    // Every frame takes half a second: each runs the bounded catch-up and
    // the lag stays the same instead of growing.
    for (int frame = 0; frame < 100; frame++)
    {
        now += 500;
        EXPECT_EQ(main_clock_steps(&clock, now), MAIN_MAX_STEPS);
        // Unsigned, so a clock ahead of the ticks would wrap to a huge lag and fail as well.
        EXPECT_LT(now - clock.step, (unsigned) MAIN_STEP_MS);
    }
}

TEST(MainClock, TickCounterWrapKeepsStepping)
{
    main_clock clock;

    // The start is 16 ms before the wrap, so 22 ms later the counter reads 6. A plain comparison
    // would take 6 for the past and run no step; the difference still gives two steps of 11.
    main_clock_init(&clock, 0, 0xFFFFFFF0u);
    EXPECT_EQ(main_clock_steps(&clock, 0xFFFFFFF0u + 22u), 2);
    EXPECT_EQ(clock.step, 0xFFFFFFF0u + 22u);
}

} // namespace
