#ifndef ST_BALL_H
#define ST_BALL_H

// The ball selection: the ball folders of the data, the current ball's
// name between two arrows, and a short replay rolling behind the menu of
// which only the ball and its shadow are drawn. Each arrow stores the next
// or previous ball in the ball_file setting and reloads the ball models at
// once. Reached from the options, and back there.

#include "core/dir.h"
#include "presentation/state.h"

#define BALL_DEMO      "gui/ball.tlr"
#define BALL_FILE_SIZE 64           // bytes of a ball_file value with its terminator

extern screen_state st_ball;

// Folder filter of the ball list: keeps ball/NAME when it holds one of
// ball/NAME/NAME followed by "-solid.sol", "-inner.sol" or "-outer.sol"
// and its stem ball/NAME/NAME fits a ball_file value.
int has_ball_sols(dir_item *item);

#endif
