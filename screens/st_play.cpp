#include <stddef.h>

#include "screens/st_play.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_play_ready = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_play_set = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_play_loop = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_look = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
