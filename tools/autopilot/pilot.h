#ifndef PILOT_H
#define PILOT_H

// The autopilot: plays one attempt at a level through the game server as a
// player would, along the level's route, with nothing but what a player
// has: the floor tilt within its limits, the camera mode and the camera's
// rotation. It learns what happens from the commands the server queues, as
// the game client does, and opens the goal when enough coins are taken, as
// the game does. Used by the autopilot program and the level tests.

#include <stdio.h>

#include "route.h"
#include "script.h"

#define PILOT_ERROR_MAX 256         // bytes of an error message, NUL included
#define PILOT_UNTIMED_MAX 60000     // hundredths an attempt without a limit may take

struct pilot_result
{
    int   status;                   // STATUS_* the attempt ended with; STATUS_NONE
                                    // when an untimed level was not finished in time
    int   coins;                    // coins collected
    int   goal;                     // coins the level's goal needs
    int   limit;                    // the level's time limit, hundredths; 0: none
    int   time;                     // hundredths the attempt took, as the game books it
    int   updates;                  // updates of play, the last one the end's
    int   step;                     // route step being followed at the end; the
                                    // number of steps when the route was done
    int   line;                     // its line in the source, 0 when done
    float p[3];                     // where the ball was at the end
    int   end;                      // ROUTE_END_* the route asked for
};

// Plays the level at path (a name in the virtual file system) along the
// route, with the game client holding the level without a window (it
// turns the client's GL objects off). When out is not null, the attempt's
// inputs are written into it as a replay script of the level (its other
// fields are left alone): recording that script repeats the attempt and
// writes the replay the game would have recorded. 1 when the attempt could
// be played (whatever its end; see res), 0 with a message in err when the
// level or its route cannot be used.
int pilot_play(const route *r, const char *path, pilot_result *res, script *out, char *err);

// Prints a line per update (clock, step, ball position and velocity, tilt)
// to fp from the next play on; null stops it. For finding where a route
// goes wrong.
void pilot_trace(FILE *fp);

// 1 when the result is a finished level: the goal reached with the coins it
// needs, inside the time limit. A route that asks to end in a time-out (a
// demo on a level without a goal) is done when the clock ran out after its
// last step.
int pilot_finished(const pilot_result *res);

// The tilt angles (degrees about the view's right axis and about its
// backward axis) that turn gravity so that its horizontal part is a (units
// per second squared, y ignored), for the view basis whose right axis is e0
// and whose backward axis is e2. A pull the floor cannot give at 20 degrees
// on either axis is scaled down, keeping its direction.
void pilot_tilt_for(const float a[3], const float e0[3], const float e2[3],
                    float *rx, float *rz);

#endif
