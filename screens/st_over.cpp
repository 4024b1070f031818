/*
 * Shows a pulsing "GAME OVER" for three seconds in Challenge mode and then moves on to st_start; a
 * left click, A or Exit gets there sooner. In other modes over_enter builds no widget and
 * over_timer leaves on its first call.
 */
#include <stddef.h>

#include <SDL.h>

#include "core/config.h"
#include "game/progress.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "screens/st_over.h"
#include "screens/st_shared.h"
#include "screens/st_start.h"

#define OVER_SHOWN 3.0f             // seconds "GAME OVER" stays

// Every way out of a level comes here; outside Challenge mode the screen
// is passed through on its first step.
static int over_enter(void)
{
    int id;

    // Returning before the calls below leaves music, sound and pointer grab untouched in the other
    // modes.
    if (curr_mode() != MODE_CHALLENGE)
        return 0;

    if ((id = gui_label(0, "GAME OVER", GUI_FONT_LARGE, GUI_CORNER_ALL, gui_gry, gui_red)))
    {
        gui_layout(id, 0, 0);
        gui_pulse(id, GUI_PULSE);
    }

    audio_music_fade_out(2.0f);
    audio_play("snd/over.ogg", 1.0f);
    video_clr_grab();
    return id;
}

static void over_timer(int id, float dt)
{
    gui_timer(id, dt);

    // The mode is tested first, so an empty screen does not wait out the three seconds.
    if (curr_mode() != MODE_CHALLENGE || time_state() > OVER_SHOWN)
        goto_state(&st_start);
}

static int over_click(int b, int d)
{
    if (d && b == SDL_BUTTON_LEFT)
        return goto_state(&st_start);
    return 1;
}

static int over_buttn(int b, int d)
{
    if (d && (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b) ||
              config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b)))
        return goto_state(&st_start);
    return 1;
}

screen_state st_over = {
    over_enter,
    shared_leave,
    shared_paint,
    over_timer,
    NULL,
    NULL,
    NULL,
    over_click,
    NULL,
    over_buttn,
    0,
};
