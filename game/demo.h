#ifndef DEMO_H
#define DEMO_H

// Replays: every attempt at a level is recorded as a small header that
// describes the attempt and its result, followed by every command the game
// client consumed, as the command stream writes them. Playback reads the
// header, loads the level into the client alone and feeds the recorded
// commands back into the command queue one server update at a time.
//
// A recording goes to a temporary file beside its replay, which replaces
// the replay only when the recording is stopped: the previous replay of
// that name stays whole until then, and a recording cut short by a crash
// can be made a replay afterwards (demo_recover).

#include <time.h>

#include "core/fs.h"
#include "game/level.h"

#define DEMO_MAGIC   0x524C54AF     // the bytes AF 'T' 'L' 'R'
#define DEMO_VERSION 9

#define DEMO_DIR     "Replays"
#define DEMO_EXT     ".tlr"
#define DEMO_LAST    "Last"         // the name the attempt in progress is recorded under

#define DEMO_NAME_MAX  255          // bytes of a replay name
#define DEMO_PATH_SIZE (8 + DEMO_NAME_MAX + 4 + 1)  // "Replays/" name ".tlr" and the terminator
#define DEMO_TEXT_SIZE 256          // bytes of the player field
#define DEMO_FILE_SIZE 64           // bytes of the shot and file fields
#define DEMO_DATE_SIZE 20           // bytes of the date text, "%Y-%m-%dT%H:%M:%S"

// Byte offsets of the result fields, patched when an attempt ends.
#define DEMO_RESULT_AT 8

// A replay's header in memory.
struct replay_record
{
    char   name[DEMO_NAME_MAX + 1]; // the file's base name without ".tlr"
    char   path[DEMO_PATH_SIZE];    // the path it was opened with
    char   player[DEMO_TEXT_SIZE];  // the player's name when recording
    time_t date;                    // start of the recording, seconds since the epoch

    int time;                       // hundredths the attempt took; 0 while it never ended
    int coins;                      // coins collected
    int status;                     // STATUS_* of the attempt's end, STATUS_NONE when aborted
    int mode;                       // MODE_CHALLENGE or MODE_NORMAL

    char shot[DEMO_FILE_SIZE];      // the level's screenshot image
    char file[DEMO_FILE_SIZE];      // the level file

    int level_time;                 // the level's time limit in hundredths, 0 for none
    int goal;                       // coins needed to open the level's goal
    int goal_open;                  // 1 when the goal was open from the start
    int score;                      // the game's score before this level
    int balls;                      // balls left before this level
    int total_time;                 // the game's total time before this level, hundredths
};

// Attempts are recorded from the game client and replays are played back
// into it. The client draws and sounds, and so lives with the window, above
// these rules: whoever plays hands its functions here (game_client_install
// does for the game's client). Until then no attempt and no playback
// starts, and the coins and the clock read 0.
struct demo_client_funcs
{
    int  (*init)(const char *path);     // loads a level into the client; 1 on success
    void (*step)(fs_file fh);           // applies the queued commands, writing each to fh if not null
    int  (*coins)(void);                // the coins it shows
    int  (*clock)(void);                // the clock it shows, hundredths
};

void demo_client_func(const demo_client_funcs *client);     // null: none
const demo_client_funcs *demo_client(void);                 // never null

// Recording. demo_play_init gives 1 when the attempt started: recorded,
// or unrecorded when the replay file cannot be made (demo_file is then
// null); 0 when the level does not load. demo_play_stop gives 1 when a
// recording was closed and replaced its replay whole, 0 when none was open
// or it could not be written (the old replay then stays).
int     demo_play_init(const char *name, const level_record *level, int mode, int time,
                       int goal, int goal_open, int score, int balls, int total);
void    demo_play_stat(int status, int coins, int time);
int     demo_play_stop(void);
fs_file demo_file(void);

// 1 when the latest attempt of this run has no whole replay on the disk:
// it is still being recorded, went unrecorded, or its recording could not
// be written. The replay of that name then belongs to an earlier attempt.
int     demo_play_lost(void);

// A recording of replay name that a crash cut short becomes that replay,
// up to its last whole update, with the result "aborted" and the clock and
// coins of that update, unless the replay of that name is newer. 1 when it
// did.
int     demo_recover(const char *name);

// Recording without the game client, for tools that make replays headless:
// starts the recording of the replay name with the header of record (its
// result fields written as 0, its date as given), with nothing loaded. The
// caller steps the server and records through game_client_step with
// demo_file, and ends with demo_play_stat and demo_play_stop. 1 on success.
int demo_record_init(const char *name, const replay_record *record);

// The music of the level demo_play_init or demo_replay_init last started,
// empty before: the screens that start an attempt fade to it over 2 s, those
// that play a replay back over 0.5 s.
const char *demo_song(void);

// Playback.
int  demo_replay_init(const char *path, int *goal, int *mode, int *balls, int *score, int *total);
int  demo_replay_step(void);
void demo_replay_stop(int del);
const replay_record *curr_demo_replay(void);

// Headers.
int            demo_header_read(fs_file fp, replay_record *record);
int            demo_header_write(fs_file fp, const replay_record *record);
replay_record *demo_load(const char *path);
void           demo_free(replay_record *record);

#endif
