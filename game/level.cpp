#include "game/level.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/config.h"
#include "core/solid.h"
#include "core/text.h"
#include "game/set.h"

// The clearing must come first, as it would wipe the table defaults. It also leaves a fresh record
// unlocked, not completed and outside a set.
static void level_defaults(level_record *level)
{
    memset(level, 0, sizeof (*level));

    score_init_hs(&level->time_hs, LEVEL_HS_TIME, LEVEL_HS_COIN);
    score_init_hs(&level->goal_hs, LEVEL_HS_TIME, LEVEL_HS_COIN);
    score_init_hs(&level->coin_hs, LEVEL_HS_TIME, LEVEL_HS_COIN);
}

// A table value of "%d %d %d" read into three slots; 1 when exactly two
// numbers were given, the case in which the third comes from the level's
// limits.
static int read_table(const char *value, int v[SCORE_SLOTS])
{
    // sscanf writes only the slots it could parse, so the others keep their earlier values. One
    // number or none gives 0, and the third slot is then not taken from the limits.
    return sscanf(value, "%d %d %d", v + 0, v + 1, v + 2) == 2;
}

// Times t0, t1, t2 (or coins, with the comparison reversed) made into a
// ranking: a third value better than the first pulls the first two to it;
// a second value no better than the third is moved half way up.
static void order_times(int v[SCORE_SLOTS])
{
    if (v[2] > v[0])
    {
        // With 2000, 7000 and 6000 the second time is not better than the third, so it becomes
        // (2000 + 6000) / 2 = 4000.
        if (v[1] >= v[2])
            v[1] = (v[0] + v[2]) / 2;
    }
    else v[0] = v[1] = v[2];
}

static void order_coins(int v[SCORE_SLOTS])
{
    if (v[2] < v[0])
    {
        // More coins are better here: 50, 10 and 30 become 50, 40 and 30.
        if (v[1] <= v[2])
            v[1] = (v[0] + v[2]) / 2;
    }
    else v[0] = v[1] = v[2];
}

static void level_read_dict(level_record *level, const sol_file *fp)
{
    // The flags put off all work that needs both a limit and a table until the loop ends, so the
    // keys may come in any order in the file.
    int goal_given = 0, time_given = 0;
    int time_two = 0, goal_two = 0, coin_two = 0;
    int i, k;

    for (i = 0; i < fp->dc; i++)
    {
        const char *key   = sol_dict_key(fp, i);
        const char *value = sol_dict_value(fp, i);

        if (!key || !value)
            continue;

        if      (strcmp(key, "message") == 0)
            text_copy(level->message, value, sizeof (level->message));
        else if (strcmp(key, "song") == 0)
            text_copy(level->song, value, sizeof (level->song));
        else if (strcmp(key, "shot") == 0)
            text_copy(level->shot, value, sizeof (level->shot));
        else if (strcmp(key, "goal") == 0)
        {
            level->goal = atoi(value);
            goal_given  = 1;
        }
        else if (strcmp(key, "time") == 0)
        {
            level->time = atoi(value);
            time_given  = 1;
        }
        else if (strcmp(key, "time_hs") == 0)
            time_two = read_table(value, level->time_hs.time);
        else if (strcmp(key, "goal_hs") == 0)
            goal_two = read_table(value, level->goal_hs.time);
        else if (strcmp(key, "coin_hs") == 0)
            coin_two = read_table(value, level->coin_hs.coins);
        else if (strcmp(key, "version") == 0)
            text_copy(level->version, value, sizeof (level->version));
        else if (strcmp(key, "author") == 0)
            text_copy(level->author, value, sizeof (level->author));
        else if (strcmp(key, "bonus") == 0)
            level->bonus = atoi(value) ? 1 : 0;
    }

    // A negative limit or goal would make a goal that never opens or a clock
    // that ends before it starts: both mean "none".
    if (level->goal < 0) level->goal = 0;
    if (level->time < 0) level->time = 0;

    // Runs after the clamping above, so a negative goal enters the tables as 0.
    if (goal_given)
    {
        for (k = 0; k < SCORE_SHOWN; k++)
            level->goal_hs.coins[k] = level->goal;
        if (coin_two)
            level->coin_hs.coins[2] = level->goal;
    }

    // A time of 6000 with a time_hs of "2000 4000" gives 2000, 4000 and 6000.
    if (time_given)
    {
        if (time_two)
            level->time_hs.time[2] = level->time;
        if (goal_two)
            level->goal_hs.time[2] = level->time;
        for (k = 0; k < SCORE_SHOWN; k++)
            level->coin_hs.time[k] = level->time;
    }

    // Ordering comes last because the third values may only just have been filled in from the
    // limits.
    order_times(level->time_hs.time);
    order_times(level->goal_hs.time);
    order_coins(level->coin_hs.coins);
}

// The whole file is read, not only its header and dictionary: a level
// whose body is damaged would be offered as open and then fail to start.
// Play needs a ball and the vertex whose height is the fall-out line.
static int level_read(sol_file *fp, const char *path)
{
    if (!sol_load_only_file(fp, path))
        return 0;

    if (fp->uc < 1 || fp->vc < 1)
    {
        sol_free(fp);
        return 0;
    }
    return 1;
}

int level_load(const char *path, level_record *level)
{
    sol_file fp;

    level_defaults(level);
    memset(&fp, 0, sizeof (fp));

    // A path cut to fit the record would name another file.
    if (strlen(path) >= sizeof (level->file) || !level_read(&fp, path))
    {
        fprintf(stderr, "Failure to load level file '%s'\n", path);
        return 0;
    }

    strcpy(level->file, path);
    level_read_dict(level, &fp);

    sol_free(&fp);
    return 1;
}

int level_score_update(int i, int time, int coins, int *time_rank, int *goal_rank, int *coin_rank)
{
    // The ranks let the caller pass the same entries to level_rename_player later. A null
    // goal_rank, which the progress logic passes when the goal was not opened by coins, is left
    // out of the result.
    level_record *level = get_level(i);
    const char   *name  = config_get_s(CONFIG_PLAYER);

    if (!level)
        return 0;

    score_time_insert(&level->time_hs, time_rank, name, time, coins);
    score_time_insert(&level->goal_hs, goal_rank, name, time, coins);
    score_coin_insert(&level->coin_hs, coin_rank, name, time, coins);

    return (time_rank && *time_rank < SCORE_NO_RANK) ||
           (goal_rank && *goal_rank < SCORE_NO_RANK) ||
           (coin_rank && *coin_rank < SCORE_NO_RANK);
}

void level_rename_player(int i, int time_rank, int goal_rank, int coin_rank, const char *name)
{
    level_record *level = get_level(i);

    if (level)
    {
        score_rename(&level->time_hs, time_rank, name);
        score_rename(&level->goal_hs, goal_rank, name);
        score_rename(&level->coin_hs, coin_rank, name);
    }
}

int level_exists(int i)
{
    // The set is tested first, so the index is looked up only in a set that exists.
    return set_exists(curr_set()) && set_level_exists(curr_set(), i);
}

const char *level_file(int i)
{
    level_record *level = get_level(i);
    return level ? level->file : NULL;
}

const char *level_shot(int i)
{
    level_record *level = get_level(i);
    return level ? level->shot : NULL;
}

const char *level_name(int i)
{
    level_record *level = get_level(i);
    return level ? level->name : NULL;
}

// An empty message gives null too, so callers have one test for nothing to show.
const char *level_msg(int i)
{
    level_record *level = get_level(i);
    return level && level->message[0] ? level->message : NULL;
}

// The 0 beyond the last level also ends the progress logic's loops over bonus levels.
int level_bonus(int i)
{
    level_record *level = get_level(i);
    return level ? level->bonus : 0;
}

int level_completed(int i)
{
    level_record *level = get_level(i);
    return level ? level->completed : 0;
}

int level_loaded(int i)
{
    level_record *level = get_level(i);
    return level ? level->file[0] != 0 : 0;
}

int level_opened(int i)
{
    level_record *level = get_level(i);
    return level && level->file[0] ? !level->locked : 0;
}

// A result of 0 can mean no limit or no level. The progress logic subtracts the clock from a
// non-zero limit: 6000 with 4500 left gives 1500 taken.
int level_time(int i)
{
    level_record *level = get_level(i);
    return level ? level->time : 0;
}

int level_goal(int i)
{
    level_record *level = get_level(i);
    return level ? level->goal : 0;
}

void level_open(int i)
{
    level_record *level = get_level(i);

    if (level)
        level->locked = 0;
}

// Ask level_completed before this call to tell a first completion from a repeat, as the progress
// logic does.
void level_complete(int i)
{
    level_record *level = get_level(i);

    if (level)
        level->completed = 1;
}

const score_table *level_coin_score(int i)
{
    const level_record *level = get_level(i);
    return level ? &level->coin_hs : NULL;
}

const score_table *level_time_score(int i)
{
    const level_record *level = get_level(i);
    return level ? &level->time_hs : NULL;
}

const score_table *level_goal_score(int i)
{
    const level_record *level = get_level(i);
    return level ? &level->goal_hs : NULL;
}
