#include <stddef.h>

#include <GL/gl.h>

#include "core/config.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "presentation/video.h"

// Switches one dispatch makes in a row when enters divert; the rest waits
// for the next dispatch, so two screens that divert to each other never
// hang the game.
#define STATE_SWITCHES_MAX 8

// A modal screen open, and where it leads.
struct state_modal
{
    screen_state *screen;           // the modal screen
    screen_state *ok;               // where pop_state(1) leads
    screen_state *cancel;           // where pop_state(0) leads
};

static struct
{
    screen_state *curr;             // the current screen, null before init_state
    float time;                     // seconds of timer steps on the current screen
    int   drawn;                    // 1 once the current screen has been painted
    screen_state *pointed;          // the screen the GUI's last pointer position came from

    int depth;                      // handlers running: a switch asked for waits until 0

    int asked;                      // 1 while a switch waits
    screen_state *next;             // the screen it goes to
    screen_state *next_resume;      // resume_state of that switch
    screen_state *via;              // restart_state's screen on the way, or null
    int (*change)(void);            // and the change made there

    screen_state *resume;           // resume_state of the switch under way or made last

    state_modal modal[STATE_STACK_MAX];
    int modals;                     // modal screens open, the last on top
} st;

// Leaves the current screen and enters s.
static void state_switch(screen_state *s)
{
    screen_state *old = st.curr;

    st.depth++;

    if (old && old->leave)
    {
        old->leave(old->gui);

        // The id is the tree just deleted: no later leave may name it.
        old->gui = 0;
    }

    st.curr  = s;
    st.drawn = 0;
    st.time  = 0.0f;

    // A screen's first focus is its own: a pointer position another screen
    // was given must not choose a widget here. A screen that takes no pointer
    // (the null screen between two visits of the options) forgets nothing.
    if (s && s->point && s != st.pointed)
        gui_forget_point();

    if (s && s->enter)
    {
        int id = s->enter();
        s->gui = id;
    }

    st.depth--;
}

// Makes the switches asked for; an enter that asks for another is followed
// at once, so that no screen a switch passes through is painted or stepped.
// 0 when a restart's change failed.
static int state_apply(void)
{
    for (int n = 0; st.asked && n < STATE_SWITCHES_MAX; n++)
    {
        screen_state *s = st.next;
        screen_state *via = st.via;
        int (*change)(void) = st.change;

        st.asked  = 0;
        st.via    = NULL;
        st.change = NULL;
        st.resume = st.next_resume;

        if (via)
        {
            state_switch(via);

            st.depth++;
            const int ok = change();
            st.depth--;

            // Nothing is entered without what the change failed to make.
            if (!ok)
            {
                st.asked = 0;
                return 0;
            }
        }
        state_switch(s);
    }
    return 1;
}

// The screen that is current once the switch waiting is made.
static screen_state *state_next(void)
{
    return st.asked ? st.next : st.curr;
}

static int state_ask(screen_state *s, screen_state *resume)
{
    st.asked       = 1;
    st.next        = s;
    st.next_resume = resume;
    st.via         = NULL;
    st.change      = NULL;

    return st.depth ? 1 : state_apply();
}

screen_state *init_state(screen_state *s)
{
    st.curr   = s;
    st.asked  = 0;
    st.via    = NULL;
    st.change = NULL;
    st.resume = NULL;
    st.modals = 0;
    return s;
}

int goto_state(screen_state *s)
{
    const int again = s == state_next();

    if (!again)
        st.modals = 0;

    state_ask(s, again ? s : NULL);
    return 1;
}

int push_state(screen_state *s, screen_state *ok, screen_state *cancel)
{
    if (!s || s == state_next() || st.modals == STATE_STACK_MAX)
        return 0;

    for (int i = 0; i < st.modals; i++)
        if (st.modal[i].screen == s)
            return 0;

    st.modal[st.modals].screen = s;
    st.modal[st.modals].ok     = ok;
    st.modal[st.modals].cancel = cancel;
    st.modals++;

    state_ask(s, s);
    return 1;
}

int pop_state(int ok)
{
    if (st.modals == 0 || st.modal[st.modals - 1].screen != state_next())
        return 0;

    const state_modal m = st.modal[--st.modals];

    state_ask(ok ? m.ok : m.cancel, m.screen);
    return 1;
}

screen_state *resume_state(void)
{
    return st.resume;
}

int restart_state(screen_state *via, int (*change)(void))
{
    st.asked       = 1;
    st.next        = state_next();
    st.next_resume = NULL;
    st.via         = via;
    st.change      = change;

    return st.depth ? 1 : state_apply();
}

screen_state *curr_state(void)
{
    return st.curr;
}

float time_state(void)
{
    return st.time;
}

// Every dispatch runs its handler with switches held back, then makes the
// one asked for; a dispatch inside a handler (a click passed on as a
// button) leaves that to the outer one.
static void state_hold(void)
{
    st.depth++;
}

static int state_release(void)
{
    return --st.depth ? 1 : state_apply();
}

void st_timer(float dt)
{
    if (!st.drawn)
        return;

    st.time += dt;

    if (st.curr && st.curr->timer)
    {
        state_hold();
        st.curr->timer(st.curr->gui, dt);
        state_release();
    }
}

void st_paint(float t)
{
    int stereo = config_get_d(CONFIG_STEREO);

    st.drawn = 1;

    if (!st.curr || !st.curr->paint)
        return;

    state_hold();

    if (stereo)
    {
        glDrawBuffer(GL_BACK_LEFT);
        video_clear();
        st.curr->paint(st.curr->gui, t);
        glDrawBuffer(GL_BACK_RIGHT);
    }
    video_clear();
    st.curr->paint(st.curr->gui, t);

    state_release();
}

// Motion that reaches a screen without a point handler moves the pointer
// away from where the GUI last saw it.
void st_point(int x, int y, int dx, int dy)
{
    if (st.curr && st.curr->point)
    {
        st.pointed = st.curr;
        state_hold();
        st.curr->point(st.curr->gui, x, y, dx, dy);
        state_release();
    }
    else
        gui_forget_point();
}

void st_stick(int axis, int value)
{
    if (st.curr && st.curr->stick)
    {
        state_hold();
        st.curr->stick(st.curr->gui, axis, value);
        state_release();
    }
}

void st_angle(int x, int z)
{
    if (st.curr && st.curr->angle)
    {
        state_hold();
        st.curr->angle(st.curr->gui, x, z);
        state_release();
    }
}

// The input handlers' result, and 0 when the switch they asked for could
// not be made.
static int state_input(int (*handler)(int, int), int a, int d)
{
    if (!handler)
        return 1;

    state_hold();
    int r = handler(a, d);
    return state_release() && r;
}

int st_click(int button, int down)
{
    return st.curr ? state_input(st.curr->click, button, down) : 1;
}

int st_keybd(int key, int down)
{
    return st.curr ? state_input(st.curr->keybd, key, down) : 1;
}

int st_buttn(int button, int down)
{
    return st.curr ? state_input(st.curr->buttn, button, down) : 1;
}
