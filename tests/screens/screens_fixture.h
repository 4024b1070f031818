#ifndef SCREENS_FIXTURE_H
#define SCREENS_FIXTURE_H

// Fixtures of the screen tests: a real window with the game's data, a
// scratch user directory, and the shared GL objects made the way start-up
// makes them, by leaving the null screen. The handlers are then driven as
// the main loop calls them: st_* dispatch, timer steps after a paint.

#include <stdio.h>

#include <fstream>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "game/game_client.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/st_conf.h"
#include "screens/st_title.h"
#include "presentation/image_window.h"
#include "support/render_gl.h"

#define SCREENS_W 800
#define SCREENS_H 600

// A window, the data, the settings at their defaults, the game's client and
// the null screen current, as start-up leaves them; goto_state then builds
// the shared objects.
static inline bool screens_open(void)
{
    gl_keep_driver_loaded();
    if (!render_open(SCREENS_W, SCREENS_H, TEST_DATA_DIR))
        return false;
    game_client_install();
    init_state(&st_null);
    return true;
}

// A case that starts on the title screen, painted once, as after start-up;
// it ends on the null screen, which frees the shared objects.
class ScreensTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screens_open());
        goto_state(&st_title);
        st_paint(0.0f);
    }

    void TearDown() override
    {
        goto_state(&st_null);
        SDL_Quit();
    }
};

// Writes a text file into the scratch user directory.
static inline void screens_write(const std::string &name, const std::string &text)
{
    std::ofstream(render_scratch() + "/" + name) << text;
}

// Whether a label shows text: the GUI keeps only the texture of a text, so
// its width is compared with that of a fresh label of the same text.
static inline bool screens_label_is(int id, const char *text, int size)
{
    const widget_rec *w = gui_peek(id);
    int probe = gui_label(0, text, size, 0, NULL, NULL);
    int want  = gui_peek(probe) ? gui_peek(probe)->text_w : -1;

    gui_delete(probe);
    return w && w->text_w == want;
}

// One painted frame, so that the screen's clock and timer run.
static inline void screens_frame(void)
{
    st_paint(0.0f);
}

// Runs timer steps of 1/90 s for about the given seconds.
static inline void screens_steps(float seconds)
{
    for (float t = 0.0f; t < seconds; t += 0.011111111f)
        st_timer(0.011111111f);
}

// The first widget of the tree under id whose token is token, or 0.
static inline int screens_find_token(int id, int token)
{
    const widget_rec *w = gui_peek(id);

    if (!w)
        return 0;
    if ((w->type & GUI_SELECT) && w->token == token)
        return id;
    for (int c = w->car; c; c = gui_peek(c) ? gui_peek(c)->cdr : 0)
    {
        int found = screens_find_token(c, token);
        if (found)
            return found;
    }
    return 0;
}

// Presses and releases a joystick button, as Return or Escape arrive.
static inline int screens_button(int b)
{
    int d = st_buttn(b, 1);
    st_buttn(b, 0);
    return d;
}

static inline int screens_press_a(void)
{
    return screens_button(config_get_d(CONFIG_JOYSTICK_BUTTON_A));
}

static inline int screens_press_exit(void)
{
    return screens_button(config_get_d(CONFIG_JOYSTICK_BUTTON_EXIT));
}

// Focuses the widget carrying token on the current screen and presses A.
static inline int screens_choose(int token)
{
    int id = screens_find_token(curr_state()->gui, token);

    EXPECT_NE(id, 0) << "no widget with token " << token;
    gui_focus(id);
    return screens_press_a();
}

#endif
