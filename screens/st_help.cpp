#include <stddef.h>

#include "screens/st_help.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_help = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_help_demo = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
