#ifndef ST_PAUSE_H
#define ST_PAUSE_H

// The pause screen, over the screen that was paused.

#include "presentation/state.h"

extern screen_state st_pause;

// Opens the pause screen over the current one.
int  goto_pause(void);
int  is_paused(void);
void clear_pause(void);

#endif
