#include <stdlib.h>

#include <SDL.h>

#include "core/common.h"
#include "core/config.h"
#include "core/fs.h"
#include "game/game_draw.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "screens/st_level.h"
#include "screens/st_set.h"
#include "screens/st_shared.h"
#include "screens/st_start.h"
#include "screens/util.h"

#define START_BACK       -1
#define START_CHALLENGE  -2
#define START_LOCK_NO    -3
#define START_LOCK_YES   -4

#define GRID_ROWS 5
#define GRID_COLS 5

static struct
{
    int challenge_id;               // the "Challenge" button
    int shot_id;                    // the screenshot
    int file_id;                    // the level file label of cheat mode; 0 without
    int refocus;                    // 1 when the next build focuses focus again (score-next key)
    int focus;                      // the widget that had the focus before that build
} start;

static int is_level_token(int i)
{
    // Level tokens share one number space with the negative button tokens and with tokens flagged
    // by GUI_NULL, so both kinds are ruled out before i serves as a level index.
    return i >= 0 && !(i & GUI_NULL);
}

// The preview of the focused widget: the set's picture and tables over
// Back and Challenge, a level's over an open level (any level in cheat mode).
static void start_over(int id, int pulse)
{
    int i = gui_token(id);

    if (id == 0)
        return;
    if (pulse)
        gui_pulse(id, GUI_PULSE);

    if (i == START_BACK || i == START_CHALLENGE)
    {
        gui_set_image(start.shot_id, set_shot(curr_set()));
        set_score_board(set_coin_score(curr_set()), -1, set_time_score(curr_set()), -1, NULL, -1);
    }
    else if (is_level_token(i) && (level_opened(i) || config_cheat()))
    {
        gui_set_image(start.shot_id, level_shot(i));
        set_score_board(level_coin_score(i), -1, level_time_score(i), -1, level_goal_score(i), -1);
        if (start.file_id)
            gui_set_label(start.file_id, level_file(i));
    }
}

static int start_play(int i)
{
    return shared_level_music(progress_play(i)) ? goto_state(&st_level) : 1;
}

static int start_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case START_BACK:
        return goto_state(&st_set);

    case START_LOCK_NO:
    case START_LOCK_YES:
        config_set_d(CONFIG_LOCK_GOALS, i == START_LOCK_YES);
        return goto_state(&st_start);

    case START_CHALLENGE:
        if (config_cheat())
        {
            progress_init(curr_mode() == MODE_CHALLENGE ? MODE_NORMAL : MODE_CHALLENGE);
            gui_toggle(start.challenge_id);
            return 1;
        }

        progress_init(MODE_CHALLENGE);
        if (shared_level_music(progress_play(0)))
            return goto_state(&st_level);

        // Refused: the game stays the Normal one the screen shows.
        progress_init(MODE_NORMAL);
        return 1;

    case GUI_SCORE_COIN:
    case GUI_SCORE_TIME:
    case GUI_SCORE_GOAL:
        gui_score_set(i);
        return goto_state(&st_start);

    default:
        if (is_level_token(i))
            return start_play(i);
        break;
    }
    return 1;
}

static void level_cell(int pd, int i)
{
    int id;

    if (!level_exists(i))
    {
        gui_label(pd, " ", GUI_FONT_SMALL, GUI_CORNER_ALL, gui_blk, gui_blk);
        return;
    }

    // A level whose file did not load (the message named it) is shown
    // greyed and offered to no one.
    if (!level_loaded(i))
    {
        gui_label(pd, level_name(i), GUI_FONT_SMALL, GUI_CORNER_ALL, gui_gry, gui_gry);
        return;
    }

    if (!level_opened(i))
    {
        id = gui_label(pd, level_name(i), GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);

        if (config_cheat())
            gui_active(id, i, 0);
        return;
    }

    const float *c = level_bonus(i) ? gui_grn : gui_wht;

    if (level_completed(i))
        id = gui_label(pd, level_name(i), GUI_FONT_SMALL, GUI_CORNER_ALL, c, c);
    else
        id = gui_label(pd, level_name(i), GUI_FONT_SMALL, GUI_CORNER_ALL, gui_yel, c);

    gui_active(id, i, 0);
}

// Rows of five, levels 0 to 4 at the top; each row is made right to left.
static void level_grid(int pd)
{
    int id, jd;

    if (!(id = gui_varray(pd)))
        return;

    // Row 2, column 3 holds level 2 * 5 + 3 = 13. The top row is made in the order 4, 3, 2, 1, 0
    // and still reads 0 to 4 from the left.
    for (int r = 0; r < GRID_ROWS; r++)
        if ((jd = gui_harray(id)))
            for (int c = GRID_COLS - 1; c >= 0; c--)
                level_cell(jd, r * GRID_COLS + c);

    start.challenge_id = gui_state(id, "Challenge", GUI_FONT_SMALL, START_CHALLENGE,
                                   curr_mode() == MODE_CHALLENGE);
}

static void start_preview(int pd, int w, int h)
{
    int id;

    if (!config_cheat())
    {
        start.shot_id = gui_image(pd, set_shot(curr_set()), w * 7 / 16, h * 7 / 16);
        return;
    }

    if ((id = gui_vstack(pd)))
    {
        // The picture shrinks from 7/16 to 6/16 of the window, for example from 350 to 300 pixels
        // at a width of 800, and shares its column with the file label.
        start.shot_id = gui_image(id, set_shot(curr_set()), w * 6 / 16, h * 6 / 16);
        start.file_id = gui_label(id, " ", GUI_FONT_SMALL, GUI_CORNER_ALL, gui_yel, gui_red);
    }
}

static int start_enter(void)
{
    int w = config_get_d(CONFIG_WIDTH);
    int h = config_get_d(CONFIG_HEIGHT);
    int id, jd, kd;

    progress_init(MODE_NORMAL);

    start.challenge_id = 0;
    start.shot_id      = 0;
    start.file_id      = 0;

    if ((id = gui_vstack(0)))
    {
        if ((jd = gui_hstack(id)))
        {
            gui_label(jd, set_name(curr_set()), GUI_FONT_SMALL, GUI_CORNER_ALL, gui_yel, gui_red);
            gui_filler(jd);
            gui_start(jd, "Back", GUI_FONT_SMALL, START_BACK, 0);
        }

        gui_space(id);

        if ((jd = gui_harray(id)))
        {
            start_preview(jd, w, h);
            level_grid(jd);
        }

        gui_space(id);
        gui_score_board(id, GUI_SCORE_ALL, 0, 0);
        gui_space(id);

        if ((jd = gui_hstack(id)))
        {
            gui_filler(jd);

            if ((kd = gui_harray(jd)))
            {
                int lock = config_get_d(CONFIG_LOCK_GOALS);

                gui_state(kd, "   No   ", GUI_FONT_SMALL, START_LOCK_NO, lock == 0);
                gui_state(kd, "Yes", GUI_FONT_SMALL, START_LOCK_YES, lock == 1);
            }

            gui_space(jd);
            gui_label(jd, "Lock Goals of Completed Levels?", GUI_FONT_SMALL, GUI_CORNER_ALL,
                      NULL, NULL);
            gui_filler(jd);
        }

        gui_layout(id, 0, 0);
        set_score_board(NULL, -1, NULL, -1, NULL, -1);
    }

    audio_music_fade_to("bgm/inter.ogg", 0.5f);

    // Widgets are made in the same order every time: the id names the same
    // place in the new tree.
    if (start.refocus)
    {
        start.refocus = 0;
        gui_focus(start.focus);
        start_over(start.focus, 0);
    }
    return id;
}

static void start_point(int id, int x, int y, int dx, int dy)
{
    (void) dx;
    (void) dy;
    start_over(gui_point(id, x, y), 1);
}

static void start_stick(int id, int a, int v)
{
    int x = config_tst_d(CONFIG_JOYSTICK_AXIS_X, a) ? v : 0;
    int y = config_tst_d(CONFIG_JOYSTICK_AXIS_Y, a) ? v : 0;

    // Both axes go into one call, so a stick axis bound to neither passes 0, 0.
    start_over(gui_stick(id, x, y), 1);
}

// Cheat mode: pictures of every level of the set in a folder of their own.
static void start_snapshots(void)
{
    // The null pointer ends the variable argument list and is cast because a bare NULL may not be
    // passed as a pointer there. The string belongs to this function, which frees it below.
    char *dir = concat_string("Screenshots/shot-", set_id(curr_set()), (char *) NULL);

    if (!dir)
        return;

    fs_mkdir(dir);
    for (int i = 0; i < SET_LEVEL_MAX; i++)
        if (level_exists(i))
            level_snap(i, dir);
    free(dir);
}

static int start_keybd(int c, int d)
{
    if (!d)
        return 1;

    if (c == 'c' && config_cheat())
    {
        set_cheat();
        return goto_state(&st_start);
    }
    if (c == SDLK_F12 && config_cheat())
    {
        start_snapshots();
        return 1;
    }
    // The screen is built again with the other table around the widget
    // that had the focus.
    if (config_tst_d(CONFIG_KEY_SCORE_NEXT, c))
    {
        start.refocus = 1;
        start.focus   = gui_click();
        return start_action(gui_score_next(gui_score_get()));
    }
    return 1;
}

static int start_buttn(int b, int d)
{
    return shared_buttn(b, d, start_action, START_BACK);
}

screen_state st_start = {
    start_enter,
    shared_leave,
    shared_paint,
    shared_timer,
    start_point,
    start_stick,
    shared_angle,
    shared_click,
    start_keybd,
    start_buttn,
    0,
};
