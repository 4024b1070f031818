#ifndef SCREENS_FIXTURE_H
#define SCREENS_FIXTURE_H

// Fixtures of the screen tests: a real window with the game's data, a
// scratch user directory, and the shared GL objects made the way start-up
// makes them, by leaving the null screen. The handlers are then driven as
// the main loop calls them: st_* dispatch, timer steps after a paint.

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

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
#include "label_pixels.h"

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

// Widgets by what they show, as a player finds them. The GUI keeps only
// the picture of a text, so a widget shows a text when the ink of its
// picture, the part that is not transparent, is that of a fresh label of the
// text in the widget's own size: blanks around a text show nothing.
static inline std::vector<unsigned char> screens_ink(int id)
{
    std::vector<unsigned char> px = label_pixels(id);
    std::vector<unsigned char> out;
    int tw = 0, th = 0;

    if (px.empty())
        return out;
    memcpy(&tw, px.data(), 4);
    memcpy(&th, px.data() + 4, 4);

    const unsigned char *p = px.data() + 8;
    int x0 = tw, x1 = -1, y0 = th, y1 = -1;

    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++)
            if (p[(y * tw + x) * 4 + 3])
            {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return out;

    const int w = x1 - x0 + 1, h = y1 - y0 + 1;

    out.resize(8);
    memcpy(out.data(), &w, 4);
    memcpy(out.data() + 4, &h, 4);
    for (int y = y0; y <= y1; y++)
        out.insert(out.end(), p + (y * tw + x0) * 4, p + (y * tw + x1 + 1) * 4);
    return out;
}

struct screens_node
{
    int id;
    int parent;                     // index in the walk, -1 for the root
};

static inline void screens_walk(int id, int parent, std::vector<screens_node> &out)
{
    const int here = (int) out.size();

    out.push_back({ id, parent });
    for (int c = gui_peek(id) ? gui_peek(id)->car : 0; c; c = gui_peek(c) ? gui_peek(c)->cdr : 0)
        screens_walk(c, here, out);
}

// Whether the widget at index i of the walk lies in the subtree at index top.
static inline bool screens_within(const std::vector<screens_node> &walk, int i, int top)
{
    while (i != -1 && i != top)
        i = walk[i].parent;
    return i == top;
}

// Indices in the walk of the widgets that show text in the subtree at
// index top.
static inline std::vector<int> screens_showing(const std::vector<screens_node> &walk, int top,
                                               const char *text)
{
    std::vector<unsigned char> want[3];
    bool made[3] = { false, false, false };
    std::vector<int> out;

    for (int i = 0; i < (int) walk.size(); i++)
    {
        const widget_rec *w = gui_peek(walk[i].id);

        if (!screens_within(walk, i, top) || !w || w->size < 0 || w->size > 2)
            continue;
        if (!made[w->size])
        {
            int probe = gui_label(0, text, w->size, 0, NULL, NULL);
            want[w->size] = screens_ink(probe);
            made[w->size] = true;
            gui_delete(probe);
        }
        if (!want[w->size].empty() && screens_ink(walk[i].id) == want[w->size])
            out.push_back(i);
    }
    return out;
}

// What a click on the widget at index i of the walk reaches: its outermost
// selectable ancestor, or itself; -1 when nothing there answers clicks.
static inline int screens_clicked(const std::vector<screens_node> &walk, int i)
{
    int hit = -1;

    for (int a = i; a != -1; a = walk[a].parent)
        if (gui_peek(walk[a].id)->type & GUI_SELECT)
            hit = a;
    return hit;
}

// The widgets a player picks by text under root, in reading order (top to
// bottom, then left to right): for each widget that shows text, what a
// click on it reaches (a button, or a selectable cell around a picture and
// its caption). With row, the search keeps to the smallest part of the tree
// that holds the label row and a widget that shows text: one setting's
// choices, beside the setting's name.
static inline std::vector<int> screens_labelled(int root, const char *text, const char *row)
{
    std::vector<screens_node> walk;
    std::vector<int> out;
    int top = 0;

    screens_walk(root, -1, walk);

    if (row)
    {
        std::vector<int> rows = screens_showing(walk, 0, row);

        if (rows.size() != 1)
            return out;
        for (top = walk[rows[0]].parent; top != -1; top = walk[top].parent)
            if (!screens_showing(walk, top, text).empty())
                break;
        if (top == -1)
            return out;
    }

    for (int i : screens_showing(walk, top, text))
    {
        int hit = screens_clicked(walk, i);

        if (hit != -1 && std::find(out.begin(), out.end(), walk[hit].id) == out.end())
            out.push_back(walk[hit].id);
    }
    std::sort(out.begin(), out.end(), [](int p, int q) {
        const widget_rec *a = gui_peek(p), *b = gui_peek(q);
        return a->y + a->h != b->y + b->h ? a->y + a->h > b->y + b->h : a->x < b->x;
    });
    return out;
}

// The one widget under root picked by text (see screens_labelled), or 0
// when none is or several are.
static inline int screens_find_label(int root, const char *text, const char *row = NULL)
{
    std::vector<int> found = screens_labelled(root, text, row);

    return found.size() == 1 ? found[0] : 0;
}

// Whether the focus is on the one widget of the current screen picked by
// text.
static inline bool screens_focused(const char *text)
{
    return gui_click() != 0 && gui_click() == screens_find_label(curr_state()->gui, text);
}

// The n-th of several (0 the first in reading order), or 0.
static inline int screens_find_nth_label(int root, const char *text, int n)
{
    std::vector<int> found = screens_labelled(root, text, NULL);

    return n >= 0 && n < (int) found.size() ? found[n] : 0;
}

// The selectable widget i places from the left (0 the leftmost) in the row
// of the label row: the smallest part of the tree that holds the label and
// selectable widgets. For choices that show no text, such as volumes.
static inline int screens_find_beside(int root, const char *row, int i)
{
    std::vector<screens_node> walk;

    screens_walk(root, -1, walk);

    std::vector<int> rows = screens_showing(walk, 0, row);

    if (rows.size() != 1)
        return 0;
    for (int a = walk[rows[0]].parent; a != -1; a = walk[a].parent)
    {
        std::vector<int> ids;

        for (int k = 0; k < (int) walk.size(); k++)
            if (screens_within(walk, k, a) && (gui_peek(walk[k].id)->type & GUI_SELECT))
                ids.push_back(walk[k].id);
        if (!ids.empty())
        {
            std::sort(ids.begin(), ids.end(),
                      [](int p, int q) { return gui_peek(p)->x < gui_peek(q)->x; });
            return i >= 0 && i < (int) ids.size() ? ids[i] : 0;
        }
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

// Focuses the widget picked by text on the current screen (with row, the
// one beside that label) and presses A, as a player picks it.
static inline int screens_choose_label(const char *text, const char *row = NULL)
{
    int id = screens_find_label(curr_state()->gui, text, row);

    EXPECT_NE(id, 0) << "no single widget shows '" << text << "'" << (row ? " beside " : "")
                     << (row ? row : "");
    gui_focus(id);
    return screens_press_a();
}

// The same for the n-th of several that show text (0 the first).
static inline int screens_choose_nth_label(const char *text, int n)
{
    int id = screens_find_nth_label(curr_state()->gui, text, n);

    EXPECT_NE(id, 0) << "no widget " << n << " shows '" << text << "'";
    gui_focus(id);
    return screens_press_a();
}

// The same for the widget i places from the left beside the label row.
static inline int screens_choose_beside(const char *row, int i)
{
    int id = screens_find_beside(curr_state()->gui, row, i);

    EXPECT_NE(id, 0) << "no widget " << i << " beside '" << row << "'";
    gui_focus(id);
    return screens_press_a();
}

#endif
