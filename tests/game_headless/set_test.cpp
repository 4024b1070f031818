/*
 * Checks how the set list is built from set files, and how scores and level states go to disk and
 * come back. A test writes its input files, calls set_init to build the list and set_goto to enter
 * a set, which reads its levels and score file. It then compares records, the files written by
 * set_store_hs and the exact error output. The order matters, because the levels and score tables
 * are those of the set entered last. SetWithLevels does these first steps for the tests that need
 * a set of five levels.
 */
#include "logic_files.h"

#include <sstream>

#include "game/level.h"
#include "game/set.h"
#include "support/disk_full.h"

// TEST_F takes the suite's name from the fixture class, so the alias lets these tests report as
// Set.
typedef LogicFiles Set;

// Every entry gets its own newline, so an empty string becomes a blank line, which counts as a
// line in set and score files.
static std::string lines(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &l : v)
        s += l + "\n";
    return s;
}

// A set file of the given levels with an empty numbers line.
static std::string set_text(const std::string &id, const std::vector<std::string> &levels)
{
    // The five header lines are name, description, identifier, picture and numbers; level files
    // start on the sixth.
    std::vector<std::string> v = {"Name " + id, "Desc", id, id + ".png", ""};
    v.insert(v.end(), levels.begin(), levels.end());
    return lines(v);
}

// A newline at the end of the text adds no empty element, so the size is the number of lines
// written.
static std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;

    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

TEST_F(Set, ListHasTheListedSetsThenUnlistedSetFilesInNameOrder)
{
    // Listed sets come first in list order: b, one. The unlisted set-a.txt and set-z.txt follow in
    // name order, though they were written the other way round. set-c.text and xset-d.txt don't
    // fit the pattern of a set file name and stay out.
    put("sets.txt", lines({"set-b.txt", "one.txt", "missing.txt", "short.txt", "set-misc.txt"}));
    put("set-b.txt", set_text("b", {}));
    put("one.txt", set_text("one", {}));
    put("short.txt", lines({"Name", "Desc", "short", "x.png"}));
    put("set-misc.txt", set_text("misc", {}));
    put("set-z.txt", set_text("z", {}));
    put("set-a.txt", set_text("a", {}));
    put("set-c.text", set_text("c", {}));
    put("xset-d.txt", set_text("d", {}));

    testing::internal::CaptureStderr();
    EXPECT_EQ(set_init(), 4);
    // Only the missing file is reported. The file with four lines instead of five and the misc set
    // are left out without a word.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failure to load set file 'missing.txt'\n");

    const char *ids[] = {"b", "one", "a", "z"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(set_id(i), ids[i]);

    EXPECT_STREQ(set_name(1), "Name one");
    EXPECT_STREQ(set_desc(1), "Desc");
    EXPECT_STREQ(set_shot(1), "one.png");
    EXPECT_EQ(set_exists(4), 0);
    EXPECT_EQ(set_id(4), nullptr);
    EXPECT_EQ(set_id(-1), nullptr);
    EXPECT_EQ(set_coin_score(4), nullptr);

    // Cheat mode admits the misc set at its place in the list, after b and one, which moves the
    // unlisted sets to 3 and 4.
    config_set_cheat();
    EXPECT_EQ(set_init(), 5);
    EXPECT_STREQ(set_id(2), "misc");
}

TEST_F(Set, NothingIsThereBeforeTheListOrAfterItIsFreed)
{
    EXPECT_EQ(set_exists(0), 0);
    EXPECT_EQ(get_level(0), nullptr);
    EXPECT_EQ(level_exists(0), 0);
    EXPECT_EQ(set_store_hs(), 0);
    // These two calls return nothing to compare; the test asks only that they do no harm without a
    // list.
    set_goto(0);
    set_cheat();

    put_level("a.sol", {});
    put("set-a.txt", set_text("a", {"a.sol"}));
    ASSERT_EQ(set_init(), 1);
    set_goto(0);
    // This shows that the level was there, so the null after set_quit comes from the freeing.
    ASSERT_NE(get_level(0), nullptr);

    set_quit();
    EXPECT_EQ(get_level(0), nullptr);
    EXPECT_EQ(set_id(0), nullptr);
}

TEST_F(Set, SetFileGivesItsTablesAndAtMostTwentyFiveLevels)
{
    std::vector<std::string> levels;
    // Entry 3 is a blank line. It must keep its place as an empty level name, or all later levels
    // would move up by one.
    for (int i = 0; i < 30; i++)
        levels.push_back(i == 3 ? "" : "l" + std::to_string(i) + ".sol");

    // The first three numbers are times and the rest coins. Only two coin numbers are given, so
    // the third is expected to be 0.
    std::vector<std::string> v = {"N", "D", "big", "big.png", "100 200 300 7 5"};
    v.insert(v.end(), levels.begin(), levels.end());
    put("set-big.txt", lines(v));

    set_record set;
    ASSERT_EQ(set_load(&set, "set-big.txt"), 1);

    EXPECT_STREQ(set.file, "set-big.txt");
    EXPECT_EQ(set.count, 25);
    EXPECT_STREQ(set.levels[3], "");
    EXPECT_STREQ(set.levels[24], "l24.sol");
    EXPECT_STREQ(set.user_scores, "Scores/big.txt");
    EXPECT_STREQ(set.cheat_scores, "Scores/big-cheat.txt");

    const int times[3] = {100, 200, 300}, coins[3] = {7, 5, 0};
    for (int k = 0; k < 3; k++)
    {
        EXPECT_EQ(set.time_hs.time[k], times[k]);
        EXPECT_EQ(set.coin_hs.coins[k], coins[k]);
        // The numbers line sets just one value per table: the time table's coins are 0, and the
        // coin table's times hold the default 359999.
        EXPECT_EQ(set.time_hs.coins[k], 0);
        EXPECT_EQ(set.coin_hs.time[k], 359999);
    }
    EXPECT_STREQ(set.time_hs.player[0], "Hard");
    EXPECT_STREQ(set.coin_hs.player[2], "Easy");

    // The record is the list's to free; this one is freed here.
    put("sets.txt", "set-big.txt\n");
    // Each level name is a heap string of its own, the empty one included, so count entries are
    // freed one by one.
    for (int i = 0; i < set.count; i++)
        free(set.levels[i]);
    free(set.id); free(set.name); free(set.desc); free(set.shot);
    free(set.user_scores); free(set.cheat_scores);
}

// The identifier becomes part of a file name under Scores, so separators, colons and double dots
// are refused, as is an empty one. A single dash or underscore is fine.
TEST_F(Set, IdentifiersThatWouldLeaveTheScoreFolderOrRepeatAreRefused)
{
    const struct { const char *id; bool ok; } cases[] = {
        {"",              false},
        {"a/b",           false},
        {"..",            false},
        {"x..y",          false},
        {"a\\b",          false},
        {"c:d",           false},
        {"fine-id_2",     true},
    };
    std::string list;

    for (size_t i = 0; i < sizeof (cases) / sizeof (cases[0]); i++)
    {
        std::string name = "s" + std::to_string(i) + ".txt";
        put(name, lines({"N", "D", cases[i].id, "p.png", ""}));
        list += name + "\n";
    }
    // This repeats the identifier of s6.txt, which comes earlier in the list and therefore keeps
    // it.
    put("dup.txt", lines({"N", "D", "fine-id_2", "p.png", ""}));
    // The contents are in order here; what sets this file apart is its name of 78 characters. It
    // is not listed, so it is met in the search for further set files.
    put("set-" + std::string(70, 'k') + ".txt", lines({"N", "D", "long", "p.png", ""}));
    put("sets.txt", list + "dup.txt\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(set_init(), 1);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_STREQ(set_id(0), "fine-id_2");
    EXPECT_NE(err.find("Invalid set identifier 'a/b' in set file 's1.txt'\n"), std::string::npos);
    EXPECT_NE(err.find("Invalid set identifier '' in set file 's0.txt'\n"), std::string::npos);
    EXPECT_NE(err.find("Duplicate set identifier 'fine-id_2' in set file 'dup.txt'\n"),
              std::string::npos);
    EXPECT_NE(err.find("Failure to load set file 'set-kkk"), std::string::npos);
    // Six bad identifiers, one duplicate and one overlong file name make eight lines, so nothing
    // is reported twice.
    EXPECT_EQ(split_lines(err).size(), 8u);
}

// A set list can name more sets than anyone could page through, or one set
// file over and over (each load of which has a word to say): at most
// SET_MAX lines are read and the list holds at most SET_MAX sets, wherever
// they come from.
TEST_F(Set, ListHoldsAtMostTheSetsItCanShow)
{
    // Three sets more than the bound are listed, and an unlisted one is added below to meet a list
    // that is already full.
    std::string list;
    for (int i = 0; i < SET_MAX + 3; i++)
    {
        std::string name = "s" + std::to_string(i) + ".txt";
        put(name, set_text("id" + std::to_string(i), {}));
        list += name + "\n";
    }
    put("sets.txt", list);
    put("set-extra.txt", set_text("extra", {}));

    testing::internal::CaptureStderr();
    EXPECT_EQ(set_init(), SET_MAX);
    // The list gets one message for all its surplus lines, and the unlisted file gets one of its
    // own.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failure to load set list 'sets.txt': more than " + std::to_string(SET_MAX) +
              " sets\nFailure to load set file 'set-extra.txt': more than " +
              std::to_string(SET_MAX) + " sets\n");
    // The last place belongs to the set on line SET_MAX of the list, so the sets kept are the
    // first ones, in order.
    EXPECT_STREQ(set_id(SET_MAX - 1), ("id" + std::to_string(SET_MAX - 1)).c_str());

    // The unlisted set files fill the list up to the same bound.
    put("sets.txt", "s0.txt\n");
    // Counting from 1000 gives the numbers the same length as long as they have four digits, so
    // name order is also number order.
    for (int i = 0; i < SET_MAX + 3; i++)
        put("set-" + std::to_string(1000 + i) + ".txt", set_text("u" + std::to_string(i), {}));

    testing::internal::CaptureStderr();
    EXPECT_EQ(set_init(), SET_MAX);
    // s0.txt takes one place, so the files from 1000 to 1000 + SET_MAX - 2 fill the rest and the
    // next one is refused. That first refusal is the only message, although more files follow it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failure to load set file 'set-" + std::to_string(1000 + SET_MAX - 1) +
              ".txt': more than " + std::to_string(SET_MAX) + " sets\n");
}

TEST_F(Set, ListNamingOneFileOverAndOverIsReadOnlyAsFarAsItCanShow)
{
    put("set-a.txt", set_text("a", {}));

    std::string list;
    // The first line loads the set and the other lines repeat its identifier, so they would each
    // cause a message if they were read.
    for (int i = 0; i < 100000; i++)
        list += "set-a.txt\n";
    put("sets.txt", list);

    testing::internal::CaptureStderr();
    EXPECT_EQ(set_init(), 1);
    std::string err = testing::internal::GetCapturedStderr();

    // One word per line read, and one for the lines left unread.
    EXPECT_EQ(split_lines(err).size(), (size_t) SET_MAX);
    EXPECT_EQ(split_lines(err).back(),
              "Failure to load set list 'sets.txt': more than " + std::to_string(SET_MAX) + " sets");
}

// A line longer than any line that means something ends the reading of its
// file: the rest of an enormous line is never read, kept or echoed.
TEST_F(Set, LineLongerThanAnyThatMeansSomethingEndsItsFile)
{
    const std::string huge(1000000, 'x');
    // This is the longest line still accepted. One byte more, as in long-desc.txt, refuses the
    // set.
    const std::string longest(SET_LINE_MAX, 'd');

    put("fine.txt", set_text("fine", {"a.sol"}));
    put("long-name.txt", lines({huge, "D", "long-name", "p.png", ""}));
    put("long-desc.txt", lines({"N", longest + "d", "long-desc", "p.png", ""}));
    put("long-level.txt", set_text("long-level", {"a.sol", huge}));
    put("longest.txt", lines({"N", longest, "longest", "p.png", "", "a.sol"}));
    // The huge entry stands before never-read.txt, so that set must be absent although its file is
    // valid.
    put("sets.txt", lines({"fine.txt", "long-name.txt", "long-desc.txt", "long-level.txt",
                           "longest.txt", huge, "never-read.txt"}));
    put("never-read.txt", set_text("never", {}));

    testing::internal::CaptureStderr();
    EXPECT_EQ(set_init(), 2);
    std::string err = testing::internal::GetCapturedStderr();

    // An overlong level line refuses the whole set and not just that level. The overlong list line
    // only ends the list, and the sets before it stay.
    EXPECT_EQ(err,
              "Failure to load set file 'long-name.txt'\n"
              "Failure to load set file 'long-desc.txt'\n"
              "Failure to load set file 'long-level.txt'\n"
              "Failure to load set list 'sets.txt': a line longer than " +
              std::to_string(SET_LINE_MAX) + " bytes\n");
    EXPECT_STREQ(set_id(0), "fine");
    EXPECT_STREQ(set_id(1), "longest");
    // The description at the limit arrives uncut.
    EXPECT_EQ(strlen(set_desc(1)), (size_t) SET_LINE_MAX);
}

class SetWithLevels : public LogicFiles
{
protected:
    // Levels normal, bonus, normal, bonus, normal.
    void SetUp() override
    {
        // The override replaces the base class's SetUp, so it has to be called here, before the
        // files are written.
        LogicFiles::SetUp();
        // Times run from 1000 to 5000, a different one for each level, so mixed up levels would
        // show.
        for (int i = 0; i < 5; i++)
            put_level("l" + std::to_string(i) + ".sol",
                      {{"bonus", i % 2 ? "1" : "0"}, {"time", std::to_string(1000 * (i + 1))}});
        put("sets.txt", "five.txt\n");
        put("five.txt", set_text("five", {"l0.sol", "l1.sol", "l2.sol", "l3.sol", "l4.sol"}));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its set.
        ASSERT_EQ(set_init(), 1);
        set_goto(0);
    }

    // One letter per level: L is locked, C completed, and anything else, normally O, means
    // neither. A level that is both locked and completed matches no letter.
    void expect_states(const char *states)
    {
        for (int k = 0; k < 5; k++)
        {
            SCOPED_TRACE(k);
            const level_record *level = get_level(k);
            EXPECT_EQ(level->locked,    states[k] == 'L');
            EXPECT_EQ(level->completed, states[k] == 'C');
        }
    }

    // A score file for the five levels with the given state line and table
    // lines; tables not given are written as "10 1 p".
    void put_scores(const std::string &file, const std::string &state,
                    const std::vector<std::string> &given = {})
    {
        std::vector<std::string> v = {state};
        // The 51 table lines are three for the set's times, three for its coins, then nine for
        // each of the five levels, three per table. Index 6 of the given lines is thus the first
        // time of level 0.
        for (int i = 0; i < 6 + 45; i++)
            v.push_back(i < (int) given.size() ? given[i] : "10 1 p");
        put(file, lines(v));
    }
};

TEST_F(SetWithLevels, LevelsAreNamedAndOnlyTheFirstIsOpen)
{
    // Normal and bonus levels are counted apart: two digits for the normal ones, Roman numerals
    // for the bonus ones. The level number still follows the position in the set.
    const char *names[] = {"01", "I", "02", "II", "03"};

    for (int k = 0; k < 5; k++)
    {
        const level_record *level = get_level(k);
        EXPECT_STREQ(level->name, names[k]);
        EXPECT_EQ(level->number, k);
        EXPECT_NE(level->set, nullptr);
        EXPECT_EQ(level->time, 1000 * (k + 1));
    }
    expect_states("OLLLL");
    EXPECT_EQ(get_level(5), nullptr);
    EXPECT_EQ(get_level(-1), nullptr);
    EXPECT_EQ(set_level_exists(0, 4), 1);
    EXPECT_EQ(set_level_exists(0, 5), 0);
    EXPECT_EQ(set_level_exists(1, 0), 0);
}

TEST_F(SetWithLevels, StoredScoresReadBackWhole)
{
    // An empty name and, further down, one of three spaces are stored, as both leave a score line
    // without a visible name.
    config_set_s(CONFIG_PLAYER, "");
    int r1, r2;

    level_open(1);
    level_complete(1);
    level_open(3);
    level_complete(2);          // completed but still locked: written "L"
    ASSERT_EQ(level_score_update(1, 1234, 7, &r1, &r2, nullptr), 1);
    config_set_s(CONFIG_PLAYER, "   ");
    ASSERT_EQ(set_score_update(5000, 40, &r1, &r2), 1);
    // Each of the three ranks belongs to one table, so the name goes to slot 0 of the times, slot
    // 1 of the goal table and slot 2 of the coins.
    level_rename_player(4, 0, 1, 2, "J\xC3\xBCrgen");

    ASSERT_EQ(set_store_hs(), 1);
    std::vector<std::string> file = split_lines(get("Scores/five.txt"));
    // One state line, 6 lines for the set and 9 for each of 5 levels make 52.
    ASSERT_EQ(file.size(), 7u + 9 * 5);
    // Level 0 is open, 1 completed, 2 locked despite its completion, 3 opened and 4 still locked.
    EXPECT_EQ(file[0], "OCLOL");
    EXPECT_FALSE(exists("Scores/five.txt.tmp"));

    // Entering the set again replaces the records in memory, so copies are kept for the
    // comparison.
    std::vector<level_record> before;
    for (int k = 0; k < 5; k++)
        before.push_back(*get_level(k));
    score_table set_coins = *set_coin_score(0), set_times = *set_time_score(0);

    testing::internal::CaptureStderr();
    set_goto(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    for (int k = 0; k < 5; k++)
    {
        SCOPED_TRACE(k);
        const level_record *level = get_level(k);
        EXPECT_EQ(level->locked, before[k].locked);
        // A level has a single letter in the file and L wins over C, so the completion of the
        // locked level 2 is lost on the way.
        EXPECT_EQ(level->completed, k == 2 ? 0 : before[k].completed);
        for (const score_table *t : {&level->time_hs, &level->goal_hs, &level->coin_hs})
            for (int s = 0; s < 3; s++)
            {
                // Finds the table in the copy that corresponds to the one being checked.
                const score_table *o = t == &level->time_hs ? &before[k].time_hs
                                     : t == &level->goal_hs ? &before[k].goal_hs
                                                            : &before[k].coin_hs;
                EXPECT_STREQ(t->player[s], o->player[s]);
                EXPECT_EQ(t->time[s], o->time[s]);
                EXPECT_EQ(t->coins[s], o->coins[s]);
            }
    }
    // The blank player's name reads back empty, and the tables after it whole.
    EXPECT_STREQ(set_coin_score(0)->player[0], "");
    EXPECT_EQ(set_coin_score(0)->coins[0], 40);
    EXPECT_STREQ(set_time_score(0)->player[0], "");
    for (int s = 1; s < 3; s++)
    {
        EXPECT_STREQ(set_coin_score(0)->player[s], set_coins.player[s]);
        EXPECT_EQ(set_coin_score(0)->coins[s], set_coins.coins[s]);
        EXPECT_EQ(set_time_score(0)->time[s], set_times.time[s]);
    }
    EXPECT_STREQ(get_level(1)->time_hs.player[0], "");
    EXPECT_STREQ(get_level(4)->coin_hs.player[2], "J\xC3\xBCrgen");
}

// A new record that a full disk refuses is said on the error stream and
// stays in memory; it reaches the file at the next save, or, when none
// comes, before the set's records are dropped (the set entered again, or
// the list freed).
TEST_F(SetWithLevels, ScoresTheDiskRefusedAreReportedAndWrittenLater)
{
    enum { NEXT_SAVE, SET_AGAIN, LIST_FREED };
    const struct { int how; const char *what; } cases[] = {
        { NEXT_SAVE,  "the next save" },
        { SET_AGAIN,  "the set entered again" },
        { LIST_FREED, "the list freed" },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every round starts from the same file and a rebuilt list, as the round before has left
        // Ada's record on disk.
        put_scores("Scores/five.txt", "OLLLL");
        const std::string old = get("Scores/five.txt");
        ASSERT_EQ(set_init(), 1);
        set_goto(0);
        config_set_s(CONFIG_PLAYER, "Ada");
        int time_rank, coin_rank;
        // Time 5 beats the 10 in the file, so the new record takes slot 0 of level 0's times.
        ASSERT_EQ(level_score_update(0, 5, 3, &time_rank, nullptr, &coin_rank), 1);

        testing::internal::CaptureStderr();
        {
            // The inner scope ends the full disk before the error text is checked, so later writes
            // succeed.
            disk_full full(100);
            EXPECT_EQ(set_store_hs(), 0);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Failure to save user score file 'Scores/five.txt'\n");
        // A refused save must leave the old file byte for byte and no temporary file behind.
        EXPECT_EQ(get("Scores/five.txt"), old);
        EXPECT_FALSE(exists("Scores/five.txt.tmp"));

        if (c.how == NEXT_SAVE)
        {
            EXPECT_EQ(set_store_hs(), 1);
        }
        if (c.how == SET_AGAIN)
        {
            // The pending record has to be written before the file is read again; otherwise the
            // old time of 10 would come back.
            set_goto(0);
            EXPECT_EQ(get_level(0)->time_hs.time[0], 5);
        }
        if (c.how == LIST_FREED)
            set_quit();

        // Index 7 follows the state line and the set's six lines, so it is the first time of level
        // 0.
        EXPECT_EQ(split_lines(get("Scores/five.txt"))[7], "5 3 Ada");
    }
}

TEST_F(SetWithLevels, CheatModeKeepsItsOwnScoreFile)
{
    // In the normal file all levels are open, so reading it by mistake in cheat mode would show as
    // OOOOO.
    put_scores("Scores/five.txt", "OOOOO");
    std::string normal = get("Scores/five.txt");

    config_set_cheat();
    set_goto(0);
    expect_states("OLLLL");         // the cheat file does not exist yet

    set_cheat();
    expect_states("CCCCC");
    ASSERT_EQ(set_store_hs(), 1);

    EXPECT_EQ(split_lines(get("Scores/five-cheat.txt"))[0], "CCCCC");
    // Saving in cheat mode must not touch the normal scores.
    EXPECT_EQ(get("Scores/five.txt"), normal);
}

// The tables are the first score lines of the file; put_scores fills up the rest with valid ones,
// so the fault lies in the state line or in the lines given.
struct damage_case
{
    const char *what;
    std::string state;
    std::vector<std::string> tables;
    const char *states;         // level states after reading
    int         set_time0;      // slot 0 of the set's Best Times after reading
    int         level0_time0;   // slot 0 of level 0's Best Times after reading
};

TEST_F(SetWithLevels, DamagedScoreFileKeepsWhatWasReadBeforeTheFault)
{
    // A state line of the wrong length changes nothing, while a bad letter stops at its place:
    // OCXCC applies O and C and leaves three levels locked. A fault in a table keeps the lines
    // before it. In the last case six set lines and the 9 of level 0 are read before x ends it.
    const damage_case cases[] = {
        {"state line too short",   "OC",     {}, "OLLLL", 359999, 59999},
        {"state line too long",    "OOOOOO", {}, "OLLLL", 359999, 59999},
        {"26 letters for 5 levels", std::string(26, 'C'), {}, "OLLLL", 359999, 59999},
        {"bad state letter",       "OCXCC",  {}, "OCLLL", 359999, 59999},
        {"short table line",       "OOOOO",  {"5 6 a", "7"}, "OOOOO", 5, 59999},
        {"line with no numbers",   "COOOO",  {"1 1 a", "2 2 b", "3 3 c", "4 4 d", "5 5 e",
                                              "6 6 f", "9 9 g", "x"}, "COOOO", 1, 9},
    };

    for (const damage_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        put_scores("Scores/five.txt", c.state, c.tables);

        testing::internal::CaptureStderr();
        set_goto(0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Failure to load user score file 'Scores/five.txt'\n");

        expect_states(c.states);
        EXPECT_EQ(set_time_score(0)->time[0], c.set_time0);
        EXPECT_EQ(get_level(0)->time_hs.time[0], c.level0_time0);
    }
}

TEST_F(SetWithLevels, TableLinesKeepTheFirstWordOfTheNameCutToEightBytes)
{
    // A name ends at the first blank, and a missing or blank one is read as empty, not as a fault.
    // Maximilian is cut to 8 letters, and of five two-byte characters four fit.
    put_scores("Scores/five.txt", "OOOOO",
               {"1 2 Anna Lena", "3 4", "5 6 \t ", "7 8 Maximilian", "9 10 \xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"});

    testing::internal::CaptureStderr();
    set_goto(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const score_table *t = set_time_score(0), *c = set_coin_score(0);
    EXPECT_STREQ(t->player[0], "Anna");
    EXPECT_EQ(t->time[0], 1);
    EXPECT_EQ(t->coins[0], 2);
    EXPECT_STREQ(t->player[1], "");
    EXPECT_EQ(t->time[1], 3);
    EXPECT_STREQ(t->player[2], "");
    // Each table has three lines, so the fourth line given is slot 0 of the coin table.
    EXPECT_STREQ(c->player[0], "Maximili");
    EXPECT_STREQ(c->player[1], "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4");
}

TEST_F(SetWithLevels, MissingScoreFileLeavesTheDefaults)
{
    testing::internal::CaptureStderr();
    set_goto(0);
    // Having no score file yet is normal and stays silent, unlike a damaged one.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    expect_states("OLLLL");
    EXPECT_EQ(set_time_score(0)->time[0], 359999);
}

TEST_F(SetWithLevels, ChallengeTotalsEnterTheSetTables)
{
    int coin_rank = -1, time_rank = -1;

    config_set_s(CONFIG_PLAYER, "Eve");
    // The time 360000 is one more than the default 359999, and 0 coins only tie the default coins
    // with a worse time. Neither table takes the result, so both ranks are 3 and the return value
    // is 0.
    EXPECT_EQ(set_score_update(360000, 0, &coin_rank, &time_rank), 0);
    EXPECT_EQ(coin_rank, 3);
    EXPECT_EQ(time_rank, 3);

    // Each of these calls asks for one rank and passes null for the other. Reaching one table is
    // enough for a return value of 1.
    EXPECT_EQ(set_score_update(100000, 10, &coin_rank, nullptr), 1);
    EXPECT_EQ(coin_rank, 0);
    EXPECT_EQ(set_score_update(100000, 0, nullptr, &time_rank), 1);
    EXPECT_EQ(time_rank, 0);

    // The two ranks name a slot in the coin table and one in the time table; both are 0 here, so
    // both winners are renamed.
    set_rename_player(0, 0, "Fay");
    EXPECT_STREQ(set_coin_score(0)->player[0], "Fay");
    EXPECT_EQ(set_coin_score(0)->coins[0], 10);
    EXPECT_STREQ(set_time_score(0)->player[0], "Fay");
    EXPECT_EQ(set_time_score(0)->time[0], 100000);
}

TEST_F(Set, SetWithoutLevelsReadsItsTwoTables)
{
    put("set-e.txt", set_text("e", {}));
    // Without levels the state line is blank but still has to be there, followed by the six lines
    // of the set's tables.
    put("Scores/e.txt", lines({"", "1 1 a", "2 2 b", "3 3 c", "4 4 d", "5 5 e", "6 6 f"}));
    ASSERT_EQ(set_init(), 1);

    testing::internal::CaptureStderr();
    set_goto(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The sixth table line is the last slot of the coin table, so both tables were read to their
    // end.
    EXPECT_EQ(set_coin_score(0)->coins[2], 6);
    EXPECT_EQ(get_level(0), nullptr);

    ASSERT_EQ(set_store_hs(), 1);
    // The blank state line is written back too, which gives 1 + 6 lines.
    EXPECT_EQ(split_lines(get("Scores/e.txt")).size(), 7u);
}
