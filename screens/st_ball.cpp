#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/common.h"
#include "core/config.h"
#include "core/fs.h"
#include "core/text.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "presentation/audio.h"
#include "presentation/back.h"
#include "presentation/ball.h"
#include "presentation/gui.h"
#include "screens/st_ball.h"
#include "screens/st_conf.h"
#include "screens/st_shared.h"

#define BALL_NEXT 1
#define BALL_PREV 2
#define BALL_BACK 3

#define BALL_SPACES 12              // rows left free below the menu for the rolling ball

static const char *const layers[] = { "-solid.sol", "-inner.sol", "-outer.sol" };

static struct
{
    array *balls;                   // dir_item per ball folder; null outside the screen
    int    curr_ball;               // index into balls, kept between visits
    char   ball_file[BALL_FILE_SIZE]; // the ball_file setting as this screen last read or wrote it
    int    name_id;                 // the label of the ball's name
    int    demo;                    // 1 while the demo replay plays
} ball;

// The stem ball/NAME/NAME of the folder ball/NAME; 0 when it does not fit.
static int ball_stem(const char *path, char *stem, size_t size)
{
    int n = snprintf(stem, size, "%s/%s", path, base_name(path, NULL));

    return n >= 0 && (size_t) n < size;
}

int has_ball_sols(dir_item *item)
{
    char stem[BALL_FILE_SIZE];
    int  found = 0;

    if (!ball_stem(item->path, stem, sizeof stem))
        return 0;

    for (size_t i = 0; i < sizeof layers / sizeof layers[0] && !found; i++)
    {
        char *name = concat_string(stem, layers[i], (char *) NULL);

        if (name)
            found = fs_exists(name);
        free(name);
    }
    return found;
}

static int ball_count(void)
{
    return ball.balls ? array_len(ball.balls) : 0;
}

static const char *ball_path(int i)
{
    if (i < 0 || i >= ball_count())
        return NULL;
    return ((const dir_item *) array_get(ball.balls, i))->path;
}

// The folder whose path, followed by a separator, starts the stem: folder
// "ball/basic" is no match for the stem "ball/basic-ball/basic-ball".
static int ball_find(const char *stem)
{
    for (int i = 0; i < ball_count(); i++)
    {
        const char *path = ball_path(i);
        size_t      n    = strlen(path);

        if (strncmp(path, stem, n) == 0 && stem[n] == '/')
            return i;
    }
    return -1;
}

static void set_curr_ball(void)
{
    char        stem[BALL_FILE_SIZE];
    const char *path = ball_path(ball.curr_ball);

    if (!path || !ball_stem(path, stem, sizeof stem))
        return;

    memcpy(ball.ball_file, stem, sizeof stem);
    config_set_s(CONFIG_BALL_FILE, ball.ball_file);

    ball_free();
    ball_init();

    gui_set_label(ball.name_id, base_name(ball.ball_file, NULL));
}

// Starts the demo replay again and makes the menu background, which the
// replay's level replaced with its own sky. A replay that cannot be played
// stays stopped until the next visit.
static void load_ball_demo(void)
{
    int goal;

    ball.demo = demo_replay_init(BALL_DEMO, &goal, NULL, NULL, NULL, NULL);

    audio_music_fade_to("bgm/inter.ogg", 0.0f);

    if (ball.demo)
    {
        game_client_fly(0.0f);
        game_kill_fade();
    }

    back_init("back/gui.png", config_get_d(CONFIG_GEOMETRY));
}

static int ball_action(int i)
{
    int n = ball_count();

    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case BALL_NEXT:
        if (n > 0)
        {
            ball.curr_ball = (ball.curr_ball + 1) % n;
            set_curr_ball();
        }
        break;

    case BALL_PREV:
        if (n > 0)
        {
            ball.curr_ball = (ball.curr_ball + n - 1) % n;
            set_curr_ball();
        }
        break;

    case BALL_BACK:
        goto_state(&st_conf);
        break;

    default:
        break;
    }
    return 1;
}

static int ball_enter(void)
{
    int id, jd, i;

    text_copy(ball.ball_file, config_get_s(CONFIG_BALL_FILE), sizeof ball.ball_file);

    ball.balls = fs_dir_scan("ball", has_ball_sols);

    // A stem that no folder matches leaves the arrows to start from the
    // previous index, held inside the list found now.
    if ((i = ball_find(ball.ball_file)) >= 0)
        ball.curr_ball = i;
    if (ball.curr_ball >= ball_count())
        ball.curr_ball = ball_count() > 0 ? ball_count() - 1 : 0;
    if (ball.curr_ball < 0)
        ball.curr_ball = 0;

    load_ball_demo();

    ball.name_id = 0;

    if ((id = gui_vstack(0)))
    {
        conf_header(id, "Ball", BALL_BACK);
        gui_space(id);

        if ((jd = gui_hstack(id)))
        {
            gui_state(jd, " > ", GUI_FONT_SMALL, BALL_NEXT, 0);
            ball.name_id = gui_label(jd, "very-long-ball-name", GUI_FONT_SMALL,
                                     GUI_CORNER_ALL, gui_wht, gui_wht);
            gui_state(jd, " < ", GUI_FONT_SMALL, BALL_PREV, 0);
        }

        for (int k = 0; k < BALL_SPACES; k++)
            gui_space(id);

        gui_layout(id, 0, 0);

        gui_set_trunc(ball.name_id, GUI_TRUNC_TAIL);
        gui_set_label(ball.name_id, base_name(ball.ball_file, NULL));
    }
    return id;
}

static void ball_leave(int id)
{
    gui_delete(id);
    back_free();
    demo_replay_stop(0);

    if (ball.balls)
        fs_dir_free(ball.balls);

    ball.balls = NULL;
    ball.demo  = 0;
}

static void ball_paint(int id, float t)
{
    conf_paint_back();
    game_draw(POSE_BALL, t);
    gui_paint(id);
}

static void ball_timer(int id, float dt)
{
    gui_timer(id, dt);

    // The demo loops: when it ends it starts again.
    if (ball.demo && !demo_replay_step())
    {
        demo_replay_stop(0);
        load_ball_demo();
    }
}

static int ball_buttn(int b, int d)
{
    return shared_buttn(b, d, ball_action, BALL_BACK);
}

screen_state st_ball = {
    ball_enter,
    ball_leave,
    ball_paint,
    ball_timer,
    shared_point,
    shared_stick,
    NULL,
    shared_click,
    NULL,
    ball_buttn,
    0,
};
