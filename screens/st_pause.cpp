/*
 * Halts the audio device and offers Quit, Continue and, where progress_same_avail allows it,
 * Restart on top of the interrupted screen. goto_pause pushes st_pause and raises pause.paused;
 * keys and buttons end in pause_action, which unwinds it again. The flag outlives Continue on
 * purpose, because the play screens look at it or clear it when they are entered again.
 */
#include <stddef.h>

#include <SDL.h>

#include "core/config.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/hud.h"
#include "game/progress.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "screens/st_over.h"
#include "screens/st_pause.h"
#include "screens/st_play.h"
#include "screens/st_shared.h"

#define PAUSE_CONTINUE 1
#define PAUSE_RESTART  2
#define PAUSE_QUIT     3

static struct
{
    int paused;                     // 1 from goto_pause until play resumes, restarts or is quit
} pause;

// Continue returns to the screen paused. Once paused, the pause screen is
// not opened over itself.
int goto_pause(void)
{
    if (push_state(&st_pause, curr_state(), curr_state()))
        pause.paused = 1;
    return 1;
}

int is_paused(void)
{
    return pause.paused;
}

void clear_pause(void)
{
    pause.paused = 0;
}

static int pause_action(int i)
{
    // Heard once the device runs again.
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case PAUSE_CONTINUE:
        // pause.paused stays 1 here: play_loop_enter finds it through is_paused, resumes without a
        // fresh start and clears it.
        SDL_PauseAudio(0);
        video_set_grab(0);
        pop_state(1);
        return 1;

    case PAUSE_RESTART:
        // The flag must fall before the ready screen follows, or play would later be taken for a
        // resumed one.
        if (shared_level_music(progress_same()))
        {
            pause.paused = 0;
            SDL_PauseAudio(0);
            video_set_grab(1);
            return goto_state(&st_play_ready);
        }

        // Play continued from here is not recorded; with the level gone
        // there is nothing to continue.
        if (!game_client_loaded())
        {
            pause.paused = 0;
            SDL_PauseAudio(0);
            return goto_state(&st_over);
        }
        // The level is still loaded, so the pause screen stays up, the device stays halted and
        // Continue still works.
        return 1;

    case PAUSE_QUIT:
        progress_stat(STATUS_NONE);
        progress_stop();
        pause.paused = 0;
        SDL_PauseAudio(0);
        audio_music_stop();
        return goto_state(&st_over);
    }
    return 1;
}

static int pause_enter(void)
{
    int id, jd, td;

    video_clr_grab();
    SDL_PauseAudio(1);

    if ((id = gui_vstack(0)))
    {
        td = gui_label(id, "Paused", GUI_FONT_LARGE, GUI_CORNER_ALL, NULL, NULL);
        gui_space(id);

        if ((jd = gui_harray(id)))
        {
            gui_state(jd, "Quit", GUI_FONT_SMALL, PAUSE_QUIT, 0);

            if (progress_same_avail())
                gui_state(jd, "Restart", GUI_FONT_SMALL, PAUSE_RESTART, 0);

            gui_start(jd, "Continue", GUI_FONT_SMALL, PAUSE_CONTINUE, 1);
        }

        gui_pulse(td, GUI_PULSE);
        gui_layout(id, 0, 0);
    }

    hud_update(0);
    return id;
}

static void pause_paint(int id, float t)
{
    shared_paint(id, t);
    hud_paint();
}

static void pause_timer(int id, float dt)
{
    gui_timer(id, dt);
    // Only the display's own timers advance; neither server nor client is stepped, so the game
    // stands still.
    hud_timer(dt);
}

static int pause_buttn(int b, int d)
{
    return shared_buttn(b, d, pause_action, PAUSE_CONTINUE);
}

static int pause_keybd(int c, int d)
{
    if (d)
    {
        // The pause key closes the screen it opened. Should one key be set for both actions,
        // continuing wins.
        if (config_tst_d(CONFIG_KEY_PAUSE, c))
            return pause_action(PAUSE_CONTINUE);
        // The same test decides whether the Restart button exists, so the key offers nothing the
        // screen does not.
        if (config_tst_d(CONFIG_KEY_RESTART, c) && progress_same_avail())
            return pause_action(PAUSE_RESTART);
    }
    return 1;
}

screen_state st_pause = {
    pause_enter,
    shared_leave,
    pause_paint,
    pause_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    pause_keybd,
    pause_buttn,
    0,
};
