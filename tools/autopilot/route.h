#ifndef ROUTE_H
#define ROUTE_H

// A level's route: the steps the autopilot takes through the level, read
// from the "route" lines of the level's source (the level builder skips
// them). The format is described in tools/autopilot/README.md.

#include <string>
#include <vector>

#define ROUTE_ERROR_MAX 256         // bytes of an error message, NUL included

enum route_kind
{
    ROUTE_GO,                       // roll along a line to a point and past it
    ROUTE_STOP,                     // roll to a point and come to rest there
    ROUTE_WAIT,                     // stay where the last step ended for a while
    ROUTE_UNTIL,                    // stay until the clock of the attempt reads a time
    ROUTE_AWAIT,                    // stay until a moving body has come to a place
    ROUTE_TILT,                     // hold the floor at a fixed tilt for a while
    ROUTE_CAMERA,                   // choose the camera mode
    ROUTE_TURN,                     // turn the camera by an angle
    ROUTE_HEADING                   // turn the camera until it looks a given way
};

struct route_step
{
    int   kind;                     // ROUTE_*
    float p[3];                     // go, stop: the point (y unused); await: a point of the body
    float q[3];                     // await: where that point must come
    int   on;                       // go, stop: 1 when p moves with a body
    float o[3];                     // go, stop with on: a point inside the body where it
                                    // stands in the source, which names the body
    float speed;                    // go, stop: units per second at most
    float near;                     // go, stop, await: distance that counts as there
    float t;                        // wait, tilt: seconds; until: seconds since play began
    float tilt[2];                  // tilt: degrees forward and to the right of the view
    int   camera;                   // camera: CAMERA_* mode
    float turn;                     // turn: degrees, positive as the rotate-right key;
                                    // heading: the heading wanted, degrees
    float rate;                     // turn, heading: rotation input, 0 to 10
    int   line;                     // line of the source, for messages
};

// How an attempt along the route is to end ("route end"): in the goal, as
// every level is finished, or when the clock runs out after the last step,
// as a demo on a level without a goal ends.
enum route_end
{
    ROUTE_END_GOAL,
    ROUTE_END_TIME_OUT
};

struct route
{
    std::vector<route_step> steps;
    int end = ROUTE_END_GOAL;       // ROUTE_END_*
};

// Reads the route lines of a level source held in text; name is used in
// messages. 1 on success; 0 with "name:line: message" in err otherwise. A
// source without route lines gives an empty route.
int route_parse(route *r, const char *text, const char *name, char *err);

// The same for a source file on the host.
int route_load(route *r, const char *path, char *err);

#endif
