// The rules of a game reach the client they play into only through the
// functions installed for it: without one nothing starts; with one, an
// attempt is recorded from what it takes, booked with what it shows, and a
// replay hands it one recorded update at a time. A stand-in takes the
// place of the game's client here, so none of this needs a window.

#include "game_headless/logic_files.h"
#include "game_headless/stand_in_client.h"

#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_common.h"
#include "game/game_server.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"

static const float STEP_DT = 1.0f / 90.0f;

// Level 0: ten coins open the goal, a limit of 60 s; level 1 plays on
// without either. Each has a song of its own.
class ClientSeam : public LogicFiles
{
protected:
    void SetUp() override
    {
        LogicFiles::SetUp();
        put_level("r0.sol", {{"goal", "10"}, {"time", "6000"}, {"song", "bgm/r0.ogg"}});
        put_level("r1.sol", {{"song", "bgm/r1.ogg"}});
        put("set-r.txt", "R\nD\nr\nr.png\n\nr0.sol\nr1.sol\n");
        ASSERT_EQ(set_init(), 1);
        set_goto(0);
        level_open(1);
        config_set_s(CONFIG_PLAYER, "Tess");
        stand_in_install();
    }

    void TearDown() override
    {
        progress_stop();
        demo_replay_stop(0);
        game_server_free();
        demo_client_func(nullptr);
        LogicFiles::TearDown();
    }

    // Steps of play, each taken by the client into the recording, as the
    // play screen steps them.
    static void play(int updates)
    {
        for (int n = 0; n < updates; n++)
        {
            game_server_step(STEP_DT);
            demo_client()->step(demo_file());
        }
    }
};

TEST_F(ClientSeam, WithoutAClientNoAttemptAndNoPlaybackStarts)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(0), 1);
    play(5);
    progress_stat(STATUS_NONE);
    progress_stop();
    ASSERT_TRUE(exists("Replays/Last.tlr"));
    const std::string recorded = get("Replays/Last.tlr");

    demo_client_func(nullptr);
    EXPECT_EQ(demo_client()->coins(), 0);
    EXPECT_EQ(demo_client()->clock(), 0);

    progress_init(MODE_NORMAL);
    EXPECT_EQ(progress_play(0), 0);
    EXPECT_EQ(demo_file(), nullptr);
    EXPECT_EQ(get("Replays/Last.tlr"), recorded);

    EXPECT_EQ(progress_replay("Replays/Last.tlr"), 0);
    EXPECT_EQ(demo_replay_step(), 0);
    EXPECT_EQ(stand_in.loads, 1);
}

TEST_F(ClientSeam, AttemptIsRecordedFromTheClientAndBookedWithWhatItShows)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(0), 1);
    EXPECT_EQ(stand_in.loads, 1);
    EXPECT_GT(stand_in.commands, 0);        // the server's start, recorded
    EXPECT_EQ(stand_in.ends, 0);            // play closes its first update
    play(10);
    EXPECT_EQ(stand_in.ends, 10);

    // The goal opens on the coins the client shows, not on the server's.
    stand_in.coins = 9;
    progress_step();
    EXPECT_EQ(curr_goal(), 1);
    EXPECT_EQ(game_server_goal(), 0);
    stand_in.coins = 10;
    progress_step();
    EXPECT_EQ(curr_goal(), 0);
    EXPECT_EQ(game_server_goal(), 1);

    // 40 s left on the client's clock: the attempt took 20 s.
    stand_in.clock = 4000;
    progress_stat(STATUS_GOAL);
    progress_stop();

    EXPECT_EQ(curr_score(), 10);
    EXPECT_EQ(get_level(0)->time_hs.time[0], 2000);
    EXPECT_STREQ(get_level(0)->time_hs.player[0], "Tess");
    EXPECT_EQ(get_level(0)->coin_hs.coins[0], 10);

    replay_record *r = demo_load("Replays/Last.tlr");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->time, 2000);
    EXPECT_EQ(r->coins, 10);
    EXPECT_EQ(r->status, STATUS_GOAL);
    demo_free(r);
}

TEST_F(ClientSeam, PlaybackHandsTheClientOneRecordedUpdateAtATime)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(1), 1);
    play(20);
    stand_in.clock = 22;                    // a clock counting up: a time of 0 would hide the replay
    progress_stat(STATUS_NONE);
    progress_stop();
    const int recorded = stand_in.ends;
    ASSERT_EQ(recorded, 20);

    stand_in_install();
    ASSERT_EQ(progress_replay("Replays/Last.tlr"), 1);
    EXPECT_EQ(stand_in.loads, 1);
    EXPECT_EQ(stand_in.ends, 1);

    for (int ends = 1; demo_replay_step(); ends++)
        ASSERT_EQ(stand_in.ends, ends + 1);

    // The last update is read but never shown.
    EXPECT_EQ(stand_in.ends, recorded - 1);
}

TEST_F(ClientSeam, SongIsThatOfTheLevelLastStarted)
{
    progress_init(MODE_NORMAL);
    ASSERT_EQ(progress_play(1), 1);
    EXPECT_STREQ(demo_song(), "bgm/r1.ogg");
    play(3);
    stand_in.clock = 22;
    progress_stat(STATUS_NONE);
    progress_stop();
    ASSERT_EQ(demo_rename("One"), 1);

    ASSERT_EQ(progress_play(0), 1);
    EXPECT_STREQ(demo_song(), "bgm/r0.ogg");
    progress_stop();

    ASSERT_EQ(progress_replay("Replays/One.tlr"), 1);
    EXPECT_STREQ(demo_song(), "bgm/r1.ogg");
    demo_replay_stop(0);

    // A level that does not start leaves the song of the last one.
    stand_in.refuse = 1;
    EXPECT_EQ(progress_play(0), 0);
    EXPECT_STREQ(demo_song(), "bgm/r1.ogg");
}
