#ifndef GUI_TRACE_H
#define GUI_TRACE_H

// A trace of the widget table for tests that drive the program from outside,
// as a player does, and find a button by what it shows. While the
// environment variable TILTORAMA_GUI_TRACE is set, every layout, new text
// and deletion prints the widgets that show a text or answer clicks on the
// standard output, as one block:
//
//   gui W H                    the window's size in pixels
//   widget S X Y W H TEXT      S is 1 when the widget answers clicks; X, Y
//                              are its top-left corner counted from the
//                              window's top-left; TEXT what it shows
//   gui-end
//
// Without the variable nothing is kept or printed. Main thread only.

void gui_trace_text(int id, const char *text);  // widget id now shows text
void gui_trace_print(void);

#endif
