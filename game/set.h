#ifndef SET_H
#define SET_H

// Level sets: the list of sets (from the set list "sets.txt" and the set
// files named "set-*.txt" in the root of the search path), the current set
// with the records of its levels, and the player's score file of each set,
// which holds the levels' locks and every high-score table. The level-set
// and level-select screens, the end-of-level screens and the progress logic
// use it; changes live in memory until set_store_hs writes the score file.

#include "game/level.h"
#include "game/score.h"

#define SET_LEVEL_MAX  25           // levels of a set
#define SET_FILE_SIZE  64           // bytes of a set file's path
#define SET_MAX        256          // sets in the list, and lines read of the set list
#define SET_LINE_MAX   2048         // bytes of the longest line of a set list or set file
#define SET_LIST       "sets.txt"
#define SET_MISC       "set-misc.txt"   // loaded in cheat mode only

// Default high-score values of a set's tables.
#define SET_HS_TIME 359999          // 59:59.99
#define SET_HS_COIN 0

struct set_record
{
    char file[SET_FILE_SIZE];       // the set file's path as it was found

    char *id;                       // identifier: the stem of the score file names
    char *name;                     // display name
    char *desc;                     // description, lines separated by backslashes
    char *shot;                     // image shown in the set list

    char *user_scores;              // "Scores/" id ".txt"
    char *cheat_scores;             // "Scores/" id "-cheat.txt", used in cheat mode

    score_table coin_hs;            // Most Coins of Challenge games (score, total time)
    score_table time_hs;            // Best Times of Challenge games (total time, score)

    int   count;                    // levels, 0 to SET_LEVEL_MAX
    char *levels[SET_LEVEL_MAX];    // level file paths, the first count set
};

// The list of sets and the current one.
int  set_init(void);
int  set_load(set_record *set, const char *path);
void set_goto(int i);
void set_quit(void);

// The score file of the current set: 1 when it was written whole.
int  set_store_hs(void);

// Cheat mode: every level of the current set open and completed.
void set_cheat(void);

// Challenge totals of the current player in the current set's tables, with
// the ranks reached stored through the non-null pointers; 1 when one of
// them is below 3.
int  set_score_update(int time, int coins, int *coin_rank, int *time_rank);
void set_rename_player(int coin_rank, int time_rank, const char *name);

// Queries by set index; an invalid index gives null or 0.
int                set_exists(int i);
const char        *set_id(int i);
const char        *set_name(int i);
const char        *set_desc(int i);
const char        *set_shot(int i);
const score_table *set_coin_score(int i);
const score_table *set_time_score(int i);

int           curr_set(void);
int           set_level_exists(int s, int i);
level_record *get_level(int i);

#endif
