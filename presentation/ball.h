#ifndef BALL_H
#define BALL_H

// The player's ball model: up to three level files drawn one inside the
// other (inner, solid, outer), named by the ball_file setting plus
// "-inner.sol", "-solid.sol" and "-outer.sol". The solid layer turns with
// the ball; the others stay upright unless they follow the pendulum.

#include "core/solid.h"

#define F_PENDULUM  1               // inner or outer layer turns with the pendulum
#define F_DRAWBACK  2               // back faces before the inside, front faces after
#define F_DRAWCLIP  4               // far half before the inside, near half after
#define F_DEPTHMASK 8               // write depth for transparent parts and billboards
#define F_DEPTHTEST 16              // depth-test transparent parts and billboards

void ball_init(void);
void ball_free(void);

// B the ball's orientation, P the pendulum's, M turns billboards toward the
// viewer (4x4 column major); t seconds. The caller has translated to the
// ball's centre, scaled by its radius, and set clip planes 1 and 2.
void ball_draw(const float *B, const float *P, const float *M, float t);

// The layer's option bits from its dictionary; the alpha-test threshold
// goes through alpha.
int  ball_opts(const sol_file *fp, float *alpha);

#endif
