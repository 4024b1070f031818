#ifndef UTIL_H
#define UTIL_H

// Widget compositions that several menu screens build into their own
// trees: the high-score board, the on-screen keyboard of the name entries
// and the navigation row of the paged lists. The GUI_* tokens they carry
// are those of presentation/gui.h. Every id kept here belongs to the screen
// that built the composition last and is rebuilt on its next entry.

#include "game/score.h"
#include "presentation/gui.h"

#define GUI_SCORE_ALL (GUI_SCORE_COIN | GUI_SCORE_TIME | GUI_SCORE_GOAL)

// The table type score boards show: one of the three score tokens, kept
// for the whole run. next cycles coins, times, fast unlock; any other value
// gives coins.
void gui_score_set(int type);
int  gui_score_get(void);
int  gui_score_next(int type);

// A score board under pd offering the table types of mask (an OR of score
// tokens), with a fourth row when extra_row is set and a "Change Name"
// button when change_name is set. Returns its outer container, 0 when the
// table had no room. The screen fills it with set_score_board after layout.
int  gui_score_board(int pd, int mask, int extra_row, int change_name);

// Shows the table of the current type and colours the type buttons by the
// rank the player's result reached in each (0 to 2 entered, 3 not, -1 none).
// Any table may be null.
void set_score_board(const score_table *coin, int coin_rank,
                     const score_table *time, int time_rank,
                     const score_table *goal, int goal_rank);

// The on-screen keyboard under pd, with caps lock on. Letter keys carry
// their upper-case codes; lock toggles caps and relabels the letters; char
// gives the character key code c types under the current caps lock.
void gui_keyboard(int pd);
void gui_keyboard_lock(void);
int  gui_keyboard_char(int c);

// The key and button handlers of a screen that takes typed text: a typed
// character or a backspace (GUI_BS) goes to action with the focus moved to
// enter_id; the A button sends the focused widget's token, a keyboard key
// as the character it types under the caps lock; the exit button sends
// cancel. The result is action's, else 1.
int  gui_keyboard_keybd(int c, int d, int enter_id, int (*action)(int token));
int  gui_keyboard_buttn(int b, int d, int (*action)(int token), int cancel);

// The row "Back" (focused), "Prev", "Next" under pd; the page buttons only
// when a page either way exists, greyed and inert (GUI_NULL) when theirs
// does not. Returns the row, 0 when the table had no room.
int  gui_navig(int pd, int prev, int next);

// A small button labelled label carrying token when enabled, else greyed
// and carrying etoken.
int  gui_maybe(int pd, const char *label, int token, int etoken, int enabled);

#endif
