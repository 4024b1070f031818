/*
 * Offers the ways on from a level that ended without a goal, while the level runs on for a moment
 * behind the menu. fall_out_gui gives each button a token, and a press goes through fall_out_press
 * to fall_out_action, which turns the token into the next state. These functions also serve
 * another screen, so saving a replay returns to curr_state() and not to a fixed screen. The timer
 * slot of st_fall_out changes between entries and decides whether the level still runs.
 */
#include <stddef.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_client.h"
#include "game/game_server.h"
#include "game/progress.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "screens/st_fall_out.h"
#include "screens/st_level.h"
#include "screens/st_over.h"
#include "screens/st_play.h"
#include "screens/st_save.h"
#include "screens/st_shared.h"

#define FALL_NEXT 1
#define FALL_SAME 2
#define FALL_SAVE 3
#define FALL_BACK 4
#define FALL_EXIT 5                 // a Challenge game with no ball left

#define FALL_EXTRA 2.0f             // seconds the ball goes on falling behind the screen

static void fall_out_timer(int id, float dt);

static int fall_out_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case FALL_NEXT:
        // A level that cannot start leaves nothing to retry here.
        return goto_state(shared_level_music(progress_next()) ? &st_level : &st_over);

    case FALL_SAME:
        return goto_state(shared_level_music(progress_same()) ? &st_level : &st_over);

    // The replay name comes back to this screen, fall-out or time-out.
    case FALL_SAVE:
        progress_stop();
        return goto_save(curr_state(), curr_state());

    case FALL_BACK:
    case FALL_EXIT:
        progress_stop();
        return goto_state(&st_over);
    }
    return 1;
}

int fall_out_gui(const char *title)
{
    int id, jd, td;

    if ((id = gui_vstack(0)))
    {
        td = gui_label(id, title, GUI_FONT_LARGE, GUI_CORNER_ALL, gui_gry, gui_red);
        gui_space(id);

        if ((jd = gui_harray(id)))
        {
            // Without this button the exit button of the pad still works: fall_out_press hands it
            // on as FALL_BACK, which fall_out_action treats like FALL_EXIT.
            if (progress_dead())
                gui_start(jd, "Exit", GUI_FONT_SMALL, FALL_EXIT, 0);
            if (progress_next_avail())
                gui_start(jd, "Next Level", GUI_FONT_SMALL, FALL_NEXT, 0);
            if (progress_same_avail())
                gui_start(jd, "Retry Level", GUI_FONT_SMALL, FALL_SAME, 0);
            if (demo_saved())
                gui_state(jd, "Save Replay", GUI_FONT_SMALL, FALL_SAVE, 0);
        }
        gui_space(id);

        gui_pulse(td, GUI_PULSE);
        gui_layout(id, 0, 0);
    }

    audio_music_fade_out(2.0f);
    video_clr_grab();
    return id;
}

int fall_out_press(int b, int d)
{
    return shared_buttn(b, d, fall_out_action, FALL_BACK);
}

int fall_out_restart(int c, int d)
{
    // The same test that puts "Retry Level" in the menu guards the key. The button leads to the
    // intro in st_level, the key skips it.
    if (d && config_tst_d(CONFIG_KEY_RESTART, c) && progress_same_avail())
        return goto_state(shared_level_music(progress_same()) ? &st_play_ready : &st_over);
    return 1;
}

static int fall_out_enter(void)
{
    // A fresh end of a level runs the level's end again.
    if (!resume_state())
        st_fall_out.timer = fall_out_timer;

    return fall_out_gui("Fall-out!");
}

// Coming back from the replay name, only the GUI timer runs: the replay
// is closed.
static void fall_out_leave(int id)
{
    // Chosen on the way out, so the right timer is already in the table when the screen is entered
    // again.
    st_fall_out.timer = resume_state() ? shared_timer : fall_out_timer;
    gui_delete(id);
}

static void fall_out_timer(int id, float dt)
{
    // The server moves the ball first, then the client takes up that step with demo_file() as its
    // recording. At 1.99 seconds both still step; from 2.0 on only the GUI does.
    if (time_state() < FALL_EXTRA)
    {
        game_server_step(dt);
        game_client_step(demo_file());
    }
    gui_timer(id, dt);
}

static int fall_out_buttn(int b, int d)
{
    return fall_out_press(b, d);
}

static int fall_out_keybd(int c, int d)
{
    return fall_out_restart(c, d);
}

screen_state st_fall_out = {
    fall_out_enter,
    fall_out_leave,
    shared_paint,
    fall_out_timer,
    shared_point,
    shared_stick,
    NULL,
    shared_click,
    fall_out_keybd,
    fall_out_buttn,
    0,
};
