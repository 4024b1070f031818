#ifndef ST_HELP_H
#define ST_HELP_H

// The help: a row of tabs with "Back" and the page of the current tab over
// the scene the title left. The Techniques page starts two demo replays,
// which play full screen in st_help_demo and return to the help when they
// end or when the player exits. The tab stays while the player moves
// between the help and its demos; "Back" resets it to the first.

#include "presentation/state.h"

#define HELP_DEMO_1 "gui/demo1.tlr"
#define HELP_DEMO_2 "gui/demo2.tlr"

extern screen_state st_help;
extern screen_state st_help_demo;

#endif
