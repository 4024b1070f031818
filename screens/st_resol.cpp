#include <stdio.h>
#include <stddef.h>

#include <SDL.h>

#include "core/config.h"
#include "presentation/audio.h"
#include "presentation/back.h"
#include "presentation/gui.h"
#include "screens/st_conf.h"
#include "screens/st_resol.h"
#include "screens/st_shared.h"

#define RESOL_BACK -1

static SDL_Rect **modes;            // SDL's list, owned by SDL; null for none or any size

// The mode at index i, or null past the end of the list.
static const SDL_Rect *resol_mode(int i)
{
    if (!modes || i < 0)
        return NULL;

    for (int j = 0; j < i; j++)
        if (!modes[j])
            return NULL;

    return modes[i];
}

static int resol_action(int i)
{
    const SDL_Rect *mode;

    audio_play("snd/menu.ogg", 1.0f);

    if (i == RESOL_BACK)
        return goto_state(&st_conf);

    if (!(mode = resol_mode(i)))
        return 1;

    const conf_change c = {
        -1, 0, CONF_WINDOW_MODE, config_get_d(CONFIG_FULLSCREEN), mode->w, mode->h,
    };
    return conf_restart(&c);
}

int fill_row(int pd, SDL_Rect **list, int i, int n)
{
    char text[32];
    int  complete;

    if (n == 0)
        return 1;

    if (!list[i])
    {
        for (int j = 0; j < n; j++)
            gui_space(pd);
        return 0;
    }

    snprintf(text, sizeof text, "%d x %d", list[i]->w, list[i]->h);

    // The row shows its last button first: the rest of it goes in before.
    complete = fill_row(pd, list, i + 1, n - 1);

    gui_state(pd, text, GUI_FONT_SMALL, i,
              config_get_d(CONFIG_WIDTH)  == list[i]->w &&
              config_get_d(CONFIG_HEIGHT) == list[i]->h);

    return complete;
}

static int resol_enter(void)
{
    int id, jd;

    back_init("back/gui.png", config_get_d(CONFIG_GEOMETRY));

    modes = SDL_ListModes(NULL, SDL_FULLSCREEN | SDL_OPENGL);

    if (modes == (SDL_Rect **) -1)
        modes = NULL;

    if ((id = gui_vstack(0)))
    {
        conf_header(id, "Resolution", RESOL_BACK);
        gui_space(id);

        if (modes)
        {
            for (int i = 0; ; i += RESOL_PER_ROW)
            {
                if (!(jd = gui_harray(id)) || !fill_row(jd, modes, i, RESOL_PER_ROW))
                    break;
            }
        }

        gui_layout(id, 0, 0);
    }

    audio_music_fade_to("bgm/inter.ogg", 0.5f);
    return id;
}

static void resol_leave(int id)
{
    back_free();
    gui_delete(id);
}

static void resol_paint(int id, float t)
{
    (void) t;

    conf_paint_back();
    gui_paint(id);
}

static void resol_timer(int id, float dt)
{
    gui_timer(id, dt);
}

// Unlike the shared stick, one axis may move the focus both ways when the
// settings give it to both.
static void resol_stick(int id, int a, int v)
{
    int jd;

    if (config_tst_d(CONFIG_JOYSTICK_AXIS_X, a) && (jd = gui_stick(id, v, 0)))
        gui_pulse(jd, GUI_PULSE);
    if (config_tst_d(CONFIG_JOYSTICK_AXIS_Y, a) && (jd = gui_stick(id, 0, v)))
        gui_pulse(jd, GUI_PULSE);
}

// A mode's token is its index, 0 included: without a focused widget there
// is nothing to choose.
static int resol_choose(void)
{
    int jd = gui_click();

    return jd ? resol_action(gui_token(jd)) : 1;
}

static int resol_click(int b, int d)
{
    if (b == SDL_BUTTON_LEFT && d == 1)
        return resol_choose();
    return 1;
}

static int resol_keybd(int c, int d)
{
    (void) c;
    (void) d;
    return 1;
}

static int resol_buttn(int b, int d)
{
    if (d)
    {
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
            return resol_choose();
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_B, b) ||
            config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
            return resol_action(RESOL_BACK);
    }
    return 1;
}

screen_state st_resol = {
    resol_enter,
    resol_leave,
    resol_paint,
    resol_timer,
    shared_point,
    resol_stick,
    NULL,
    resol_click,
    resol_keybd,
    resol_buttn,
    0,
};
