#ifndef ST_OVER_H
#define ST_OVER_H

// The game-over screen of a Challenge game.

#include "presentation/state.h"

extern screen_state st_over;

#endif
