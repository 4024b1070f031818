#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <SDL.h>

#include "core/common.h"
#include "core/config.h"
#include "core/fs.h"

// Each index variable holds its row's position from the start, so that a
// read before config_init finds the right row (and its default) instead of
// the first one. config_init stores the positions again.
int CONFIG_FULLSCREEN            = 0;
int CONFIG_WIDTH                 = 1;
int CONFIG_HEIGHT                = 2;
int CONFIG_STEREO                = 3;
int CONFIG_CAMERA                = 4;
int CONFIG_TEXTURES              = 5;
int CONFIG_GEOMETRY              = 6;
int CONFIG_REFLECTION            = 7;
int CONFIG_MULTISAMPLE           = 8;
int CONFIG_MIPMAP                = 9;
int CONFIG_ANISO                 = 10;
int CONFIG_BACKGROUND            = 11;
int CONFIG_SHADOW                = 12;
int CONFIG_AUDIO_BUFF            = 13;
int CONFIG_MOUSE_SENSE           = 14;
int CONFIG_MOUSE_INVERT          = 15;
int CONFIG_VSYNC                 = 16;
int CONFIG_MOUSE_CAMERA_1        = 17;
int CONFIG_MOUSE_CAMERA_2        = 18;
int CONFIG_MOUSE_CAMERA_3        = 19;
int CONFIG_MOUSE_CAMERA_TOGGLE   = 20;
int CONFIG_MOUSE_CAMERA_L        = 21;
int CONFIG_MOUSE_CAMERA_R        = 22;
int CONFIG_NICE                  = 23;
int CONFIG_FPS                   = 24;
int CONFIG_SOUND_VOLUME          = 25;
int CONFIG_MUSIC_VOLUME          = 26;
int CONFIG_JOYSTICK              = 27;
int CONFIG_JOYSTICK_DEVICE       = 28;
int CONFIG_JOYSTICK_AXIS_X       = 29;
int CONFIG_JOYSTICK_AXIS_Y       = 30;
int CONFIG_JOYSTICK_AXIS_U       = 31;
int CONFIG_JOYSTICK_BUTTON_A     = 32;
int CONFIG_JOYSTICK_BUTTON_B     = 33;
int CONFIG_JOYSTICK_BUTTON_R     = 34;
int CONFIG_JOYSTICK_BUTTON_L     = 35;
int CONFIG_JOYSTICK_BUTTON_EXIT  = 36;
int CONFIG_JOYSTICK_CAMERA_1     = 37;
int CONFIG_JOYSTICK_CAMERA_2     = 38;
int CONFIG_JOYSTICK_CAMERA_3     = 39;
int CONFIG_JOYSTICK_DPAD_L       = 40;
int CONFIG_JOYSTICK_DPAD_R       = 41;
int CONFIG_JOYSTICK_DPAD_U       = 42;
int CONFIG_JOYSTICK_DPAD_D       = 43;
int CONFIG_JOYSTICK_CAMERA_TOGGLE = 44;
int CONFIG_JOYSTICK_ROTATE_FAST  = 45;
int CONFIG_KEY_CAMERA_1          = 46;
int CONFIG_KEY_CAMERA_2          = 47;
int CONFIG_KEY_CAMERA_3          = 48;
int CONFIG_KEY_CAMERA_TOGGLE     = 49;
int CONFIG_KEY_CAMERA_R          = 50;
int CONFIG_KEY_CAMERA_L          = 51;
int CONFIG_VIEW_FOV              = 52;
int CONFIG_VIEW_DP               = 53;
int CONFIG_VIEW_DC               = 54;
int CONFIG_VIEW_DZ               = 55;
int CONFIG_ROTATE_FAST           = 56;
int CONFIG_ROTATE_SLOW           = 57;
int CONFIG_KEY_FORWARD           = 58;
int CONFIG_KEY_BACKWARD          = 59;
int CONFIG_KEY_LEFT              = 60;
int CONFIG_KEY_RIGHT             = 61;
int CONFIG_KEY_PAUSE             = 62;
int CONFIG_KEY_RESTART           = 63;
int CONFIG_KEY_SCORE_NEXT        = 64;
int CONFIG_KEY_ROTATE_FAST       = 65;
int CONFIG_CHEAT                 = 66;
int CONFIG_STATS                 = 67;
int CONFIG_UNIFORM               = 68;
int CONFIG_SCREENSHOT            = 69;
int CONFIG_LOCK_GOALS            = 70;
int CONFIG_PLAYER                = 0;
int CONFIG_BALL_FILE             = 1;
int CONFIG_WIIMOTE_ADDR          = 2;
int CONFIG_REPLAY_NAME           = 3;

// How a row is written to and read from the settings file.
enum option_kind
{
    OPT_INT,                        // a decimal number
    OPT_KEY,                        // an SDL key name, the number when SDL has none
    OPT_MOUSE                       // a mouse-button name, or a number
};

struct config_int_option
{
    int         *sym;               // the row's index variable
    const char  *name;              // key in the settings file
    int          def;               // default value
    option_kind  kind;
    int          min, max;          // the values the game can live with; a value
                                    // read from the file outside them is the default
    int          cur;               // current value; the default until config_init
};

struct config_str_option
{
    int         *sym;               // the row's index variable
    const char  *name;              // key in the settings file
    const char  *def;               // default text
    char        *cur;               // current text, a heap copy owned by the table;
                                    // null until config_init
};

// A row whose current value starts as its default, so that a read before
// config_init gives the default.
#define OPTION_D(sym, name, def, kind, min, max) { &sym, name, def, kind, min, max, def }

// Key settings hold SDL key codes; SDL indexes its name table with them.
#define KEY_LAST (SDLK_LAST - 1)

// The ranges keep play usable, not only the program alive: sizes a menu can
// be read in, texture detail full or half, a camera above the floor and not
// inside the ball, a field of view from a telescope's to a fish-eye's, SDL's
// 8-bit mouse, joystick and axis numbers, rotation rates up to the fastest
// the game turns, and a step count whose magnitude the main loop can take.

static config_int_option option_d[] = {
    OPTION_D(CONFIG_FULLSCREEN,              "fullscreen",             0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_WIDTH,                   "width",                  800,         OPT_INT,    320, 16384),
    OPTION_D(CONFIG_HEIGHT,                  "height",                 600,         OPT_INT,    200, 16384),
    OPTION_D(CONFIG_STEREO,                  "stereo",                 0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_CAMERA,                  "camera",                 0,           OPT_INT,      0, 3),
    OPTION_D(CONFIG_TEXTURES,                "textures",               1,           OPT_INT,      1, 2),
    OPTION_D(CONFIG_GEOMETRY,                "geometry",               1,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_REFLECTION,              "reflection",             1,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_MULTISAMPLE,             "multisample",            0,           OPT_INT,      0, 16),
    OPTION_D(CONFIG_MIPMAP,                  "mipmap",                 0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_ANISO,                   "aniso",                  0,           OPT_INT,      0, 16),
    OPTION_D(CONFIG_BACKGROUND,              "background",             1,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_SHADOW,                  "shadow",                 1,           OPT_INT,      0, 3),
    OPTION_D(CONFIG_AUDIO_BUFF,              "audio_buff",             2048,        OPT_INT,    256, 65535),
    OPTION_D(CONFIG_MOUSE_SENSE,             "mouse_sense",            300,         OPT_INT,     10, 10000),
    OPTION_D(CONFIG_MOUSE_INVERT,            "mouse_invert",           0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_VSYNC,                   "vsync",                  1,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_MOUSE_CAMERA_1,          "mouse_camera_1",         0,           OPT_MOUSE,    0, 255),
    OPTION_D(CONFIG_MOUSE_CAMERA_2,          "mouse_camera_2",         0,           OPT_MOUSE,    0, 255),
    OPTION_D(CONFIG_MOUSE_CAMERA_3,          "mouse_camera_3",         0,           OPT_MOUSE,    0, 255),
    OPTION_D(CONFIG_MOUSE_CAMERA_TOGGLE,     "mouse_camera_toggle",    2,           OPT_MOUSE,    0, 255),
    OPTION_D(CONFIG_MOUSE_CAMERA_L,          "mouse_camera_l",         1,           OPT_MOUSE,    0, 255),
    OPTION_D(CONFIG_MOUSE_CAMERA_R,          "mouse_camera_r",         3,           OPT_MOUSE,    0, 255),
    OPTION_D(CONFIG_NICE,                    "nice",                   0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_FPS,                     "fps",                    0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_SOUND_VOLUME,            "sound_volume",           10,          OPT_INT,      0, 10),
    OPTION_D(CONFIG_MUSIC_VOLUME,            "music_volume",           6,           OPT_INT,      0, 10),
    OPTION_D(CONFIG_JOYSTICK,                "joystick",               1,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_JOYSTICK_DEVICE,         "joystick_device",        0,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_AXIS_X,         "joystick_axis_x",        0,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_AXIS_Y,         "joystick_axis_y",        1,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_AXIS_U,         "joystick_axis_u",        2,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_BUTTON_A,       "joystick_button_a",      0,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_BUTTON_B,       "joystick_button_b",      1,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_BUTTON_R,       "joystick_button_r",      2,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_BUTTON_L,       "joystick_button_l",      3,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_BUTTON_EXIT,    "joystick_button_exit",   4,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_CAMERA_1,       "joystick_camera_1",      5,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_CAMERA_2,       "joystick_camera_2",      6,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_CAMERA_3,       "joystick_camera_3",      7,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_DPAD_L,         "joystick_dpad_l",        8,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_DPAD_R,         "joystick_dpad_r",        9,           OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_DPAD_U,         "joystick_dpad_u",        10,          OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_DPAD_D,         "joystick_dpad_d",        11,          OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_CAMERA_TOGGLE,  "joystick_camera_toggle", 12,          OPT_INT,      0, 255),
    OPTION_D(CONFIG_JOYSTICK_ROTATE_FAST,    "joystick_rotate_fast",   13,          OPT_INT,      0, 255),
    OPTION_D(CONFIG_KEY_CAMERA_1,            "key_camera_1",           SDLK_F1,     OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_CAMERA_2,            "key_camera_2",           SDLK_F2,     OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_CAMERA_3,            "key_camera_3",           SDLK_F3,     OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_CAMERA_TOGGLE,       "key_camera_toggle",      SDLK_e,      OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_CAMERA_R,            "key_camera_r",           SDLK_d,      OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_CAMERA_L,            "key_camera_l",           SDLK_s,      OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_VIEW_FOV,                "view_fov",               50,          OPT_INT,     20, 120),
    OPTION_D(CONFIG_VIEW_DP,                 "view_dp",                75,          OPT_INT,      0, 500),
    OPTION_D(CONFIG_VIEW_DC,                 "view_dc",                25,          OPT_INT,      0, 500),
    OPTION_D(CONFIG_VIEW_DZ,                 "view_dz",                200,         OPT_INT,     50, 1000),
    OPTION_D(CONFIG_ROTATE_FAST,             "rotate_fast",            300,         OPT_INT,      0, 1000),
    OPTION_D(CONFIG_ROTATE_SLOW,             "rotate_slow",            150,         OPT_INT,      0, 1000),
    OPTION_D(CONFIG_KEY_FORWARD,             "key_forward",            SDLK_UP,     OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_BACKWARD,            "key_backward",           SDLK_DOWN,   OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_LEFT,                "key_left",               SDLK_LEFT,   OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_RIGHT,               "key_right",              SDLK_RIGHT,  OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_PAUSE,               "key_pause",              SDLK_ESCAPE, OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_RESTART,             "key_restart",            SDLK_r,      OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_SCORE_NEXT,          "key_score_next",         SDLK_TAB,    OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_KEY_ROTATE_FAST,         "key_rotate_fast",        SDLK_LSHIFT, OPT_KEY,      0, KEY_LAST),
    OPTION_D(CONFIG_CHEAT,                   "cheat",                  0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_STATS,                   "stats",                  0,           OPT_INT,      0, 1),
    OPTION_D(CONFIG_UNIFORM,                 "uniform",                0,           OPT_INT,   -100, 100),
    OPTION_D(CONFIG_SCREENSHOT,              "screenshot",             0,           OPT_INT,      0, INT_MAX),
    OPTION_D(CONFIG_LOCK_GOALS,              "lock_goals",             0,           OPT_INT,      0, 1),
};

static config_str_option option_s[] = {
    { &CONFIG_PLAYER,        "player",       "", NULL },
    { &CONFIG_BALL_FILE,     "ball_file",    "ball/basic-ball/basic-ball", NULL },
    { &CONFIG_WIIMOTE_ADDR,  "wiimote_addr", "", NULL },
    { &CONFIG_REPLAY_NAME,   "replay_name",  "%s-%l", NULL },
};

#define OPTION_D_COUNT ((int) (sizeof (option_d) / sizeof (option_d[0])))
#define OPTION_S_COUNT ((int) (sizeof (option_s) / sizeof (option_s[0])))

// Mouse-button names by value.
static const char *const mouse_names[] = {
    "none", "left", "middle", "right", "wheelup", "wheeldown"
};

#define MOUSE_NAME_COUNT ((int) (sizeof (mouse_names) / sizeof (mouse_names[0])))

static int dirty;                   // a setting changed since the file was read or written

static const char *key_name(int code)
{
    const char *name;

    // SDL 1.2 indexes its name table with the code unchecked.
    if (code < 0 || code >= SDLK_LAST)
        return NULL;

    // SDL gives this text, not null, for the codes it has no name for.
    name = SDL_GetKeyName((SDLKey) code);

    if (!name || !name[0] || strcmp(name, "unknown key") == 0)
        return NULL;

    return name;
}

void config_init(void)
{
    for (int i = 0; i < OPTION_D_COUNT; i++)
    {
        *option_d[i].sym = i;
        option_d[i].cur = option_d[i].def;
    }
    for (int i = 0; i < OPTION_S_COUNT; i++)
    {
        *option_s[i].sym = i;
        config_set_s(i, option_s[i].def);
    }
    dirty = 1;
}

// As atoi, but a number too large for an int saturates instead of being
// undefined, and a text that holds no number at all is refused (0) so that
// the setting keeps its value: "abc" must not turn the field of view to 0.
static int parse_int(const char *text, int *v)
{
    char *end;
    long long n = strtoll(text, &end, 10);

    if (end == text)
        return 0;

    *v = (n > INT_MAX) ? INT_MAX : (n < INT_MIN) ? INT_MIN : (int) n;
    return 1;
}

static int parse_mouse(const char *text, int *v)
{
    for (int b = 0; b < MOUSE_NAME_COUNT; b++)
        if (strcmp(text, mouse_names[b]) == 0)
        {
            *v = b;
            return 1;
        }
    return parse_int(text, v);
}

// A key the file names by number (SDL had no name for it when saved) reads
// back as that number.
static int parse_key(const char *text, int def)
{
    size_t digits = strspn(text, "0123456789");

    for (int code = 0; code < SDLK_LAST; code++)
    {
        const char *name = key_name(code);

        if (name && strcmp(name, text) == 0)
            return code;
    }

    if (digits > 0 && digits <= 3 && text[digits] == 0 && atoi(text) < SDLK_LAST)
        return atoi(text);

    return def;
}

static void config_key(const std::string &key, const char *value)
{
    for (int i = 0; i < OPTION_D_COUNT; i++)
    {
        config_int_option *row = &option_d[i];
        int                v  = row->cur;
        int                ok = 1;

        if (key != row->name)
            continue;

        switch (row->kind)
        {
        case OPT_MOUSE: ok = parse_mouse(value, &v);      break;
        case OPT_KEY:   v  = parse_key(value, row->def);  break;
        default:        ok = parse_int(value, &v);        break;
        }

        if (ok)
            row->cur = row->min <= v && v <= row->max ? v : row->def;
    }

    for (int i = 0; i < OPTION_S_COUNT; i++)
        if (key == option_s[i].name)
            config_set_s(i, value);
}

static int is_space(char c)
{
    return isspace((unsigned char) c);
}

// One line: white space, the key, white space, and the value up to the end
// of the line. Anything else is passed over.
static void config_line(const char *line)
{
    const char *p = line, *key;

    while (*p && is_space(*p))
        p++;
    if (!*p)
        return;

    for (key = p; *p && !is_space(*p); p++)
        ;
    if (!*p)
        return;

    std::string name(key, p);

    while (*p && is_space(*p))
        p++;
    if (!*p)
        return;

    config_key(name, p);
}

void config_load(void)
{
    fs_file fh;
    char   *line;

    if (!(fh = fs_open(CONFIG_FILE, "r")))
        return;

    while (read_line(&line, fh))
    {
        config_line(line);
        free(line);
    }

    fs_close(fh);
    dirty = 0;
}

static void config_write_int(fs_file fh, const config_int_option *row)
{
    const char *name = NULL;

    if (row->kind == OPT_MOUSE && row->cur >= 0 && row->cur < MOUSE_NAME_COUNT)
        name = mouse_names[row->cur];
    if (row->kind == OPT_KEY)
        name = key_name(row->cur);

    if (name)
        fs_printf(fh, "%-25s %s\n", row->name, name);
    else if (row->sym != &CONFIG_CHEAT || row->cur != 0)
        fs_printf(fh, "%-25s %d\n", row->name, row->cur);
}

// The file is written beside the old one and renamed over it once complete,
// so a failure part-way leaves the previous settings in place.
// A save that does not reach the disk is reported and leaves the settings
// marked as changed, so that a later save tries again.
void config_save(void)
{
    fs_file fh;

    if (!dirty)
        return;

    if ((fh = fs_open_temp(CONFIG_FILE)))
    {
        for (int i = 0; i < OPTION_D_COUNT; i++)
            config_write_int(fh, &option_d[i]);

        for (int i = 0; i < OPTION_S_COUNT; i++)
            if (option_s[i].cur && option_s[i].cur[0])
                fs_printf(fh, "%-25s %s\n", option_s[i].name, option_s[i].cur);

        if (fs_commit(fh))
        {
            dirty = 0;
            return;
        }
    }
    fprintf(stderr, "Failure to save settings file '%s'\n", CONFIG_FILE);
}

int config_get_d(int i)
{
    return option_d[i].cur;
}

// Only a real change marks the settings for saving: the video set-up stores
// the mode at every start.
void config_set_d(int i, int value)
{
    if (option_d[i].cur != value)
    {
        option_d[i].cur = value;
        dirty = 1;
    }
}

void config_tgl_d(int i)
{
    option_d[i].cur = option_d[i].cur == 0 ? 1 : 0;
    dirty = 1;
}

int config_tst_d(int i, int value)
{
    return option_d[i].cur == value ? 1 : 0;
}

// A text that has no copy yet (before config_init) reads as its default.
const char *config_get_s(int i)
{
    return option_s[i].cur ? option_s[i].cur : option_s[i].def;
}

// A null text is kept as the empty one, so that no reader meets a null.
void config_set_s(int i, const char *text)
{
    char *copy = dupe_string(text ? text : "");

    free(option_s[i].cur);
    option_s[i].cur = copy;
    dirty = 1;
}

int config_cheat(void)
{
    return config_get_d(CONFIG_CHEAT);
}

void config_set_cheat(void)
{
    option_d[CONFIG_CHEAT].cur = 1;
    dirty = 1;
}

void config_clr_cheat(void)
{
    option_d[CONFIG_CHEAT].cur = 0;
    dirty = 1;
}

// The counter is saved with the next save: an unsaved counter would make the
// next run write its screenshots over this run's.
int config_screenshot(void)
{
    int *n = &option_d[CONFIG_SCREENSHOT].cur;

    dirty = 1;

    // At the top the counter stays; the screenshot writer never writes
    // over a file that is there.
    if (*n < INT_MAX)
        *n += 1;
    return *n;
}
