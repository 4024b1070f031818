/*
 * Records attempts at a level through the server and client, then plays the replays back and
 * compares the client's state with the live run bit for bit. A recording grows in
 * "Replays/Last.tlr.tmp" and takes the final name only when demo_play_stop succeeds, so many tests
 * check both names. The helpers split the work: record_run leaves a finished "Last" replay,
 * update_ends finds where its updates end in the bytes, and play_back returns one state per update
 * shown. The other tests cut, age or block these files and check what is played, kept or refused.
 */
#include "game_headless/replay_files.h"

#include <chrono>
#include <filesystem>

#include "core/binary.h"
#include "demo_play.h"
#include "support/disk_full.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/level.h"
#include "game/progress.h"

// Gives each test the scratch folder of ReplayFiles, the fixture levels and a client that holds
// its level without GL objects. A test may return with a recording or playback still open, since
// TearDown closes both.
class Demo : public ReplayFiles
{
protected:
    void SetUp() override
    {
        ReplayFiles::SetUp();
        ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));
        game_client_install();
        game_client_gl(0);
    }

    void TearDown() override
    {
        // A failed ASSERT leaves the test at once, so either of these may still be open. They are
        // closed before the client and server they work with are freed, and the base class goes
        // last, mirroring SetUp.
        demo_play_stop();
        demo_replay_stop(0);
        game_client_free();
        game_client_gl(1);
        game_server_free();
        ReplayFiles::TearDown();
    }
};

// The offsets at which each update of a replay ends, from its command
// stream, whether or not its attempt ended.
static std::vector<int> update_ends(const char *path)
{
    // Offsets count from the start of the file, header included, so they can be used directly as
    // cut points in its bytes. A file that does not open gives an empty list.
    std::vector<int> ends;
    fs_file fp = fs_open(path, "r");
    game_command cmd;

    if (!fp)
        return ends;
    demo_skip_header(fp);
    for (;;)
    {
        // Cleared on each round so that a read that fails before setting the type cannot count the
        // previous end of update again.
        memset(&cmd, 0, sizeof (cmd));
        int ok = cmd_get(fp, &cmd);
        cmd_free(&cmd);
        if (cmd.type == CMD_END_OF_UPDATE)
            ends.push_back(fs_tell(fp));
        if (!ok)
            break;
    }
    fs_close(fp);
    return ends;
}

// Plays the replay at path back from its start and keeps the client's
// state after each update shown.
static std::vector<client_snap> play_back(const char *path, int *goal_out = nullptr)
{
    std::vector<client_snap> snaps;
    int goal = -1, mode = -1, balls = -1, score = -1, total = -1;

    // Always passes a goal pointer, so the goal starts closed as in the recorded attempt; a null
    // pointer would show it open. A refused replay gives an empty list.
    if (!demo_replay_init(path, &goal, &mode, &balls, &score, &total))
        return snaps;
    if (goal_out)
        *goal_out = goal;

    // Starting the playback already shows the first update, so its state is taken before any step.
    // Entry n then matches entry n of the live attempt's snaps.
    snaps.push_back(snap_client());
    while (demo_replay_step())
        snaps.push_back(snap_client());
    demo_replay_stop(0);
    return snaps;
}

// Leaves a finished "Replays/Last.tlr" of a run tilted forward for at most 600 updates, with up to
// `after` more recorded once the result is in. Checks use EXPECT because ASSERT cannot be used in
// a function that returns a value.
static live_attempt record_run(int after)
{
    level_record level;

    EXPECT_EQ(level_load("server_run.sol", &level), 1);
    EXPECT_EQ(demo_play_init("Last", &level, MODE_NORMAL, 0, level.goal, 0, 0, 2, 0), 1);
    live_attempt a = play_attempt(-32767, 0, 600, after, level.goal, true);
    demo_play_stop();
    return a;
}

TEST_F(Demo, RecordedAttemptPlaysBackWithTheSameStateAtEveryUpdate)
{
    const live_attempt a = record_run(90);
    ASSERT_EQ(a.status, STATUS_GOAL);
    ASSERT_GT(a.end, 10);

    replay_record *r = demo_load("Replays/Last.tlr");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, STATUS_GOAL);
    EXPECT_EQ(r->coins, a.coins);
    EXPECT_EQ(r->time, a.clock);
    EXPECT_EQ(r->mode, MODE_NORMAL);
    EXPECT_EQ(r->goal, 1);
    EXPECT_EQ(r->balls, 2);
    demo_free(r);

    int goal = -1;
    const std::vector<client_snap> b = play_back("Replays/Last.tlr", &goal);
    EXPECT_EQ(goal, 1);

    // Every update but the last is shown.
    ASSERT_EQ(b.size(), a.snaps.size() - 1);
    for (size_t n = 0; n < b.size(); n++)
        ASSERT_EQ(snap_diff(a.snaps[n], b[n]), "") << "update " << n;

    EXPECT_EQ(b.back().status, STATUS_GOAL);
    // The goal opened by the coin at the recorded moment, not before.
    EXPECT_EQ(b.front().goal_e, 0);
    EXPECT_EQ(b.back().goal_e, 1);
}

TEST_F(Demo, PlaybackWithoutAGoalShowsTheGoalOpenFromTheStart)
{
    record_run(0);

    // The null goal pointer is what is tested here: with it the client shows the goal open at
    // once. The playback stays open for TearDown to stop.
    ASSERT_EQ(demo_replay_init("Replays/Last.tlr", nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(game_client_get()->goal_e, 1);
    EXPECT_STREQ(curr_demo_replay()->name, "Last");
    EXPECT_STREQ(curr_demo_replay()->path, "Replays/Last.tlr");
}

TEST_F(Demo, ResultIsPatchedIntoTheHeaderAndTheStreamGoesOn)
{
    replay_record r = sample();

    ASSERT_EQ(game_server_init("server_run.sol", 0, 0), 1);
    ASSERT_EQ(demo_record_init("Patched", &r), 1);
    game_client_step(demo_file());
    play_start();
    game_server_step(PLAY_DT);
    game_client_step(demo_file());

    demo_play_stat(STATUS_GOAL, 45, 3456);
    game_server_step(PLAY_DT);
    game_client_step(demo_file());
    demo_play_stop();

    const std::string b = get("Replays/Patched.tlr");
    ASSERT_GT(b.size(), 20u);
    // The call takes status, coins, clock, but the header holds clock, coins, status from byte 8
    // on: 3456, 45, then 2 for the goal, four bytes each.
    EXPECT_EQ(b.substr(8, 12), le32(3456) + le32(45) + le32(2));
    // The start of play, one update before the result and one after it: writing the header must
    // not move the place where the stream goes on.
    EXPECT_EQ(update_ends("Replays/Patched.tlr").size(), 3u);
    EXPECT_EQ((size_t) update_ends("Replays/Patched.tlr").back(), b.size());
    EXPECT_FALSE(exists("Replays/Patched.tlr.tmp"));

    // With nothing recording, a result goes nowhere.
    demo_play_stat(STATUS_FALL_OUT, 1, 1);
    EXPECT_EQ(get("Replays/Patched.tlr"), b);
}

TEST_F(Demo, PreviousReplayStaysWholeUntilTheNewRecordingStops)
{
    const std::string old = header_bytes(sample()) + "\x01\x00\x00";
    put("Replays/Last.tlr", old);
    level_record level;

    ASSERT_EQ(level_load("server_run.sol", &level), 1);

    // A level that does not load leaves the old replay and no trace.
    level_record broken = level;
    strcpy(broken.file, "missing.sol");
    // The copy differs from the good level only in its file name, so the level file is the sole
    // reason for the refusal.
    EXPECT_EQ(demo_play_init("Last", &broken, MODE_NORMAL, 0, 0, 0, 0, 2, 0), 0);
    EXPECT_EQ(demo_file(), nullptr);
    EXPECT_EQ(get("Replays/Last.tlr"), old);
    EXPECT_FALSE(exists("Replays/Last.tlr.tmp"));

    ASSERT_EQ(demo_play_init("Last", &level, MODE_NORMAL, 0, 0, 0, 0, 2, 0), 1);
    play_attempt(-32767, 0, 30, 0);
    EXPECT_EQ(get("Replays/Last.tlr"), old);
    EXPECT_EQ(demo_saved(), 1);

    EXPECT_EQ(demo_play_stop(), 1);
    // The first stop finishes the recording; the second finds none and reports 0.
    EXPECT_EQ(demo_play_stop(), 0);
    EXPECT_NE(get("Replays/Last.tlr"), old);
    EXPECT_FALSE(exists("Replays/Last.tlr.tmp"));
    // The start of play plus 30 updates. A result before update 30 would end the attempt early and
    // give fewer.
    EXPECT_EQ(update_ends("Replays/Last.tlr").size(), 31u);
}

// An attempt whose replay does not reach the disk (the disk is full, or
// the folder refuses the file) is played all the same, but the "Last"
// replay of the attempt before it is never offered or saved in its place;
// once the disk takes files again the next attempt is saved as usual.
TEST_F(Demo, AttemptThatCouldNotBeRecordedIsNeverSavedAsAnOlderReplay)
{
    enum { DISK_FULL, FOLDER_REFUSES };
    const int hows[] = { DISK_FULL, FOLDER_REFUSES };
    const std::string old = header_bytes(sample()) + "\x01\x00\x00";
    level_record level;

    ASSERT_EQ(level_load("server_run.sol", &level), 1);

    for (int how : hows)
    {
        SCOPED_TRACE(how == DISK_FULL ? "disk full" : "folder refuses");
        put("Replays/Last.tlr", old);
        // Compared after the failed attempt, so that a file left open on either failing path shows
        // up.
        const int fds = open_descriptors();

        if (how == DISK_FULL)
        {
            // Lasts only for this block, so the checks and the next recording run with a working
            // disk. The recording opens normally here, and the failure is reported by
            // demo_play_stop.
            disk_full full(2000);
            ASSERT_EQ(demo_play_init("Last", &level, MODE_NORMAL, 0, 0, 0, 0, 2, 0), 1);
            EXPECT_NE(demo_file(), nullptr);
            play_attempt(-32767, 0, 60, 0);
            EXPECT_EQ(demo_play_stop(), 0);
        }
        else
        {
            // A folder under the temporary file's name keeps it from being opened for writing. The
            // attempt must still start, only without a file to record into.
            make_host_dir(host("Replays/Last.tlr.tmp"));
            ASSERT_EQ(demo_play_init("Last", &level, MODE_NORMAL, 0, 0, 0, 0, 2, 0), 1);
            EXPECT_EQ(demo_file(), nullptr);
            play_attempt(-32767, 0, 60, 0);
            EXPECT_GT(curr_clock(), 0);
            EXPECT_EQ(demo_play_stop(), 0);
            rmdir(host("Replays/Last.tlr.tmp").c_str());
        }

        EXPECT_EQ(open_descriptors(), fds);
        EXPECT_EQ(demo_saved(), 0);
        // The old "Last" is still on disk, so a rename that looked only for the file would pass it
        // off as this attempt.
        EXPECT_EQ(demo_rename("Mine"), 0);
        EXPECT_EQ(get("Replays/Last.tlr"), old);
        EXPECT_FALSE(exists("Replays/Mine.tlr"));
        EXPECT_FALSE(exists("Replays/Last.tlr.tmp"));

        record_run(0);
        EXPECT_EQ(demo_saved(), 1);
        EXPECT_EQ(demo_rename("Mine"), 1);
        EXPECT_NE(get("Replays/Mine.tlr"), old);
        // Clears the name for the next round, which expects no "Mine" replay after its failure.
        remove(host("Replays/Mine.tlr").c_str());
    }
}

TEST_F(Demo, CutReplayPlaysUpToItsLastWholeUpdate)
{
    record_run(30);
    const std::string whole = get("Replays/Last.tlr");
    const std::vector<int> ends = update_ends("Replays/Last.tlr");
    const std::vector<client_snap> full = play_back("Replays/Last.tlr");
    ASSERT_GT(ends.size(), 20u);

    // A fixed seed repeats the same cuts from run to run with the same C library.
    srand(7);
    // Cuts on both sides of an update's end: at ends[0] nothing plays, one byte later one update
    // does; at ends[5] five play, two bytes later six.
    std::vector<size_t> cuts = {whole.size() - 1, (size_t) ends[0], (size_t) ends[0] + 1,
                                (size_t) ends[5], (size_t) ends[5] + 2};
    for (int k = 0; k < 20; k++)
        cuts.push_back((size_t) ends[0] + (size_t) rand() % (whole.size() - ends[0]));

    for (size_t cut : cuts)
    {
        SCOPED_TRACE(cut);
        put("Replays/Cut.tlr", whole.substr(0, cut));

        // An update shows when its end is in the file with more after it.
        size_t shown = 0;
        for (int e : ends)
            shown += (size_t) e < cut;

        const std::vector<client_snap> b = play_back("Replays/Cut.tlr");
        ASSERT_EQ(b.size(), shown);
        for (size_t n = 0; n < b.size(); n++)
            ASSERT_EQ(snap_diff(full[n], b[n]), "") << "update " << n;
        EXPECT_EQ(demo_replay_step(), 0);
    }
}

// A recording that a crash cut short, its result never written and its
// last update half there, becomes the "Last" replay at the next start:
// aborted, with the clock and coins of its last whole update, playing back
// as far as the recording went. A "Last" replay newer than it, or a file
// that is no recording, is left alone.
TEST_F(Demo, RecordingACrashCutShortBecomesTheLastReplay)
{
    namespace fsys = std::filesystem;
    record_run(0);
    const std::string whole = get("Replays/Last.tlr");
    const std::vector<int> ends = update_ends("Replays/Last.tlr");
    const std::vector<client_snap> full = play_back("Replays/Last.tlr");
    ASSERT_GT(ends.size(), 20u);

    // Holds eleven whole updates, 0 to 10, and three bytes of the next. Recovery must trim it to
    // ends[10]; as the last update is not shown, ten play back.
    std::string crashed = whole.substr(0, (size_t) ends[10] + 3);
    // Zeroes the clock, coins and status, as in a header whose result was never written.
    crashed.replace(8, 12, std::string(12, '\0'));
    const std::string older = header_bytes(sample()) + "\x01\x00\x00";

    enum { NONE, OLDER, NEWER };
    const struct { const char *what; int last; std::string temp; bool made; } cases[] = {
        { "no replay before",       NONE,  crashed,  true },
        { "an older replay",        OLDER, crashed,  true },
        { "a newer replay",         NEWER, crashed,  false },
        { "no recording",           OLDER, "\xAFTLR", false },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        remove(host("Replays/Last.tlr").c_str());
        put("Replays/Last.tlr.tmp", c.temp);
        const auto now = fsys::last_write_time(host("Replays/Last.tlr.tmp"));
        if (c.last != NONE)
        {
            put("Replays/Last.tlr", older);
            // File times are set ten seconds apart from the recording's own, so the order does not
            // depend on how fast the files were written.
            fsys::last_write_time(host("Replays/Last.tlr"),
                                  now + std::chrono::seconds(c.last == NEWER ? 10 : -10));
        }

        EXPECT_EQ(demo_recover("Last"), c.made ? 1 : 0);

        if (!c.made)
        {
            EXPECT_EQ(get("Replays/Last.tlr.tmp"), c.temp);
            EXPECT_EQ(exists("Replays/Last.tlr"), c.last != NONE);
            if (c.last != NONE)
            {
                EXPECT_EQ(get("Replays/Last.tlr"), older);
            }
            continue;
        }

        EXPECT_FALSE(exists("Replays/Last.tlr.tmp"));
        EXPECT_EQ(get("Replays/Last.tlr").size(), (size_t) ends[10]);

        replay_record *r = demo_load("Replays/Last.tlr");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->status, STATUS_NONE);
        // Multiplied as double and truncated, not rounded: a timer of 0.128 gives 12 hundredths.
        EXPECT_EQ(r->time, (int) ((double) full[10].timer * 100.0));
        EXPECT_EQ(r->coins, full[10].coins);
        demo_free(r);

        const std::vector<client_snap> b = play_back("Replays/Last.tlr");
        ASSERT_EQ(b.size(), 10u);
        for (size_t n = 0; n < b.size(); n++)
            ASSERT_EQ(snap_diff(full[n], b[n]), "") << "update " << n;
    }
    remove(host("Replays/Last.tlr.tmp").c_str());
}

TEST_F(Demo, ReplayThatCannotBePlayedLeavesNothingOpen)
{
    replay_record r = sample();
    strcpy(r.file, "missing.sol");
    put("Replays/NoLevel.tlr", header_bytes(r) + "\x01\x00\x00\x01\x00\x00");
    // A header with no update after it has nothing to show, so starting it must fail as it does
    // for a missing file.
    put("Replays/Empty.tlr", header_bytes(sample()));

    testing::internal::CaptureStderr();
    EXPECT_EQ(demo_replay_init("Replays/NoLevel.tlr", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(demo_replay_step(), 0);

    int goal = -1;
    EXPECT_EQ(demo_replay_init("Replays/Empty.tlr", &goal, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(demo_replay_step(), 0);
    EXPECT_EQ(demo_replay_init("Replays/missing.tlr", &goal, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(demo_replay_init(std::string(300, 'a').c_str(), &goal, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(Demo, StopDeletesThePlayedReplayOnlyWhenAsked)
{
    record_run(0);
    ASSERT_EQ(demo_rename("Keep"), 1);
    record_run(0);
    ASSERT_EQ(demo_rename("Drop"), 1);

    ASSERT_EQ(demo_replay_init("Replays/Keep.tlr", nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    demo_replay_stop(0);
    EXPECT_TRUE(exists("Replays/Keep.tlr"));

    ASSERT_EQ(demo_replay_init("Replays/Drop.tlr", nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    demo_replay_stop(1);
    EXPECT_FALSE(exists("Replays/Drop.tlr"));

    // Nothing open: nothing happens.
    demo_replay_stop(1);
    EXPECT_TRUE(exists("Replays/Keep.tlr"));
}

TEST_F(Demo, ReplayingItsOwnPathAgainWorks)
{
    record_run(0);
    ASSERT_EQ(demo_replay_init("Replays/Last.tlr", nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    // The argument points into the record of the playback already open, so the path must survive
    // that playback being replaced.
    ASSERT_EQ(demo_replay_init(curr_demo_replay()->path, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(curr_demo_replay()->path, "Replays/Last.tlr");
}
