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

// The video calls the options screens make, video_mode and video_init of
// presentation/video.h; tests put failing ones in their place. A call that
// fails leaves the program on the null screen, and the action that made it
// returns 0, which ends the program.
extern int (*conf_video_mode)(int f, int w, int h);
extern int (*conf_video_init)(const char *title, const char *icon);

#endif
