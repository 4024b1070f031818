#ifndef GUI_FIXTURE_H
#define GUI_FIXTURE_H

// Fixtures of the GUI tests. A bare table has no window and no font: trees
// of containers, fillers and spaces lay out, take the focus and answer keys
// without any GL object, since only text, pictures, counters and clocks
// make some. A windowed table has the game's font from the data directory.

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/gui.h"
#include "support/render_gl.h"

// A table for a window of w x h pixels that does not exist. gui_init says
// on stderr that it has no font; the text is returned.
static inline std::string gui_open_bare(int w, int h)
{
    static int fs_started;

    if (!fs_started)
        fs_started = fs_init("/proc/self/exe");
    config_init();
    config_set_d(CONFIG_WIDTH, w);
    config_set_d(CONFIG_HEIGHT, h);

    // What an earlier case left in the table goes first, while its context
    // (if any) still stands.
    gui_free();

    testing::internal::CaptureStderr();
    gui_init();

    // The pointer and the stick outlive gui_init: every case starts them as
    // a new process would, the pointer at (0, 0) and both axes armed.
    gui_point(0, 0, 0);
    gui_stick(0, 1, 1);
    return testing::internal::GetCapturedStderr();
}

// A table with the game's font over a real w x h window.
static inline bool gui_open_window(int w, int h)
{
    gui_free();
    if (!render_open(w, h, TEST_DATA_DIR))
        return false;
    config_set_d(CONFIG_TEXTURES, 1);
    gui_init();
    return true;
}

// Builds a tree from a description like "varray(space hstack(filler
// select))": words harray, varray, hstack, vstack, filler, space, and select
// (a space made selectable whose token is its creation index), children in
// creation order. Returns every id in creation order, the root first.
struct gui_desc_parser
{
    const char *p;
    std::vector<int> ids;

    void skip(void)
    {
        while (*p == ' ')
            p++;
    }

    void node(int pd)
    {
        std::string word;

        skip();
        while (isalpha((unsigned char) *p))
            word += *p++;

        int id = 0;
        if      (word == "harray") id = gui_harray(pd);
        else if (word == "varray") id = gui_varray(pd);
        else if (word == "hstack") id = gui_hstack(pd);
        else if (word == "vstack") id = gui_vstack(pd);
        else if (word == "filler") id = gui_filler(pd);
        else if (word == "space")  id = gui_space(pd);
        else if (word == "select")
        {
            id = gui_space(pd);
            gui_active(id, (int) ids.size(), 0);
        }
        else
            ADD_FAILURE() << "unknown word '" << word << "' before: " << p;
        ids.push_back(id);

        skip();
        if (*p == '(')
        {
            p++;
            for (skip(); *p && *p != ')'; skip())
                node(id);
            if (*p == ')')
                p++;
        }
    }
};

static inline std::vector<int> gui_build(const char *desc)
{
    gui_desc_parser parser = { desc, {} };

    parser.node(0);
    return parser.ids;
}

struct gui_box { int x, y, w, h; };

static inline bool operator==(const gui_box &a, const gui_box &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static inline std::ostream &operator<<(std::ostream &o, const gui_box &b)
{
    return o << "{" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
}

static inline gui_box gui_box_of(int id)
{
    const widget_rec *w = gui_peek(id);

    return w ? gui_box{ w->x, w->y, w->w, w->h } : gui_box{ -1, -1, -1, -1 };
}

// The centre of a widget, where the pointer goes to click it.
static inline void gui_centre(int id, int *x, int *y)
{
    gui_box b = gui_box_of(id);

    *x = b.x + b.w / 2;
    *y = b.y + b.h / 2;
}

// The token of the focused widget, -1 when nothing has the focus.
static inline int gui_focused_token(void)
{
    int id = gui_click();

    return id ? gui_token(id) : -1;
}

#endif
