#ifndef SCORE_H
#define SCORE_H

// High-score tables: three shown entries, best first, and a fourth slot for
// the newest result, which an insert places and then moves up by time or by
// coins. Every level has three tables and every level set two; the score
// boards of the screens show slots 0 to 2.

#define SCORE_SLOTS    4            // slots of a table: 0-2 shown, 3 the candidate
#define SCORE_SHOWN    3            // slots shown and stored; also the candidate slot
#define SCORE_NAME_MAX 8            // bytes of a player name, whole characters only
#define SCORE_NO_RANK  3            // the rank of a result that did not enter

struct score_table
{
    char player[SCORE_SLOTS][SCORE_NAME_MAX + 1];   // NUL-terminated names
    int  time[SCORE_SLOTS];                         // hundredths of a second
    int  coins[SCORE_SLOTS];                        // coin counts
};

// Writing slots.
void score_insert(score_table *table, int slot, const char *name, int time, int coins);
void score_init_hs(score_table *table, int time, int coins);
void score_swap(score_table *table, int i, int j);

// Writes name into slot, keeping its time and coins; a slot outside 0 to 3
// is left alone.
void score_rename(score_table *table, int slot, const char *name);

// Entering a result in time or in coin order. The rank reached, 0 to 3,
// is stored through rank; with a null rank the result only fills the
// candidate slot and the shown slots stay as they are.
void score_time_insert(score_table *table, int *rank, const char *name, int time, int coins);
void score_coin_insert(score_table *table, int *rank, const char *name, int time, int coins);

#endif
