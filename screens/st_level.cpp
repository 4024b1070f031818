#include <stddef.h>

#include "screens/st_level.h"
#include "screens/st_play.h"
#include "screens/st_shared.h"

// Until the level intro exists, a level that was started goes straight to
// play.
static int level_enter(void)
{
    goto_state(&st_play_loop);
    return 0;
}

screen_state st_level = {
    level_enter, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

// Not built yet: leads back to the title.
screen_state st_poser = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
