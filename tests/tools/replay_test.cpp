// The replay maker: scripts of timed inputs, the attempts they play on
// fixture levels, and the replays they write, read back through the game's
// own playback.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/progress.h"
#include "script.h"
#include "support/corefs_files.h"
#include "support/scratch.h"

// One refused script and the whole message it must give. The leading "s" in each message is the
// source name the test hands to script_parse.
struct error_case
{
    const char *text;
    const char *err;
};

TEST(ReplayScript, MalformedScriptsAreRefusedWithTheirLine)
{
    // 21 degrees and a rate of 11 lie just past the ends of their ranges. A negative time gets the
    // general form of an input, not the form of the one named after it.
    const error_case cases[] = {
        {"level a.sol\nat 1 tilt 21 0\n",       "s:2: expected: at SECONDS tilt FORWARD RIGHT (degrees, -20 to 20)"},
        {"level a.sol\nat 1 tilt 5\n",          "s:2: expected: at SECONDS tilt FORWARD RIGHT (degrees, -20 to 20)"},
        {"level a.sol\nat 1 rotate 11\n",       "s:2: expected: at SECONDS rotate RATE (-10 to 10)"},
        {"level a.sol\nat 1 camera sideways\n", "s:2: expected: at SECONDS camera chase|lazy|manual|top-down"},
        {"level a.sol\nat 2 end\nat 1 end\n",   "s:3: inputs must come in the order of their times"},
        {"level a.sol\nat -1 end\n",            "s:2: expected: at SECONDS tilt|rotate|camera|end ..."},
        {"level a.sol\nat 1 jump\n",            "s:2: unknown input (tilt, rotate, camera or end)"},
        {"level a.sol\nmode hard\n",            "s:2: unknown or malformed statement"},
        {"level a.sol\ndate 2024-13\n",         "s:2: unknown or malformed statement"},
        {"level a.sol\nballs -1\n",             "s:2: unknown or malformed statement"},
        {"# nothing but a comment\n",           "s: no level given"},
    };

    for (const error_case &c : cases)
    {
        SCOPED_TRACE(c.text);
        script s;
        char err[SCRIPT_ERROR_MAX] = "";

        EXPECT_EQ(script_parse(&s, c.text, "s", err), 0);
        EXPECT_STREQ(err, c.err);
    }
}

// Parses one script that sets nearly every statement, then a bare one for the defaults. Comments,
// spaces round a value and a carriage return at a line's end must leave no trace in the values.
TEST(ReplayScript, StatementsSetTheHeaderAndTheInputsTheirUpdates)
{
    const char *text =
        "# a comment line\n"
        "level map/x.sol   # trailing comment\n"
        "player  Ann Lee \n"
        "mode challenge\n"
        "date 2024-01-31T23:59:58\n"
        "goal-open 1\n"
        "score 95\nballs 3\ntotal 4000\n"
        "after goal 45\n"
        "at 0 tilt 20 -2.5\n"
        "at 0.5 rotate -3\n"
        "at 1.5 camera top-down\r\n"
        "at 1.5 end\n";
    script s;
    char err[SCRIPT_ERROR_MAX] = "";

    ASSERT_EQ(script_parse(&s, text, "s", err), 1) << err;
    EXPECT_EQ(s.level, "map/x.sol");
    EXPECT_EQ(s.player, "Ann Lee");
    EXPECT_EQ(s.mode, MODE_CHALLENGE);
    // The date is read as UTC: this is two seconds before 1706745600, the start of 1 February
    // 2024.
    EXPECT_EQ(s.date, 1706745598);
    EXPECT_EQ(s.date_given, 1);
    EXPECT_EQ(s.goal_open, 1);
    EXPECT_EQ(s.score, 95);
    EXPECT_EQ(s.balls, 3);
    EXPECT_EQ(s.total, 4000);
    EXPECT_EQ(s.after_goal, 45);
    // The text sets no such value, so this is the default; "after goal" must leave it alone.
    EXPECT_EQ(s.after_fall, 180);

    ASSERT_EQ(s.inputs.size(), 4u);
    // Updates count from 1 at 90 a second: time 0 falls on update 1, and 0.5 s on 0.5 * 90 = 45.
    EXPECT_EQ(s.inputs[0].update, 1);
    EXPECT_EQ(s.inputs[0].op, SCRIPT_TILT);
    EXPECT_EQ(s.inputs[0].b, -2.5f);
    EXPECT_EQ(s.inputs[1].update, 45);
    EXPECT_EQ(s.inputs[2].mode, CAMERA_TOP_DOWN);
    EXPECT_EQ(s.inputs[3].op, SCRIPT_END);
    // Lines count from 1 and include comments. This input shares its time with the one before it,
    // so equal times are in order; only an earlier time is refused.
    EXPECT_EQ(s.inputs[3].line, 14);

    // The same script object is used again on purpose: the second parse must put back the
    // defaults, such as 2 balls after the 3 above.
    ASSERT_EQ(script_parse(&s, "level a.sol\n", "s", err), 1);
    EXPECT_EQ(s.player, "Tiltorama");
    EXPECT_EQ(s.mode, MODE_NORMAL);
    EXPECT_EQ(s.goal_open, -1);
    EXPECT_EQ(s.balls, 2);
    EXPECT_EQ(s.date_given, 0);
}

// Gives each test a scratch directory to write in, with the fixture levels on the search path, and
// the game client that recording and playback run through.
class ReplayRecord : public ::testing::Test
{
protected:
    std::string dir;

    void SetUp() override
    {
        dir = scratch_fs_open();
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));
        config_init();
        game_client_install();
    }

    void TearDown() override
    {
        // Playback goes first, while the client and the file system are still there. It also ends
        // a replay that a failed test left open.
        demo_replay_stop(0);
        game_client_free();
        // Undoes the game_client_gl(0) of play_back, so that the setting does not leak into later
        // tests of the program.
        game_client_gl(1);
        fs_quit();
    }

    // Parses the script and plays it, leaving the replay in "Replays/" under the given name with
    // ".tlr". The checks are EXPECT because gtest's ASSERT cannot return from a function with a
    // result.
    script_result record(const char *text, const char *name)
    {
        script s;
        script_result res;
        char err[SCRIPT_ERROR_MAX] = "";

        EXPECT_EQ(script_parse(&s, text, "s", err), 1) << err;
        EXPECT_EQ(script_record(&s, name, &res, err), 1) << err;
        return res;
    }

    // Plays the replay back to its end: the updates shown, with the
    // client's status and coins after the last of them.
    int play_back(const char *path, int *status, int *coins)
    {
        int goal = -1, shown = 0;

        game_client_gl(0);
        // On failure status and coins stay untouched, which is why callers start them at -1.
        if (!demo_replay_init(path, &goal, nullptr, nullptr, nullptr, nullptr))
            return 0;
        // Counting starts at 1 for the state shown before any step; the call that finds the end
        // adds nothing.
        for (shown = 1; demo_replay_step(); shown++)
            ;
        *status = curr_status();
        *coins  = curr_coins();
        demo_replay_stop(0);
        return shown;
    }
};

TEST_F(ReplayRecord, ScriptedRunReachesTheGoalAndPlaysBackToTheSameResult)
{
    // "server_run": a floor run forward, a coin that opens the goal, the goal.
    const script_result res = record("level server_run.sol\n"
                                     "player Test Pilot\n"
                                     "date 2024-07-01T00:30:00\n"
                                     "at 0 tilt 20 0\n", "run");
    ASSERT_EQ(res.status, STATUS_GOAL);
    EXPECT_EQ(res.coins, 1);
    EXPECT_GT(res.updates, 30);
    // Time is in hundredths of a second, rounded down: 100 updates give 10000 / 90 = 111.
    EXPECT_EQ(res.time, res.updates * 100 / 90);

    replay_record *r = demo_load("Replays/run.tlr");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, STATUS_GOAL);
    EXPECT_EQ(r->coins, 1);
    EXPECT_EQ(r->time, res.time);
    EXPECT_STREQ(r->player, "Test Pilot");
    EXPECT_EQ(r->date, 1719793800);
    EXPECT_STREQ(r->file, "server_run.sol");
    EXPECT_EQ(r->mode, MODE_NORMAL);
    EXPECT_EQ(r->goal, 1);
    // The script leaves goal-open at -1, its "not given" value; the replay holds the state the
    // level itself settles.
    EXPECT_EQ(r->goal_open, 0);
    EXPECT_EQ(r->balls, 2);
    demo_free(r);

    // The start of play, every update of play, the goal screen's second;
    // the last update is never shown.
    int status = -1, coins = -1;
    // With 200 updates of play that is 1 + 200 + 90 - 1 = 290.
    EXPECT_EQ(play_back("Replays/run.tlr", &status, &coins), res.updates + 90);
    EXPECT_EQ(status, STATUS_GOAL);
    EXPECT_EQ(coins, 1);
}

TEST_F(ReplayRecord, EndInputAbandonsTheAttempt)
{
    const script_result res = record("level server_run.sol\n"
                                     "at 0 tilt 0 10\n"
                                     "at 0.5 end\n", "stop");
    EXPECT_EQ(res.status, STATUS_NONE);
    // The end falls on update 45 (0.5 * 90) and comes before that update is played, leaving 44.
    EXPECT_EQ(res.updates, 44);

    replay_record *r = demo_load("Replays/stop.tlr");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, STATUS_NONE);
    EXPECT_EQ(r->time, res.time);
    demo_free(r);

    int status = -1, coins = -1;
    // No goal screen follows an abandoned attempt: 1 + 44 - 1 = 44.
    EXPECT_EQ(play_back("Replays/stop.tlr", &status, &coins), 44);
    EXPECT_EQ(status, STATUS_NONE);
}

TEST_F(ReplayRecord, LevelThatDoesNotLoadWritesNothing)
{
    script s;
    script_result res;
    char err[SCRIPT_ERROR_MAX] = "";

    // Parsing succeeds because the parser does not look for the level; the failure must come from
    // recording.
    ASSERT_EQ(script_parse(&s, "level missing.sol\n", "s", err), 1);
    // Keeps anything the failed load prints out of the test's output; the text is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(script_record(&s, "none", &res, err), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(err, "missing.sol: the level does not load");
    EXPECT_FALSE(host_file_exists(dir + "/Replays/none.tlr"));
}

// Runs the built program through the shell, so it needs host files only and not the fixture above.
TEST(ReplayProgram, WritesTheReplayOfAScript)
{
    const std::string dir = scratch_dir();
    const std::string tool = std::string(TEST_BINARY_DIR) + "/tools/replay/tiltorama-replay";

    write_host_file(dir + "/fall.txt", "level server_drop.sol\nplayer P\nat 0 tilt 0 20\n");
    // The script has no date, so the program must take it from SOURCE_DATE_EPOCH: 86400 seconds is
    // one day, hence 1970-01-02 below.
    const std::string cmd = "SOURCE_DATE_EPOCH=86400 '" + tool + "' --data '" + TEST_FIXTURE_DIR +
                            "' '" + dir + "/fall.txt' '" + dir + "/out/fall.tlr' > '" + dir + "/log' 2>&1";
    make_host_dir(dir + "/out");
    ASSERT_EQ(system(cmd.c_str()), 0) << read_host_file(dir + "/log");
    EXPECT_NE(read_host_file(dir + "/log").find("server_drop.sol: "), std::string::npos);

    const std::string bytes = read_host_file(dir + "/out/fall.tlr");
    ASSERT_GT(bytes.size(), 100u);
    // The hex escape ends at the T, which is no hex digit, so this is four bytes.
    EXPECT_EQ(bytes.substr(0, 4), "\xAFTLR");
    EXPECT_NE(bytes.find("1970-01-02T00:00:00"), std::string::npos);
    EXPECT_FALSE(host_file_exists(dir + "/out/.replay-fall.tlr"));

    // Called without arguments, the program must report failure through its exit status.
    EXPECT_NE(system(("'" + tool + "' > /dev/null 2>&1").c_str()), 0);
}
