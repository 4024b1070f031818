#ifndef SCRIPT_H
#define SCRIPT_H

// Replay scripts: an attempt at a level written as timed inputs, played
// through the game server and recorded as the replay the game would have
// written, header and all. The format is described in README.md beside
// this file. Used by the tiltorama-replay program and its tests.

#include <time.h>

#include <string>
#include <vector>

#include "core/fs.h"

#define SCRIPT_ERROR_MAX 256        // bytes of an error text, NUL included
#define SCRIPT_TIME_MAX  60000      // hundredths an attempt may take when nothing ends it

// What a timed input line does.
enum script_op
{
    SCRIPT_TILT,                    // a: degrees forward, b: degrees to the right
    SCRIPT_ROTATE,                  // a: camera rotation rate, -10 to 10
    SCRIPT_CAMERA,                  // mode: CAMERA_*
    SCRIPT_END                      // the attempt is abandoned
};

struct script_input
{
    int       update;               // the update of play from which it holds (1 is the first)
    script_op op;
    float     a, b;
    int       mode;
    int       line;                 // line in the script
};

struct script
{
    std::string level;              // the level's name in the data directory
    std::string player;
    time_t      date;               // start of the recording, UTC
    int         date_given;         // 1 when the script gave the date
    int         mode;               // MODE_NORMAL or MODE_CHALLENGE
    int         goal_open;          // -1: open exactly when the level needs no coins
    int         score, balls, total;    // the game before this level
    int         after_goal;         // updates recorded after the end, by the end
    int         after_fall;
    int         after_time;
    std::vector<script_input> inputs;   // in the order of their updates
};

// The outcome of a recorded attempt.
struct script_result
{
    int status;                     // STATUS_* it ended with
    int coins;
    int time;                       // hundredths the attempt took
    int updates;                    // updates of play recorded, the end's included
};

// Parses the script text, named name in error texts, into s: 1, or 0 with
// "name:line: message" in err.
int script_parse(script *s, const char *text, const char *name, char *err);

// Plays the script's attempt and records it as the replay name (in the
// replay folder of the virtual file system's write directory), with its
// result in the header. The data directory must be on the search path.
// 1, or 0 with a message in err.
int script_record(const script *s, const char *name, script_result *res, char *err);

// When the script gives no date, takes SOURCE_DATE_EPOCH's if it is set,
// so that builds are reproducible.
void script_date_from_env(script *s);

// What the autopilot shares with the recording, so that the two play
// alike. The floor input of a tilt, degrees forward and to the right
// (-20 to 20), as a joystick at that deflection gives it.
void script_set_tilt(float forward, float right);

// The start of play after the fly-in: the view behind the ball, closed by
// an end of update that the client takes (recorded into rec, if not null).
void script_start_play(fs_file rec);

// Hundredths the attempt took, as the game books it: the limit less the
// clock's reading, or the clock itself without a limit (0).
int script_time_taken(int limit);

// The same, writing the replay to the host file out: it is recorded in the
// replay folder of a scratch write directory beside out, which is then
// removed, and moved to out. 1, or 0 with a message in err.
int script_record_file(const script *s, const char *out, script_result *res, char *err);

#endif
