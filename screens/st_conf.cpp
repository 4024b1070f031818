#include <stdio.h>
#include <stddef.h>

#include <SDL.h>

#include "core/common.h"
#include "core/config.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "game/hud.h"
#include "presentation/audio.h"
#include "presentation/back.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "screens/st_ball.h"
#include "screens/st_conf.h"
#include "screens/st_name.h"
#include "screens/st_resol.h"
#include "screens/st_shared.h"
#include "screens/st_title.h"

int (*conf_video_mode)(int f, int w, int h) = video_mode;
int (*conf_video_init)(const char *title, const char *icon) = video_init;

// Null screen

static int null_enter(void)
{
    hud_free();
    gui_free();
    game_draw_objects_free();
    return 0;
}

// The HUD's widgets need the fonts, which need the GUI.
static void null_leave(int id)
{
    (void) id;

    game_draw_objects_init();
    gui_init();
    hud_init();
}

screen_state st_null = {
    null_enter, null_leave, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
};

// Options screen

#define CONF_FULL_YES    1
#define CONF_FULL_NO     2
#define CONF_TEXT_HIGH   3
#define CONF_TEXT_LOW    4
#define CONF_GEOM_HIGH   5
#define CONF_GEOM_LOW    6
#define CONF_REFL_ON     7
#define CONF_REFL_OFF    8
#define CONF_BACK_ON     9
#define CONF_BACK_OFF   10
#define CONF_SHAD_ON    11
#define CONF_SHAD_OFF   12
#define CONF_BACK       13
#define CONF_RESOL      14
#define CONF_PLAYER     15
#define CONF_BALL       16
#define CONF_SOUND_VOLUME 100       // + 0 to 10
#define CONF_MUSIC_VOLUME 200       // + 0 to 10

#define VOLUMES 11                  // volume settings 0 to 10

static struct
{
    int sound_id[VOLUMES];          // the sound-volume buttons by volume
    int music_id[VOLUMES];          // the music-volume buttons by volume
    conf_change change;             // what the restart asked for last changes
} conf;

// Made on the null screen. A video call that failed has left no window to
// draw in: the program stays there, so that nothing makes GL objects
// without a context, and ends.
static int conf_make_change(void)
{
    const conf_change *c = &conf.change;

    if (c->option >= 0)
        config_set_d(c->option, c->value);

    if (c->window == CONF_WINDOW_MODE && !conf_video_mode(c->f, c->w, c->h))
    {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 0;
    }
    if (c->window == CONF_WINDOW_NEW)
        return conf_video_init(TITLE, ICON);
    return 1;
}

int conf_restart(const conf_change *change)
{
    conf.change = *change;
    return restart_state(&st_null, conf_make_change);
}

static int conf_change_video(int f)
{
    const conf_change c = {
        -1, 0, CONF_WINDOW_MODE, f, config_get_d(CONFIG_WIDTH), config_get_d(CONFIG_HEIGHT),
    };
    return conf_restart(&c);
}

// Turning reflection on needs a stencil buffer, which only a new window and
// context bring.
static int conf_change_setting(int option, int value)
{
    const conf_change c = {
        option, value, option == CONFIG_REFLECTION && value ? CONF_WINDOW_NEW : CONF_WINDOW_KEEP,
        0, 0, 0,
    };
    return conf_restart(&c);
}

// Only the two buttons change: the screen is not rebuilt. A volume the
// settings hold outside the buttons' range has no button to switch off.
static void conf_volume_toggle(const int *ids, int old, int now)
{
    gui_toggle(ids[now]);

    if (old >= 0 && old < VOLUMES)
        gui_toggle(ids[old]);
}

static void conf_set_volume(int sound, int music)
{
    int s = config_get_d(CONFIG_SOUND_VOLUME);
    int m = config_get_d(CONFIG_MUSIC_VOLUME);

    if (sound >= 0)
    {
        config_set_d(CONFIG_SOUND_VOLUME, sound);
        audio_volume(sound, m);
    }
    else
    {
        config_set_d(CONFIG_MUSIC_VOLUME, music);
        audio_volume(s, music);
    }

    audio_play("snd/bump.ogg", 1.0f);

    if (sound >= 0)
        conf_volume_toggle(conf.sound_id, s, sound);
    else
        conf_volume_toggle(conf.music_id, m, music);
}

static int conf_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case CONF_FULL_YES: return conf_change_video(1);
    case CONF_FULL_NO:  return conf_change_video(0);

    case CONF_TEXT_HIGH: return conf_change_setting(CONFIG_TEXTURES,   1);
    case CONF_TEXT_LOW:  return conf_change_setting(CONFIG_TEXTURES,   2);
    case CONF_GEOM_HIGH: return conf_change_setting(CONFIG_GEOMETRY,   1);
    case CONF_GEOM_LOW:  return conf_change_setting(CONFIG_GEOMETRY,   0);
    case CONF_REFL_ON:   return conf_change_setting(CONFIG_REFLECTION, 1);
    case CONF_REFL_OFF:  return conf_change_setting(CONFIG_REFLECTION, 0);
    case CONF_BACK_ON:   return conf_change_setting(CONFIG_BACKGROUND, 1);
    case CONF_BACK_OFF:  return conf_change_setting(CONFIG_BACKGROUND, 0);
    case CONF_SHAD_ON:   return conf_change_setting(CONFIG_SHADOW,     1);
    case CONF_SHAD_OFF:  return conf_change_setting(CONFIG_SHADOW,     0);

    case CONF_BACK:   goto_state(&st_title); break;
    case CONF_RESOL:  goto_state(&st_resol); break;
    case CONF_PLAYER: goto_name(&st_conf, &st_conf, 1); break;
    case CONF_BALL:   goto_state(&st_ball);  break;

    default:
        if (i >= CONF_SOUND_VOLUME && i < CONF_SOUND_VOLUME + VOLUMES)
            conf_set_volume(i - CONF_SOUND_VOLUME, -1);
        else if (i >= CONF_MUSIC_VOLUME && i < CONF_MUSIC_VOLUME + VOLUMES)
            conf_set_volume(-1, i - CONF_MUSIC_VOLUME);
        break;
    }
    return 1;
}

// A setting row: its label in the left half, its buttons in the right
// half. Returns the right half, 0 when the row could not be made.
static int conf_row(int pd, const char *label)
{
    int jd, kd = 0;

    if ((jd = gui_harray(pd)))
    {
        kd = gui_harray(jd);
        gui_label(jd, label, GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    }
    return kd;
}

// A row of two choices, a on the left and b on the right; value is the
// setting's, each button highlighted when it holds its own.
static void conf_choice(int pd, const char *label, int value,
                        const char *a, int a_token, int a_value,
                        const char *b, int b_token, int b_value)
{
    int kd;

    if ((kd = conf_row(pd, label)))
    {
        gui_state(kd, b, GUI_FONT_SMALL, b_token, value == b_value);
        gui_state(kd, a, GUI_FONT_SMALL, a_token, value == a_value);
    }
}

// Eleven buttons without text, volume 0 at the left.
static void conf_volume(int pd, const char *label, int value, int token, int *ids)
{
    int kd;

    for (int v = 0; v < VOLUMES; v++)
        ids[v] = 0;

    if ((kd = conf_row(pd, label)))
        for (int v = VOLUMES - 1; v >= 0; v--)
            ids[v] = gui_state(kd, NULL, GUI_FONT_SMALL, token + v, value == v);
}

// A row of one button that shows a text set after the layout.
static int conf_button(int pd, const char *label, const char *text, int token)
{
    int kd;

    if ((kd = conf_row(pd, label)))
        return gui_state(kd, text, GUI_FONT_SMALL, token, 0);
    return 0;
}

static int conf_enter(void)
{
    char resolution[32];
    int  id, player_id = 0, ball_id = 0;

    // No level stays loaded behind the menus.
    game_client_free();
    back_init("back/gui.png", config_get_d(CONFIG_GEOMETRY));

    int f = config_get_d(CONFIG_FULLSCREEN);
    int t = config_get_d(CONFIG_TEXTURES);
    int g = config_get_d(CONFIG_GEOMETRY);
    int r = config_get_d(CONFIG_REFLECTION);
    int b = config_get_d(CONFIG_BACKGROUND);
    int h = config_get_d(CONFIG_SHADOW);
    int s = config_get_d(CONFIG_SOUND_VOLUME);
    int m = config_get_d(CONFIG_MUSIC_VOLUME);

    snprintf(resolution, sizeof resolution, "%d x %d",
             config_get_d(CONFIG_WIDTH), config_get_d(CONFIG_HEIGHT));

    for (int v = 0; v < VOLUMES; v++)
        conf.sound_id[v] = conf.music_id[v] = 0;

    if ((id = gui_vstack(0)))
    {
        conf_header(id, "Options", CONF_BACK);
        gui_space(id);

        conf_choice(id, "Fullscreen", f, "Yes", CONF_FULL_YES, 1, "No", CONF_FULL_NO, 0);
        conf_button(id, "Resolution", resolution, CONF_RESOL);

        gui_space(id);

        conf_choice(id, "Textures",   t, "High", CONF_TEXT_HIGH, 1, "Low", CONF_TEXT_LOW, 2);
        conf_choice(id, "Geometry",   g, "High", CONF_GEOM_HIGH, 1, "Low", CONF_GEOM_LOW, 0);
        conf_choice(id, "Reflection", r, "On",   CONF_REFL_ON,   1, "Off", CONF_REFL_OFF, 0);
        conf_choice(id, "Background", b, "On",   CONF_BACK_ON,   1, "Off", CONF_BACK_OFF, 0);
        conf_choice(id, "Shadow",     h, "On",   CONF_SHAD_ON,   1, "Off", CONF_SHAD_OFF, 0);

        gui_space(id);

        conf_volume(id, "Sound Volume", s, CONF_SOUND_VOLUME, conf.sound_id);
        conf_volume(id, "Music Volume", m, CONF_MUSIC_VOLUME, conf.music_id);

        gui_space(id);

        player_id = conf_button(id, "Player Name", " ", CONF_PLAYER);
        ball_id   = conf_button(id, "Ball",        " ", CONF_BALL);

        // Texts set after the layout keep their buttons at the width
        // of the half-row and are cut to fit.
        gui_layout(id, 0, 0);

        gui_set_trunc(player_id, GUI_TRUNC_TAIL);
        gui_set_trunc(ball_id,   GUI_TRUNC_TAIL);
        gui_set_label(player_id, config_get_s(CONFIG_PLAYER));
        gui_set_label(ball_id,   base_name(config_get_s(CONFIG_BALL_FILE), NULL));
    }

    // The menu music comes in whether or not the tree was made.
    audio_music_fade_to("bgm/inter.ogg", 0.5f);
    return id;
}

static void conf_leave(int id)
{
    back_free();
    gui_delete(id);
}

void conf_header(int pd, const char *title, int back)
{
    int id;

    if ((id = gui_harray(pd)))
    {
        gui_label(id, title, GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
        gui_space(id);
        gui_start(id, "Back", GUI_FONT_SMALL, back, 0);
    }
}

void conf_paint_back(void)
{
    video_push_persp((float) config_get_d(CONFIG_VIEW_FOV), 0.1f, 512.0f);
    back_draw(0.0f);
    video_pop_matrix();
}

static void conf_paint(int id, float t)
{
    (void) t;

    conf_paint_back();
    gui_paint(id);
}

static int conf_buttn(int b, int d)
{
    return shared_buttn(b, d, conf_action, CONF_BACK);
}

screen_state st_conf = {
    conf_enter,
    conf_leave,
    conf_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    NULL,
    conf_buttn,
    0,
};
