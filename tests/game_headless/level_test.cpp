/*
 * Runs the level loader and the queries on levels of a set against small files written into a
 * fresh scratch directory. The first tests store a cube level with a chosen dictionary, load it
 * with level_load and compare the resulting record, including what a failed load leaves behind.
 * The later ones share a three-level set that is made current before each test, then read and
 * change its levels by index. Those changes live in the current set's records, so a test that
 * needs untouched score tables has to select the set again.
 */
#include "logic_files.h"

#include "game/level.h"
#include "game/set.h"

// TEST_F uses the fixture's name as the suite name, so the alias lets these tests be listed as
// Level while they use the helpers of LogicFiles.
typedef LogicFiles Level;

struct limits_case
{
    const char *what;
    // A list of pairs rather than a map, so a case can give the same key twice and in a chosen
    // order.
    level_dict  dict;
    int time, goal;
    int time_hs[3];             // Best Times times
    int goal_hs[3];             // Fast Unlock times
    int goal_coins[3];          // Fast Unlock coins
    int coin_hs[3];             // Most Coins coins
    int coin_times[3];          // Most Coins times
};

TEST_F(Level, LimitsAndTablesComeFromTheDictionary)
{
    // A missing third value comes from the level's own limit: "3000 6000" with time 12000 gives
    // 3000, 6000, 12000. A first time later than the third pulls all three to the third, so 5000
    // 3000 4000 becomes 4000 throughout. A second time later than the third becomes the midpoint
    // of the outer two: 2000 9000 8000 gives (2000 + 8000) / 2 = 5000. A second time merely
    // earlier than the first is kept. Without a time key the Most Coins times stay at 59999, while
    // a time of "0" or below makes them 0.
    const limits_case cases[] = {
        {"no keys", {},
         0, 0, {59999, 59999, 59999}, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0},
         {59999, 59999, 59999}},
        {"two best times and a limit", {{"time", "12000"}, {"time_hs", "3000 6000"}},
         12000, 0, {3000, 6000, 12000}, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0},
         {12000, 12000, 12000}},
        {"third best time before the first", {{"time_hs", "5000 3000 4000"}},
         0, 0, {4000, 4000, 4000}, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0},
         {59999, 59999, 59999}},
        {"second best time halved", {{"time_hs", "2000 9000 8000"}},
         0, 0, {2000, 5000, 8000}, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0},
         {59999, 59999, 59999}},
        {"times already out of order stay", {{"time_hs", "100 50 200"}},
         0, 0, {100, 50, 200}, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0},
         {59999, 59999, 59999}},
        {"goal with two coin values", {{"goal", "10"}, {"coin_hs", "30 20"}},
         0, 10, {59999, 59999, 59999}, {59999, 59999, 59999}, {10, 10, 10}, {30, 20, 10},
         {59999, 59999, 59999}},
        {"third most coins above the first", {{"coin_hs", "5 10 20"}},
         0, 0, {59999, 59999, 59999}, {59999, 59999, 59999}, {0, 0, 0}, {20, 20, 20},
         {59999, 59999, 59999}},
        {"time zero given still sets the tables", {{"time", "0"}, {"goal_hs", "100 200"}},
         0, 0, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
         {0, 0, 0}},
        {"later key wins", {{"time", "100"}, {"time", "250"}, {"goal", "x"}},
         250, 0, {59999, 59999, 59999}, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0},
         {250, 250, 250}},
        {"negative limits mean none", {{"time", "-500"}, {"goal", "-3"}},
         0, 0, {59999, 59999, 59999}, {59999, 59999, 59999}, {0, 0, 0}, {0, 0, 0},
         {0, 0, 0}},
    };

    for (const limits_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        level_record level;

        put_level("l.sol", c.dict);
        ASSERT_EQ(level_load("l.sol", &level), 1);

        EXPECT_STREQ(level.file, "l.sol");
        EXPECT_EQ(level.time, c.time);
        EXPECT_EQ(level.goal, c.goal);
        for (int k = 0; k < 3; k++)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(level.time_hs.time[k], c.time_hs[k]);
            EXPECT_EQ(level.time_hs.coins[k], 0);
            EXPECT_EQ(level.goal_hs.time[k], c.goal_hs[k]);
            EXPECT_EQ(level.goal_hs.coins[k], c.goal_coins[k]);
            EXPECT_EQ(level.coin_hs.coins[k], c.coin_hs[k]);
            EXPECT_EQ(level.coin_hs.time[k], c.coin_times[k]);
        }
        // The three ranked slots start with these names; slot 3 is the spare one for a result that
        // did not rank, and starts with no name.
        EXPECT_STREQ(level.time_hs.player[0], "Hard");
        EXPECT_STREQ(level.goal_hs.player[1], "Medium");
        EXPECT_STREQ(level.coin_hs.player[2], "Easy");
        EXPECT_STREQ(level.coin_hs.player[3], "");
    }
}

TEST_F(Level, TextsAndBonusFlagComeFromTheDictionary)
{
    std::string long_message(300, 'm');
    level_record level;

    // A 63-byte song field would end half way through the last "é".
    put_level("t.sol", {{"message", long_message}, {"song", std::string(62, 's') + "\xC3\xA9"},
                        {"shot", "shot/t.jpg"}, {"version", "1.2"}, {"author", "Ann"},
                        {"bonus", "2"}, {"other", "ignored"}});
    ASSERT_EQ(level_load("t.sol", &level), 1);

    // Of the 300 bytes 255 are kept. The song is 62 + 2 = 64 bytes, and since its last character
    // does not fit whole, both of its bytes are dropped.
    EXPECT_EQ(std::string(level.message), long_message.substr(0, 255));
    EXPECT_EQ(std::string(level.song), std::string(62, 's'));
    EXPECT_STREQ(level.shot, "shot/t.jpg");
    EXPECT_STREQ(level.version, "1.2");
    EXPECT_STREQ(level.author, "Ann");
    // Any nonzero number counts as a bonus flag and is stored as 1, so "2" does not come through
    // as 2.
    EXPECT_EQ(level.bonus, 1);
    // Loading a level by itself ties it to no set, so its set, number and name stay empty.
    EXPECT_EQ(level.set, nullptr);
    EXPECT_EQ(level.number, 0);
    EXPECT_STREQ(level.name, "");
    EXPECT_EQ(level.locked, 0);

    put_level("n.sol", {{"bonus", "0"}});
    ASSERT_EQ(level_load("n.sol", &level), 1);
    EXPECT_EQ(level.bonus, 0);
}

TEST_F(Level, UnloadableFileGivesDefaultsAndAMessage)
{
    // The null path stands for long_path, which is built at run time and filled in by the loop.
    const struct { const char *what, *path; } cases[] = {
        {"missing", "missing.sol"},
        {"not a level", "junk.sol"},
        {"path too long for the record", nullptr},
        {"header whole, body cut short", "cut.sol"},
        {"no ball to play with", "ballless.sol"},
    };
    std::string long_path = std::string(70, 'p') + ".sol";

    put("junk.sol", "this is not a level");
    // The long-named level really exists, so its failure comes from the 74-character path and not
    // from a missing file.
    put_level(long_path, {});

    // The header and dictionary come first in a level file: cut after them,
    // the file still names its time and message.
    put_level("cut.sol", {{"time", "6000"}, {"message", "Hi"}});
    std::string whole = get("cut.sol");
    put("cut.sol", whole.substr(0, whole.size() - 8));

    sol_file fp;
    level_make_cube(&fp);
    // The ball array is freed and its pointer and count cleared together, so sol_stor writes a
    // consistent level with no balls and sol_free does not release the array a second time.
    free(fp.uv);
    fp.uv = NULL;
    fp.uc = 0;
    ASSERT_TRUE(sol_stor(&fp, "ballless.sol"));
    sol_free(&fp);

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        const char *path = c.path ? c.path : long_path.c_str();
        level_record level;

        // The record is filled with a nonzero pattern first, so a field that level_load left
        // untouched on failure would show up instead of passing as zero by chance.
        memset(&level, 0x33, sizeof (level));
        testing::internal::CaptureStderr();
        EXPECT_EQ(level_load(path, &level), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Failure to load level file '" + std::string(path) + "'\n");

        EXPECT_STREQ(level.file, "");
        EXPECT_EQ(level.time, 0);
        EXPECT_EQ(level.bonus, 0);
        // The tables keep names, so a score file written from them reads back.
        EXPECT_STREQ(level.time_hs.player[0], "Hard");
        EXPECT_EQ(level.goal_hs.time[2], 59999);
    }
}


class LevelInSet : public LogicFiles
{
protected:
    void SetUp() override
    {
        // The base class must run first: it creates the directory that put and put_level write
        // into.
        LogicFiles::SetUp();
        put_level("a.sol", {{"message", "Hi"}, {"time", "6000"}, {"goal", "5"}, {"shot", "a.jpg"}});
        put_level("b.sol", {{"message", ""}});
        put_level("c.sol", {{"bonus", "1"}, {"time", "300"}});
        // The last three lines name the levels, and their order gives the indices 0 to 2 used
        // below. The level files and this list must be in place before set_init and set_goto.
        put("set-x.txt", "X\nDesc\nx\nx.png\n\na.sol\nb.sol\nc.sol\n");
        ASSERT_EQ(set_init(), 1);
        set_goto(0);
    }
};

TEST_F(LevelInSet, QueriesAnswerForLevelsOfTheCurrentSetOnly)
{
    EXPECT_EQ(level_exists(0), 1);
    EXPECT_EQ(level_exists(2), 1);
    EXPECT_STREQ(level_file(0), "a.sol");
    EXPECT_STREQ(level_shot(0), "a.jpg");
    // c.sol is the first bonus level, so its name is "I" even though its index is 2.
    EXPECT_STREQ(level_name(2), "I");
    EXPECT_STREQ(level_msg(0), "Hi");
    // An empty message is reported as null, not as an empty string.
    EXPECT_EQ(level_msg(1), nullptr);
    EXPECT_EQ(level_bonus(2), 1);
    EXPECT_EQ(level_time(0), 6000);
    EXPECT_EQ(level_goal(0), 5);
    // The first level starts out open; the second stays closed until level_open is called on it.
    EXPECT_EQ(level_opened(0), 1);
    EXPECT_EQ(level_opened(1), 0);

    // One index below the range, the first one past the three levels, and one far beyond.
    for (int i : {-1, 3, 25})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(level_exists(i), 0);
        EXPECT_EQ(level_file(i), nullptr);
        EXPECT_EQ(level_shot(i), nullptr);
        EXPECT_EQ(level_name(i), nullptr);
        EXPECT_EQ(level_msg(i), nullptr);
        EXPECT_EQ(level_bonus(i), 0);
        EXPECT_EQ(level_completed(i), 0);
        EXPECT_EQ(level_opened(i), 0);
        EXPECT_EQ(level_time(i), 0);
        EXPECT_EQ(level_goal(i), 0);
        level_open(i);
        level_complete(i);
    }

    level_open(1);
    level_complete(2);
    EXPECT_EQ(level_opened(1), 1);
    EXPECT_EQ(level_completed(2), 1);
    EXPECT_EQ(level_completed(1), 0);
}

TEST_F(LevelInSet, ScoreUpdateEntersThePlayerAndReportsANewEntry)
{
    struct update_case
    {
        const char *what;
        int time, coins;
        // A rank whose pointer is not given keeps the -1 it was set to before the call.
        bool time_r, goal_r, coin_r;    // which rank pointers are given
        int  result;
        int  time_rank, goal_rank, coin_rank;
    };
    // The result is 1 only if a requested rank is one of the top three. With 0 coins the rank is
    // 3, the spare slot, so the result is 0; with no pointers even 99 coins report 0, though the
    // tables are still updated.
    const update_case cases[] = {
        {"all three",            1000, 9,  true,  true,  true,  1, 0, 0, 0},
        {"only coins, entered",  59999, 9, false, false, true,  1, -1, -1, 0},
        {"only coins, not entered", 59999, 0, false, false, true, 0, -1, -1, 3},
        {"none given",           1, 99, false, false, false, 0, -1, -1, -1},
    };

    // Nine letters, one more than the tables keep, which is why the search below looks for
    // "Alexande".
    config_set_s(CONFIG_PLAYER, "Alexander");

    for (const update_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        set_goto(0);        // fresh tables
        int tr = -1, gr = -1, cr = -1;

        EXPECT_EQ(level_score_update(0, c.time, c.coins, c.time_r ? &tr : nullptr,
                                     c.goal_r ? &gr : nullptr, c.coin_r ? &cr : nullptr),
                  c.result);
        EXPECT_EQ(tr, c.time_rank);
        EXPECT_EQ(gr, c.goal_rank);
        EXPECT_EQ(cr, c.coin_rank);

        // Every table received the result in its candidate slot at least.
        const level_record *level = get_level(0);
        bool in_time = false, in_coins = false;
        // Runs to 4 to include the spare slot, where the result with 0 coins ends up.
        for (int k = 0; k < 4; k++)
        {
            in_time  |= strcmp(level->time_hs.player[k], "Alexande") == 0;
            in_coins |= strcmp(level->coin_hs.player[k], "Alexande") == 0;
        }
        EXPECT_TRUE(in_time);
        EXPECT_TRUE(in_coins);
    }

    // The set has no level 7, so nothing is entered and the result is 0.
    EXPECT_EQ(level_score_update(7, 1, 1, nullptr, nullptr, nullptr), 0);
}

TEST_F(LevelInSet, RenameWritesTheRankedSlotsOfEachTable)
{
    // The three numbers are the ranks in the time, goal and coin tables, in that order. Rank 3
    // names the spare slot, so the goal table's first entry remains "Hard".
    level_rename_player(0, 0, 3, 2, "Zed");
    // An index without a level is ignored, even with ranks that would be valid.
    level_rename_player(9, 0, 0, 0, "Nobody");

    const level_record *level = get_level(0);
    EXPECT_STREQ(level->time_hs.player[0], "Zed");
    EXPECT_STREQ(level->time_hs.player[1], "Medium");
    EXPECT_STREQ(level->goal_hs.player[0], "Hard");
    EXPECT_STREQ(level->goal_hs.player[3], "Zed");
    EXPECT_STREQ(level->coin_hs.player[2], "Zed");
}
