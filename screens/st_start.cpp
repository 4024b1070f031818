#include <stddef.h>

#include "screens/st_shared.h"
#include "screens/st_start.h"

screen_state st_start = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
