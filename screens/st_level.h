#ifndef ST_LEVEL_H
#define ST_LEVEL_H

// The level intro, which names the level and shows its message before
// play, and the pose view of the level reached from it.

#include "presentation/state.h"

extern screen_state st_level;
extern screen_state st_poser;

#endif
