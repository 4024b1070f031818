#include <string.h>

#include "core/cmd.h"
#include "core/config.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_draw.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "game/progress.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "screens/st_play.h"
#include "screens/st_shared.h"
#include "screens/st_start.h"

// Until the full play sequence exists, play starts at once with the camera
// behind the ball: the floor follows the mouse, the stick and the movement
// keys, the attempt is recorded as the replay "Last", and any end of the
// attempt (or the Exit button, which abandons it) books it and returns to
// the level select.

static void play_end(int status)
{
    progress_stat(status);
    progress_stop();
    video_clr_grab();
    gui_stuck();
    goto_state(&st_start);
}

static int play_loop_enter(void)
{
    game_command cmd;

    video_set_grab(1);

    game_set_fly(0.0f, NULL);

    memset(&cmd, 0, sizeof cmd);
    cmd.type = CMD_END_OF_UPDATE;
    game_proxy_enq(&cmd);
    game_client_step(demo_file());
    return 0;
}

static void play_loop_paint(int id, float t)
{
    (void) id;
    game_draw(POSE_NONE, t);
}

static void play_loop_timer(int id, float dt)
{
    (void) id;

    game_set_cam(config_get_d(CONFIG_CAMERA));
    game_step_fade(dt);
    game_server_step(dt);
    game_client_step(demo_file());

    int status = curr_status();

    if (status != STATUS_NONE)
        play_end(status);
    else
        progress_step();
}

static void play_loop_point(int id, int x, int y, int dx, int dy)
{
    (void) id;
    (void) x;
    (void) y;
    game_set_pos(dx, dy);
}

static void play_loop_stick(int id, int a, int v)
{
    (void) id;

    if (config_tst_d(CONFIG_JOYSTICK_AXIS_X, a))
        game_set_z(v);
    if (config_tst_d(CONFIG_JOYSTICK_AXIS_Y, a))
        game_set_x(v);
}

static int play_loop_buttn(int b, int d)
{
    if (d && config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
        play_end(STATUS_NONE);
    return 1;
}

screen_state st_play_loop = {
    play_loop_enter,
    shared_leave,
    play_loop_paint,
    play_loop_timer,
    play_loop_point,
    play_loop_stick,
    shared_angle,
    NULL,
    NULL,
    play_loop_buttn,
    0,
};

// Not built yet: these screens lead back to the title.

screen_state st_play_ready = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_play_set = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

screen_state st_look = {
    shared_enter_title, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};
