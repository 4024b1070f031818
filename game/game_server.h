#ifndef GAME_SERVER_H
#define GAME_SERVER_H

// The game server: the authority on one attempt at a level. It keeps a
// physics-only copy of the level, the player's input, the floor tilt, the
// clock, the coins, the camera and the status, and tells the game client all
// it must show by queuing commands on the command queue. It draws nothing
// and plays nothing itself, so it runs without a display.

#include "core/fs.h"
#include "core/solid.h"

// The player's input. Tilts are degrees x 32767 / 20 (full scale +-20),
// the camera rotation rate is x 32767 / 10 (full scale +-10).
struct input_record
{
    short x;                        // floor tilt about the camera's x axis
    short z;                        // floor tilt about the camera's z axis
    short r;                        // camera rotation rate
    short c;                        // CAMERA_* mode
};

#define SERVER_UPS 90               // server updates per second

// Level.
int  game_server_init(const char *path, int time, int goal_open);
void game_server_free(void);
void game_set_goal(void);
void game_clr_goal(void);

// Input, from the play screens.
void game_set_x(int v);
void game_set_z(int v);
void game_set_ang(int x, int z);
void game_set_pos(int dx, int dy);
void game_set_rot(float r);
void game_set_cam(int c);
int  input_get(fs_file fh);
int  input_put(fs_file fh);

// Camera. A null level in game_set_fly means the server's own.
void view_init(void);
void game_set_fly(float k, const sol_file *fp);

// Senders of related commands.
void game_cmd_updview(void);
void game_cmd_updball(void);
void game_cmd_sound(const char *name, float volume);

// One server update of dt seconds, and the tick it runs. g is the untilted
// gravity; bt is 1 while the attempt runs (clock, items and end tests) and 0
// after its end. The tick returns a STATUS_* value. The physics command hook
// is the queue only while a tick runs: game_step installs it and clears it
// again, so no other level copy's physics reaches the stream.
void game_server_step(float dt);
int  game_step(const float g[3], int bt, float dt);

// Read-only looks at the server's state, for tests that hold the client's
// copy of an attempt against it.
struct tilt_record;

const sol_file    *game_server_file(void);
const tilt_record *game_server_tilt(void);
float game_server_clock(void);
int   game_server_coins(void);
int   game_server_status(void);
int   game_server_goal(void);

#endif
