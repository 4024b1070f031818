#ifndef MAIN_H
#define MAIN_H

// The program's entry and its driver: the command line, start-up in a fixed
// order, the move of user files from the older flat layout into their
// folders, the event pump that turns SDL events into screen input, the
// fixed-step main loop and shut-down. Tests drive the pieces one by one.

#include "core/dir.h"

// What the command line asked for.
#define MAIN_RUN     0              // start the game
#define MAIN_HELP    1              // the usage was printed: exit 0
#define MAIN_VERSION 2              // the version was printed: exit 0
#define MAIN_ERROR   3              // a message was printed: exit 1

#define MAIN_STEP_MS  11            // milliseconds of the step clock per fixed step
#define MAIN_STEP_DT  0.011111111f  // seconds of game time per fixed step
#define MAIN_MAX_STEPS 23           // steps one frame may run to catch up (about 1/4 s)

struct main_args
{
    const char *data_path;          // "-d"/"--data", null when none
    const char *demo_path;          // "-r"/"--replay" or a lone argument, null when none
};

// Reads the command line into args, printing the usage, the version or an
// error on the way; returns MAIN_*.
int main_parse(int argc, char **argv, main_args *args);

// Directory filters of the migration: a replay file of the old layout
// (name ending ".tlr") and a score file of the old layout (name starting
// "tiltoramahs-").
int is_replay(dir_item *item);
int is_score(dir_item *item);

// Creates "Replays", "Scores" and "Screenshots" in the user directory and
// moves old replay and score files into the first two. A file whose new
// name is taken stays where it is, so a newer file is never replaced. A
// recording of the last attempt that a crash cut short becomes the "Last"
// replay, unless that one is newer.
void main_migrate(void);

// The first screen for a replay named on the command line: its folder
// goes in front of the search path, it is opened by its file name, and its
// playback starts stand-alone. 0, with the search path as it was, when there
// is no such replay; the title comes first then.
int main_replay(const char *path);

// Closes the replay being recorded, if any, so that quitting in the middle
// of an attempt leaves it whole.
void main_quit_replay(void);

// Saves the frame last shown as the next free "Screenshots/screen%05d.png";
// 1 when it was written.
int shot(void);

// The event pump: dispatches every pending SDL event to the current screen,
// then polls the tilt sensor. 0 when the program is to end.
int loop(void);

// The step clock of the main loop.
struct main_clock
{
    int      uniform;               // steps per frame whatever the time (0: follow the ticks)
    unsigned step;                  // milliseconds of game time stepped, grows by MAIN_STEP_MS
};

void main_clock_init(main_clock *clock, int uniform, unsigned now);

// The timer steps one frame runs at SDL ticks now, with the clock advanced
// past them. At most MAIN_MAX_STEPS: after a longer stall the clock drops
// the time it cannot catch up, so the loop never falls further behind.
int main_clock_steps(main_clock *clock, unsigned now);

// One frame at SDL ticks now: events, timer steps, painting, the buffer
// swap, the uniform mode's screenshot and the nice option's pause. 0 when
// the program is to end.
int main_frame(main_clock *clock, unsigned now);

#endif
