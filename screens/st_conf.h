#ifndef ST_CONF_H
#define ST_CONF_H

// The null screen, which owns the GL objects every screen shares (leaving
// it makes them, entering it frees them), and the options screen. Start-up
// makes the null screen current without entering it; every video or detail
// change goes to it and back so that the shared objects follow the context.
// The options screen changes each setting it shows at once and leads to the
// resolution, player-name and ball screens.

#include "presentation/state.h"

#define VERSION "1.5.4"             // the game's version, as "-v" prints it
#define TITLE   "Tiltorama " VERSION // the window caption
#define ICON    "icon/tiltorama.png" // the window icon

extern screen_state st_null;
extern screen_state st_conf;

// The top row of the options screens under pd: "Back" carrying the token
// back, which takes the focus, a space and the screen's title.
void conf_header(int pd, const char *title, int back);

// The menu background of the options screens: the sphere standing still.
void conf_paint_back(void);

// A change that the shared GL objects must follow.
struct conf_change
{
    int option;                     // the CONFIG_* setting changed, -1 for none
    int value;                      // its new value
    int window;                     // CONF_WINDOW_*: what becomes of the window then
    int f, w, h;                    // CONF_WINDOW_MODE's mode: full screen flag and size
};

#define CONF_WINDOW_KEEP 0          // the window stays
#define CONF_WINDOW_MODE 1          // video_mode (f, w, h)
#define CONF_WINDOW_NEW  2          // video_init: a new window and context

// The video restart. Once the input handler has returned, the current
// screen is left for the null screen, which frees the shared GL objects; the
// change is made; leaving the null screen makes the objects anew for the
// screen, entered again. Returns 1, or with no handler running, where the
// restart is made at once, whether the change was made.
int conf_restart(const conf_change *change);

// The video calls the options screens make, video_mode and video_init of
// presentation/video.h; tests put failing ones in their place. A call that
// fails leaves the program on the null screen, and the click, key or
// button that asked for it returns 0, which ends the program.
extern int (*conf_video_mode)(int f, int w, int h);
extern int (*conf_video_init)(const char *title, const char *icon);

#endif
