#ifndef LEVEL_H
#define LEVEL_H

// What the game knows about one level without loading its geometry: the
// texts and limits of its file's dictionary, its three high-score tables,
// and, for a level of the current level set, its number, display name and
// its locked, bonus and completed flags. The set module keeps the records of
// the current set; the progress logic, the replays and the screens read and
// change them through the functions here, by level index in the current set.

#include "game/score.h"

#define LEVEL_FILE_SIZE    64       // bytes of the file, shot and song fields
#define LEVEL_TEXT_SIZE   256       // bytes of the message, version, author and name fields

// Default high-score values of a level's tables.
#define LEVEL_HS_TIME 59999         // 9:59.99
#define LEVEL_HS_COIN 0

struct set_record;

struct level_record
{
    char file[LEVEL_FILE_SIZE];     // level file path, given to the client and server
    char shot[LEVEL_FILE_SIZE];     // screenshot image shown for the level
    char song[LEVEL_FILE_SIZE];     // music played during the level
    char message[LEVEL_TEXT_SIZE];  // intro message, lines separated by backslashes
    char version[LEVEL_TEXT_SIZE];
    char author[LEVEL_TEXT_SIZE];

    int time;                       // time limit in hundredths, 0 for none (the clock counts up)
    int goal;                       // coins that open the goal, 0 for open from the start

    score_table time_hs;            // Best Times
    score_table goal_hs;            // Fast Unlock: times of results that opened the goal by coins
    score_table coin_hs;            // Most Coins

    set_record *set;                // the set the level belongs to, null outside one; not owned
    int  number;                    // index within its set
    char name[LEVEL_TEXT_SIZE];     // display name: "01", "02", ... or a roman numeral for bonus levels
    int  locked;                    // 1 when the level cannot be chosen
    int  bonus;                     // 1 for a bonus level
    int  completed;                 // 1 once its goal was reached
};

// Fills level from the level file at path: 1, or 0 with a message on the
// standard error stream and the record cleared to its defaults (its file
// then empty). The whole file must load and hold a ball to play with.
int level_load(const char *path, level_record *level);

// Results of the current player in the tables of level i of the current set.
// Ranks 0 to 3 are stored through the non-null rank pointers; the result is
// 1 when one of them is below 3.
int  level_score_update(int i, int time, int coins, int *time_rank, int *goal_rank, int *coin_rank);
void level_rename_player(int i, int time_rank, int goal_rank, int coin_rank, const char *name);

// Queries by index in the current set; an index outside it gives null or 0.
int         level_exists(int i);
const char *level_file(int i);
const char *level_shot(int i);
const char *level_name(int i);
const char *level_msg(int i);
int         level_bonus(int i);
int         level_completed(int i);
// 1 when the level's file loaded when the set was entered; a level that
// did not is never open, whatever the score file says, not even to cheats.
int         level_loaded(int i);
int         level_opened(int i);
int         level_time(int i);
int         level_goal(int i);

// Changes by index; nothing happens outside the current set.
void level_open(int i);
void level_complete(int i);

// The three high-score tables of level i of the current set, null outside it.
const score_table *level_coin_score(int i);
const score_table *level_time_score(int i);
const score_table *level_goal_score(int i);

#endif
