/*
 * A new result is written to the hidden fourth slot and climbs by swaps with its neighbour for as
 * long as it beats the entry above. Shown slots that were sorted best first therefore stay sorted.
 * Both ranked inserts share this climb and differ only in the comparison they pass. The rank
 * reported is the slot where the result stopped, so it can serve as the slot of a later rename.
 */
#include "game/score.h"

#include <string.h>

#include "core/text.h"

void score_insert(score_table *table, int slot, const char *name, int time, int coins)
{
    // A player name may be unset: it enters as the empty name.
    text_copy(table->player[slot], name ? name : "", sizeof (table->player[slot]));
    table->time[slot]  = time;
    table->coins[slot] = coins;
}

void score_init_hs(score_table *table, int time, int coins)
{
    score_insert(table, 0, "Hard",   time, coins);
    score_insert(table, 1, "Medium", time, coins);
    score_insert(table, 2, "Easy",   time, coins);
    score_insert(table, 3, "",       time, coins);
}

void score_swap(score_table *table, int i, int j)
{
    char player[SCORE_NAME_MAX + 1];
    int  t;

    memcpy(player, table->player[i], sizeof (player));
    memcpy(table->player[i], table->player[j], sizeof (player));
    memcpy(table->player[j], player, sizeof (player));

    t = table->time[i];  table->time[i]  = table->time[j];  table->time[j]  = t;
    t = table->coins[i]; table->coins[i] = table->coins[j]; table->coins[j] = t;
}

void score_rename(score_table *table, int slot, const char *name)
{
    // Rank 3 passes as well and renames just the candidate.
    if (0 <= slot && slot < SCORE_SLOTS)
        score_insert(table, slot, name, table->time[slot], table->coins[slot]);
}

// An entry in slot k + 1 beats slot k: by time with more coins breaking a
// tie, or by coins with a smaller time breaking a tie.
static int beats_by_time(const score_table *table, int k)
{
    return table->time[k + 1] < table->time[k] ||
          (table->time[k + 1] == table->time[k] && table->coins[k + 1] > table->coins[k]);
}

static int beats_by_coins(const score_table *table, int k)
{
    return table->coins[k + 1] > table->coins[k] ||
          (table->coins[k + 1] == table->coins[k] && table->time[k + 1] < table->time[k]);
}

// With times 1000, 2000 and 3000, a result of 1500 passes slots 2 and 1, stops below 1000 and gets
// rank 1, while 3000 drops into slot 3. Beating everything ends at k = -1, rank 0; beating nothing
// leaves k = 2, rank 3. A full tie stays below the older entry.
static void score_rank(score_table *table, int *rank,
                       int (*beats)(const score_table *, int))
{
    int k;

    for (k = SCORE_SHOWN - 1; k >= 0 && beats(table, k); k--)
        score_swap(table, k + 1, k);

    *rank = k + 1;
}

void score_time_insert(score_table *table, int *rank, const char *name, int time, int coins)
{
    score_insert(table, SCORE_SHOWN, name, time, coins);

    if (rank)
        score_rank(table, rank, beats_by_time);
}

void score_coin_insert(score_table *table, int *rank, const char *name, int time, int coins)
{
    score_insert(table, SCORE_SHOWN, name, time, coins);

    if (rank)
        score_rank(table, rank, beats_by_coins);
}
