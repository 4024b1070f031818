#include <stddef.h>

#include "screens/st_time_out.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_time_out = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
