#include <stddef.h>

#include "screens/st_level.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_level = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_poser = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
