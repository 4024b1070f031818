#include <stddef.h>

#include "screens/st_fall_out.h"
#include "screens/st_shared.h"
#include "screens/st_time_out.h"

// The ball stops where the clock ran out: nothing is simulated here.

static int time_out_enter(void)
{
    return fall_out_gui("Time's Up!");
}

static int time_out_buttn(int b, int d)
{
    return fall_out_press(b, d);
}

static int time_out_keybd(int c, int d)
{
    return fall_out_restart(c, d);
}

screen_state st_time_out = {
    time_out_enter,
    shared_leave,
    shared_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    time_out_keybd,
    time_out_buttn,
    0,
};
