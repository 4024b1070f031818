#ifndef ST_BALL_H
#define ST_BALL_H

// The ball selection screen.

#include "presentation/state.h"

extern screen_state st_ball;

#endif
