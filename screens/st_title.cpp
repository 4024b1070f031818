#include <math.h>
#include <string.h>

#include <SDL.h>

#include "core/array.h"
#include "core/cmd.h"
#include "core/config.h"
#include "core/lang.h"
#include "core/vec3.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_client.h"
#include "game/game_proxy.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "screens/st_conf.h"
#include "screens/st_demo.h"
#include "screens/st_help.h"
#include "screens/st_name.h"
#include "screens/st_set.h"
#include "screens/st_shared.h"
#include "screens/st_title.h"

// The tokens stay below 33 because title_action receives typed characters through the same
// argument and tells the two apart by value.
#define TITLE_PLAY    1
#define TITLE_HELP    2
#define TITLE_DEMO    3
#define TITLE_CONF    4
#define TITLE_EXIT    5

#define FLY_TIME  20.0f             // seconds of one flight over the title level
#define FADE_TIME  1.0f             // seconds of a fade between the flight and a replay

// Must equal the length of TITLE_CHEAT_PHRASE, since the full queue is compared with it as a whole
// string.
#define PHRASE_LEN 5

// Phases of the attract mode.
#define ATTRACT_FLY      0
#define ATTRACT_FADE_OUT 1
#define ATTRACT_REPLAY   2
#define ATTRACT_FADE_IN  3

static struct
{
    int   play_id;                  // the first entry, "Play" or "Cheat"
    int   attract_mode;             // ATTRACT_*
    float real_time;                // seconds in the current phase
    array *items;                   // the player's replays, listed on first need; null before
} title;

static char queue[PHRASE_LEN + 1];  // the last characters typed, kept for the whole run

static int init_title_level(void)
{
    if (!game_client_init(TITLE_LEVEL))
        return 0;

    game_proxy_enq_type(CMD_GOAL_OPEN);
    game_client_step(NULL);
    return 1;
}

// The key phrase: any character that does not complete it switches cheat
// mode off again.
static void title_phrase(int c)
{
    size_t n = strlen(queue);

    if (n == PHRASE_LEN)
    {
        memmove(queue, queue + 1, PHRASE_LEN - 1);
        n--;
    }
    queue[n]     = (char) c;
    queue[n + 1] = 0;

    if (strcmp(queue, TITLE_CHEAT_PHRASE) == 0)
    {
        config_set_cheat();
        gui_set_label(title.play_id, sgettext("menu^Cheat"));
        gui_pulse(title.play_id, GUI_PULSE);
    }
    else if (config_cheat())
    {
        config_clr_cheat();
        gui_set_label(title.play_id, sgettext("menu^Play"));
        gui_pulse(title.play_id, GUI_PULSE);
    }
}

static int title_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case TITLE_PLAY:
        // A player without a name passes through the name screen first, which is handed both the
        // set screen and this one.
        if (config_get_s(CONFIG_PLAYER)[0] == 0)
            return goto_name(&st_set, &st_title, 0);
        return goto_state(&st_set);

    case TITLE_HELP: goto_state(&st_help); break;
    case TITLE_DEMO: goto_state(&st_demo); break;
    case TITLE_CONF: goto_state(&st_conf); break;
    case TITLE_EXIT: return 0;

    default:
        // Values outside the menu tokens and this range do nothing beyond the menu sound.
        if (i >= 33 && i <= 127)
            title_phrase(i);
        break;
    }
    return 1;
}

static int title_enter(void)
{
    int id, jd, kd;

    if ((id = gui_vstack(0)))
    {
        gui_label(id, "Tiltorama", GUI_FONT_LARGE, GUI_CORNER_ALL, NULL, NULL);
        gui_space(id);

        if ((jd = gui_harray(id)))
        {
            gui_filler(jd);

            if ((kd = gui_varray(jd)))
            {
                // Cheat mode outlives the screen, so the label is chosen afresh on each entry.
                title.play_id = gui_start(kd, sgettext(config_cheat() ? "menu^Cheat" : "menu^Play"),
                                          GUI_FONT_MEDIUM, TITLE_PLAY, 1);
                gui_state(kd, sgettext("menu^Replay"),  GUI_FONT_MEDIUM, TITLE_DEMO, 0);
                gui_state(kd, sgettext("menu^Help"),    GUI_FONT_MEDIUM, TITLE_HELP, 0);
                gui_state(kd, sgettext("menu^Options"), GUI_FONT_MEDIUM, TITLE_CONF, 0);
                gui_state(kd, sgettext("menu^Exit"),    GUI_FONT_MEDIUM, TITLE_EXIT, 0);
            }
            gui_filler(jd);
        }
        gui_layout(id, 0, 0);
    }

    audio_music_fade_to("bgm/title.ogg", 0.5f);
    init_title_level();

    title.attract_mode = ATTRACT_FLY;
    title.real_time    = 0.0f;

    // SDL translates key presses into characters only while this is on; title_leave turns it off
    // again.
    SDL_EnableUNICODE(1);
    return id;
}

static void title_leave(int id)
{
    if (title.items)
    {
        demo_dir_free(title.items);
        title.items = NULL;
    }

    SDL_EnableUNICODE(0);
    demo_replay_stop(0);

    // The next screens draw this scene behind them but step no fade: one
    // left running here would keep them dark for as long as they are shown.
    game_kill_fade();
    gui_delete(id);
}

// After the fade out: one of the player's replays at random, or without
// any the flight again over the title level still loaded.
static void title_pick_replay(void)
{
    dir_item *item;

    if (!title.items)
        title.items = demo_dir_scan();

    item = title.items ? (dir_item *) array_rnd(title.items) : NULL;

    if (item && item->path)
    {
        demo_replay_init(item->path, NULL, NULL, NULL, NULL, NULL);
        game_client_fly(0.0f);
        title.attract_mode = ATTRACT_REPLAY;
    }
    else
    {
        game_fade(-1.0f);
        title.attract_mode = ATTRACT_FLY;
    }
    title.real_time = 0.0f;
}

static void title_timer(int id, float dt)
{
    title.real_time += dt;

    switch (title.attract_mode)
    {
    case ATTRACT_FLY:
        if (title.real_time <= FLY_TIME)
        {
            game_client_fly(cosf(title.real_time * V_PI / FLY_TIME));
        }
        else
        {
            game_fade(+1.0f);
            title.attract_mode = ATTRACT_FADE_OUT;
            title.real_time    = 0.0f;
        }
        break;

    case ATTRACT_FADE_OUT:
        if (title.real_time > FADE_TIME)
            title_pick_replay();
        break;

    case ATTRACT_REPLAY:
        if (!demo_replay_step())
        {
            demo_replay_stop(0);
            game_fade(+1.0f);
            title.attract_mode = ATTRACT_FADE_IN;
            title.real_time    = 0.0f;
        }
        break;

    case ATTRACT_FADE_IN:
        if (title.real_time > FADE_TIME)
        {
            init_title_level();
            title.attract_mode = ATTRACT_FLY;
            title.real_time    = 0.0f;
        }
        break;

    default:
        break;
    }

    gui_timer(id, dt);
    game_step_fade(dt);
}

static int title_keybd(int c, int d)
{
    // The lower bound also keeps low key codes from passing as menu tokens: code 5 would otherwise
    // mean Exit.
    if (d && c >= 33 && c <= 127)
        return title_action(c);
    return 1;
}

static int title_buttn(int b, int d)
{
    if (d)
    {
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
            return title_action(gui_token(gui_click()));
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
            return 0;
    }
    return 1;
}

screen_state st_title = {
    title_enter,
    title_leave,
    shared_paint,
    title_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    title_keybd,
    title_buttn,
    0,
};
