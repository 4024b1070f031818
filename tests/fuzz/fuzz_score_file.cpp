// Score file reader: the player's score file of a set of three levels (one
// of them a bonus level), as a player may have edited it. Whatever it
// reads, the game's own score file written from it must read back to the
// same states and tables.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/config.h"
#include "core/fs.h"
#include "fuzz_common.h"
#include "game/set.h"
#include "logic_level.h"

struct snapshot
{
    int         locked[3], completed[3];
    score_table level[3][3];
    score_table set[2];
};

// The shown slots of a table; the candidate slot is never stored.
static bool same_table(const score_table &a, const score_table &b)
{
    for (int k = 0; k < SCORE_SHOWN; k++)
        if (strcmp(a.player[k], b.player[k]) || a.time[k] != b.time[k] || a.coins[k] != b.coins[k])
            return false;
    return true;
}

static snapshot take(void)
{
    snapshot s;

    memset(&s, 0, sizeof (s));
    for (int i = 0; i < 3; i++)
    {
        const level_record *l = get_level(i);

        s.locked[i]    = l->locked;
        s.completed[i] = l->completed;
        s.level[i][0]  = l->time_hs;
        s.level[i][1]  = l->goal_hs;
        s.level[i][2]  = l->coin_hs;
    }
    s.set[0] = *set_time_score(0);
    s.set[1] = *set_coin_score(0);
    return s;
}

static int setup(void)
{
    static const char *const bonus[] = { "bonus", "1", NULL };
    static const char *const timed[] = { "time", "6000", "goal", "3", NULL };
    static const char  set[] = "F\nD\nf\nf.png\n100 200 300 3 2 1\na.sol\nb.sol\nc.sol\n";

    config_init();
    fuzz_store_level("a.sol", timed);
    fuzz_store_level("b.sol", bonus);
    fuzz_store_level("c.sol", NULL);
    fuzz_put_file("set-f.txt", (const uint8_t *) set, sizeof (set) - 1);
    fs_mkdir("Scores");

    if (set_init() != 1)
        abort();
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = setup();

    (void) ready;
    fuzz_put_file("Scores/f.txt", data, size);
    set_goto(0);

    const snapshot read = take();

    if (!set_store_hs())
        abort();
    set_goto(0);

    const snapshot back = take();

    for (int i = 0; i < 3; i++)
    {
        if (read.locked[i] != back.locked[i] || read.completed[i] != back.completed[i])
        {
            fprintf(stderr, "score file: the state of level %d changed on a round trip\n", i);
            abort();
        }
        for (int t = 0; t < 3; t++)
            if (!same_table(read.level[i][t], back.level[i][t]))
            {
                fprintf(stderr, "score file: table %d of level %d changed on a round trip\n", t, i);
                abort();
            }
    }
    if (!same_table(read.set[0], back.set[0]) || !same_table(read.set[1], back.set[1]))
    {
        fprintf(stderr, "score file: a set table changed on a round trip\n");
        abort();
    }
    return 0;
}
