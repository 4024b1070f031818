#ifndef GUI_H
#define GUI_H

// The GUI toolkit: every menu, dialog and the heads-up display is a tree of
// widgets held in one fixed table. Callers build a tree with the
// constructors, lay it out once, then change only texts, values, pictures
// and colours; painting draws it over the scene and one focused widget
// follows the pointer, the stick and the movement keys. Callers hold only
// widget ids: id 0 is no widget, and every function ignores it, as it
// ignores ids of free entries. gui_init and gui_free bracket one GL context
// (the null screen calls them); main thread only.

#include <GL/gl.h>

#define GUI_MAX_WIDGETS 256         // table entries; entry 0 is never used
#define GUI_MAX_LINES   8           // lines a multi-line label keeps
#define GUI_LINE_SIZE   256         // bytes of one such line, terminator included

// Text sizes: the GUI font at min(window width, height) / 26, / 13 and / 7 points.
#define GUI_FONT_SMALL  0
#define GUI_FONT_MEDIUM 1
#define GUI_FONT_LARGE  2

// Corner masks of a widget's rounded background.
#define GUI_CORNER_TOP_LEFT     1
#define GUI_CORNER_BOTTOM_LEFT  2
#define GUI_CORNER_TOP_RIGHT    4
#define GUI_CORNER_BOTTOM_RIGHT 8
#define GUI_CORNER_NONE         0
#define GUI_CORNER_TOP          5
#define GUI_CORNER_BOTTOM       10
#define GUI_CORNER_ALL          15

// How gui_set_label cuts a text too wide for its widget.
#define GUI_TRUNC_NONE 0            // drawn whole, wider than the widget
#define GUI_TRUNC_HEAD 1            // the start is cut: "...end"
#define GUI_TRUNC_TAIL 2            // the end is cut: "start..."

// Tokens shared by the screens. Tokens that screens choose for themselves
// never have bit 0x1000000 set. The three score tokens are also bits of a
// score-board mask.
#define GUI_NULL       0x1000000
#define GUI_BACK       0x1000001
#define GUI_PREV       0x1000002
#define GUI_NEXT       0x1000003
#define GUI_BS         0x1000004
#define GUI_CL         0x1000005
#define GUI_NAME       0x1000006
#define GUI_SCORE_COIN 0x1000008
#define GUI_SCORE_TIME 0x1000010
#define GUI_SCORE_GOAL 0x1000020

// Widget kinds: the type word without its selectable bit.
#define GUI_SELECT 1                // bit 0: takes the focus and answers clicks
#define GUI_BUTTON 0
#define GUI_HARRAY 2                // row of children of equal width
#define GUI_VARRAY 4                // column of children of equal height
#define GUI_HSTACK 6                // row of children of their own widths
#define GUI_VSTACK 8                // column of children of their own heights
#define GUI_FILLER 10               // takes a share of a stack's free room
#define GUI_IMAGE  12
#define GUI_LABEL  14
#define GUI_COUNT  16               // an integer drawn from the digit glyphs
#define GUI_CLOCK  18               // a time drawn from the digit glyphs
#define GUI_SPACE  20

// Colours the whole program passes to the GUI: widgets keep and compare
// their addresses.
extern const float gui_wht[4];
extern const float gui_yel[4];
extern const float gui_red[4];
extern const float gui_grn[4];
extern const float gui_blu[4];
extern const float gui_blk[4];
extern const float gui_gry[4];

// One entry of the table. Coordinates are window pixels from the
// bottom-left corner.
struct widget_rec
{
    int type;                       // kind | GUI_SELECT; 0: a free entry
    int token;                      // what a selectable widget reports
    int value;                      // button: highlighted when non-zero; count: the number; clock: hundredths
    int size;                       // text size, GUI_FONT_*
    int rect;                       // corner mask, GUI_CORNER_*
    int x, y;                       // bottom-left corner, set by layout
    int w, h;                       // content size until layout, the assigned size after it
    int car;                        // first (newest) child, 0 if none
    int cdr;                        // next (older) sibling, 0 if none
    GLuint text_img;                // text image or picture texture, 0 if none
    GLuint text_obj;                // display list of the text with shadow and gradient, 0 if none
    GLuint rect_obj;                // display list of the rounded background, 0 if none
    const float *color0;            // RGBA of the text's bottom edge
    const float *color1;            // RGBA of the text's top edge
    float scale;                    // pulse, 1 at rest
    int text_w, text_h;             // pixel size of the content, without layout's margins
    int trunc;                      // GUI_TRUNC_* of later gui_set_label calls
};

// The entry of a live widget, for reading back; null for id 0, ids out of
// range and free entries.
const widget_rec *gui_peek(int id);

// Start and end of the GUI for one GL context: fonts, corner radius, digit
// glyphs and an empty table. gui_free deletes every widget.
void gui_init(void);
void gui_free(void);

// Constructors: pd is the parent (0 for a root); each returns the new id,
// or 0 when the table is full. A new child goes in front of its parent's
// children, and arrays and stacks lay out newest first: leftmost in a row,
// lowest in a column. Null colours mean gui_yel (bottom) and gui_red (top);
// a null text counts as "".
int gui_harray(int pd);
int gui_varray(int pd);
int gui_hstack(int pd);
int gui_vstack(int pd);
int gui_filler(int pd);
int gui_space(int pd);
int gui_label(int pd, const char *text, int size, int rect, const float *c0, const float *c1);
int gui_state(int pd, const char *text, int size, int token, int value);
int gui_start(int pd, const char *text, int size, int token, int value);
int gui_image(int pd, const char *path, int w, int h);
int gui_count(int pd, int n, int size, int rect);
int gui_clock(int pd, int t, int size, int rect);

// A column of labels, one per line of text; lines are separated by
// backslashes, at most GUI_MAX_LINES of them. A null text makes nothing.
int gui_multi(int pd, const char *text, int size, int rect, const float *c0, const float *c1);

// Sizes and places the tree id (xd, yd < 0: left, bottom; 0: centred;
// > 0: right, top) and builds its display lists; a second layout gives the
// same result. Returns the widget the pointer refresh focused, or 0.
int  gui_layout(int id, int xd, int yd);

// Frees id, all its children and the siblings after it, with their GL
// objects; a freed widget loses the focus.
void gui_delete(int id);

// A text display list: a w x h text image drawn at (x, y) with its shadow,
// colour c0 at the bottom and c1 at the top.
GLuint gui_list(int x, int y, int w, int h, const float *c0, const float *c1);

// Setters; each keeps the widget's assigned rectangle. A new picture goes
// only to an image, a new text only to a label or a button, cut by the
// widget's trunc mode to its width less the corner radius.
void gui_set_image(int id, const char *path);
void gui_set_label(int id, const char *text);
void gui_set_trunc(int id, int mode);
void gui_set_color(int id, const float *c0, const float *c1);
void gui_set_multi(int id, const char *text);
void gui_set_count(int id, int n);  // a negative number shows nothing
void gui_set_clock(int id, int t);  // hundredths; a negative time shows nothing

// The glyphs have one tens-of-minutes digit: 99:59.99 is the longest time a
// clock shows, and a later one shows as that.
#define GUI_CLOCK_MAX 599999

// Pixel size of a UTF-8 text in the font of a text size; 0 x 0 without fonts.
void gui_measure(const char *text, int font, int *w, int *h);

// Painting, and the pulses that enlarge a widget's text for a moment: a
// pulse decays by one unit per second of gui_timer steps. A widget taking
// the focus, and a screen's title as the screen opens, pulse to GUI_PULSE.
#define GUI_PULSE 1.2f

void gui_paint(int id);
void gui_pulse(int id, float k);
void gui_timer(int id, float dt);

// Focus and navigation. The pointer focuses the selectable widget under it
// (x and y both negative: the last position again); a stick value beyond
// half its range moves the focus one step, wrapping at the edges, and the
// axis moves again only after a small non-zero value. Both return the newly
// focused id, 0 when the focus did not change.
int  gui_point(int id, int x, int y);
// The last position no longer says where the pointer is, or is another
// screen's (the state machine knows when): the last position chooses nothing
// until gui_point is given a real one, and a new tree laid out keeps the
// focus its screen gave it.
void gui_forget_point(void);
int  gui_stick(int id, int x, int y);
void gui_stuck(void);               // disarms both stick axes
void gui_focus(int id);             // 0 clears the focus
int  gui_click(void);               // the focused widget, 0 for none
int  gui_token(int id);
int  gui_value(int id);
void gui_active(int id, int token, int value);
void gui_toggle(int id);
int  gui_search(int id, int x, int y);
int  gui_stick_L(int node, int a);
int  gui_stick_R(int node, int a);
int  gui_stick_U(int node, int a);
int  gui_stick_D(int node, int a);
void gui_dump(int id, int depth);

// The text cutting behind gui_set_label, on its own so that it can be
// checked without fonts: width measures a text in pixels. Cuts fall between
// UTF-8 characters. Returns a heap string that the caller frees.
typedef int (*gui_width_fn)(const char *text, void *data);
char *gui_cut_text(const char *text, int trunc, int m, gui_width_fn width, void *data);

// Splits a multi-line text at backslashes into at most GUI_MAX_LINES lines;
// a line too long for its buffer is cut between characters. Returns the
// number of lines.
int gui_split_lines(const char *text, char lines[GUI_MAX_LINES][GUI_LINE_SIZE]);

#endif
