#ifndef GAME_DRAW_H
#define GAME_DRAW_H

// The 3D scene drawn from the game client's state: camera, lights, floor
// tilt, mirror reflections through the stencil buffer, background, items,
// level, the ball's shadow, the ball, billboards, particles, beams and the
// screen fade. Every screen that shows the game draws it from its paint
// handler. It changes no game state (the free look, game_look, is the
// client's).

#include "game/game_client.h"

// What game_draw shows.
#define POSE_NONE  0                // the whole scene
#define POSE_LEVEL 1                // the level without items, ball and shadow
#define POSE_BALL  2                // the ball and its shadow, no level and no background

// The whole scene at screen time t seconds; nothing at all (not even the
// fade) when the client holds no level.
void game_draw(int pose, float t);

// The tilted foreground. M is the camera's basis matrix (16 floats, column
// major); d is +1 for the normal pass, -1 for the mirrored one.
void game_draw_fore(int pose, const float *M, int d, float t);

// The background sphere and background billboards around the camera.
void game_draw_back(int pose, int d, float t);

// Multiplies the model-view matrix by the floor tilt about ball 0's centre.
void game_draw_tilt(int d);

// Enables and sets the two scene lights.
void game_draw_light(void);

// The level's mirror surfaces, under the tilt.
void game_refl_all(void);

// Cheat mode's level snapshots: draws level i of the current set alone from
// its first view point, with its goal open, and saves the frame into dir as
// a PNG named after the level file. Nothing for a level that does not load.
void level_snap(int i, const char *dir);

// The GL objects every scene shares, made once per GL context by whoever
// owns the context (the null screen, the viewer, the tests): particles,
// shadow, ball, items and the goal, jump and switch beams, built with the
// geometry setting; freed in the reverse order.
void game_draw_objects_init(void);
void game_draw_objects_free(void);

#endif
