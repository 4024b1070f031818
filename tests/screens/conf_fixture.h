#ifndef CONF_FIXTURE_H
#define CONF_FIXTURE_H

// Fixture of the options screens' tests: the null screen's passages counted
// around its real handlers, and the video calls the screens make recorded
// and passed on to the real ones, or failed on request.

#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "presentation/gui.h"
#include "presentation/state.h"
#include "presentation/video.h"
#include "screens/st_conf.h"
#include "screens/st_title.h"
#include "screens_fixture.h"

struct conf_video_call
{
    int f, w, h;
};

inline int  conf_null_enters;       // null screen entries since the count was reset
inline int  conf_null_leaves;
inline int  conf_init_calls;        // video_init calls made by the screens
inline bool conf_video_fails;       // the next video calls fail
inline std::vector<conf_video_call> conf_mode_calls;

inline int (*conf_real_null_enter)(void);
inline void (*conf_real_null_leave)(int);

inline int conf_counting_null_enter(void)
{
    conf_null_enters++;
    return conf_real_null_enter();
}

inline void conf_counting_null_leave(int id)
{
    conf_null_leaves++;
    conf_real_null_leave(id);
}

inline int conf_recording_video_mode(int f, int w, int h)
{
    conf_mode_calls.push_back({ f, w, h });
    return conf_video_fails ? 0 : video_mode(f, w, h);
}

inline int conf_recording_video_init(const char *title, const char *icon)
{
    conf_init_calls++;
    return conf_video_fails ? 0 : video_init(title, icon);
}

class ConfScreens : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screens_open());

        conf_null_enters = 0;
        conf_null_leaves = 0;
        conf_init_calls  = 0;
        conf_video_fails = false;
        conf_mode_calls.clear();

        conf_real_null_enter = st_null.enter;
        conf_real_null_leave = st_null.leave;
        st_null.enter   = conf_counting_null_enter;
        st_null.leave   = conf_counting_null_leave;
        conf_video_mode = conf_recording_video_mode;
        conf_video_init = conf_recording_video_init;
    }

    void TearDown() override
    {
        st_null.enter   = conf_real_null_enter;
        st_null.leave   = conf_real_null_leave;
        conf_video_mode = video_mode;
        conf_video_init = video_init;

        goto_state(&st_null);
        SDL_Quit();
    }

    // Goes from the title to screen s as the player does, painted once, and
    // starts counting the null screen's passages from there.
    static void enter(screen_state *s)
    {
        goto_state(&st_title);
        goto_state(&st_conf);
        if (s != &st_conf)
            goto_state(s);
        screens_frame();

        conf_null_enters = 0;
        conf_null_leaves = 0;
        conf_init_calls  = 0;
        conf_mode_calls.clear();
    }

    // The widget of the current screen that shows label (with row, the one
    // beside that label), and the one i places from the left beside row.
    static int choice(const char *label, const char *row = NULL)
    {
        return screens_find_label(curr_state()->gui, label, row);
    }

    static int beside(const char *row, int i)
    {
        return screens_find_beside(curr_state()->gui, row, i);
    }

    // Whether no widget is left: the null screen is current with nothing
    // built for a window.
    static bool no_widgets(void)
    {
        for (int id = 1; id < GUI_MAX_WIDGETS; id++)
            if (gui_peek(id))
                return false;
        return true;
    }
};

#endif
