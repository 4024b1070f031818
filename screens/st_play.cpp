/*
 * Takes a level from the camera fly-in through play to its result, and adds a free look that holds
 * the game still. st_play_ready passes to st_play_set and that to st_play_loop, about a second
 * each, unless A or a left click skips ahead. During play the input callbacks hand tilt straight
 * to the game but keep camera rotation in the shared struct, which play_loop_timer turns into a
 * command before it steps server and client. A pause returns through the enter functions, so each
 * of them has to deal with the pause flag.
 */
#include <SDL.h>

#include "core/cmd.h"
#include "core/config.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_draw.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "game/hud.h"
#include "game/progress.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "screens/st_fall_out.h"
#include "screens/st_goal.h"
#include "screens/st_over.h"
#include "screens/st_pause.h"
#include "screens/st_play.h"
#include "screens/st_shared.h"
#include "screens/st_time_out.h"

// SDL axis values run from -32768 to 32767, so the product stays between -1 and just under +1.
#define STICK_SCALE (1.0f / 32768.0f)   // the u axis to the rotation input
#define GO_SHOWN    1.0f                // seconds "GO!" stays on screen

static struct
{
    float view_rotate;              // -1 to +1: camera rotation held (keys, buttons, u axis)
    int   fast_rotate;              // 1 while a fast-rotate key or button is held
    int   show_hud;                 // 1 when the heads-up display is painted
    float phi;                      // free look: elevation, degrees
    float theta;                    // free look: heading, degrees
} play;

// Camera selection, shared by the three play screens.

static void set_camera(int c)
{
    // The choice lives in the settings rather than in this screen's state; play_loop_timer reads
    // it back on each step, so a change made during the fly-in holds for play too.
    config_set_d(CONFIG_CAMERA, c);
    hud_view_pulse(c);
}

static void toggle_camera(void)
{
    // Any mode but manual goes to manual, and manual goes to chase. Two toggles from lazy
    // therefore end in chase, not in lazy.
    set_camera(config_tst_d(CONFIG_CAMERA, CAMERA_MANUAL) ? CAMERA_CHASE : CAMERA_MANUAL);
}

// The three modes a device chooses directly, by the settings i1 to i3 of
// its chase, lazy and manual keys or buttons.
static void choose_camera(int v, int i1, int i2, int i3)
{
    // The tests are independent: if two settings share a value, the later one wins, manual over
    // lazy over chase.
    if (config_tst_d(i1, v))
        set_camera(CAMERA_CHASE);
    if (config_tst_d(i2, v))
        set_camera(CAMERA_LAZY);
    if (config_tst_d(i3, v))
        set_camera(CAMERA_MANUAL);
}

static void keybd_camera(int c)
{
    choose_camera(c, CONFIG_KEY_CAMERA_1, CONFIG_KEY_CAMERA_2, CONFIG_KEY_CAMERA_3);

    if (config_cheat() && c == SDLK_F4)
        set_camera(CAMERA_TOP_DOWN);
    if (config_tst_d(CONFIG_KEY_CAMERA_TOGGLE, c))
        toggle_camera();
}

static void buttn_camera(int b)
{
    choose_camera(b, CONFIG_JOYSTICK_CAMERA_1, CONFIG_JOYSTICK_CAMERA_2, CONFIG_JOYSTICK_CAMERA_3);

    if (config_tst_d(CONFIG_JOYSTICK_CAMERA_TOGGLE, b))
        toggle_camera();
}

static void click_camera(int b)
{
    choose_camera(b, CONFIG_MOUSE_CAMERA_1, CONFIG_MOUSE_CAMERA_2, CONFIG_MOUSE_CAMERA_3);

    if (config_tst_d(CONFIG_MOUSE_CAMERA_TOGGLE, b))
        toggle_camera();
}

// The Exit button: a pause when Escape is the pause key, else the attempt
// is abandoned, booked as aborted.
static int pause_or_exit(void)
{
    // This asks how the pause key is set, not whether Escape is down.
    if (config_tst_d(CONFIG_KEY_PAUSE, SDLK_ESCAPE))
        return goto_pause();

    progress_stat(STATUS_NONE);
    progress_stop();
    // over_enter releases the pointer only in Challenge mode, so it is released here for the other
    // modes.
    video_clr_grab();
    return goto_state(&st_over);
}

static int play_label(const char *text, const float *c0, const float *c1)
{
    // The label is the whole widget tree of its screen. If it cannot be made, 0 goes back through
    // the enter function, the same value a screen without widgets returns.
    int id = gui_label(0, text, GUI_FONT_LARGE, GUI_CORNER_ALL, c0, c1);

    if (id)
    {
        gui_layout(id, 0, 0);
        gui_pulse(id, GUI_PULSE);
    }
    return id;
}

// Ready and set: the camera flies in, nothing is simulated or recorded.

static void play_fly_timer(int id, float dt, float k)
{
    // k is the part of the fly-in still to go: 1 at the start of ready, 0.5 where set takes over,
    // 0 at the start of play.
    game_set_fly(k, NULL);
    game_client_step(NULL);

    game_step_fade(dt);
    hud_view_timer(dt);
    gui_timer(id, dt);
}

static void play_ready_paint(int id, float t)
{
    game_draw(POSE_NONE, t);
    hud_view_paint();
    gui_paint(id);
}

static int play_ready_keybd(int c, int d)
{
    if (d)
    {
        keybd_camera(c);

        if (config_tst_d(CONFIG_KEY_PAUSE, c))
            return goto_pause();
    }
    return 1;
}

static int play_ready_buttn(int b, int d)
{
    if (d)
    {
        buttn_camera(b);

        // Skipping the rest of the fly-in needs no extra care, as play_loop_enter sets its end
        // position itself.
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
            return goto_state(&st_play_loop);
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
            return pause_or_exit();
    }
    return 1;
}

static int play_ready_click(int b, int d)
{
    if (d)
    {
        click_camera(b);

        if (b == SDL_BUTTON_LEFT)
            return goto_state(&st_play_loop);
    }
    return 1;
}

static int play_ready_enter(void)
{
    // A or a click here goes straight into play, past the set screen that
    // otherwise ends a pause of the fly-in: play must start afresh.
    clear_pause();

    int id = play_label("Ready?", NULL, NULL);

    audio_play("snd/ready.ogg", 1.0f);
    video_set_grab(1);
    hud_view_pulse(config_get_d(CONFIG_CAMERA));
    return id;
}

static void play_ready_timer(int id, float dt)
{
    const float t = time_state();

    // First half of the fly-in: t = 0 gives 1.0, t = 0.5 gives 0.75 and t = 1 gives 0.5, where
    // play_set_timer picks it up.
    play_fly_timer(id, dt, 1.0f - 0.5f * t);

    // A step of zero length never changes the screen.
    if (dt > 0.0f && t > 1.0f)
        goto_state(&st_play_set);
}

static int play_set_enter(void)
{
    // A pause taken on this screen would otherwise still be marked when play starts, and
    // play_loop_enter would skip "GO!" and the replay's first update.
    clear_pause();

    int id = play_label("Set?", NULL, NULL);

    audio_play("snd/set.ogg", 1.0f);
    return id;
}

static void play_set_timer(int id, float dt)
{
    const float t = time_state();

    // Second half, from 0.5 down to 0. The last step may overshoot, t = 1.02 giving -0.01, until
    // play_loop_enter sets exactly 0.
    play_fly_timer(id, dt, 0.5f - 0.5f * t);

    if (dt > 0.0f && t > 1.0f)
        goto_state(&st_play_loop);
}

// The set screen takes input and paints as the ready screen does.
static void play_set_paint(int id, float t) { play_ready_paint(id, t); }
static int  play_set_click(int b, int d)    { return play_ready_click(b, d); }
static int  play_set_keybd(int c, int d)    { return play_ready_keybd(c, d); }
static int  play_set_buttn(int b, int d)    { return play_ready_buttn(b, d); }

// Play.

static int play_loop_enter(void)
{
    // Resuming makes no label, sound or replay update, and leaves show_hud as the player had it.
    if (is_paused())
    {
        clear_pause();
        // A key let go on the pause screen never reports its release to this one, so held rotation
        // is dropped or the camera would keep turning.
        play.view_rotate = 0.0f;
        play.fast_rotate = 0;
        return 0;
    }

    int id = play_label("GO!", gui_blu, gui_grn);

    audio_play("snd/go.ogg", 1.0f);

    // The view commands and this end of update are the replay's first
    // update of play.
    game_set_fly(0.0f, NULL);
    // The marker closes the update after the view commands, and the client step comes last so that
    // both reach the replay file.
    game_proxy_enq_type(CMD_END_OF_UPDATE);
    game_client_step(demo_file());

    play.show_hud    = 1;
    play.view_rotate = 0.0f;
    play.fast_rotate = 0;

    hud_update(0);
    return id;
}

static void play_loop_paint(int id, float t)
{
    game_draw(POSE_NONE, t);

    if (play.show_hud)
        hud_paint();
    // Past its second the label is merely no longer painted; it exists until the screen is left.
    if (time_state() < GO_SHOWN)
        gui_paint(id);
}

static void play_loop_end(int status, screen_state *next)
{
    // The result is booked before the next screen is entered, so its enter function can rely on
    // it.
    progress_stat(status);
    gui_stuck();
    goto_state(next);
}

static void play_loop_timer(int id, float dt)
{
    const int speed = play.fast_rotate ? config_get_d(CONFIG_ROTATE_FAST)
                                       : config_get_d(CONFIG_ROTATE_SLOW);

    gui_timer(id, dt);
    hud_timer(dt);

    // The speed setting is a percentage: 150 with view_rotate at -1 gives -1.5. The cast comes
    // before the division to keep the fraction.
    game_set_rot((float) speed / 100.0f * play.view_rotate);
    game_set_cam(config_get_d(CONFIG_CAMERA));

    game_step_fade(dt);
    // Rotation and camera are set above so that they count in this very step. The server moves
    // first, then the client follows and writes to the replay.
    game_server_step(dt);
    game_client_step(demo_file());

    // Read after both steps, so an end reached just now leaves play at once; progress_step runs
    // only while none of the three ends has come.
    switch (curr_status())
    {
    case STATUS_TIME_OUT: play_loop_end(STATUS_TIME_OUT, &st_time_out); break;
    case STATUS_GOAL:     play_loop_end(STATUS_GOAL,     &st_goal);     break;
    case STATUS_FALL_OUT: play_loop_end(STATUS_FALL_OUT, &st_fall_out); break;
    default:              progress_step();                             break;
    }
}

static void play_loop_point(int id, int x, int y, int dx, int dy)
{
    (void) id;
    (void) x;
    (void) y;
    // Only the relative motion matters here, not where the pointer is.
    game_set_pos(dx, dy);
}

static void play_loop_stick(int id, int a, int v)
{
    (void) id;

    // The names cross: the stick's x axis feeds game_set_z and its y axis game_set_x. An axis
    // given to several settings serves all of them.
    if (config_tst_d(CONFIG_JOYSTICK_AXIS_X, a))
        game_set_z(v);
    if (config_tst_d(CONFIG_JOYSTICK_AXIS_Y, a))
        game_set_x(v);
    // The axis overwrites rotation held by a key or button, and its return to 0 stops the turn.
    if (config_tst_d(CONFIG_JOYSTICK_AXIS_U, a))
        play.view_rotate = (float) v * STICK_SCALE;
}

static int play_loop_click(int b, int d)
{
    if (d)
    {
        // The latest press sets the direction, and releasing either side stops the turn.
        if (config_tst_d(CONFIG_MOUSE_CAMERA_R, b))
            play.view_rotate = +1.0f;
        if (config_tst_d(CONFIG_MOUSE_CAMERA_L, b))
            play.view_rotate = -1.0f;

        click_camera(b);
    }
    else if (config_tst_d(CONFIG_MOUSE_CAMERA_R, b) || config_tst_d(CONFIG_MOUSE_CAMERA_L, b))
        play.view_rotate = 0.0f;

    return 1;
}

static int play_loop_buttn(int b, int d)
{
    int r = 1;

    if (d)
    {
        // The result is kept for the end because the other bindings are still tested; any rotation
        // they set is cleared when play is next entered.
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
            r = pause_or_exit();

        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_R, b))
            play.view_rotate = +1.0f;
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_L, b))
            play.view_rotate = -1.0f;
        if (config_tst_d(CONFIG_JOYSTICK_ROTATE_FAST, b))
            play.fast_rotate = 1;

        buttn_camera(b);
    }
    else
    {
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_R, b) || config_tst_d(CONFIG_JOYSTICK_BUTTON_L, b))
            play.view_rotate = 0.0f;
        if (config_tst_d(CONFIG_JOYSTICK_ROTATE_FAST, b))
            play.fast_rotate = 0;
    }
    return r;
}

static int play_loop_keybd(int c, int d)
{
    // Releases are dealt with completely here, so everything below sees presses only.
    if (!d)
    {
        if (config_tst_d(CONFIG_KEY_CAMERA_R, c) || config_tst_d(CONFIG_KEY_CAMERA_L, c))
            play.view_rotate = 0.0f;
        if (config_tst_d(CONFIG_KEY_ROTATE_FAST, c))
            play.fast_rotate = 0;
        return 1;
    }

    if (config_tst_d(CONFIG_KEY_CAMERA_R, c))
        play.view_rotate = +1.0f;
    if (config_tst_d(CONFIG_KEY_CAMERA_L, c))
        play.view_rotate = -1.0f;
    if (config_tst_d(CONFIG_KEY_ROTATE_FAST, c))
        play.fast_rotate = 1;

    keybd_camera(c);

    // A restart that cannot open its replay leaves play running,
    // unrecorded; one whose level no longer loads leaves nothing to play.
    if (config_tst_d(CONFIG_KEY_RESTART, c) && progress_same_avail())
    {
        if (shared_level_music(progress_same()))
            return goto_state(&st_play_ready);
        if (!game_client_loaded())
            return goto_state(&st_over);
    }

    if (config_tst_d(CONFIG_KEY_PAUSE, c))
        return goto_pause();

    if (c == SDLK_F12 && config_cheat())
        return goto_state(&st_look);

    // A hidden display stays hidden through a pause; a fresh start shows it again.
    if (c == SDLK_F6)
        play.show_hud = !play.show_hud;

    // The instant goal: the server itself plays on.
    if (c == SDLK_c && config_cheat())
    {
        progress_stat(STATUS_GOAL);
        return goto_state(&st_goal);
    }
    return 1;
}

// Free look: the game stands still while the mouse turns the camera.

static int look_enter(void)
{
    // Zeroing the angles does not move the camera yet: game_look is first called when the mouse
    // moves.
    play.phi   = 0.0f;
    play.theta = 0.0f;
    return 0;
}

// look_enter made no widget, so there is nothing to delete.
static void look_leave(int id)
{
    (void) id;
}

static void look_paint(int id, float t)
{
    (void) id;
    game_draw(POSE_NONE, t);
}

static void look_point(int id, int x, int y, int dx, int dy)
{
    (void) id;
    (void) x;
    (void) y;

    const int w = config_get_d(CONFIG_WIDTH);
    const int h = config_get_d(CONFIG_HEIGHT);

    // Moving the full window height turns 90 degrees: 60 of 600 pixels give 9. A size of 0 is
    // skipped, since dividing by it would leave infinity or NaN in the angle.
    if (h > 0)
        play.phi += 90.0f * (float) dy / (float) h;
    if (w > 0)
        play.theta += 180.0f * (float) dx / (float) w;

    // Elevation stops at straight up and straight down, while heading goes round.
    if (play.phi > +90.0f) play.phi = +90.0f;
    if (play.phi < -90.0f) play.phi = -90.0f;

    // 190 becomes -170, the same heading. One correction is enough for ordinary motion, as a full
    // window width adds only 180 degrees.
    if (play.theta > +180.0f) play.theta -= 360.0f;
    if (play.theta < -180.0f) play.theta += 360.0f;

    game_look(play.phi, play.theta);
}

static int look_keybd(int c, int d)
{
    // No cheat test is needed to leave, so the way back works whatever the settings say.
    if (d && c == SDLK_F12)
        return goto_state(&st_play_loop);
    return 1;
}

static int look_buttn(int b, int d)
{
    if (d && config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
        return goto_state(&st_play_loop);
    return 1;
}

// Without point and stick callbacks no tilt reaches the game before play begins; the set screen
// does the same.
screen_state st_play_ready = {
    play_ready_enter,
    shared_leave,
    play_ready_paint,
    play_ready_timer,
    NULL,
    NULL,
    NULL,
    play_ready_click,
    play_ready_keybd,
    play_ready_buttn,
    0,
};

screen_state st_play_set = {
    play_set_enter,
    shared_leave,
    play_set_paint,
    play_set_timer,
    NULL,
    NULL,
    NULL,
    play_set_click,
    play_set_keybd,
    play_set_buttn,
    0,
};

screen_state st_play_loop = {
    play_loop_enter,
    shared_leave,
    play_loop_paint,
    play_loop_timer,
    play_loop_point,
    play_loop_stick,
    shared_angle,
    play_loop_click,
    play_loop_keybd,
    play_loop_buttn,
    0,
};

// The empty timer slot is what holds the game still: no server or client step runs while this
// screen is up.
screen_state st_look = {
    look_enter,
    look_leave,
    look_paint,
    NULL,
    look_point,
    NULL,
    NULL,
    NULL,
    look_keybd,
    look_buttn,
    0,
};
