#ifndef REPLAY_FIXTURE_H
#define REPLAY_FIXTURE_H

// Fixtures of the replay screens' tests: replays made by the replay maker
// from scripts of timed inputs into the scratch user directory, copies of
// them under other names, and lookups in the widget trees the screens build.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/demo.h"
#include "game/game_client.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens_fixture.h"
#include "script.h"

// Short attempts on a level of the data: one that gives up at once, and
// one that rolls off the edge after collecting a coin.
#define REPLAY_ABORTED  "level map-hard/01.sol\nplayer Ann\nat 0.5 end\n"
#define REPLAY_FALL_OUT "level map-hard/01.sol\nplayer Bea\nat 0 tilt 10 0\nat 2 tilt 0 -10\n"

// Host path of replay name in the scratch user directory.
static inline std::string replay_host(const std::string &name)
{
    return render_scratch() + "/" DEMO_DIR "/" + name + DEMO_EXT;
}

static inline bool replay_on_disk(const std::string &name)
{
    return std::filesystem::exists(replay_host(name));
}

static inline std::string replay_bytes(const std::string &host)
{
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plays the script's attempt through the replay maker and keeps it as the
// replay name.
static inline script_result replay_make(const char *name, const char *text)
{
    script        s;
    script_result res = {};
    char          err[SCRIPT_ERROR_MAX] = "";

    EXPECT_EQ(script_parse(&s, text, name, err), 1) << err;
    EXPECT_EQ(script_record(&s, name, &res, err), 1) << err;

    // The maker plays without GL objects, which the screens would draw:
    // the client is left empty, with its GL objects on again.
    game_client_free();
    game_client_gl(1);
    return res;
}

// Copies replay from (a name, or a host path when it holds a "/") as each
// of the names.
static inline void replay_copy(const std::string &from, const std::vector<std::string> &names)
{
    const std::string src = from.find('/') == std::string::npos ? replay_host(from) : from;

    std::filesystem::create_directories(render_scratch() + "/" DEMO_DIR);
    for (const std::string &n : names)
        if (replay_host(n) != src)
            std::filesystem::copy_file(src, replay_host(n),
                                       std::filesystem::copy_options::overwrite_existing);
}

// Names r01, r02, ... rN, which the folder lists in this order.
static inline std::vector<std::string> replay_names(int n)
{
    std::vector<std::string> names;
    char buf[16];

    for (int i = 1; i <= n; i++)
    {
        snprintf(buf, sizeof (buf), "r%02d", i);
        names.push_back(buf);
    }
    return names;
}

// The first widget under id, in creation order (top to bottom, left to
// right), for which pred holds; 0 for none.
template <class P> static inline int replay_find(int id, P pred)
{
    const widget_rec *w = gui_peek(id);
    std::vector<int> kids;

    if (!w)
        return 0;
    if (pred(id, w))
        return id;

    for (int c = w->car; c; c = gui_peek(c) ? gui_peek(c)->cdr : 0)
        kids.push_back(c);

    for (auto k = kids.rbegin(); k != kids.rend(); ++k)
        if (int found = replay_find(*k, pred))
            return found;
    return 0;
}

// The first label of the current screen that shows text in size.
static inline int replay_label(const char *text, int size = GUI_FONT_SMALL)
{
    return replay_find(curr_state()->gui, [&](int id, const widget_rec *w) {
        return (w->type & ~GUI_SELECT) == GUI_LABEL && screens_label_is(id, text, size);
    });
}

// The token of the focused widget, or -1000 with nothing focused.
static inline int replay_focus_token(void)
{
    return gui_click() ? gui_token(gui_click()) : -1000;
}

// Timer steps until the current screen is no longer s, at most limit;
// gives the steps run.
static inline int replay_steps_while(screen_state *s, int limit)
{
    int n = 0;

    while (curr_state() == s && n < limit)
    {
        st_timer(0.011111111f);
        n++;
    }
    return n;
}

#endif
