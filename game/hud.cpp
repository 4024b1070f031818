/*
 * Builds the on-screen widgets, copies the game's current values into them and paints them. The
 * widgets themselves hold the last value shown: an update compares that with the present one,
 * writes the difference and derives sounds and pulses from its direction. hud_init must come
 * before the other calls, and hud_free clears the ids it made. hud_timer updates the values before
 * it advances the animations, while painting changes nothing. The camera-mode label runs on its
 * own countdown, so it can be stepped and painted apart from the rest.
 */
#include "game/hud.h"

#include <string.h>

#include "core/config.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/progress.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/video.h"

#define HUD_VIEW_TIME 2.0f          // seconds the camera-mode label stays

static struct
{
    int Rhud_id;                    // right panel: coins and goal
    int Lhud_id;                    // left panel: balls and score, Challenge only
    int time_id;                    // clock
    int view_id;                    // camera-mode label
    int fps_id;                     // frame counter

    int coin_id;                    // counters inside the panels
    int goal_id;
    int ball_id;
    int scor_id;

    // Zero after hud_init, so the label stays hidden until hud_view_pulse runs.
    float view_timer;               // seconds the camera-mode label is still shown
} hud;

// The longest camera-mode name, the first of equal lengths, so that the
// label has room for every name.
static const char *longest_view(void)
{
    const char *s = view_to_str(0);

    for (int c = 1; c <= CAMERA_TOP_DOWN; c++)
        if (strlen(view_to_str(c)) > strlen(s))
            s = view_to_str(c);
    return s;
}

void hud_init(void)
{
    const float *c = gui_wht;
    int id;

    // Clears the ids first, so a widget that cannot be made leaves 0 in its field and its layout
    // is skipped.
    memset(&hud, 0, sizeof (hud));

    if ((hud.Rhud_id = gui_hstack(0)))
    {
        if ((id = gui_vstack(hud.Rhud_id)))
        {
            gui_label(id, "Coins", GUI_FONT_SMALL, GUI_CORNER_NONE, c, c);
            gui_label(id, "Goal",  GUI_FONT_SMALL, GUI_CORNER_NONE, c, c);
        }
        if ((id = gui_vstack(hud.Rhud_id)))
        {
            hud.coin_id = gui_count(id, 100, GUI_FONT_SMALL, GUI_CORNER_TOP_LEFT);
            hud.goal_id = gui_count(id, 10,  GUI_FONT_SMALL, GUI_CORNER_NONE);
        }
        gui_layout(hud.Rhud_id, +1, -1);
    }

    if ((hud.Lhud_id = gui_hstack(0)))
    {
        // The counters come before their captions here, the reverse of the right panel.
        if ((id = gui_vstack(hud.Lhud_id)))
        {
            hud.ball_id = gui_count(id, 10,   GUI_FONT_SMALL, GUI_CORNER_TOP_RIGHT);
            hud.scor_id = gui_count(id, 1000, GUI_FONT_SMALL, GUI_CORNER_NONE);
        }
        if ((id = gui_vstack(hud.Lhud_id)))
        {
            gui_label(id, "Balls", GUI_FONT_SMALL, GUI_CORNER_NONE, c, c);
            gui_label(id, "Score", GUI_FONT_SMALL, GUI_CORNER_NONE, c, c);
        }
        gui_layout(hud.Lhud_id, -1, -1);
    }

    if ((hud.time_id = gui_clock(0, 59999, GUI_FONT_MEDIUM, GUI_CORNER_TOP)))
        gui_layout(hud.time_id, 0, -1);

    if ((hud.view_id = gui_label(0, longest_view(), GUI_FONT_SMALL, GUI_CORNER_BOTTOM_LEFT, c, c)))
        gui_layout(hud.view_id, +1, +1);

    if ((hud.fps_id = gui_count(0, 1000, GUI_FONT_SMALL, GUI_CORNER_BOTTOM_RIGHT)))
        gui_layout(hud.fps_id, -1, +1);
}

void hud_free(void)
{
    gui_delete(hud.Rhud_id);
    gui_delete(hud.Lhud_id);
    gui_delete(hud.time_id);
    gui_delete(hud.view_id);
    gui_delete(hud.fps_id);

    // Drops the deleted ids along with any label time still running.
    memset(&hud, 0, sizeof (hud));
}

void hud_paint(void)
{
    if (curr_mode() == MODE_CHALLENGE)
        gui_paint(hud.Lhud_id);

    gui_paint(hud.Rhud_id);
    gui_paint(hud.time_id);

    if (config_get_d(CONFIG_FPS))
        gui_paint(hud.fps_id);

    hud_view_paint();
}

// The pulse of a counter for a gain of g coins.
static float coin_pulse(int g)
{
    // A gain of 1 to 4 gives 1.25, 5 to 9 gives 1.5, and 10 or more gives 2.0.
    return g >= 10 ? 2.0f : g <= 4 ? 1.25f : 1.5f;
}

// Sounds need a falling clock and a non-zero pulse. On entering a screen with pulse 0, a jump from
// 5000 to 900 therefore changes the digits silently.
static void update_clock(int pulse)
{
    int clock = curr_clock();
    int old   = gui_value(hud.time_id);

    // A clock counting up for long would outrun the digits.
    if (clock > GUI_CLOCK_MAX)
        clock = GUI_CLOCK_MAX;

    // Compared after the clamp, so a clock held at the maximum counts as unchanged.
    if (clock == old)
        return;

    gui_set_clock(hud.time_id, clock);

    // The last ten seconds of a countdown tick every second and, in the
    // last five, tock every half second between.
    if (clock < old && pulse && clock <= 1000)
    {
        // Integer division finds the crossing of a whole second even when an update skips
        // hundredths: 1001 to 999 gives 9 < 10 and ticks, while 999 to 998 gives 9 twice and stays
        // silent.
        if (clock / 100 < old / 100)
        {
            audio_play("snd/tick.ogg", 1.0f);
            gui_pulse(hud.time_id, 1.5f);
        }
        else if (clock <= 499 && clock / 50 < old / 50)
        {
            // Reached only when no whole second was crossed, so tick and tock never sound
            // together. From 451 to 449 the seconds stay at 4 but the half seconds go from 9 to 8.
            audio_play("snd/tock.ogg", 1.0f);
            gui_pulse(hud.time_id, 1.25f);
        }
    }
}

void hud_update(int pulse)
{
    const int coins = curr_coins();
    const int goal  = curr_goal();
    int old;

    // Entering a screen: no pulse left over from before.
    if (!pulse)
    {
        gui_pulse(hud.ball_id, 0.0f);
        gui_pulse(hud.time_id, 0.0f);
        gui_pulse(hud.coin_id, 0.0f);
    }

    update_clock(pulse);

    if (curr_mode() == MODE_CHALLENGE)
    {
        if (gui_value(hud.ball_id) != curr_balls())
            gui_set_count(hud.ball_id, curr_balls());
        if (gui_value(hud.scor_id) != curr_score())
            gui_set_count(hud.scor_id, curr_score());
    }

    // The old count is read before it is overwritten, since the size of the gain sets the pulse. A
    // falling count is shown without one.
    if ((old = gui_value(hud.coin_id)) != coins)
    {
        gui_set_count(hud.coin_id, coins);

        if (pulse && coins - old > 0)
        {
            gui_pulse(hud.coin_id, coin_pulse(coins - old));
            if (goal > 0)
                gui_pulse(hud.goal_id, coin_pulse(coins - old));
        }
    }

    if ((old = gui_value(hud.goal_id)) != goal)
    {
        gui_set_count(hud.goal_id, goal);

        // Marks the moment the last needed coin is taken. The coin branch above skips the goal
        // counter at 0, leaving this stronger pulse to stand alone.
        if (pulse && goal == 0 && old > 0)
            gui_pulse(hud.goal_id, 2.0f);
    }

    if (config_get_d(CONFIG_FPS))
        gui_set_count(hud.fps_id, video_perf());
}

void hud_timer(float dt)
{
    hud_update(1);

    gui_timer(hud.Rhud_id, dt);
    gui_timer(hud.Lhud_id, dt);
    gui_timer(hud.time_id, dt);

    hud_view_timer(dt);
}

void hud_view_pulse(int c)
{
    gui_set_label(hud.view_id, view_to_str(c));
    gui_pulse(hud.view_id, 1.2f);
    // Restarts the full time on each change, so quick switching keeps the label up.
    hud.view_timer = HUD_VIEW_TIME;
}

void hud_view_timer(float dt)
{
    // Runs on below zero; painting tests only for a value above it.
    hud.view_timer -= dt;
    gui_timer(hud.view_id, dt);
}

void hud_view_paint(void)
{
    if (hud.view_timer > 0.0f)
        gui_paint(hud.view_id);
}
