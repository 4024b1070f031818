#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>
#include <GL/gl.h>

#include "core/base_config.h"
#include "core/common.h"
#include "core/config.h"
#include "core/fs.h"
#include "core/lang.h"
#include "core/tilt.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/audio.h"
#include "presentation/image.h"
#include "presentation/state.h"
#include "presentation/video.h"
#include "screens/main.h"
#include "screens/st_conf.h"
#include "screens/st_demo.h"
#include "screens/st_pause.h"
#include "screens/st_shared.h"
#include "screens/st_title.h"

#define SCORE_PREFIX     "tiltoramahs-"
#define SCORE_PREFIX_LEN (sizeof SCORE_PREFIX - 1)

#define SHOT_NAME_SIZE 256
#define SHOT_TRIES     100000       // numbers tried before a screenshot gives up

static const char usage_text[] =
    "Usage: %s [options ...]\n"
    "Options:\n"
    "  -h, --help                show this usage message.\n"
    "  -v, --version             show version.\n"
    "  -d, --data <dir>          use 'dir' as game data directory.\n"
    "  -r, --replay <file>       play the replay 'file'.\n";

static int  wire;                   // 1 while wireframe drawing is on
static int  dpad_state[4];          // tilt-sensor d-pad: left, right, up, down; non-zero pressed
static char shot_name[SHOT_NAME_SIZE];  // the file name of the last screenshot

// Command line

static int is_option(const char *arg, const char *s, const char *l)
{
    return strcmp(arg, s) == 0 || strcmp(arg, l) == 0;
}

int main_parse(int argc, char **argv, main_args *args)
{
    const char *prog = argc > 0 && argv[0] ? argv[0] : "tiltorama";

    args->data_path = NULL;
    args->demo_path = NULL;

    for (int i = 1; i < argc; i++)
    {
        const char *arg = argv[i];

        if (is_option(arg, "-h", "--help"))
        {
            printf(usage_text, prog);
            return MAIN_HELP;
        }
        if (is_option(arg, "-v", "--version"))
        {
            puts(VERSION);
            return MAIN_VERSION;
        }
        if (is_option(arg, "-d", "--data") || is_option(arg, "-r", "--replay"))
        {
            const char **value = is_option(arg, "-d", "--data") ? &args->data_path
                                                                : &args->demo_path;
            if (i + 1 >= argc)
            {
                fprintf(stderr, "Option '%s' requires an argument.\n", arg);
                return MAIN_ERROR;
            }
            *value = argv[++i];
            continue;
        }

        // A mistyped option must not become a replay whose folder would be
        // searched before the game's data for the whole run.
        if (arg[0] == '-')
        {
            fprintf(stderr, "Unknown option '%s'.\n", arg);
            fprintf(stderr, usage_text, prog);
            return MAIN_ERROR;
        }
        if (argc == 2)
            args->demo_path = arg;
    }

    // Longer paths would be cut by the path helpers into some other name.
    if (args->demo_path && strlen(args->demo_path) >= DIR_NAME_SIZE)
    {
        fprintf(stderr, "Replay path too long: '%s'\n", args->demo_path);
        return MAIN_ERROR;
    }
    return MAIN_RUN;
}

// Migration of the flat layout

int is_replay(dir_item *item)
{
    size_t n = strlen(item->path);

    return n >= 4 && strcmp(item->path + n - 4, ".tlr") == 0;
}

int is_score(dir_item *item)
{
    return strncmp(item->path, SCORE_PREFIX, SCORE_PREFIX_LEN) == 0;
}

// Moves src to dst unless dst is taken: an old file never replaces a newer one.
static void migrate_file(const char *src, const char *dst)
{
    if (dst && !fs_exists(dst))
        fs_rename(src, dst);
}

// Moves the files filter picks from the top of the user directory into
// folder, each renamed to folder/NAME-after-skip-bytes followed by suffix.
static void migrate_files(const char *folder, int (*filter)(dir_item *), size_t skip,
                          const char *suffix)
{
    array *items;

    if (!fs_mkdir(folder) || !(items = fs_dir_scan("", filter)))
        return;

    for (int i = 0; i < array_len(items); i++)
    {
        const char *name = ((dir_item *) array_get(items, i))->path;
        char       *dst  = concat_string(folder, "/", name + skip, suffix, (char *) NULL);

        migrate_file(name, dst);
        free(dst);
    }
    fs_dir_free(items);
}

void main_migrate(void)
{
    migrate_files("Replays", is_replay, 0, "");
    migrate_files("Scores", is_score, SCORE_PREFIX_LEN, ".txt");
    fs_mkdir("Screenshots");

    // What a crash left of the last attempt's recording.
    demo_recover(DEMO_LAST);
}

int shot(void)
{
    // The counter may lag behind files of a run whose settings were not
    // saved: never write over an earlier screenshot.
    for (int tries = 0; tries < SHOT_TRIES; tries++)
    {
        snprintf(shot_name, sizeof shot_name, "Screenshots/screen%05d.png", config_screenshot());

        if (!fs_exists(shot_name))
            return image_snap(shot_name);
    }
    return 0;
}

// Event pump

static void toggle_wire(void)
{
    wire = !wire;

    if (wire)
    {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
    }
    else
    {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
    }
}

static int loop_keydown(const SDL_keysym *k)
{
    int c = k->sym;

    if (config_tst_d(CONFIG_KEY_FORWARD, c))
        st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_Y), -32767);
    else if (config_tst_d(CONFIG_KEY_BACKWARD, c))
        st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_Y), +32767);
    else if (config_tst_d(CONFIG_KEY_LEFT, c))
        st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_X), -32767);
    else if (config_tst_d(CONFIG_KEY_RIGHT, c))
        st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_X), +32767);
    else if (c == SDLK_RETURN)
        return st_buttn(config_get_d(CONFIG_JOYSTICK_BUTTON_A), 1);
    else if (c == SDLK_ESCAPE)
        return st_buttn(config_get_d(CONFIG_JOYSTICK_BUTTON_EXIT), 1);
    else if (c == SDLK_F7)
    {
        if (config_cheat())
            toggle_wire();
    }
    else if (c == SDLK_F8)
        config_tgl_d(CONFIG_NICE);
    else if (c == SDLK_F9)
        config_tgl_d(CONFIG_FPS);
    else if (c == SDLK_F10)
        shot();
    else if (SDL_EnableUNICODE(-1))
        return st_keybd(k->unicode, 1);
    else
        return st_keybd(c, 1);

    return 1;
}

static int loop_keyup(const SDL_keysym *k)
{
    int c = k->sym;

    // 1, not 0: the GUI re-arms its focus movement on a small value.
    if (config_tst_d(CONFIG_KEY_FORWARD, c) || config_tst_d(CONFIG_KEY_BACKWARD, c))
        st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_Y), 1);
    else if (config_tst_d(CONFIG_KEY_LEFT, c) || config_tst_d(CONFIG_KEY_RIGHT, c))
        st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_X), 1);
    else if (c == SDLK_RETURN)
        return st_buttn(config_get_d(CONFIG_JOYSTICK_BUTTON_A), 0);
    else if (c == SDLK_ESCAPE)
        return st_buttn(config_get_d(CONFIG_JOYSTICK_BUTTON_EXIT), 0);
    else
        return st_keybd(c, 0);

    return 1;
}

static int dpad_axis(int lo, int hi)
{
    if (lo && !hi) return -32767;
    if (hi && !lo) return +32767;
    return 1;
}

static int loop_tilt(void)
{
    int d = 1, b, s;

    if (!tilt_stat())
        return 1;

    st_angle((int) tilt_get_x(), (int) tilt_get_z());

    while (tilt_get_button(&b, &s))
    {
        const int dpad[4] = {
            config_get_d(CONFIG_JOYSTICK_DPAD_L),
            config_get_d(CONFIG_JOYSTICK_DPAD_R),
            config_get_d(CONFIG_JOYSTICK_DPAD_U),
            config_get_d(CONFIG_JOYSTICK_DPAD_D),
        };
        int hit = 0;

        for (int i = 0; i < 4; i++)
            if (b == dpad[i])
            {
                dpad_state[i] = s;
                hit = 1;
            }

        if (hit)
        {
            st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_X), dpad_axis(dpad_state[0], dpad_state[1]));
            st_stick(config_get_d(CONFIG_JOYSTICK_AXIS_Y), dpad_axis(dpad_state[2], dpad_state[3]));
        }
        else
            d = st_buttn(b, s) && d;
    }
    return d;
}

int loop(void)
{
    SDL_Event e;
    int d = 1;

    while (d && SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_QUIT:
            return 0;

        case SDL_KEYDOWN:
            d = loop_keydown(&e.key.keysym);
            break;

        case SDL_KEYUP:
            d = loop_keyup(&e.key.keysym);
            break;

        case SDL_ACTIVEEVENT:
            if (e.active.state == SDL_APPINPUTFOCUS && e.active.gain == 0 && video_get_grab())
                goto_pause();
            break;

        case SDL_MOUSEMOTION:
            st_point(e.motion.x, config_get_d(CONFIG_HEIGHT) - e.motion.y, e.motion.xrel,
                     config_get_d(CONFIG_MOUSE_INVERT) ? e.motion.yrel : -e.motion.yrel);
            break;

        case SDL_MOUSEBUTTONDOWN:
            // A press is a pointer position this screen sees, though the
            // pointer may not have moved since the screen opened: the click
            // acts on what lies under it, not on the screen's first focus.
            st_point(e.button.x, config_get_d(CONFIG_HEIGHT) - e.button.y, 0, 0);
            d = st_click(e.button.button, 1);
            break;

        case SDL_MOUSEBUTTONUP:
            d = st_click(e.button.button, 0);
            break;

        case SDL_JOYAXISMOTION:
            st_stick(e.jaxis.axis, e.jaxis.value);
            break;

        case SDL_JOYBUTTONDOWN:
            d = st_buttn(e.jbutton.button, 1);
            break;

        case SDL_JOYBUTTONUP:
            d = st_buttn(e.jbutton.button, 0);
            break;

        default:
            break;
        }
    }

    return loop_tilt() && d;
}

// Main loop

void main_clock_init(main_clock *clock, int uniform, unsigned now)
{
    clock->uniform = uniform;
    clock->step    = now;
}

int main_clock_steps(main_clock *clock, unsigned now)
{
    int n;

    if (clock->uniform)
    {
        n = abs(clock->uniform);
        if (n > MAIN_MAX_STEPS)
            n = MAIN_MAX_STEPS;
        clock->step += (unsigned) (MAIN_STEP_MS * n);
        return n;
    }

    // The step clock runs behind the ticks by less than one step. Unsigned
    // differences keep this right when the tick counter wraps.
    unsigned lag = now - clock->step;

    if (lag > 0x80000000u)
        return 0;

    n = (int) ((lag + MAIN_STEP_MS - 1) / MAIN_STEP_MS);

    if (n > MAIN_MAX_STEPS)
    {
        // Time that cannot be caught up is dropped, so the next frame starts
        // level with the ticks instead of ever further behind them.
        clock->step = now - (unsigned) (MAIN_STEP_MS * MAIN_MAX_STEPS);
        n = MAIN_MAX_STEPS;
    }
    clock->step += (unsigned) (MAIN_STEP_MS * n);
    return n;
}

int main_frame(main_clock *clock, unsigned now)
{
    if (!loop())
        return 0;

    for (int n = main_clock_steps(clock, now); n > 0; n--)
        st_timer(MAIN_STEP_DT);

    st_paint(0.001f * (float) clock->step);
    video_swap();

    if (clock->uniform < 0)
        shot();
    if (config_get_d(CONFIG_NICE))
        SDL_Delay(1);
    return 1;
}

// Start-up and shut-down

// A folder that brings no playable replay is taken off the search path
// again, so that its files never stand in for the game's own.
int main_replay(const char *path)
{
    char *dir;
    int   ok = 0;

    if (!file_exists(path) || !(dir = dupe_string(dir_name(path))))
        return 0;

    if (fs_add_path(dir))
    {
        if (shared_replay_music(progress_replay(base_name(path, NULL))))
        {
            demo_play_goto(1);
            ok = goto_state(&st_demo_play);
        }
        else
            fs_remove_path(dir);
    }
    free(dir);
    return ok;
}

void main_quit_replay(void)
{
    if (demo_file())
    {
        // An attempt still in play is booked as abandoned, as its replay
        // needs a result to be read back; an ended one keeps its own.
        if (curr_status() == STATUS_NONE)
            progress_stat(STATUS_NONE);
        progress_stop();
    }
}

#ifndef TILTORAMA_NO_MAIN
int main(int argc, char **argv)
{
    SDL_Joystick *joy = NULL;
    main_args     args;
    main_clock    clock;

    if (!fs_init(argv[0]))
    {
        fprintf(stderr, "Failure to initialize virtual file system: %s\n", fs_error());
        return 1;
    }

    lang_init("tiltorama");

    switch (main_parse(argc, argv, &args))
    {
    case MAIN_HELP:
    case MAIN_VERSION:
        exit(0);
    case MAIN_ERROR:
        exit(1);
    default:
        break;
    }

    config_paths(args.data_path);
    main_migrate();

    // Audio is started on its own: a machine without a sound device still
    // plays, silently.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) == -1)
    {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_AUDIO);

    config_init();
    config_load();

    if (config_get_d(CONFIG_JOYSTICK) && SDL_NumJoysticks() > 0)
    {
        if ((joy = SDL_JoystickOpen(config_get_d(CONFIG_JOYSTICK_DEVICE))))
            SDL_JoystickEventState(SDL_ENABLE);
    }

    audio_init();
    tilt_init();

    if (!video_init(TITLE, ICON))
        return 1;

    game_client_install();
    init_state(&st_null);

    if (!args.demo_path || !main_replay(args.demo_path))
        goto_state(&st_title);

    main_clock_init(&clock, config_get_d(CONFIG_UNIFORM), SDL_GetTicks());

    while (main_frame(&clock, SDL_GetTicks()))
        ;

    main_quit_replay();

    if (joy)
        SDL_JoystickClose(joy);
    tilt_free();
    SDL_Quit();
    config_save();

    // Scores a full disk refused get a last try, as the settings do.
    set_quit();
    fs_quit();
    return 0;
}
#endif
