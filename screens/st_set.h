#ifndef ST_SET_H
#define ST_SET_H

// The level-set list: six sets a page with the screenshot and description
// of the focused one. Choosing a set makes it current and opens its level
// select; Back frees the list and returns to the title.

#include "presentation/state.h"

#define SET_STEP 6                  // sets on one page

extern screen_state st_set;

#endif
