#ifndef ST_START_H
#define ST_START_H

// The level select of the current set: the grid of its levels beside a
// screenshot, Challenge, the high-score board and the lock-goals choice.
// Entering it starts a Normal game; choosing an open level starts it.

#include "presentation/state.h"

extern screen_state st_start;

#endif
