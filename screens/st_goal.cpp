#include <stdio.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_client.h"
#include "game/game_server.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "screens/st_done.h"
#include "screens/st_goal.h"
#include "screens/st_level.h"
#include "screens/st_name.h"
#include "screens/st_over.h"
#include "screens/st_save.h"
#include "screens/st_shared.h"
#include "screens/st_start.h"
#include "screens/util.h"

#define GOAL_NEXT   1
#define GOAL_SAME   2
#define GOAL_SAVE   3
#define GOAL_BACK   4
#define GOAL_DONE   5               // the Challenge game has finished the set
#define GOAL_LAST   7               // the last level of a Normal game

#define GOAL_EXTRA     1.0f         // seconds the game runs on behind the screen
#define GOAL_COIN_STEP 0.05f        // seconds between two coins counted into the score

static struct
{
    float t;                        // seconds since the last coin was counted
    int   coins_id;                 // Challenge counters, 0 outside Challenge mode
    int   score_id;
    int   balls_id;
} goal;

static void goal_timer(int id, float dt);

static int goal_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case GOAL_NEXT:
        // A level that cannot start leaves nothing to retry here.
        return goto_state(shared_level_music(progress_next()) ? &st_level : &st_over);

    case GOAL_SAME:
        return goto_state(shared_level_music(progress_same()) ? &st_level : &st_over);

    case GOAL_SAVE:
        progress_stop();
        return goto_save(&st_goal, &st_goal);

    case GOAL_BACK:
        progress_stop();
        return goto_state(&st_over);

    case GOAL_DONE:
        progress_stop();
        progress_exit();
        return goto_state(&st_done);

    case GOAL_LAST:
        progress_stop();
        return goto_state(&st_start);

    case GUI_NAME:
        progress_stop();
        return goto_name(&st_goal, &st_goal, 0);

    // Built again with the end of the level stopped.
    case GUI_SCORE_COIN:
    case GUI_SCORE_TIME:
    case GUI_SCORE_GOAL:
        gui_score_set(i);
        return goto_state(&st_goal);
    }
    return 1;
}

// The Challenge counters: balls, score and the level's coins, from the
// values before the level unless the count has already run.
static void goal_counters(int pd, int resume)
{
    int coins = curr_coins();
    int score = curr_score() - coins;
    int balls = curr_balls();
    char text[64];
    int jd, kd, ld, md;

    if (resume)
    {
        coins = 0;
        score = curr_score();
    }
    else
        balls -= progress_reward_balls(score, curr_score());

    snprintf(text, sizeof text, curr_bonus() == 1 ? "%d new bonus level" : "%d new bonus levels",
             curr_bonus());

    if (!(jd = gui_hstack(pd)))
        return;

    gui_filler(jd);

    if ((kd = gui_vstack(jd)))
    {
        if ((ld = gui_hstack(kd)))
        {
            if ((md = gui_harray(ld)))
            {
                goal.balls_id = gui_count(md, 100, GUI_FONT_MEDIUM, GUI_CORNER_TOP_RIGHT);
                gui_label(md, "Balls", GUI_FONT_SMALL, 0, gui_wht, gui_wht);
            }
            if ((md = gui_harray(ld)))
            {
                goal.score_id = gui_count(md, 1000, GUI_FONT_MEDIUM, 0);
                gui_label(md, "Score", GUI_FONT_SMALL, 0, gui_wht, gui_wht);
            }
            if ((md = gui_harray(ld)))
            {
                goal.coins_id = gui_count(md, 100, GUI_FONT_MEDIUM, 0);
                gui_label(md, "Coins", GUI_FONT_SMALL, GUI_CORNER_TOP_LEFT, gui_wht, gui_wht);
            }

            gui_set_count(goal.balls_id, balls);
            gui_set_count(goal.score_id, score);
            gui_set_count(goal.coins_id, coins);
        }
        gui_label(kd, text, GUI_FONT_SMALL, GUI_CORNER_BOTTOM, NULL, NULL);
    }
    gui_filler(jd);
}

static void goal_buttons(int pd)
{
    int jd;

    if (!(jd = gui_harray(pd)))
        return;

    if (progress_done())
        gui_start(jd, "Finish", GUI_FONT_SMALL, GOAL_DONE, 0);
    else if (progress_last())
        gui_start(jd, "Finish", GUI_FONT_SMALL, GOAL_LAST, 0);

    if (progress_next_avail())
        gui_start(jd, "Next Level", GUI_FONT_SMALL, GOAL_NEXT, 0);
    if (progress_same_avail())
        gui_start(jd, "Retry Level", GUI_FONT_SMALL, GOAL_SAME, 0);
    if (demo_saved())
        gui_state(jd, "Save Replay", GUI_FONT_SMALL, GOAL_SAVE, 0);
}

// Back from the replay name or the player name, or built again for another
// table, the screen comes back with the end of the level already run.
static int goal_enter(void)
{
    const int i = curr_level();
    const int high = progress_lvl_high();
    const int resume = resume_state() != NULL;
    int id, td = 0;

    // A fresh end of a level runs the level's end again.
    if (!resume)
        st_goal.timer = goal_timer;

    if (resume_state() == &st_name)
        progress_rename(0);

    goal.coins_id = 0;
    goal.score_id = 0;
    goal.balls_id = 0;

    if ((id = gui_vstack(0)))
    {
        if (high)
            td = gui_label(id, "New Record", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_grn, gui_grn);
        else
            td = gui_label(id, "GOAL", GUI_FONT_LARGE, GUI_CORNER_ALL, gui_blu, gui_grn);

        gui_space(id);

        if (curr_mode() == MODE_CHALLENGE)
        {
            goal_counters(id, resume);
            gui_space(id);
        }

        gui_score_board(id, GUI_SCORE_ALL, 1, high);
        gui_space(id);
        goal_buttons(id);

        if (!resume)
            gui_pulse(td, GUI_PULSE);

        gui_layout(id, 0, 0);
    }

    set_score_board(level_coin_score(i), progress_coin_rank(),
                    level_time_score(i), progress_time_rank(),
                    level_goal_score(i), progress_goal_rank());

    audio_music_fade_out(2.0f);
    video_clr_grab();
    return id;
}

// A screen left for one that comes back gets only the GUI timer: no more
// simulation into the closed replay, no second count of the coins.
static void goal_leave(int id)
{
    st_goal.timer = resume_state() ? shared_timer : goal_timer;
    gui_delete(id);
}

static void goal_count_coin(void)
{
    const int coins = gui_value(goal.coins_id);

    if (coins > 0)
    {
        const int score = gui_value(goal.score_id) + 1;

        gui_set_count(goal.coins_id, coins - 1);
        gui_set_count(goal.score_id, score);
        gui_pulse(goal.coins_id, 1.1f);
        gui_pulse(goal.score_id, 1.1f);

        if (progress_reward_ball(score))
        {
            gui_set_count(goal.balls_id, gui_value(goal.balls_id) + 1);
            gui_pulse(goal.balls_id, 2.0f);
            audio_play("snd/ball.ogg", 1.0f);
        }
    }
    goal.t = 0.0f;
}

static void goal_timer(int id, float dt)
{
    goal.t += dt;

    // The ball rises out of the goal, and the replay records it.
    if (time_state() < GOAL_EXTRA)
    {
        game_server_step(dt);
        game_client_step(demo_file());
    }
    else if (goal.t > GOAL_COIN_STEP && goal.coins_id)
        goal_count_coin();

    gui_timer(id, dt);
}

static int goal_buttn(int b, int d)
{
    return shared_buttn(b, d, goal_action, GOAL_BACK);
}

static int goal_keybd(int c, int d)
{
    if (d)
    {
        if (config_tst_d(CONFIG_KEY_SCORE_NEXT, c))
            return goal_action(gui_score_next(gui_score_get()));
        if (config_tst_d(CONFIG_KEY_RESTART, c) && progress_same_avail())
            return goal_action(GOAL_SAME);
    }
    return 1;
}

screen_state st_goal = {
    goal_enter,
    goal_leave,
    shared_paint,
    goal_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    goal_keybd,
    goal_buttn,
    0,
};
