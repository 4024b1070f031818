#ifndef ST_RESOL_H
#define ST_RESOL_H

// The resolution screen: the full-screen modes the display offers for a GL
// window, four to a row, the current size highlighted. Choosing one opens
// the window at that size through the null screen, keeping the choice of
// window or full screen; "Back" returns to the options.

#include <SDL.h>

#include "presentation/state.h"

#define RESOL_PER_ROW 4             // mode buttons in one row

extern screen_state st_resol;

// Fills the row pd with the buttons of modes i to i + n - 1 of the null
// terminated list, in list order from left to right; a button carries its
// mode's index. Where the list ends the row gets spaces instead. 1 when
// all n modes exist, 0 when the list ended inside the row.
int fill_row(int pd, SDL_Rect **modes, int i, int n);

#endif
