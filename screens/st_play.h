#ifndef ST_PLAY_H
#define ST_PLAY_H

// The play screens: ready, set, play itself and the free look.

#include "presentation/state.h"

extern screen_state st_play_ready;
extern screen_state st_play_set;
extern screen_state st_play_loop;
extern screen_state st_look;

#endif
