#ifndef ST_HELP_H
#define ST_HELP_H

// The help screen and its demo playback.

#include "presentation/state.h"

extern screen_state st_help;
extern screen_state st_help_demo;

#endif
