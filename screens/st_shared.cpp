/*
 * Turns screen events into calls on the GUI tree and the game view, so screen records can hold
 * these functions directly. The point and stick handlers wrap their _basic forms and drop the
 * widget id those return.
 */
#include <SDL.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/game_draw.h"
#include "game/game_server.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/st_shared.h"

void shared_leave(int id)
{
    gui_delete(id);
}

void shared_paint(int id, float t)
{
    game_draw(POSE_NONE, t);
    gui_paint(id);
}

void shared_timer(int id, float dt)
{
    gui_timer(id, dt);
}

int shared_point_basic(int id, int x, int y)
{
    int jd = gui_point(id, x, y);

    if (jd)
        gui_pulse(jd, GUI_PULSE);
    return jd;
}

void shared_point(int id, int x, int y, int dx, int dy)
{
    (void) dx;
    (void) dy;
    shared_point_basic(id, x, y);
}

int shared_stick_basic(int id, int axis, int value)
{
    int jd = 0;

    // The other axis is passed as 0; an axis bound to neither leaves jd at 0, so nothing pulses.
    if (config_tst_d(CONFIG_JOYSTICK_AXIS_X, axis))
        jd = gui_stick(id, value, 0);
    else if (config_tst_d(CONFIG_JOYSTICK_AXIS_Y, axis))
        jd = gui_stick(id, 0, value);

    if (jd)
        gui_pulse(jd, GUI_PULSE);
    return jd;
}

void shared_stick(int id, int axis, int value)
{
    shared_stick_basic(id, axis, value);
}

void shared_angle(int id, int x, int z)
{
    (void) id;
    game_set_ang(x, z);
}

int shared_click(int b, int d)
{
    // Sends the configured A button, so the test in shared_buttn matches under any binding.
    if (b == SDL_BUTTON_LEFT && d == 1)
        return st_buttn(config_get_d(CONFIG_JOYSTICK_BUTTON_A), 1);
    return 1;
}

int shared_buttn(int b, int d, int (*action)(int token), int back)
{
    if (d)
    {
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
            return action(gui_token(gui_click()));
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
            return action(back);
    }
    return 1;
}

int shared_page_first(int first, int total, int step)
{
    // 13 entries at step 6 give 12, so first 18 becomes 12; 12 entries give 6, not an empty third
    // page. step must not be 0.
    int last = total > 0 ? ((total - 1) / step) * step : 0;

    if (first > last)
        first = last;
    return first < 0 ? 0 : first;
}

int shared_level_music(int started)
{
    // A refused start leaves the music as it is.
    if (started)
        audio_music_fade_to(demo_song(), 2.0f);
    return started;
}

int shared_replay_music(int started)
{
    if (started)
        audio_music_fade_to(demo_song(), 0.5f);
    return started;
}
