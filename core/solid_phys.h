#ifndef SOLID_PHYS_H
#define SOLID_PHYS_H

// The ball physics on a level record: when and where the ball first meets a
// solid, the fixed tick that bounces it and moves the bodies, switches and
// balls, and the zone tests the game server runs after each tick. What the
// client must repeat on its own copy of the level leaves through one command
// hook, which the game server installs for its own tick only and clears
// after it: stepping any other level copy sends nothing.

#include "core/solid.h"

struct game_command;

#define LARGE 100000.0f             // seconds: the time that means no contact

#define SOL_CONTACTS_MAX 16         // collision passes resolved per tick

// The command hook. The record it gets is reused or freed after the call:
// the hook copies what it keeps and must not call back into the physics.
typedef void (*sol_cmd_fn)(const game_command *cmd);

// Collision tests. Times are seconds from now; T receives a contact point
// and V the velocity of the body hit, each only when a contact is reported.

float v_sol(const float *P, const float *V, float r);

void  sol_body_p(float *out, const sol_file *fp, const sol_body *bp);
float sol_test_node(float *T, const sol_ball *up, const sol_file *fp,
                    const sol_node *np, const float *o, const float *w,
                    float limit);
float sol_test_file(float *T, float *V, const sol_ball *up,
                    const sol_file *fp, float limit);

// The physics tick and its parts. sol_step returns the strongest approach
// speed of the tick's collisions, 0 when there was none.

float sol_step(sol_file *fp, const float *g, float dt, int ui);

void  sol_body_step(sol_file *fp, float dt);
void  sol_swch_step(sol_file *fp, float dt);
void  sol_ball_step(sol_file *fp, float dt);
void  sol_rotate(float e[3][3], const float *w, float dt);

// Physics commands. During sol_step they are held back and reach the hook
// in the order made when the step ends; outside it they reach it at once.

void  sol_cmd_enq_func(sol_cmd_fn fn);
void  sol_cmd_enq(void);

// Zone tests, run by the game server between ticks. q receives a point only
// when a hit is reported.

int       sol_swch_test(sol_file *fp, int ui);
int       sol_jump_test(sol_file *fp, float *q, int ui);
sol_goal *sol_goal_test(sol_file *fp, float *q, int ui);
int       sol_item_test(sol_file *fp, float *q, float item_r);

#endif
