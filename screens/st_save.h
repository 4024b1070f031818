#ifndef ST_SAVE_H
#define ST_SAVE_H

// The replay-name entry and the overwrite confirmation.

#include "presentation/state.h"

extern screen_state st_save;
extern screen_state st_clobber;

// Proposes a name for the replay just made and asks for it over the current
// screen; a save leads to ok, Cancel to cancel.
int goto_save(screen_state *ok, screen_state *cancel);

#endif
