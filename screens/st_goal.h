#ifndef ST_GOAL_H
#define ST_GOAL_H

// The goal screen, shown when the ball reaches the open goal.

#include "presentation/state.h"

extern screen_state st_goal;

#endif
