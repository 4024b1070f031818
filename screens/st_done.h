#ifndef ST_DONE_H
#define ST_DONE_H

// The set-complete screen.

#include "presentation/state.h"

extern screen_state st_done;

#endif
