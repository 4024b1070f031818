#ifndef ST_CONF_H
#define ST_CONF_H

// The null screen, which owns the GL objects every screen shares (leaving
// it makes them, entering it frees them), and the options screen. Start-up
// makes the null screen current without entering it; every video or detail
// change goes to it and back so that the shared objects follow the context.

#include "presentation/state.h"

#define TITLE "Tiltorama 1.5.4"     // the window caption
#define ICON  "icon/tiltorama.png"  // the window icon

extern screen_state st_null;
extern screen_state st_conf;

#endif
