#include <stddef.h>

#include "screens/st_save.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_save = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_clobber = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

int goto_save(screen_state *ok, screen_state *cancel)
{
    (void) ok;
    (void) cancel;
    return goto_state(&st_save);
}
