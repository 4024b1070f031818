#ifndef GAME_CLIENT_H
#define GAME_CLIENT_H

// The game client: the drawable copy of the level and everything the screens
// show of an attempt (ball, items, moving bodies, switches, camera, tilt,
// clock, coins, status, the goal and jump animations, the screen fade). It
// never simulates: it changes only by applying the commands it takes from
// the command queue, and it records each of them to the replay being made.
// Applying draws nothing, so it runs without a window; the scene is drawn
// from this state by game_draw.

#include "core/fs.h"
#include "core/solid.h"
#include "game/game_common.h"

#define GOAL_PART_HEIGHT 3.0f       // heights the goal and jump particles rise to
#define JUMP_PART_HEIGHT 2.0f

// The level's version from its dictionary ("version" read as "major.minor").
struct client_version
{
    int major;
    int minor;
};

extern client_version version;

// 1 when the version of the level the stream was made on matches the
// client's level; replay playback warns when it does not.
extern int game_compat_map;

// Everything the client holds, reset by game_client_init. Read through
// game_client_get; only commands (and the free look) change it.
struct client_record
{
    int      loaded;                // 1 while a level is loaded
    sol_file file;                  // the level as shown, with its GL objects
    sol_file back;                  // the background level, empty when none
    int      reflective;            // 1 when the level has mirror surfaces

    float timer;                    // the clock as last reported, seconds
    int   coins;
    int   status;                   // STATUS_*

    float fade_k;                   // screen darkness, 0 clear to 1 black
    float fade_d;                   // its rate per second: > 0 darkens, < 0 brightens

    float view_p[3];                // camera position
    float view_c[3];                // point the camera looks at
    float view_e[3][3];             // camera basis: right, up, from target to camera

    tilt_record tilt;               // the floor tilt, for drawing and particles

    int   goal_e;                   // 1 once the goal is open
    float goal_k;                   // the goal beam's height factor, 0 to just over 1

    int   jump_e;                   // 1 while no jump is pending
    int   jump_b;                   // 1 during a jump
    float jump_dt;                  // seconds into the jump

    int ups;                        // updates per second of the stream, 0 until told
    int first_update;               // 1 until the first end of update after loading
    int got_tilt_axes;              // 1 when this update carried the tilt axes
    int curr_ball;                  // the ball that ball commands address
};

// Loads the level for drawing (and its background level and sphere) and
// resets the client; 1 on success, 0 when the level does not load. Loading
// empties the command queue, so load the client before queuing for it.
int  game_client_init(const char *path);
void game_client_free(void);

// Makes this client the one that attempts are recorded from and replays
// are played back into (demo_client_func): the program does at start-up,
// and so does every test or tool that plays.
void game_client_install(void);

// Whether game_client_init makes the level's GL objects (textures, display
// lists, the background level and sphere); on by default. Off, the client
// holds its level without a window, as the tests, the fuzzer and the
// benchmarks run it; such a level is not to be drawn.
void game_client_gl(int on);

// Applies every queued command, writing each to fh first when fh is not
// null (the replay being recorded).
void game_client_step(fs_file fh);

// The clock in hundredths of a second, the coins and the status.
int curr_clock(void);
int curr_coins(void);
int curr_status(void);

// The screen fade: d is the rate per second (positive darkens).
void game_fade(float d);
void game_kill_fade(void);
void game_step_fade(float dt);

const sol_file      *game_client_file(void);
const client_record *game_client_get(void);

// Free look, angles in degrees: the camera looks from where it stands
// towards (sin theta cos phi, sin phi, -cos phi cos theta). The next view
// commands from the server put the target back.
void game_look(float phi, float theta);

// 1 while the client holds a level.
int game_client_loaded(void);

// game_compat_map: 1 when the stream was made on the version of the level
// the client holds.
int game_client_compat(void);

// The camera flown to weight k over the client's own level, as
// game_set_fly places it (1 the level's first view point, 0 behind the
// ball), and shown at once; nothing is recorded.
void game_client_fly(float k);

#endif
