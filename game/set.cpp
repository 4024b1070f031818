#include "game/set.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/array.h"
#include "core/common.h"
#include "core/config.h"
#include "core/dir.h"
#include "core/fs.h"
#include "core/text.h"

#define SCORE_DIR "Scores"

// The longest file name a score file may have: the identifier plus its
// longest suffix must stay one valid file name.
#define SET_NAME_MAX 255

static struct
{
    array       *sets;                          // set_record list, null outside set_init..set_quit
    int          curr;                          // index of the current set
    level_record level_v[SET_LEVEL_MAX];        // levels of the current set, in set order
    int          unsaved;                       // 1 when the last score save failed
} state;

static void store_unsaved(void);

static set_record *set_get(int i)
{
    // A null result covers both a bad index and a missing list, so callers need to test only the
    // pointer.
    return set_exists(i) ? (set_record *) array_get(state.sets, i) : NULL;
}

// Also releases half-loaded records: set_load zeroes the record first, so strings not yet read are
// null and count covers just the level lines stored. The final memset leaves no pointer that could
// be freed twice.
static void set_free(set_record *set)
{
    free(set->name);
    free(set->desc);
    free(set->id);
    free(set->shot);
    free(set->user_scores);
    free(set->cheat_scores);

    for (int i = 0; i < set->count; i++)
        free(set->levels[i]);

    memset(set, 0, sizeof (*set));
}

// An identifier becomes part of file names in the user directory: it must
// stay one name there, reach no other directory and fit the longest name.
static int set_id_valid(const char *id)
{
    // The longer suffix has 10 bytes, so an identifier of 245 bytes passes and one of 246 does
    // not.
    if (!id[0] || strlen(id) + strlen("-cheat.txt") > SET_NAME_MAX)
        return 0;
    if (strpbrk(id, "/\\:") || strstr(id, ".."))
        return 0;
    return 1;
}

// Another set of the list already has this identifier, so the two would
// share one score file.
static int set_id_taken(const set_record *set)
{
    for (int i = 0; i < array_len(state.sets); i++)
    {
        const set_record *other = (const set_record *) array_get(state.sets, i);

        // The new record is already in the list when this runs, so it has to be skipped by address
        // or it would match itself.
        if (other != set && other->id && strcmp(other->id, set->id) == 0)
            return 1;
    }
    return 0;
}

// One line of a set list or set file, without its line end: 1 with *line a
// heap string the caller frees, 0 at the end of the file, -1 for a line
// longer than SET_LINE_MAX bytes. No line that long means anything, so
// nothing more of its file is read: an enormous file costs no more than
// the lines that could matter.
static int set_read_line(char **line, fs_file fh)
{
    char   text[SET_LINE_MAX + 2];      // the line, its newline and the terminator
    size_t n;

    *line = NULL;

    if (!fs_gets(text, sizeof (text), fh))
        return 0;

    n = strlen(text);

    if (n > 0 && text[n - 1] == '\n')
        text[n - 1] = 0;
    else if (n > SET_LINE_MAX)
        return -1;

    return (*line = dupe_string(text)) ? 1 : 0;
}

// The five lines before the levels; -1 when one of them is too long.
static int set_read_head(set_record *set, fs_file fh)
{
    char *numbers = NULL;
    int   v[6];
    int   i, n, r = 1;
    char **head[5] = { &set->name, &set->desc, &set->id, &set->shot, &numbers };

    for (i = 0; i < 5 && r == 1; i++)
        r = set_read_line(head[i], fh);

    if (r != 1)
    {
        free(numbers);
        return r;
    }

    n = sscanf(numbers, "%d %d %d %d %d %d", v + 0, v + 1, v + 2, v + 3, v + 4, v + 5);
    free(numbers);

    for (i = 0; i < n && i < 3; i++)
        set->time_hs.time[i] = v[i];
    for (i = 3; i < n; i++)
        set->coin_hs.coins[i - 3] = v[i];

    return 1;
}

int set_load(set_record *set, const char *path)
{
    fs_file fh;
    char   *line;
    int     r;

    if (strcmp(path, SET_MISC) == 0 && !config_cheat())
        return 0;

    if (strlen(path) >= sizeof (set->file) || !(fh = fs_open(path, "r")))
    {
        fprintf(stderr, "Failure to load set file '%s'\n", path);
        return 0;
    }

    memset(set, 0, sizeof (*set));
    score_init_hs(&set->time_hs, SET_HS_TIME, SET_HS_COIN);
    score_init_hs(&set->coin_hs, SET_HS_TIME, SET_HS_COIN);
    strcpy(set->file, path);

    if ((r = set_read_head(set, fh)) != 1)
    {
        if (r < 0)
            fprintf(stderr, "Failure to load set file '%s'\n", path);
        set_free(set);
        fs_close(fh);
        return 0;
    }

    if (!set_id_valid(set->id))
    {
        fprintf(stderr, "Invalid set identifier '%s' in set file '%s'\n", set->id, path);
        set_free(set);
        fs_close(fh);
        return 0;
    }

    set->user_scores  = concat_string(SCORE_DIR "/", set->id, ".txt", (char *) NULL);
    set->cheat_scores = concat_string(SCORE_DIR "/", set->id, "-cheat.txt", (char *) NULL);

    while (set->count < SET_LEVEL_MAX && (r = set_read_line(&line, fh)) == 1)
        set->levels[set->count++] = line;

    fs_close(fh);

    if (r < 0)
        fprintf(stderr, "Failure to load set file '%s'\n", path);

    if (r < 0 || !set->user_scores || !set->cheat_scores)
    {
        set_free(set);
        return 0;
    }
    return 1;
}

// Adds the set of path at the end of the list, or nothing when it does not
// load or its identifier is taken.
static void set_add(const char *path)
{
    // The set is loaded directly into its new place in the list, so each failure below has to take
    // the entry off again.
    set_record *set = (set_record *) array_add(state.sets);

    if (!set)
        return;

    if (!set_load(set, path))
    {
        array_del(state.sets);
        return;
    }

    if (set_id_taken(set))
    {
        fprintf(stderr, "Duplicate set identifier '%s' in set file '%s'\n", set->id, path);
        // Unlike a failed load, which has cleaned up after itself, this record is complete and its
        // strings must go before the entry does.
        set_free(set);
        array_del(state.sets);
    }
}

static int is_unseen_set(dir_item *item)
{
    const char *name = base_name(item->path, NULL);
    size_t      n    = strlen(item->path);

    // The length test has to precede the suffix test, which would otherwise start before the
    // beginning of a short path.
    if (strncmp(name, "set-", 4) != 0 || n < 4 || strcmp(item->path + n - 4, ".txt") != 0)
        return 0;

    // Sets already loaded from the set list are recognised by exactly equal paths.
    for (int i = 0; i < array_len(state.sets); i++)
        if (strcmp(((set_record *) array_get(state.sets, i))->file, item->path) == 0)
            return 0;

    return 1;
}

static int cmp_dir_items(const void *a, const void *b)
{
    return strcmp(((const dir_item *) a)->path, ((const dir_item *) b)->path);
}

// Each line names one set, so no more lines are read than the list could
// hold sets.
static void set_read_list(void)
{
    fs_file fh;
    char   *line;
    int     n, r = 1;

    if (!(fh = fs_open(SET_LIST, "r")))
        return;

    for (n = 0; n < SET_MAX && (r = set_read_line(&line, fh)) == 1; n++)
    {
        set_add(line);
        free(line);
    }

    if (r < 0)
        fprintf(stderr, "Failure to load set list '%s': a line longer than %d bytes\n",
                SET_LIST, SET_LINE_MAX);
    else if (n == SET_MAX && !fs_eof(fh))
        fprintf(stderr, "Failure to load set list '%s': more than %d sets\n", SET_LIST, SET_MAX);

    fs_close(fh);
}

int set_init(void)
{
    array *items;

    if (state.sets)
        set_quit();

    state.curr = 0;

    if (!(state.sets = array_new(sizeof (set_record))))
        return 0;

    set_read_list();

    if ((items = fs_dir_scan("", is_unseen_set)))
    {
        array_sort(items, cmp_dir_items);

        for (int i = 0; i < array_len(items); i++)
        {
            const char *path = ((dir_item *) array_get(items, i))->path;

            if (array_len(state.sets) == SET_MAX)
            {
                fprintf(stderr, "Failure to load set file '%s': more than %d sets\n",
                        path, SET_MAX);
                break;
            }
            set_add(path);
        }

        fs_dir_free(items);
    }

    return array_len(state.sets);
}

void set_quit(void)
{
    store_unsaved();

    if (state.sets)
    {
        for (int i = 0; i < array_len(state.sets); i++)
            set_free((set_record *) array_get(state.sets, i));

        array_free(state.sets);
    }

    // The level records point into the list: forget them with it.
    memset(&state, 0, sizeof (state));
}

static const char *roman[SET_LEVEL_MAX] = {
    "I",   "II",   "III",   "IV",   "V",
    "VI",  "VII",  "VIII",  "IX",   "X",
    "XI",  "XII",  "XIII",  "XIV",  "XV",
    "XVI", "XVII", "XVIII", "XIX",  "XX",
    "XXI", "XXII", "XXIII", "XXIV", "XXV",
};

// Evaluated at each call, so the cheat setting at the moment of loading or storing decides which
// file is used.
static const char *score_file(const set_record *set)
{
    return config_cheat() ? set->cheat_scores : set->user_scores;
}

// One table line: a time, a coin count and a name that ends at the first
// blank. A line with no name (written for a blank player) reads as the
// empty name.
static int get_score_line(const char *line, score_table *table, int slot)
{
    int time, coins, at = 0;
    char name[SCORE_NAME_MAX + 1];

    // %n records how far the scan got and does not count as a conversion, so two numbers give 2.
    // For "5999 12 Bob", at becomes 7, the blank is skipped and the name has n = 3.
    if (sscanf(line, "%d %d%n", &time, &coins, &at) != 2)
        return 0;

    const char *p = line + at;
    size_t      n;

    while (*p && isspace((unsigned char) *p))
        p++;
    for (n = 0; p[n] && !isspace((unsigned char) p[n]); n++)
        ;

    // The size passed includes the terminator: 4 for "Bob", and at most 9 for a name of more than
    // 8 bytes.
    text_copy(name, p, (int) (n < SCORE_NAME_MAX ? n : SCORE_NAME_MAX) + 1);
    score_insert(table, slot, name, time, coins);
    return 1;
}

// Stops at the first missing or malformed line; slots filled before it keep what was read.
static int get_score(fs_file fh, score_table *table)
{
    for (int slot = 0; slot < SCORE_SHOWN; slot++)
    {
        char *line;
        int   ok;

        if (!read_line(&line, fh) || !line)
            return 0;

        ok = get_score_line(line, table, slot);
        free(line);

        if (!ok)
            return 0;
    }
    return 1;
}

static int get_states(fs_file fh, const set_record *set)
{
    char *line;
    int   ok = 1;

    if (!read_line(&line, fh) || !line)
        return 0;

    // There is one letter per level, so a line of another length does not fit this set and no
    // state is applied. An unknown letter is noticed only when reached, after the levels before it
    // have been changed.
    if ((int) strlen(line) != set->count)
        ok = 0;

    for (int k = 0; ok && k < set->count; k++)
    {
        level_record *level = state.level_v + k;

        switch (line[k])
        {
        case 'L': level->locked = 1; level->completed = 0; break;
        case 'O': level->locked = 0; level->completed = 0; break;
        case 'C': level->locked = 0; level->completed = 1; break;
        default:  ok = 0;                                  break;
        }
    }

    free(line);
    return ok;
}

// The order is the states, the set's time and coin tables, then the time, goal and coin tables of
// each level. With three lines per table, a set of 25 levels takes 1 + 6 + 25 * 9 = 232 lines. Any
// change here must be matched in set_store_hs.
static int get_scores(fs_file fh, set_record *set)
{
    if (!get_states(fh, set) || !get_score(fh, &set->time_hs) || !get_score(fh, &set->coin_hs))
        return 0;

    for (int k = 0; k < set->count; k++)
    {
        level_record *level = state.level_v + k;

        if (!get_score(fh, &level->time_hs) ||
            !get_score(fh, &level->goal_hs) ||
            !get_score(fh, &level->coin_hs))
            return 0;
    }
    return 1;
}

void set_goto(int i)
{
    set_record *set = set_get(i);
    fs_file     fh;
    int         bonus = 0, normal = 0;

    if (!set)
        return;

    store_unsaved();

    state.curr = i;
    memset(state.level_v, 0, sizeof (state.level_v));

    for (int k = 0; k < set->count; k++)
    {
        level_record *level = state.level_v + k;

        level_load(set->levels[k], level);

        level->set    = set;
        level->number = k;

        if (level->bonus)
            strcpy(level->name, roman[bonus++]);
        else
            snprintf(level->name, sizeof (level->name), "%02d", ++normal);

        level->locked    = 1;
        level->completed = 0;
    }

    if (set->count > 0)
        state.level_v[0].locked = 0;

    if (!(fh = fs_open(score_file(set), "r")))
        return;

    if (!get_scores(fh, set))
        fprintf(stderr, "Failure to load user score file '%s'\n", score_file(set));

    fs_close(fh);
}

static void put_score(fs_file fh, const score_table *table)
{
    for (int slot = 0; slot < SCORE_SHOWN; slot++)
        fs_printf(fh, "%d %d %s\n", table->time[slot], table->coins[slot], table->player[slot]);
}

// A save the disk refuses is reported, and the scores stay in memory to be
// written whole by the next save.
int set_store_hs(void)
{
    set_record *set = set_get(state.curr);
    fs_file     fh;

    if (!set)
        return 0;

    fs_mkdir(SCORE_DIR);

    if ((fh = fs_open_temp(score_file(set))))
    {
        for (int k = 0; k < set->count; k++)
        {
            const level_record *level = state.level_v + k;

            fs_putc(level->locked ? 'L' : level->completed ? 'C' : 'O', fh);
        }
        fs_putc('\n', fh);

        put_score(fh, &set->time_hs);
        put_score(fh, &set->coin_hs);

        for (int k = 0; k < set->count; k++)
        {
            const level_record *level = state.level_v + k;

            put_score(fh, &level->time_hs);
            put_score(fh, &level->goal_hs);
            put_score(fh, &level->coin_hs);
        }

        if (fs_commit(fh))
        {
            state.unsaved = 0;
            return 1;
        }
    }

    fprintf(stderr, "Failure to save user score file '%s'\n", score_file(set));
    state.unsaved = 1;
    return 0;
}

// Scores no save could write yet get one more try before the records that
// hold them are dropped.
static void store_unsaved(void)
{
    if (state.unsaved)
        set_store_hs();
}

// Changes the flags in memory only and leaves the score tables alone.
void set_cheat(void)
{
    set_record *set = set_get(state.curr);

    for (int k = 0; set && k < set->count; k++)
    {
        state.level_v[k].locked    = 0;
        state.level_v[k].completed = 1;
    }
}

// Both tables are updated before either rank is looked at, so a good coin rank does not keep the
// time from being entered. A null rank pointer still puts the result in that table's candidate
// slot but counts as not ranked.
int set_score_update(int time, int coins, int *coin_rank, int *time_rank)
{
    set_record *set  = set_get(state.curr);
    const char *name = config_get_s(CONFIG_PLAYER);

    if (!set)
        return 0;

    score_coin_insert(&set->coin_hs, coin_rank, name, time, coins);
    score_time_insert(&set->time_hs, time_rank, name, time, coins);

    return (coin_rank && *coin_rank < SCORE_NO_RANK) ||
           (time_rank && *time_rank < SCORE_NO_RANK);
}

// The ranks are used as slot numbers, so they must come from the latest update: another insert
// could have moved the entries. A rank of 3 touches only the candidate, which is not written to
// the score file.
void set_rename_player(int coin_rank, int time_rank, const char *name)
{
    set_record *set = set_get(state.curr);

    if (set)
    {
        score_rename(&set->coin_hs, coin_rank, name);
        score_rename(&set->time_hs, time_rank, name);
    }
}

int set_exists(int i)
{
    // The list pointer is tested first because there is no list to measure before set_init or
    // after set_quit.
    return state.sets && 0 <= i && i < array_len(state.sets);
}

// The string still belongs to the list and ends with set_quit, so a caller that needs it longer
// must copy it. The same holds for the queries below.
const char *set_id(int i)
{
    set_record *set = set_get(i);
    return set ? set->id : NULL;
}

const char *set_name(int i)
{
    set_record *set = set_get(i);
    return set ? set->name : NULL;
}

const char *set_desc(int i)
{
    set_record *set = set_get(i);
    return set ? set->desc : NULL;
}

const char *set_shot(int i)
{
    set_record *set = set_get(i);
    return set ? set->shot : NULL;
}

const score_table *set_coin_score(int i)
{
    set_record *set = set_get(i);
    return set ? &set->coin_hs : NULL;
}

const score_table *set_time_score(int i)
{
    set_record *set = set_get(i);
    return set ? &set->time_hs : NULL;
}

// Gives 0 before the first set_goto too, even with an empty list, so the index alone does not
// prove that a set exists.
int curr_set(void)
{
    return state.curr;
}

int set_level_exists(int s, int i)
{
    set_record *set = set_get(s);
    return set && 0 <= i && i < set->count;
}

// The pointer leads into the static level array, which the next set_goto refills, so it must not
// be kept across a change of set.
level_record *get_level(int i)
{
    return set_level_exists(state.curr, i) ? state.level_v + i : NULL;
}
