#include "game/demo.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/binary.h"
#include "core/cmd.h"
#include "core/common.h"
#include "core/config.h"
#include "core/text.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"

#define DEMO_DATE_FORMAT "%Y-%m-%dT%H:%M:%S"

static struct
{
    fs_file       fp;               // the replay being recorded or played back, or null
    int           recording;        // 1 when fp is a recording (a temporary file)
    int           lost;             // 1 when the latest attempt's recording is not on the disk
    replay_record replay;           // header of the replay being played back
    level_record  level;            // level of the replay being played back
    char          song[LEVEL_FILE_SIZE];    // music of the level last started

    const demo_client_funcs *client;        // the client played into, null for none
} state;

static int  no_init(const char *path) { (void) path; return 0; }
static void no_step(fs_file fh)       { (void) fh; game_proxy_clr(); }
static int  no_count(void)            { return 0; }

// What a program without a client has: nothing loads, nothing is shown.
static const demo_client_funcs no_client = { no_init, no_step, no_count, no_count };

void demo_client_func(const demo_client_funcs *client)
{
    state.client = client;
}

const demo_client_funcs *demo_client(void)
{
    return state.client ? state.client : &no_client;
}

const char *demo_song(void)
{
    return state.song;
}

static void put_text(fs_file fp, const char *text, int size, int *ok)
{
    char buf[DEMO_TEXT_SIZE];

    // Cut as the reader will, but at a character boundary.
    text_copy(buf, text ? text : "", size);
    if (!put_string(fp, buf))
        *ok = 0;
}

static void put_int(fs_file fp, int v, int *ok)
{
    if (!put_index(fp, &v))
        *ok = 0;
}

int demo_header_write(fs_file fp, const replay_record *record)
{
    char       date[DEMO_DATE_SIZE] = "";
    struct tm *tm = gmtime(&record->date);
    int        ok = 1;

    if (!tm || !strftime(date, sizeof (date), DEMO_DATE_FORMAT, tm))
        date[0] = 0;

    put_int(fp, (int) DEMO_MAGIC, &ok);
    put_int(fp, DEMO_VERSION, &ok);
    put_int(fp, record->time, &ok);
    put_int(fp, record->coins, &ok);
    put_int(fp, record->status, &ok);
    put_int(fp, record->mode, &ok);

    put_text(fp, record->player, DEMO_TEXT_SIZE, &ok);
    put_text(fp, date, DEMO_DATE_SIZE, &ok);
    put_text(fp, record->shot, DEMO_FILE_SIZE, &ok);
    put_text(fp, record->file, DEMO_FILE_SIZE, &ok);

    put_int(fp, record->level_time, &ok);
    put_int(fp, record->goal, &ok);
    put_int(fp, record->goal_open, &ok);
    put_int(fp, record->score, &ok);
    put_int(fp, record->balls, &ok);
    put_int(fp, record->total_time, &ok);

    return ok;
}

// An integer that the file holds whole; a header cut short reads 0 here
// and marks the header as no replay.
static int get_int(fs_file fp, int *ok)
{
    int v = 0;

    if (fs_tell(fp) < 0 || fs_tell(fp) > fs_length(fp) - 4)
        *ok = 0;
    else
        get_index(fp, &v);

    return *ok ? v : 0;
}

static int clamp_int(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int) v;
}

static time_t parse_date(const char *text)
{
    int v[6] = {0, 0, 0, 0, 0, 0};
    struct tm tm;

    sscanf(text, "%d-%d-%dT%d:%d:%d", v + 0, v + 1, v + 2, v + 3, v + 4, v + 5);

    memset(&tm, 0, sizeof (tm));
    tm.tm_year  = clamp_int((long long) v[0] - 1900);
    tm.tm_mon   = clamp_int((long long) v[1] - 1);
    tm.tm_mday  = v[2];
    tm.tm_hour  = v[3];
    tm.tm_min   = v[4];
    tm.tm_sec   = v[5];
    tm.tm_isdst = -1;

    return make_time_from_utc(&tm);
}

// A header of either kind: with unfinished set, also one whose attempt
// never ended (time 0).
static int header_read(fs_file fp, replay_record *record, int unfinished)
{
    char date[DEMO_DATE_SIZE];
    int  ok = 1, magic, version;

    magic   = get_int(fp, &ok);
    version = get_int(fp, &ok);
    record->time = get_int(fp, &ok);

    if (!ok || magic != (int) DEMO_MAGIC || version != DEMO_VERSION ||
        (record->time == 0 && !unfinished))
        return 0;

    record->coins  = get_int(fp, &ok);
    record->status = get_int(fp, &ok);
    record->mode   = get_int(fp, &ok);

    get_string(fp, record->player, sizeof (record->player));
    get_string(fp, date, sizeof (date));
    get_string(fp, record->shot, sizeof (record->shot));
    get_string(fp, record->file, sizeof (record->file));

    record->date = parse_date(date);

    // A string that ran to the end of the file leaves no room for these.
    record->level_time = get_int(fp, &ok);
    record->goal       = get_int(fp, &ok);
    record->goal_open  = get_int(fp, &ok);
    record->score      = get_int(fp, &ok);
    record->balls      = get_int(fp, &ok);
    record->total_time = get_int(fp, &ok);

    return ok;
}

int demo_header_read(fs_file fp, replay_record *record)
{
    return header_read(fp, record, 0);
}

// The replay's name and the path it was opened with; 0 when the path is
// too long to be kept whole.
static int set_name_path(replay_record *record, const char *path)
{
    if (strlen(path) >= sizeof (record->path))
        return 0;

    strcpy(record->path, path);
    text_copy(record->name, base_name(path, DEMO_EXT), sizeof (record->name));
    return 1;
}

replay_record *demo_load(const char *path)
{
    replay_record *record;
    fs_file        fp;

    if (!(fp = fs_open(path, "r")))
        return NULL;

    if ((record = (replay_record *) calloc(1, sizeof (*record))))
    {
        if (!demo_header_read(fp, record) || !set_name_path(record, path))
        {
            free(record);
            record = NULL;
        }
    }

    fs_close(fp);
    return record;
}

void demo_free(replay_record *record)
{
    free(record);
}

// Ends whatever the handle serves: a recording replaces its replay (1 when
// it did), a playback just closes.
static int demo_close(void)
{
    int ok = 0;

    if (state.fp)
    {
        if (state.recording)
            state.lost = !(ok = fs_commit(state.fp));
        else
            fs_close(state.fp);
    }
    state.fp        = NULL;
    state.recording = 0;
    return ok;
}

// A recording that must not replace its replay: the old one stays.
static void demo_abandon(void)
{
    if (state.fp)
        fs_close(state.fp);

    state.fp        = NULL;
    state.recording = 0;
}

int demo_record_init(const char *name, const replay_record *record)
{
    char    path[DEMO_PATH_SIZE];
    fs_file fp;

    demo_close();

    if (strlen(name) > DEMO_NAME_MAX)
        return 0;

    snprintf(path, sizeof (path), DEMO_DIR "/%s" DEMO_EXT, name);
    fs_mkdir(DEMO_DIR);

    if (!(fp = fs_open_temp(path)))
        return 0;

    replay_record head = *record;

    head.time   = 0;
    head.coins  = 0;
    head.status = 0;

    if (!demo_header_write(fp, &head))
    {
        fs_close(fp);
        return 0;
    }

    state.fp        = fp;
    state.recording = 1;
    state.lost      = 1;
    return 1;
}

int demo_play_init(const char *name, const level_record *level, int mode, int time,
                   int goal, int goal_open, int score, int balls, int total)
{
    replay_record record;

    memset(&record, 0, sizeof (record));

    record.mode = mode;
    record.date = ::time(NULL);
    text_copy(record.player, config_get_s(CONFIG_PLAYER) ? config_get_s(CONFIG_PLAYER) : "",
              sizeof (record.player));
    text_copy(record.shot, level->shot, sizeof (record.shot));
    text_copy(record.file, level->file, sizeof (record.file));
    record.level_time = time;
    record.goal       = goal;
    record.goal_open  = goal_open;
    record.score      = score;
    record.balls      = balls;
    record.total_time = total;

    demo_close();
    const int lost = state.lost;

    // A user directory that refuses the recording does not stop the game:
    // the attempt is played unrecorded.
    demo_record_init(name, &record);

    // The client goes first: loading it empties the command queue.
    if (!demo_client()->init(level->file) || !game_server_init(level->file, time, goal_open))
    {
        demo_abandon();
        state.lost = lost;
        return 0;
    }

    text_copy(state.song, level->song, sizeof (state.song));
    state.lost = 1;
    demo_client()->step(demo_file());
    return 1;
}

void demo_play_stat(int status, int coins, int time)
{
    int here;

    if (!state.fp || !state.recording)
        return;

    here = fs_tell(state.fp);
    fs_seek(state.fp, DEMO_RESULT_AT, SEEK_SET);

    if (fs_tell(state.fp) == DEMO_RESULT_AT)
    {
        int ok = 1;

        put_int(state.fp, time,   &ok);
        put_int(state.fp, coins,  &ok);
        put_int(state.fp, status, &ok);
    }

    // Commands recorded from a wrong place would overwrite the header.
    fs_seek(state.fp, here, SEEK_SET);
    if (here < 0 || fs_tell(state.fp) != here)
        demo_abandon();
}

int demo_play_stop(void)
{
    return state.recording ? demo_close() : 0;
}

fs_file demo_file(void)
{
    return state.recording ? state.fp : NULL;
}

int demo_play_lost(void)
{
    return state.lost;
}

// Where the last whole update of a recording ends, and the clock and coins
// it left: 0 when the file holds no whole update.
static int last_whole_update(fs_file fp, int *end, float *timer, int *coins)
{
    game_command cmd;
    float        t = 0.0f;
    int          c = 0, ok;

    *end = 0;
    do
    {
        memset(&cmd, 0, sizeof (cmd));
        ok = cmd_get(fp, &cmd);

        if (cmd.type == CMD_TIMER) t = cmd.w[0].f;
        if (cmd.type == CMD_COINS) c = cmd.w[0].i;

        if (cmd.type == CMD_END_OF_UPDATE)
        {
            *end   = fs_tell(fp);
            *timer = t;
            *coins = c;
        }
        cmd_free(&cmd);
    }
    while (ok);

    return *end > 0;
}

// The result of an attempt a crash ended: aborted, with the time and coins
// of its last whole update, and never a time of 0, which would hide it.
static void patch_result(unsigned char *bytes, const replay_record *record, float timer,
                         int coins)
{
    int clock = game_hundredths(timer);

    clock = clock > 0 ? clock : 0;
    int time = record->level_time > 0 ? record->level_time - clock : clock;
    const int result[3] = { time > 0 ? time : 1, coins, STATUS_NONE };

    for (int k = 0; k < 3; k++)
        for (int b = 0; b < 4; b++)
            bytes[DEMO_RESULT_AT + 4 * k + b] = (unsigned char) ((unsigned) result[k] >> (8 * b));
}

int demo_recover(const char *name)
{
    char           path[DEMO_PATH_SIZE];
    char           temp[DEMO_PATH_SIZE + sizeof (FS_TEMP_SUFFIX)];
    replay_record  record;
    unsigned char *bytes = NULL;
    fs_file        fp;
    float          timer = 0.0f;
    int            coins = 0, end = 0, size = 0, ok;

    if (state.fp || strlen(name) > DEMO_NAME_MAX)
        return 0;

    snprintf(path, sizeof (path), DEMO_DIR "/%s" DEMO_EXT, name);
    snprintf(temp, sizeof (temp), "%s" FS_TEMP_SUFFIX, path);

    if (!fs_newer(temp, path) || !(fp = fs_open(temp, "r")))
        return 0;

    memset(&record, 0, sizeof (record));
    ok = header_read(fp, &record, 1) && last_whole_update(fp, &end, &timer, &coins);
    fs_close(fp);

    if (!ok || !(bytes = (unsigned char *) fs_load(temp, &size)) || size < end)
    {
        free(bytes);
        return 0;
    }

    if (record.time == 0)
        patch_result(bytes, &record, timer, coins);

    // The cut copy replaces the crash's file first, so that a failure on
    // the way leaves one or the other whole.
    if ((fp = fs_open_temp(temp)))
    {
        fs_write(bytes, 1, end, fp);
        ok = fs_commit(fp) && fs_rename(temp, path) == 0;
    }
    else ok = 0;

    free(bytes);
    return ok;
}

int demo_replay_init(const char *path, int *goal, int *mode, int *balls, int *score, int *total)
{
    char copy[DEMO_PATH_SIZE];
    int  ok;

    // The path may be this module's own record or another static buffer.
    if (!path || strlen(path) >= sizeof (copy))
        return 0;
    strcpy(copy, path);

    demo_close();

    if (!(state.fp = fs_open(copy, "r")))
        return 0;

    memset(&state.replay, 0, sizeof (state.replay));

    if (!demo_header_read(state.fp, &state.replay) || !set_name_path(&state.replay, copy) ||
        !level_load(state.replay.file, &state.level))
    {
        demo_close();
        return 0;
    }

    state.level.time = state.replay.level_time;
    state.level.goal = state.replay.goal;

    if (goal)  *goal  = state.replay.goal;
    if (mode)  *mode  = state.replay.mode;
    if (balls) *balls = state.replay.balls;
    if (score) *score = state.replay.score;
    if (total) *total = state.replay.total_time;

    if (!demo_client()->init(state.level.file))
    {
        demo_close();
        return 0;
    }
    text_copy(state.song, state.level.song, sizeof (state.song));

    // The replay list, a replay named on the command line and the ball
    // screen pass goal; the title's and the help screen's demos do not, and
    // show the goal open from the start.
    if (!goal)
        game_proxy_enq_type(CMD_GOAL_OPEN);

    if (!(ok = demo_replay_step()))
        demo_close();

    return ok;
}

int demo_replay_step(void)
{
    game_command cmd;
    int          ok;

    if (!state.fp || state.recording)
        return 0;

    do
    {
        memset(&cmd, 0, sizeof (cmd));
        ok = cmd_get(state.fp, &cmd);

        // The last command of the file comes back as a failure, whole or
        // not: it belongs to the update that is never shown.
        if (!ok)
        {
            cmd_free(&cmd);
            return 0;
        }

        // The queue takes the command's string with it.
        if (cmd.type != CMD_NONE)
            game_proxy_enq(&cmd);
    }
    while (cmd.type != CMD_END_OF_UPDATE);

    if (fs_eof(state.fp))
        return 0;

    demo_client()->step(NULL);
    return 1;
}

void demo_replay_stop(int del)
{
    if (!state.fp || state.recording)
        return;

    demo_close();

    if (del)
        fs_remove(state.replay.path);
}

const replay_record *curr_demo_replay(void)
{
    return &state.replay;
}
