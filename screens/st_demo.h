#ifndef ST_DEMO_H
#define ST_DEMO_H

// The replay list, replay playback, the version warning, the replay's
// end and its deletion.

#include "presentation/state.h"

extern screen_state st_demo;
extern screen_state st_demo_play;
extern screen_state st_demo_compat;
extern screen_state st_demo_end;
extern screen_state st_demo_del;

// Sets up the playback of the replay just opened; standalone playback
// (from the command line) ends with Quit.
void demo_play_goto(int standalone);

#endif
