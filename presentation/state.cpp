#include <GL/gl.h>

#include "core/config.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "presentation/video.h"

static screen_state *state;         // the current screen, null before init_state
static float state_time;            // seconds of timer steps on the current screen
static int   state_drawn;           // 1 once the current screen has been painted
static screen_state *pointed;       // the screen the GUI's last pointer position came from

screen_state *init_state(screen_state *s)
{
    state = s;
    return s;
}

int goto_state(screen_state *s)
{
    screen_state *old = state;

    if (old && old->leave)
    {
        old->leave(old->gui);

        // An enter that diverts to another screen leaves its own record
        // again before it built anything: that id must not be torn down twice.
        old->gui = 0;
    }

    state       = s;
    state_drawn = 0;
    state_time  = 0.0f;

    // A screen's first focus is its own: a pointer position another screen
    // was given must not choose a widget here. A screen that takes no pointer
    // (the null screen between two visits of the options) forgets nothing.
    if (s && s->point && s != pointed)
        gui_forget_point();

    if (s && s->enter)
    {
        int id = s->enter();
        s->gui = id;
    }
    return 1;
}

screen_state *curr_state(void)
{
    return state;
}

float time_state(void)
{
    return state_time;
}

void st_timer(float dt)
{
    if (!state_drawn)
        return;

    state_time += dt;

    if (state && state->timer)
        state->timer(state->gui, dt);
}

void st_paint(float t)
{
    int stereo = config_get_d(CONFIG_STEREO);

    state_drawn = 1;

    if (!state || !state->paint)
        return;

    if (stereo)
    {
        glDrawBuffer(GL_BACK_LEFT);
        video_clear();
        state->paint(state->gui, t);
        glDrawBuffer(GL_BACK_RIGHT);
    }
    video_clear();
    state->paint(state->gui, t);
}

// Motion that reaches a screen without a point handler moves the pointer
// away from where the GUI last saw it.
void st_point(int x, int y, int dx, int dy)
{
    if (state && state->point)
    {
        pointed = state;
        state->point(state->gui, x, y, dx, dy);
    }
    else
        gui_forget_point();
}

void st_stick(int axis, int value)
{
    if (state && state->stick)
        state->stick(state->gui, axis, value);
}

void st_angle(int x, int z)
{
    if (state && state->angle)
        state->angle(state->gui, x, z);
}

int st_click(int button, int down)
{
    return state && state->click ? state->click(button, down) : 1;
}

int st_keybd(int key, int down)
{
    return state && state->keybd ? state->keybd(key, down) : 1;
}

int st_buttn(int button, int down)
{
    return state && state->buttn ? state->buttn(button, down) : 1;
}
