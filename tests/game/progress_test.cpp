/*
 * Plays attempts by the progress rules without a window and checks what they book: score, balls,
 * unlocked levels, tables and the replay file. An attempt runs from progress_init and
 * progress_play through finish to progress_next, progress_same or progress_stop. The tests feed
 * the client by hand: show queues coins and a clock as server commands, the client steps through
 * them into the open recording, and progress_stat then books what the client shows. Set, scores,
 * client and server are shared by the whole process, so the fixture builds and releases them
 * around each test, and table-driven tests call fresh between their cases.
 */
#include <climits>

#include "game_headless/logic_files.h"

#include "demo_play.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_client.h"
#include "game/game_server.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"

// A set of four levels: 0 normal (goal 10, limit 60 s), 1 bonus, 2 normal
// (goal 0, no limit), 3 normal (goal 5, no limit).
class Progress : public LogicFiles
{
protected:
    // The level and set files have to be on disk before set_init reads them, and set_goto needs
    // the set that set_init found. The client goes in first, since no attempt starts without one;
    // its GL side is off because no window exists. Times are in hundredths, so "6000" is the 60 s
    // limit.
    void SetUp() override
    {
        LogicFiles::SetUp();
        game_client_install();
        game_client_gl(0);
        put_level("p0.sol", {{"goal", "10"}, {"time", "6000"}});
        put_level("p1.sol", {{"bonus", "1"}, {"goal", "0"}});
        put_level("p2.sol", {{"goal", "0"}});
        put_level("p3.sol", {{"goal", "5"}});
        put("sets.txt", "set-p.txt\n");
        put("set-p.txt", "P\nD\np\np.png\n\np0.sol\np1.sol\np2.sol\np3.sol\n");
        ASSERT_EQ(set_init(), 1);
        set_goto(0);
        config_set_s(CONFIG_PLAYER, "Tess");
    }

    // Ends any attempt or playback that a failed assertion left running while client and server
    // still exist, then frees those two. The GL switch goes back to 1 because it outlives the
    // test.
    void TearDown() override
    {
        progress_stop();
        demo_replay_stop(0);
        game_client_free();
        game_client_gl(1);
        game_server_free();
        LogicFiles::TearDown();
    }

    // One update that brings the client's coins and clock (hundredths,
    // exact in single precision) to these values.
    static void show(int coins, int clock)
    {
        // The client takes coins and clock from the command queue, so the values travel as the
        // server would send them. A clock of 2500 goes out as 25.0 seconds. The step also writes
        // the commands to the recording that is open.
        queue_cmd(CMD_COINS, {wi(coins)});
        queue_cmd(CMD_TIMER, {wf((float) clock / 100.0f)});
        queue_cmd(CMD_END_OF_UPDATE);
        game_client_step(demo_file());
    }

    // The set as never played.
    void fresh(void)
    {
        // The result is ignored because the first case has no score file yet. The removal must
        // come before set_goto, which would otherwise read the old scores and level states back
        // in.
        remove(host("Scores/p.txt").c_str());
        set_goto(0);
    }

    static void finish(int status, int coins, int clock)
    {
        // The values have to reach the client before progress_stat, which books the coins and
        // clock the client shows at that moment.
        show(coins, clock);
        progress_stat(status);
    }
};

TEST_F(Progress, ChallengeGivesABallForEveryHundredTheScorePasses)
{
    // An attempt begins with 2 balls. With 95 then 10 the first level earns none, and the total of
    // 105 passes 100, which makes 3. With 300 then 0 all three balls come from the first level,
    // and the second must not pay for them again.
    const struct { int first, second; } cases[] = {
        {95, 10}, {90, 210}, {0, 99}, {0, 100}, {199, 1}, {300, 0},
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        fresh();
        progress_init(MODE_CHALLENGE);

        ASSERT_EQ(progress_play(0), 1);
        finish(STATUS_GOAL, c.first, 1000);
        EXPECT_EQ(curr_score(), c.first);
        EXPECT_EQ(curr_balls(), 2 + c.first / 100);

        ASSERT_EQ(progress_next(), 1);
        // Level 1 is a bonus level, so the way on from level 0 leads to level 2.
        EXPECT_EQ(curr_level(), 2);
        finish(STATUS_GOAL, c.second, 1000);
        EXPECT_EQ(curr_score(), c.first + c.second);
        EXPECT_EQ(curr_balls(), 2 + (c.first + c.second) / 100);
    }
}

TEST_F(Progress, BallsForAScoreAreCountedWithoutWalkingIt)
{
    // A ball is due for each positive multiple of 100 above from and up to to. From 95 to 305
    // these are 100, 200 and 300, so 3; from -50 to 150 the 0 does not count, so 1. A falling
    // score gives 0. The full int range must give 21474836 without a loop over every point and
    // without the overflow that to - from would cause.
    const struct { int from, to, balls; } cases[] = {
        {0, 99, 0}, {0, 100, 1}, {99, 100, 1}, {100, 100, 0}, {100, 199, 0},
        {95, 305, 3}, {-50, 150, 1}, {150, -50, 0}, {INT_MIN, INT_MAX, INT_MAX / 100},
        {INT_MAX - 1, INT_MAX, 0},
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(progress_reward_balls(c.from, c.to), c.balls);
    }
}

// A damaged level's coin worth nearly the whole int range: the goal is
// booked at once and the score stops at its top instead of wrapping.
TEST_F(Progress, HugeCoinValueEndsTheLevelAndTheScoreStopsAtItsTop)
{
    progress_init(MODE_CHALLENGE);

    ASSERT_EQ(progress_play(0), 1);
    finish(STATUS_GOAL, INT_MAX, 1000);
    EXPECT_EQ(curr_score(), INT_MAX);
    EXPECT_EQ(curr_balls(), 2 + INT_MAX / 100);

    ASSERT_EQ(progress_next(), 1);
    finish(STATUS_GOAL, INT_MAX, 1000);
    // The sum would be twice INT_MAX, so it is held at the top. From INT_MAX to INT_MAX no further
    // hundred is passed, and the balls stay as they were too.
    EXPECT_EQ(curr_score(), INT_MAX);
    EXPECT_EQ(curr_balls(), 2 + INT_MAX / 100);
}

TEST_F(Progress, ChallengeIsOverWhenABallIsLostWithNoneToSpare)
{
    progress_init(MODE_CHALLENGE);
    ASSERT_EQ(progress_play(0), 1);
    EXPECT_EQ(progress_same_avail(), 0);        // no restart during Challenge play

    // Balls left after each loss, from the starting 2. At 0 the last ball is still in play and a
    // retry is allowed; the game is over at -1. The second loss is a time-out, which costs a ball
    // just as a fall does, and the 3 coins shown never reach the score.
    const int balls[] = {1, 0, -1};
    for (int k = 0; k < 3; k++)
    {
        SCOPED_TRACE(k);
        finish(k == 1 ? STATUS_TIME_OUT : STATUS_FALL_OUT, 3, 2500);
        EXPECT_EQ(curr_balls(), balls[k]);
        EXPECT_EQ(curr_score(), 0);
        EXPECT_EQ(progress_dead(), balls[k] < 0);
        EXPECT_EQ(progress_same_avail(), balls[k] >= 0);
        EXPECT_EQ(progress_next_avail(), 0);
        // After the third loss no retry is on offer, so none is asked for.
        if (balls[k] >= 0)
        {
            ASSERT_EQ(progress_same(), 1);
        }
    }
}

struct next_case
{
    const char *what;
    int  mode;
    int  level;                 // the level finished (opened first)
    // Index of the level expected to be unlocked; 4 lies past the end of the set.
    int  next;
    bool bonus_open;            // level 1 afterwards
    int  bonus;                 // bonus levels opened
    // Expected answers of the three progress queries. The end of the set shows as last in normal
    // mode and as done in Challenge.
    int  next_avail, last, done;
};

TEST_F(Progress, FinishedLevelUnlocksTheNextAndChallengeOpensTheBonusLevels)
{
    const next_case cases[] = {
        {"normal passes a locked bonus level", MODE_NORMAL,    0, 2, false, 0, 1, 0, 0},
        {"challenge opens it and passes it",   MODE_CHALLENGE, 0, 2, true,  1, 1, 0, 0},
        {"normal at the last level",           MODE_NORMAL,    3, 4, false, 0, 0, 1, 0},
        {"challenge at the last level",        MODE_CHALLENGE, 3, 4, false, 0, 0, 0, 1},
    };

    for (const next_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        fresh();
        progress_init(c.mode);
        // In a fresh set level 3 is locked, and progress_play would refuse it.
        level_open(c.level);

        ASSERT_EQ(progress_play(c.level), 1);
        finish(STATUS_GOAL, 7, 1000);

        EXPECT_EQ(progress_next_avail(), c.next_avail);
        EXPECT_EQ(progress_last(), c.last);
        EXPECT_EQ(progress_done(), c.done);
        EXPECT_EQ(level_opened(1), c.bonus_open);
        EXPECT_EQ(curr_bonus(), c.bonus);
        EXPECT_EQ(level_completed(c.level), 1);
        // The cases at the last level name level 4, which does not exist and has no state to
        // check.
        if (level_exists(c.next))
        {
            EXPECT_EQ(level_opened(c.next), 1);
        }

        // The score file holds the new states.
        progress_stop();
        // Entering the set again replaces the states in memory with those on disk, so the checks
        // below prove that they were written.
        set_goto(0);
        EXPECT_EQ(level_completed(c.level), 1);
        EXPECT_EQ(level_opened(1), c.bonus_open);
    }
}

TEST_F(Progress, TimeOutOrFallOutPointsNextAtTheFirstOpenLevelAfter)
{
    progress_init(MODE_NORMAL);
    // Opened by hand, since a lost attempt unlocks nothing. Had level 0 been finished, level 2
    // would have been unlocked and come next instead.
    level_open(3);
    ASSERT_EQ(progress_play(0), 1);
    finish(STATUS_FALL_OUT, 2, 5000);

    EXPECT_EQ(progress_next_avail(), 1);        // level 3, past the locked 1 and 2
    EXPECT_EQ(progress_same_avail(), 1);
    ASSERT_EQ(progress_next(), 1);
    EXPECT_EQ(curr_level(), 3);
    EXPECT_EQ(level_completed(0), 0);
}

struct goal_case
{
    const char *what;
    int  mode;
    bool completed;
    // Value for CONFIG_LOCK_GOALS; 1 keeps the goal of a completed level shut until its coins are
    // collected.
    int  lock_goals;
    int  level;
    int  goal_open;
};

TEST_F(Progress, GoalOfACompletedLevelIsOpenInNormalModeUnlessLocked)
{
    // The first row is the one where completion alone opens the goal, and each of the next three
    // changes one condition and finds it shut. The last row uses level 2, whose goal needs 0
    // coins: it is open although the mode, the lock and the missing completion all speak against
    // it.
    const goal_case cases[] = {
        {"normal, completed",              MODE_NORMAL,    true,  0, 0, 1},
        {"normal, completed, lock goals",  MODE_NORMAL,    true,  1, 0, 0},
        {"normal, not completed",          MODE_NORMAL,    false, 0, 0, 0},
        {"challenge, completed",           MODE_CHALLENGE, true,  0, 0, 0},
        {"no coins needed",                MODE_CHALLENGE, false, 1, 2, 1},
    };

    for (const goal_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        fresh();
        progress_init(c.mode);
        config_set_d(CONFIG_LOCK_GOALS, c.lock_goals);
        level_open(c.level);
        if (c.completed)
            level_complete(c.level);

        ASSERT_EQ(progress_play(c.level), 1);
        EXPECT_EQ(game_server_goal(), c.goal_open);
        // The client must have been told as well, or it would show a shut goal that the server
        // treats as open.
        EXPECT_EQ(game_client_get()->goal_e, c.goal_open);
        progress_stop();

        replay_record *r = demo_load("Replays/Last.tlr");
        ASSERT_EQ(r, nullptr);              // never ended: not a replay to list
        // The recording itself is there with its start written, so the null above comes from the
        // attempt that never ended and not from a missing file.
        EXPECT_EQ(get("Replays/Last.tlr").size() > 60, true);
    }
}

TEST_F(Progress, CoinsOpenTheGoalOnceAndFastUnlockCountsOnlyThen)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(0), 1);
    EXPECT_EQ(curr_goal(), 10);

    // Coins still owed are 10 less the coins shown, never below 0: 4 coins leave 6 and 12 leave 0.
    // The last row drops to 3 coins, and the goal must neither shut nor ask for coins again.
    const struct { int coins, goal, open; } steps[] = {
        {0, 10, 0}, {4, 6, 0}, {9, 1, 0}, {12, 0, 1}, {3, 0, 1},
    };
    for (const auto &s : steps)
    {
        SCOPED_TRACE(s.coins);
        show(s.coins, 5000);
        progress_step();
        // Lets the client take any commands that progress_step queued when it opened the goal, so
        // they do not wait in the queue for the next round.
        game_client_step(demo_file());
        EXPECT_EQ(curr_goal(), s.goal);
        EXPECT_EQ(game_server_goal(), s.open);
    }

    finish(STATUS_GOAL, 12, 5000);
    // Rank 0 is the top of a table. The goal began shut and was opened by coins, so this run
    // counts for the goal table too.
    EXPECT_EQ(progress_time_rank(), 0);
    EXPECT_EQ(progress_goal_rank(), 0);
    EXPECT_EQ(progress_coin_rank(), 0);
    EXPECT_EQ(progress_lvl_high(), 1);
    EXPECT_EQ(get_level(0)->time_hs.time[0], 1000);     // the 60 s limit less the clock
    EXPECT_STREQ(get_level(0)->goal_hs.player[0], "Tess");

    // A retry keeps the goal as the attempt started.
    ASSERT_EQ(progress_same(), 1);
    // Level 0 is completed by now, which would open its goal in a new attempt, but a retry goes by
    // the state in which the first try began.
    EXPECT_EQ(game_server_goal(), 0);

    // The goal open from the start with coins still owed: no Fast Unlock.
    progress_stop();
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(0), 1);
    EXPECT_EQ(game_server_goal(), 1);
    finish(STATUS_GOAL, 3, 5500);
    EXPECT_EQ(progress_time_rank(), 0);
    // Rank 3 means no place in the table. The run took 6000 - 5500 = 500 and beats the 1000 in the
    // goal table, yet that entry stays, because 3 of 10 coins did not open the goal.
    EXPECT_EQ(progress_goal_rank(), 3);
    EXPECT_EQ(get_level(0)->time_hs.time[0], 500);
    EXPECT_EQ(get_level(0)->goal_hs.time[0], 1000);
}

TEST_F(Progress, RetryAfterAGoalTakesItBackButALostBallStaysLost)
{
    progress_init(MODE_CHALLENGE);
    ASSERT_EQ(progress_play(0), 1);
    // Passing 100 turns the 2 balls into 3; the 60 coins of the next level pass 200 and make it 4.
    finish(STATUS_GOAL, 150, 2000);
    ASSERT_EQ(progress_next(), 1);
    finish(STATUS_GOAL, 60, 1000);              // level 2 has no limit: 10 s
    EXPECT_EQ(curr_score(), 210);
    EXPECT_EQ(curr_balls(), 4);

    // The retry undoes the result just booked: the 60 points go, and with them the ball they had
    // earned, back to 150 and 3.
    ASSERT_EQ(progress_same(), 1);
    EXPECT_EQ(curr_score(), 150);
    EXPECT_EQ(curr_balls(), 3);
    EXPECT_EQ(curr_level(), 2);

    finish(STATUS_FALL_OUT, 60, 1000);
    EXPECT_EQ(curr_balls(), 2);
    // Here there is nothing to take back: the fall cost a ball, 3 to 2, and the retry starts with
    // those 2.
    ASSERT_EQ(progress_same(), 1);
    EXPECT_EQ(curr_balls(), 2);
    EXPECT_EQ(curr_score(), 150);
}

TEST_F(Progress, LevelThatCannotStartChangesNothing)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(0), 1);
    finish(STATUS_GOAL, 7, 1000);
    progress_stop();
    // Kept to compare byte for byte, since a refused start must not touch the recording of the
    // last attempt.
    const std::string replay = get("Replays/Last.tlr");

    // Locked, outside the set, or (in cheat mode) outside the set still.
    for (int i : {1, 3, -1, 4})
        EXPECT_EQ(progress_play(i), 0) << i;
    config_set_cheat();
    // These two indices lie just outside the range 0 to 3 on either side.
    EXPECT_EQ(progress_play(-1), 0);
    EXPECT_EQ(progress_play(4), 0);

    EXPECT_EQ(curr_level(), 0);
    EXPECT_EQ(progress_next_avail(), 1);
    EXPECT_EQ(progress_time_rank(), 0);
    EXPECT_EQ(get("Replays/Last.tlr"), replay);
    // A refused start may not leave a half-begun recording behind either.
    EXPECT_FALSE(exists("Replays/Last.tlr.tmp"));

    // A level whose file is gone: the retry fails and the last result stands.
    ASSERT_EQ(remove(host("p0.sol").c_str()), 0);
    // Loading the missing level reports to stderr; capturing it keeps the test output readable.
    testing::internal::CaptureStderr();
    EXPECT_EQ(progress_same(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(curr_level(), 0);
    EXPECT_EQ(curr_score(), 7);
    EXPECT_EQ(progress_time_rank(), 0);
    EXPECT_EQ(progress_next_avail(), 1);
    EXPECT_EQ(get("Replays/Last.tlr"), replay);
}

// A level whose header reads but whose body does not would be listed as open
// and then fail to start: it is named when the set is entered and never
// counts as open, so no screen offers it.
TEST_F(Progress, LevelWhoseBodyDoesNotLoadIsNamedAndNeverOffered)
{
    // Cutting 8 bytes off the end leaves the header at the front whole and makes the body end
    // early.
    std::string whole = get("p2.sol");
    put("p2.sol", whole.substr(0, whole.size() - 8));
    // One letter for each level: level 1 is locked and the others are open. Level 2 is thus open
    // by the score file, and its broken body has to overrule that.
    put("Scores/p.txt", "OLOO\n");

    testing::internal::CaptureStderr();
    set_goto(0);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("Failure to load level file 'p2.sol'\n"), std::string::npos) << err;
    EXPECT_EQ(level_exists(2), 1);
    // The level keeps its place and number. The bonus level is not counted among the normal ones,
    // so index 2 is the second, "02".
    EXPECT_STREQ(level_name(2), "02");
    EXPECT_EQ(level_opened(2), 0);
    EXPECT_EQ(level_opened(3), 1);

    progress_init(MODE_NORMAL);
    EXPECT_EQ(progress_play(2), 0);
    config_set_cheat();
    EXPECT_EQ(progress_play(2), 0);
    // The steps that follow depend on the normal locking rules.
    config_clr_cheat();

    // Finishing the level before it (past the locked bonus level) offers no
    // next level to go on to.
    ASSERT_EQ(progress_play(0), 1);
    finish(STATUS_GOAL, 7, 1000);
    // Level 2 is the next in line and cannot be played. The search does not go on to level 3,
    // although that one is open.
    EXPECT_EQ(progress_next_avail(), 0);
    EXPECT_EQ(level_opened(2), 0);
}

TEST_F(Progress, ChallengeTotalsEnterTheSetTablesAndTakeTheName)
{
    progress_init(MODE_CHALLENGE);
    // Starting at the last level makes one finish enough to complete the Challenge.
    level_open(3);
    ASSERT_EQ(progress_play(3), 1);
    finish(STATUS_GOAL, 42, 2400);
    ASSERT_EQ(progress_done(), 1);
    progress_stop();

    // The totals enter the set tables here, so the ranks and scores below are not valid before
    // this call. Level 3 has no limit and its clock counts up, so the time booked is the clock
    // itself, 2400.
    progress_exit();
    EXPECT_EQ(progress_score_rank(), 0);
    EXPECT_EQ(progress_times_rank(), 0);
    EXPECT_EQ(progress_set_high(), 1);
    EXPECT_EQ(set_coin_score(0)->coins[0], 42);
    EXPECT_EQ(set_time_score(0)->time[0], 2400);

    config_set_s(CONFIG_PLAYER, "Ulla");
    // With 1 the new name goes to the set tables and the level tables keep the old one; with 0,
    // further down, it is the other way round.
    progress_rename(1);
    EXPECT_STREQ(set_coin_score(0)->player[0], "Ulla");
    EXPECT_STREQ(get_level(3)->coin_hs.player[0], "Tess");

    // The names reached the score file.
    set_goto(0);
    EXPECT_STREQ(set_coin_score(0)->player[0], "Ulla");
    EXPECT_STREQ(set_time_score(0)->player[0], "Ulla");

    progress_rename(0);
    set_goto(0);
    EXPECT_STREQ(get_level(3)->coin_hs.player[0], "Ulla");
}

TEST_F(Progress, RenamingALevelResultWritesTheScoreFile)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(0), 1);
    finish(STATUS_GOAL, 7, 1000);
    progress_stop();

    config_set_s(CONFIG_PLAYER, "Vic");
    progress_rename(0);
    // "Hard" is the name in an entry no player has beaten yet. Renaming a level result leaves the
    // set tables alone.
    EXPECT_STREQ(set_coin_score(0)->player[0], "Hard");

    set_goto(0);
    EXPECT_STREQ(get_level(0)->time_hs.player[0], "Vic");
    EXPECT_STREQ(get_level(0)->coin_hs.player[0], "Vic");
    // With 7 of 10 coins the run got no place in the goal table, so the rename has no entry to
    // change there.
    EXPECT_STREQ(get_level(0)->goal_hs.player[0], "Hard");
}

TEST_F(Progress, AbortBooksNothingButTheReplaysResult)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(0), 1);
    // An aborted attempt still gives its replay a result: 6000 - 4500 = 1500 for the time, and the
    // 4 coins shown.
    finish(STATUS_NONE, 4, 4500);
    progress_stop();

    EXPECT_EQ(curr_balls(), 2);
    EXPECT_EQ(level_completed(0), 0);
    EXPECT_FALSE(exists("Scores/p.txt"));

    replay_record *r = demo_load("Replays/Last.tlr");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, STATUS_NONE);
    EXPECT_EQ(r->time, 1500);
    EXPECT_EQ(r->coins, 4);
    demo_free(r);
}

TEST_F(Progress, ReplayCarriesItsRecordedGameValues)
{
    progress_init(MODE_CHALLENGE);
    ASSERT_EQ(progress_play(0), 1);
    finish(STATUS_GOAL, 120, 2000);
    ASSERT_EQ(progress_next(), 1);          // recorded with score 120, 3 balls, 40 s
    // Gives the recording an update of its own ahead of the one that carries the result.
    show(0, 0);
    finish(STATUS_GOAL, 1, 500);
    progress_stop();

    // A new start in another mode clears what the attempt left behind, so mode, score and balls
    // can match below only if they come from the replay.
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_replay("Replays/Last.tlr"), 1);
    EXPECT_EQ(curr_mode(), MODE_CHALLENGE);
    EXPECT_EQ(curr_score(), 120);
    EXPECT_EQ(curr_balls(), 3);
    EXPECT_EQ(curr_goal(), 0);

    // A replay that cannot be played changes nothing.
    EXPECT_EQ(progress_replay("Replays/missing.tlr"), 0);
    EXPECT_EQ(curr_score(), 120);
}

TEST_F(Progress, ReplayOfACoinGoalLevelOpensItsGoalOnlyThroughTheRecording)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(3), 0);         // locked
    level_open(3);
    ASSERT_EQ(progress_play(3), 1);
    show(0, 0);
    // Level 3 has no limit, so the clock of 100 is the time recorded. It must not be 0, which
    // would mark the attempt as never ended.
    finish(STATUS_TIME_OUT, 0, 100);
    progress_stop();

    // Puts a server with a shut goal beside the playback. The 9 coins shown cover the 5 needed and
    // curr_goal falls to 0, but progress_step must leave this server's goal shut.
    ASSERT_EQ(game_server_init("p3.sol", 0, 0), 1);
    ASSERT_EQ(progress_replay("Replays/Last.tlr"), 1);
    EXPECT_EQ(curr_goal(), 5);
    show(9, 100);
    progress_step();
    EXPECT_EQ(curr_goal(), 0);
    EXPECT_EQ(game_server_goal(), 0);
}

TEST_F(Progress, ModeNames)
{
    EXPECT_STREQ(mode_to_str(MODE_CHALLENGE, 0), "Challenge");
    EXPECT_STREQ(mode_to_str(MODE_CHALLENGE, 1), "Challenge Mode");
    EXPECT_STREQ(mode_to_str(MODE_NORMAL, 0), "Normal");
    EXPECT_STREQ(mode_to_str(MODE_NORMAL, 1), "Normal Mode");
    // A number that is no known mode gets a readable name too, with the same suffix when the
    // second argument is set.
    EXPECT_STREQ(mode_to_str(0, 0), "Unknown");
    EXPECT_STREQ(mode_to_str(7, 1), "Unknown Mode");
}
