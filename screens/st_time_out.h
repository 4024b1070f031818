#ifndef ST_TIME_OUT_H
#define ST_TIME_OUT_H

// The time-out screen, shown when the level's time runs out.

#include "presentation/state.h"

extern screen_state st_time_out;

#endif
