#include <stddef.h>

#include "screens/st_over.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_over = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
