#ifndef ST_FALL_OUT_H
#define ST_FALL_OUT_H

// The fall-out screen, shown when the ball falls off the level.

#include "presentation/state.h"

extern screen_state st_fall_out;

#endif
