#ifndef ST_TITLE_H
#define ST_TITLE_H

// The title screen: the main menu, over an attract mode that flies the
// camera across the title level and then plays one of the player's saved
// replays. Typing the key phrase here switches cheat mode on; typing
// anything else while it is on switches it off.

#include "presentation/state.h"

#define TITLE_LEVEL "map-medium/title.sol"
#define TITLE_CHEAT_PHRASE "ZYMOR"

extern screen_state st_title;

#endif
