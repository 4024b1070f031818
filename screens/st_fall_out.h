#ifndef ST_FALL_OUT_H
#define ST_FALL_OUT_H

// The fall-out screen, shown when the ball falls off the level. The
// time-out screen is built and answers its buttons and keys the same way,
// through the three functions below.

#include "presentation/state.h"

extern screen_state st_fall_out;

// The GUI under the title: the ways on the game allows and "Save Replay"
// when there is a replay. Frees the pointer and fades the music out;
// returns the root id.
int fall_out_gui(const char *title);

// The button handler of such a screen: A acts on the focused button, Exit
// leaves the level; the replay-name entry returns to the screen.
int fall_out_press(int b, int d);

// The key handler: the restart key goes straight back to the ready screen
// when a retry is allowed.
int fall_out_restart(int c, int d);

#endif
