#include <stddef.h>

#include "core/config.h"
#include "game/hud.h"
#include "presentation/ball.h"
#include "presentation/geom.h"
#include "presentation/gui.h"
#include "presentation/item.h"
#include "presentation/part.h"
#include "screens/st_conf.h"
#include "screens/st_shared.h"

// Null screen

static int null_enter(void)
{
    hud_free();
    gui_free();
    swch_free();
    jump_free();
    goal_free();
    item_free();
    ball_free();
    shad_free();
    part_free();
    return 0;
}

static void null_leave(int id)
{
    int g = config_get_d(CONFIG_GEOMETRY);

    (void) id;

    part_init(3.0f, 2.0f);
    shad_init();
    ball_init();
    item_init();
    goal_init(g);
    jump_init(g);
    swch_init(g);
    gui_init();
    hud_init();
}

screen_state st_null = {
    null_enter, null_leave, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

// Options screen: not built yet, it leads back to the title.

screen_state st_conf = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
