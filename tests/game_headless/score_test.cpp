/*
 * Checks the ranking, default filling, name cutting and renaming of a score table. make_table
 * builds three ranked slots, one call changes the table, and expect_slot compares the outcome slot
 * by slot. Slot 3 lies below the ranking and holds the newest candidate, or the entry an insert
 * has pushed out. The order tests rely on this, so they look at four slots although only three are
 * filled beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/score.h"

struct entry
{
    const char *name;
    int         time;
    int         coins;
};

// The reference to an array of exactly three entries makes the compiler refuse a list of another
// length. Slot 3 stays zeroed until an insert writes it.
static score_table make_table(const entry (&e)[3])
{
    score_table t = {};

    for (int k = 0; k < 3; k++)
        score_insert(&t, k, e[k].name, e[k].time, e[k].coins);
    return t;
}

static void expect_slot(const score_table &t, int k, const entry &e)
{
    // Without the trace, failures in any slot would all point at the same lines of this helper.
    SCOPED_TRACE("slot " + std::to_string(k));
    EXPECT_STREQ(t.player[k], e.name);
    EXPECT_EQ(t.time[k], e.time);
    EXPECT_EQ(t.coins[k], e.coins);
}

enum order { BY_TIME, BY_COINS };

// A rank of 0 to 2 is a place in the table. Rank 3 means that the result did not get in and stays
// in slot 3.
struct insert_case
{
    const char *what;
    order       by;
    entry       before[3];
    entry       result;
    int         rank;
    entry       after[4];       // slots 0-3 after the insert
};

TEST(Score, InsertRanksByTimeOrByCoinsWithTheOtherValueBreakingTies)
{
    // In the first case 2000 equals b's time, but 5 coins beat 0, so n takes rank 1, b moves to
    // slot 2 and c to slot 3. With equal coins as well, the older entry keeps its place and n gets
    // rank 2.
    const insert_case cases[] = {
        {"time ties, more coins win", BY_TIME,
         {{"a", 1000, 0}, {"b", 2000, 0}, {"c", 3000, 0}}, {"n", 2000, 5}, 1,
         {{"a", 1000, 0}, {"n", 2000, 5}, {"b", 2000, 0}, {"c", 3000, 0}}},
        {"time ties, equal coins stay below", BY_TIME,
         {{"a", 1000, 0}, {"b", 2000, 0}, {"c", 3000, 0}}, {"n", 2000, 0}, 2,
         {{"a", 1000, 0}, {"b", 2000, 0}, {"n", 2000, 0}, {"c", 3000, 0}}},
        {"time better than all", BY_TIME,
         {{"a", 1000, 0}, {"b", 2000, 0}, {"c", 3000, 0}}, {"n", 500, 0}, 0,
         {{"n", 500, 0}, {"a", 1000, 0}, {"b", 2000, 0}, {"c", 3000, 0}}},
        {"time exactly ties slot 2", BY_TIME,
         {{"a", 1000, 0}, {"b", 2000, 0}, {"c", 3000, 0}}, {"n", 3000, 0}, 3,
         {{"a", 1000, 0}, {"b", 2000, 0}, {"c", 3000, 0}, {"n", 3000, 0}}},
        {"coins tie, smaller time wins", BY_COINS,
         {{"a", 5000, 30}, {"b", 5000, 20}, {"c", 5000, 10}}, {"n", 4000, 20}, 1,
         {{"a", 5000, 30}, {"n", 4000, 20}, {"b", 5000, 20}, {"c", 5000, 10}}},
        {"coins tie, equal time stays below", BY_COINS,
         {{"a", 5000, 30}, {"b", 5000, 20}, {"c", 5000, 10}}, {"n", 5000, 20}, 2,
         {{"a", 5000, 30}, {"b", 5000, 20}, {"n", 5000, 20}, {"c", 5000, 10}}},
        {"too few coins", BY_COINS,
         {{"a", 5000, 30}, {"b", 5000, 20}, {"c", 5000, 10}}, {"n", 5000, 5}, 3,
         {{"a", 5000, 30}, {"b", 5000, 20}, {"c", 5000, 10}, {"n", 5000, 5}}},
        {"coins better than all", BY_COINS,
         {{"a", 5000, 30}, {"b", 5000, 20}, {"c", 5000, 10}}, {"n", 9000, 31}, 0,
         {{"n", 9000, 31}, {"a", 5000, 30}, {"b", 5000, 20}, {"c", 5000, 10}}},
    };

    for (const insert_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        score_table t = make_table(c.before);
        // No case expects -1, so an insert that leaves the rank unwritten fails.
        int rank = -1;

        if (c.by == BY_TIME)
            score_time_insert(&t, &rank, c.result.name, c.result.time, c.result.coins);
        else
            score_coin_insert(&t, &rank, c.result.name, c.result.time, c.result.coins);

        EXPECT_EQ(rank, c.rank);
        for (int k = 0; k < 4; k++)
            expect_slot(t, k, c.after[k]);
    }
}

TEST(Score, NullRankOnlyFillsTheCandidateSlot)
{
    const entry before[3] = {{"a", 1000, 30}, {"b", 2000, 20}, {"c", 3000, 10}};

    for (order by : {BY_TIME, BY_COINS})
    {
        score_table t = make_table(before);

        // Time 1 and 99 coins would win in either order, so unchanged slots 0 to 2 show that a
        // null rank suppresses the ranking.
        if (by == BY_TIME)
            score_time_insert(&t, nullptr, "n", 1, 99);
        else
            score_coin_insert(&t, nullptr, "n", 1, 99);

        for (int k = 0; k < 3; k++)
            expect_slot(t, k, before[k]);
        expect_slot(t, 3, {"n", 1, 99});
    }
}

TEST(Score, InitWritesTheDefaultNamesWithOneTimeAndCoinCount)
{
    score_table t;

    // The fill pattern exposes a field that the initialisation leaves unwritten, which a zeroed
    // table could hide.
    memset(&t, 0x55, sizeof (t));
    score_init_hs(&t, 59999, 7);

    expect_slot(t, 0, {"Hard", 59999, 7});
    expect_slot(t, 1, {"Medium", 59999, 7});
    expect_slot(t, 2, {"Easy", 59999, 7});
    expect_slot(t, 3, {"", 59999, 7});
}

TEST(Score, NamesKeepAtMostEightBytesOfWholeCharacters)
{
    // The limit counts bytes, but a UTF-8 character is kept whole or dropped. Three euro signs
    // take 9 bytes, so two remain, using 6.
    const struct { const char *name, *kept; } cases[] = {
        {"Abcdefghijkl",               "Abcdefgh"},
        {"Bernd",                      "Bernd"},
        {"",                           ""},
        {nullptr,                      ""},
        // Eight bytes would end half way through the last "ü".
        {"M\xC3\xBCller\xC3\xBC",      "M\xC3\xBCller"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC"},
    };

    for (const auto &c : cases)
    {
        score_table t = {};

        score_insert(&t, 1, c.name, 1, 2);
        EXPECT_STREQ(t.player[1], c.kept);
        // The table starts zeroed and only slot 1 is written, so a nonzero byte here can only come
        // from an overlong name.
        EXPECT_EQ(t.player[2][0], 0) << "spilled into the next slot";
    }
}

TEST(Score, RenameChangesOnlyTheNameOfItsSlot)
{
    const entry before[3] = {{"a", 1000, 30}, {"b", 2000, 20}, {"c", 3000, 10}};
    score_table t = make_table(before);
    score_table untouched;

    score_rename(&t, 1, "Zoe");
    expect_slot(t, 1, {"Zoe", 2000, 20});
    expect_slot(t, 0, before[0]);

    untouched = t;
    // Slots run from 0 to 3, so 4 and -1 are the nearest indices outside; both calls must leave
    // the table as it was.
    score_rename(&t, 4, "x");
    score_rename(&t, -1, "x");
    EXPECT_EQ(memcmp(&t, &untouched, sizeof (t)), 0);
}
