#include <stddef.h>

#include "screens/st_demo.h"
#include "screens/st_shared.h"

// Not built yet: each of these screens leads back to the title.

screen_state st_demo = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_demo_play = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_demo_compat = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_demo_end = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_demo_del = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

void demo_play_goto(int standalone)
{
    (void) standalone;
}
