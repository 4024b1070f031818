/*
 * Shows the intro of the current level and waits for the player. A left click or button A leads to
 * st_play_ready, the exit button stops the attempt and leads to st_over, and F12 opens a view of
 * the level without the GUI. Neither state steps the server, so the level stands still meanwhile.
 * The recording has to be opened before level_enter runs, because level_warn judges by demo_file()
 * whether the attempt is recorded.
 */
#include <stdio.h>

#include <SDL.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "game/game_server.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/gui.h"
#include "screens/st_level.h"
#include "screens/st_over.h"
#include "screens/st_play.h"
#include "screens/st_shared.h"

#define LEVEL_TEXT_MAX 512          // bytes of the title and subtitle texts

static struct
{
    int warned;                     // 1 once the player knows attempts go unrecorded
} level;

// An attempt the user directory would not take a replay of is played
// unrecorded; the player hears of it once, until a recording works again.
static int level_warn(void)
{
    // With attempts that fail, fail, record and fail again, the results are 1, 0, 0 and 1: the
    // working recording clears the flag, so the next failure is told anew.
    if (demo_file())
    {
        level.warned = 0;
        return 0;
    }
    if (level.warned)
        return 0;

    fprintf(stderr, "Failure to record replay '%s/%s%s': replays and scores cannot be saved\n",
            DEMO_DIR, DEMO_LAST, DEMO_EXT);
    level.warned = 1;
    return 1;
}

static int level_enter(void)
{
    const int i = curr_level();
    const int bonus = level_bonus(i);
    const char *msg = level_msg(i);
    const char *set = set_name(curr_set());
    char title[LEVEL_TEXT_MAX];
    char subtitle[LEVEL_TEXT_MAX];
    // Called once per entry and kept, because the call changes level.warned: a second call would
    // return 0 and the warning would never be shown.
    const int warn = level_warn();
    int id, jd, kd;

    // Both formats take exactly one string, so the choice between them is free. A missing name
    // becomes an empty string, and a text that is too long is cut to fit the buffer.
    snprintf(title, sizeof title, bonus ? "Bonus Level %s" : "Level %s",
             level_name(i) ? level_name(i) : "");

    if (curr_mode() == MODE_CHALLENGE)
        snprintf(subtitle, sizeof subtitle, "%s: %s", set ? set : "",
                 mode_to_str(MODE_CHALLENGE, 1));
    else
        snprintf(subtitle, sizeof subtitle, "%s", set ? set : "");

    if ((id = gui_vstack(0)))
    {
        if ((jd = gui_hstack(id)))
        {
            gui_filler(jd);

            if ((kd = gui_vstack(jd)))
            {
                if (bonus)
                    gui_label(kd, title, GUI_FONT_MEDIUM, GUI_CORNER_TOP, gui_wht, gui_grn);
                else
                    gui_label(kd, title, GUI_FONT_LARGE, GUI_CORNER_TOP, NULL, NULL);

                gui_label(kd, subtitle, GUI_FONT_SMALL, GUI_CORNER_BOTTOM, gui_wht, gui_wht);
            }
            gui_filler(jd);
        }

        gui_space(id);
        gui_multi(id, msg, GUI_FONT_SMALL, GUI_CORNER_ALL, gui_wht, gui_wht);

        if (warn)
        {
            gui_space(id);
            gui_label(id, "Replays and scores cannot be saved", GUI_FONT_SMALL, GUI_CORNER_ALL,
                      gui_red, gui_red);
        }
        gui_layout(id, 0, 0);
    }

    // The camera waits at the level's first view point.
    game_set_fly(1.0f, NULL);
    // Lets the client take up the view point just set, before the first paint. NULL stands where
    // the play-out behind the fall-out screen passes demo_file().
    game_client_step(NULL);

    return id;
}

static void level_timer(int id, float dt)
{
    (void) id;
    game_step_fade(dt);
}

static int level_click(int b, int d)
{
    // The click counts anywhere in the window, as the intro has no buttons to aim at. Only the
    // press acts, not the release.
    if (d && b == SDL_BUTTON_LEFT)
        return goto_state(&st_play_ready);
    return 1;
}

static int level_buttn(int b, int d)
{
    if (d)
    {
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
            return goto_state(&st_play_ready);

        // Nothing is booked: the replay keeps the empty result it was opened with.
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
        {
            progress_stop();
            return goto_state(&st_over);
        }
    }
    return 1;
}

static int level_keybd(int c, int d)
{
    if (d && c == SDLK_F12)
        return goto_state(&st_poser);
    return 1;
}

// The pose view: the level alone, from the intro's view point.

static void poser_paint(int id, float t)
{
    (void) id;
    game_draw(POSE_LEVEL, t);
}

static int poser_buttn(int b, int d)
{
    // Going back enters st_level anew, so level_enter builds the intro again and resets the
    // camera.
    if (d && config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
        return goto_state(&st_level);
    return 1;
}

screen_state st_level = {
    level_enter,
    shared_leave,
    shared_paint,
    level_timer,
    NULL,
    NULL,
    NULL,
    level_click,
    level_keybd,
    level_buttn,
    0,
};

screen_state st_poser = {
    NULL,
    NULL,
    poser_paint,
    NULL,
    NULL,
    NULL,
    NULL,
    NULL,
    NULL,
    poser_buttn,
    0,
};
