#ifndef ST_NAME_H
#define ST_NAME_H

// The player-name entry: the name typed on the keyboard or put together on
// the on-screen keyboard, stored in the player setting on OK.

#include "presentation/state.h"

#define NAME_SIZE 9                 // bytes of a name with its terminator

extern screen_state st_name;

// Opens the name entry for the player setting over the current screen;
// OK leads to ok, Cancel to cancel. back set draws the menu background
// (and frees the game's level); otherwise the game scene stays behind the
// GUI.
int goto_name(screen_state *ok, screen_state *cancel, int back);

#endif
