#include <stddef.h>

#include "screens/st_pause.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_pause = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

// Nothing pauses yet: play goes on.
int goto_pause(void)
{
    return 1;
}

int is_paused(void)
{
    return 0;
}

void clear_pause(void)
{
}
