/*
 * Checks the settings store from outside: integer and text values reached through CONFIG_ index
 * variables, the settings file they are read from and written to, and the rule for when a save
 * really writes. Each fixture test points PhysicsFS at one scratch folder, used both for writing
 * and for searching, and then resets the values with config_init. Tests put a file straight on the
 * host and let config_load find it, or call config_save and compare the bytes on disk. One table
 * gives the bounds of each integer row, and small tables of file texts give the value expected
 * after reading. The last test has no fixture and starts this program again to look at reads made
 * before config_init.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "support/corefs_files.h"

// The settings file written with every default, as the game writes it.
static const char default_file[] =
    "fullscreen                0\n"
    "width                     800\n"
    "height                    600\n"
    "stereo                    0\n"
    "camera                    0\n"
    "textures                  1\n"
    "geometry                  1\n"
    "reflection                1\n"
    "multisample               0\n"
    "mipmap                    0\n"
    "aniso                     0\n"
    "background                1\n"
    "shadow                    1\n"
    "audio_buff                2048\n"
    "mouse_sense               300\n"
    "mouse_invert              0\n"
    "vsync                     1\n"
    "mouse_camera_1            none\n"
    "mouse_camera_2            none\n"
    "mouse_camera_3            none\n"
    "mouse_camera_toggle       middle\n"
    "mouse_camera_l            left\n"
    "mouse_camera_r            right\n"
    "nice                      0\n"
    "fps                       0\n"
    "sound_volume              10\n"
    "music_volume              6\n"
    "joystick                  1\n"
    "joystick_device           0\n"
    "joystick_axis_x           0\n"
    "joystick_axis_y           1\n"
    "joystick_axis_u           2\n"
    "joystick_button_a         0\n"
    "joystick_button_b         1\n"
    "joystick_button_r         2\n"
    "joystick_button_l         3\n"
    "joystick_button_exit      4\n"
    "joystick_camera_1         5\n"
    "joystick_camera_2         6\n"
    "joystick_camera_3         7\n"
    "joystick_dpad_l           8\n"
    "joystick_dpad_r           9\n"
    "joystick_dpad_u           10\n"
    "joystick_dpad_d           11\n"
    "joystick_camera_toggle    12\n"
    "joystick_rotate_fast      13\n"
    "key_camera_1              f1\n"
    "key_camera_2              f2\n"
    "key_camera_3              f3\n"
    "key_camera_toggle         e\n"
    "key_camera_r              d\n"
    "key_camera_l              s\n"
    "view_fov                  50\n"
    "view_dp                   75\n"
    "view_dc                   25\n"
    "view_dz                   200\n"
    "rotate_fast               300\n"
    "rotate_slow               150\n"
    "key_forward               up\n"
    "key_backward              down\n"
    "key_left                  left\n"
    "key_right                 right\n"
    "key_pause                 escape\n"
    "key_restart               r\n"
    "key_score_next            tab\n"
    "key_rotate_fast           left shift\n"
    "stats                     0\n"
    "uniform                   0\n"
    "screenshot                0\n"
    "lock_goals                0\n"
    "ball_file                 ball/basic-ball/basic-ball\n"
    "replay_name               %s-%l\n"
;

// The range of every integer setting, in table order: a value read from
// the file outside it takes the default. Key settings hold SDL key codes.
struct range_case
{
    // Address of the index variable, not its value. The range test dereferences it and compares it
    // with the row number, which ties the variable to its place in the table.
    int        *option;
    const char *name;
    // Both ends are inclusive: min and max themselves are kept, while min - 1 and max + 1 give the
    // default.
    int         min, max;
};

// A row's position here must equal the setting's index, because the tests use one i for ranges[i]
// and config_get_d(i): width is row 1, key_camera_1 row 46, lock_goals row 70. A new integer
// setting needs its row at the same place, and the count of 71 in the tests changes with it.
static const range_case ranges[] = {
    { &CONFIG_FULLSCREEN, "fullscreen", 0, 1 },
    { &CONFIG_WIDTH, "width", 320, 16384 },
    { &CONFIG_HEIGHT, "height", 200, 16384 },
    { &CONFIG_STEREO, "stereo", 0, 1 },
    { &CONFIG_CAMERA, "camera", 0, 3 },
    { &CONFIG_TEXTURES, "textures", 1, 2 },
    { &CONFIG_GEOMETRY, "geometry", 0, 1 },
    { &CONFIG_REFLECTION, "reflection", 0, 1 },
    { &CONFIG_MULTISAMPLE, "multisample", 0, 16 },
    { &CONFIG_MIPMAP, "mipmap", 0, 1 },
    { &CONFIG_ANISO, "aniso", 0, 16 },
    { &CONFIG_BACKGROUND, "background", 0, 1 },
    { &CONFIG_SHADOW, "shadow", 0, 3 },
    { &CONFIG_AUDIO_BUFF, "audio_buff", 256, 65535 },
    { &CONFIG_MOUSE_SENSE, "mouse_sense", 10, 10000 },
    { &CONFIG_MOUSE_INVERT, "mouse_invert", 0, 1 },
    { &CONFIG_VSYNC, "vsync", 0, 1 },
    { &CONFIG_MOUSE_CAMERA_1, "mouse_camera_1", 0, 255 },
    { &CONFIG_MOUSE_CAMERA_2, "mouse_camera_2", 0, 255 },
    { &CONFIG_MOUSE_CAMERA_3, "mouse_camera_3", 0, 255 },
    { &CONFIG_MOUSE_CAMERA_TOGGLE, "mouse_camera_toggle", 0, 255 },
    { &CONFIG_MOUSE_CAMERA_L, "mouse_camera_l", 0, 255 },
    { &CONFIG_MOUSE_CAMERA_R, "mouse_camera_r", 0, 255 },
    { &CONFIG_NICE, "nice", 0, 1 },
    { &CONFIG_FPS, "fps", 0, 1 },
    { &CONFIG_SOUND_VOLUME, "sound_volume", 0, 10 },
    { &CONFIG_MUSIC_VOLUME, "music_volume", 0, 10 },
    { &CONFIG_JOYSTICK, "joystick", 0, 1 },
    { &CONFIG_JOYSTICK_DEVICE, "joystick_device", 0, 255 },
    { &CONFIG_JOYSTICK_AXIS_X, "joystick_axis_x", 0, 255 },
    { &CONFIG_JOYSTICK_AXIS_Y, "joystick_axis_y", 0, 255 },
    { &CONFIG_JOYSTICK_AXIS_U, "joystick_axis_u", 0, 255 },
    { &CONFIG_JOYSTICK_BUTTON_A, "joystick_button_a", 0, 255 },
    { &CONFIG_JOYSTICK_BUTTON_B, "joystick_button_b", 0, 255 },
    { &CONFIG_JOYSTICK_BUTTON_R, "joystick_button_r", 0, 255 },
    { &CONFIG_JOYSTICK_BUTTON_L, "joystick_button_l", 0, 255 },
    { &CONFIG_JOYSTICK_BUTTON_EXIT, "joystick_button_exit", 0, 255 },
    { &CONFIG_JOYSTICK_CAMERA_1, "joystick_camera_1", 0, 255 },
    { &CONFIG_JOYSTICK_CAMERA_2, "joystick_camera_2", 0, 255 },
    { &CONFIG_JOYSTICK_CAMERA_3, "joystick_camera_3", 0, 255 },
    { &CONFIG_JOYSTICK_DPAD_L, "joystick_dpad_l", 0, 255 },
    { &CONFIG_JOYSTICK_DPAD_R, "joystick_dpad_r", 0, 255 },
    { &CONFIG_JOYSTICK_DPAD_U, "joystick_dpad_u", 0, 255 },
    { &CONFIG_JOYSTICK_DPAD_D, "joystick_dpad_d", 0, 255 },
    { &CONFIG_JOYSTICK_CAMERA_TOGGLE, "joystick_camera_toggle", 0, 255 },
    { &CONFIG_JOYSTICK_ROTATE_FAST, "joystick_rotate_fast", 0, 255 },
    { &CONFIG_KEY_CAMERA_1, "key_camera_1", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_CAMERA_2, "key_camera_2", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_CAMERA_3, "key_camera_3", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_CAMERA_TOGGLE, "key_camera_toggle", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_CAMERA_R, "key_camera_r", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_CAMERA_L, "key_camera_l", 0, SDLK_LAST - 1 },
    { &CONFIG_VIEW_FOV, "view_fov", 20, 120 },
    { &CONFIG_VIEW_DP, "view_dp", 0, 500 },
    { &CONFIG_VIEW_DC, "view_dc", 0, 500 },
    { &CONFIG_VIEW_DZ, "view_dz", 50, 1000 },
    { &CONFIG_ROTATE_FAST, "rotate_fast", 0, 1000 },
    { &CONFIG_ROTATE_SLOW, "rotate_slow", 0, 1000 },
    { &CONFIG_KEY_FORWARD, "key_forward", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_BACKWARD, "key_backward", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_LEFT, "key_left", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_RIGHT, "key_right", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_PAUSE, "key_pause", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_RESTART, "key_restart", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_SCORE_NEXT, "key_score_next", 0, SDLK_LAST - 1 },
    { &CONFIG_KEY_ROTATE_FAST, "key_rotate_fast", 0, SDLK_LAST - 1 },
    { &CONFIG_CHEAT, "cheat", 0, 1 },
    { &CONFIG_STATS, "stats", 0, 1 },
    { &CONFIG_UNIFORM, "uniform", -100, 100 },
    { &CONFIG_SCREENSHOT, "screenshot", 0, INT_MAX },
    { &CONFIG_LOCK_GOALS, "lock_goals", 0, 1 },
};

// Tells rows whose file text is a key name from rows holding plain numbers. The tests need this
// because a number in the file means something else there: "key_restart 5" gives 53, the code of
// the 5 key.
static bool is_key_row(int i)
{
    // The key settings form two unbroken runs, rows 46 to 51 and 58 to 65, with the view and
    // rotation numbers between them. A key setting added outside these runs would be tested as a
    // plain number.
    return (i >= CONFIG_KEY_CAMERA_1 && i <= CONFIG_KEY_CAMERA_L) ||
           (i >= CONFIG_KEY_FORWARD && i <= CONFIG_KEY_ROTATE_FAST);
}

// One settings file and the single option looked at after reading it. The text doubles as the
// failure message, so a failing case shows its own input.
struct line_case
{
    const char *text;               // the whole settings file
    int        *option;             // integer option it sets
    int         value;              // value afterwards
};

// Starts each test with default values and no settings file in the scratch folder. A test that
// needs a file writes it through load or write_host_file.
class Config : public ::testing::Test
{
protected:
    // Path of the scratch folder without a closing slash, so every join adds "/" itself.
    std::string user;

    void SetUp() override
    {
        // The order matters: PhysicsFS must be up before folders are set. The same folder becomes
        // write directory and search path, so what config_save writes is what config_load finds. A
        // failed ASSERT here makes gtest skip the test body.
        ASSERT_TRUE(fs_init("test"));
        user = scratch_dir();
        ASSERT_TRUE(fs_set_write_dir(user.c_str()));
        ASSERT_TRUE(fs_add_path(user.c_str()));
        config_init();
    }

    std::string saved()
    {
        // Goes round PhysicsFS to the file on the host, so the result is what reached the disk,
        // whatever the search path holds.
        return read_host_file(user + "/" CONFIG_FILE);
    }

    // Replaces the settings file and reads it over the current values. It does not call
    // config_init, so a test that depends on defaults for settings missing from the text must
    // reset them first.
    void load(const std::string &text)
    {
        write_host_file(user + "/" CONFIG_FILE, text);
        config_load();
    }

    // Each case is a whole file read over fresh defaults.
    template <size_t n> void expect_lines(const line_case (&cases)[n])
    {
        // The array comes in by reference, so its length is deduced and a table can grow without a
        // count to update.
        for (const line_case &c : cases)
        {
            // Without this reset a value would leak into the next case: "width\n" must give 800,
            // right after a case that set 1024.
            config_init();
            load(c.text);
            // EXPECT rather than ASSERT, so one failing case does not hide those after it.
            EXPECT_EQ(config_get_d(*c.option), c.value) << c.text;
        }
    }
};

TEST_F(Config, IndexVariablesHoldTheirRowPositions)
{
    // Integers and texts are numbered separately, each from 0: CONFIG_FULLSCREEN and CONFIG_PLAYER
    // are both 0. An index means nothing without the matching call, config_get_d for integers or
    // config_get_s for texts.
    EXPECT_EQ(CONFIG_FULLSCREEN, 0);
    EXPECT_EQ(CONFIG_WIDTH, 1);
    EXPECT_EQ(CONFIG_KEY_CAMERA_1, 46);
    EXPECT_EQ(CONFIG_CHEAT, 66);
    EXPECT_EQ(CONFIG_LOCK_GOALS, 70);
    EXPECT_EQ(CONFIG_PLAYER, 0);
    EXPECT_EQ(CONFIG_REPLAY_NAME, 3);
}

TEST_F(Config, DefaultsAreWrittenInTableOrderWithoutCheatOrEmptyTexts)
{
    EXPECT_EQ(config_get_d(CONFIG_WIDTH), 800);
    // 304 is the code that the default file spells "left shift".
    EXPECT_EQ(config_get_d(CONFIG_KEY_ROTATE_FAST), 304);
    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "");
    EXPECT_STREQ(config_get_s(CONFIG_BALL_FILE), "ball/basic-ball/basic-ball");

    // No setting has been changed, yet this save must write: after config_init a save is due until
    // a file has been loaded or saved.
    config_save();
    EXPECT_EQ(saved(), default_file);
    // The save goes through a temporary file beside the real one, which must be gone once the save
    // has succeeded.
    EXPECT_FALSE(host_file_exists(user + "/" CONFIG_FILE ".tmp"));
}

TEST_F(Config, EverySettingReadsBackAsSaved)
{
    int values[71];

    // An ASSERT, because the loop below indexes the table up to 70 and a shorter one would be read
    // past its end.
    ASSERT_EQ(sizeof (ranges) / sizeof (ranges[0]), 71u);
    for (int i = 0; i < 71; i++)
    {
        // Varied values within each row's range.
        const range_case &r = ranges[i];
        // The sum varies by row and is capped at the row's top. Width, row 1, gets 320 + 1 + 1 =
        // 322; textures, row 5, would get 7 and is cut to 2; cheat, row 66, would get 7 and is cut
        // to 1, which is why a cheat line is expected in the file further down.
        values[i] = std::min(r.min + i % 10 + 1, r.max);
        // Key rows get a letter instead, which has a one-letter name in the file. Row 46 gets 'a'
        // + 20, which is 'u'.
        if (is_key_row(i))
            values[i] = 'a' + i % 26;
        config_set_d(i, values[i]);
    }
    // These rows replace what the loop chose. The array and the settings must be changed together,
    // since the final comparison reads the array.
    values[CONFIG_KEY_FORWARD] = 'w';
    values[CONFIG_KEY_PAUSE]   = 297;           // a code SDL has no name for
    values[CONFIG_KEY_LEFT]    = 303;           // "right shift"
    values[CONFIG_MOUSE_CAMERA_L] = 7;          // no button name: a number
    config_set_d(CONFIG_KEY_FORWARD, 'w');
    config_set_d(CONFIG_KEY_PAUSE, 297);
    config_set_d(CONFIG_KEY_LEFT, 303);
    config_set_d(CONFIG_MOUSE_CAMERA_L, 7);
    // The closing blank is part of the name and has to survive the round trip.
    config_set_s(CONFIG_PLAYER, "Ann Bee ");
    config_set_s(CONFIG_BALL_FILE, "ball/other/other");
    config_set_s(CONFIG_WIIMOTE_ADDR, "00:11:22");
    // Percent signs show that a text is written as data and not taken as a printf format. The last
    // two bytes are one UTF-8 character, so bytes above 127 must pass through unchanged.
    config_set_s(CONFIG_REPLAY_NAME, "%s %l \xc3\xa9");
    config_save();

    std::string first = saved();
    // Names are padded to 25 columns and followed by a blank, so every value starts in the same
    // column: "key_pause" has 9 letters and is followed by 17 blanks.
    EXPECT_NE(first.find("key_pause                 297\n"), std::string::npos);
    EXPECT_NE(first.find("key_left                  right shift\n"), std::string::npos);
    EXPECT_NE(first.find("mouse_camera_l            7\n"), std::string::npos);
    EXPECT_NE(first.find("cheat                     1\n"), std::string::npos);

    // Back to defaults first, so that a match below can come from the file and not from values
    // still in memory.
    config_init();
    config_load();

    for (int i = 0; i < 71; i++)
        EXPECT_EQ(config_get_d(i), values[i]) << "row " << i;
    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Ann Bee ");
    EXPECT_STREQ(config_get_s(CONFIG_BALL_FILE), "ball/other/other");
    EXPECT_STREQ(config_get_s(CONFIG_WIIMOTE_ADDR), "00:11:22");
    EXPECT_STREQ(config_get_s(CONFIG_REPLAY_NAME), "%s %l \xc3\xa9");

    // Fullscreen was saved as 1. Setting it to 1 again would be no change and would write nothing,
    // so it goes to 0, is saved and reloaded, and then returns to 1. The new file must equal the
    // first byte for byte, which shows that the output depends on the values and not on how they
    // were reached.
    config_set_d(CONFIG_FULLSCREEN, 0);
    config_save();
    config_init();
    config_load();
    config_set_d(CONFIG_FULLSCREEN, 1);
    config_save();
    EXPECT_EQ(saved(), first);
}

TEST_F(Config, LinesAreParsedByKeyAndValue)
{
    // Rules the cases pin down: blanks around key and value are skipped, and the last line needs
    // no newline. Keys are case sensitive ("Width" is ignored), while button and key names are not
    // ("Right", "Escape"). A number ends at its first foreign character, so "1024x768" gives 1024.
    // The last valid line wins, and a value without digits changes nothing: 30 followed by "-"
    // stays 30. A number too large for int becomes INT_MAX. "right shift " with a closing blank
    // matches no name and leaves 304.
    const line_case cases[] = {
        { "width 1024\n", &CONFIG_WIDTH, 1024 },
        { "  \t width \t 1024 \t \n", &CONFIG_WIDTH, 1024 },
        { "width 1024", &CONFIG_WIDTH, 1024 },
        { "width 1024\r\n", &CONFIG_WIDTH, 1024 },
        { "width\n", &CONFIG_WIDTH, 800 },
        { "width   \n", &CONFIG_WIDTH, 800 },
        { "   \n\n\t\n", &CONFIG_WIDTH, 800 },
        { "Width 1024\n", &CONFIG_WIDTH, 800 },
        { "width 1024x768\n", &CONFIG_WIDTH, 1024 },
        { "width 640\nwidth 1280\n", &CONFIG_WIDTH, 1280 },
        { "width1024\n", &CONFIG_WIDTH, 800 },
        { "stats abc\n", &CONFIG_STATS, 0 },
        { "view_fov abc\n", &CONFIG_VIEW_FOV, 50 },
        { "view_fov 30\nview_fov -\n", &CONFIG_VIEW_FOV, 30 },
        { "uniform -3\n", &CONFIG_UNIFORM, -3 },
        { "screenshot 99999999999999999999\n", &CONFIG_SCREENSHOT, 2147483647 },
        { "mouse_camera_l right\n", &CONFIG_MOUSE_CAMERA_L, 3 },
        { "mouse_camera_l wheeldown\n", &CONFIG_MOUSE_CAMERA_L, 5 },
        { "mouse_camera_l middle\n", &CONFIG_MOUSE_CAMERA_L, 2 },
        { "mouse_camera_r 7\n", &CONFIG_MOUSE_CAMERA_R, 7 },
        { "mouse_camera_r Right\n", &CONFIG_MOUSE_CAMERA_R, 3 },
        { "key_pause escape\n", &CONFIG_KEY_PAUSE, 27 },
        { "key_pause Escape\n", &CONFIG_KEY_PAUSE, 27 },
        { "key_restart q\n", &CONFIG_KEY_RESTART, 113 },
        { "key_restart unknown key\n", &CONFIG_KEY_RESTART, 114 },
        { "key_restart 5\n", &CONFIG_KEY_RESTART, 53 },
        { "key_restart 9999\n", &CONFIG_KEY_RESTART, 114 },
        { "key_rotate_fast left shift\n", &CONFIG_KEY_ROTATE_FAST, 304 },
        { "key_rotate_fast left shift \n", &CONFIG_KEY_ROTATE_FAST, 304 },
        { "key_rotate_fast right shift \n", &CONFIG_KEY_ROTATE_FAST, 304 },
        { "key_forward page up\n", &CONFIG_KEY_FORWARD, 280 },
        { "cheat 1\n", &CONFIG_CHEAT, 1 },
        { "no_such_key 5\nwidth 1000\n", &CONFIG_WIDTH, 1000 },
        { "\xff\xfe\x80 \x80\nwidth 900\n", &CONFIG_WIDTH, 900 },
    };

    // Since each case starts from the defaults, an expected 800 for width means that the line was
    // ignored.
    expect_lines(cases);
}

TEST_F(Config, ValuesLaterCodeCannotTakeFallBackToTheDefault)
{
    // Out of range means the default, not the nearest bound: music_volume -1 gives 6 where
    // clamping would give 0, and audio_buff 100000 gives 2048 rather than 65535. Likewise the 600
    // after "height -600" is the default and not the number without its sign.
    const line_case cases[] = {
        { "textures 0\n", &CONFIG_TEXTURES, 1 },
        { "textures -2\n", &CONFIG_TEXTURES, 1 },
        { "textures 2\n", &CONFIG_TEXTURES, 2 },
        { "mouse_sense 0\n", &CONFIG_MOUSE_SENSE, 300 },
        { "mouse_sense 150\n", &CONFIG_MOUSE_SENSE, 150 },
        { "width 0\n", &CONFIG_WIDTH, 800 },
        { "height -600\n", &CONFIG_HEIGHT, 600 },
        { "sound_volume 11\n", &CONFIG_SOUND_VOLUME, 10 },
        { "sound_volume 0\n", &CONFIG_SOUND_VOLUME, 0 },
        { "music_volume -1\n", &CONFIG_MUSIC_VOLUME, 6 },
        { "audio_buff 0\n", &CONFIG_AUDIO_BUFF, 2048 },
        { "audio_buff 100000\n", &CONFIG_AUDIO_BUFF, 2048 },
        { "audio_buff 512\n", &CONFIG_AUDIO_BUFF, 512 },
        { "view_dz 0\n", &CONFIG_VIEW_DZ, 200 },
    };

    expect_lines(cases);
}

// Every number has a range the game can live with: a field of view of
// 100000 degrees, a camera below the floor or textures shrunk 99 times make
// play unusable, even where nothing crashes.
TEST_F(Config, EveryNumberOutsideItsRangeTakesTheDefault)
{
    for (int i = 0; i < 71; i++)
    {
        const range_case &r = ranges[i];
        // Checks the table itself: a row out of place would test one setting against the bounds of
        // another.
        ASSERT_EQ(*r.option, i) << r.name;
        // Key rows hold names in the file, so bounds written as digits would not be read as codes.
        if (is_key_row(i))
            continue;

        // This is the default even late in the loop, because each earlier load followed a
        // config_init and named another row.
        const int def = config_get_d(i);
        // The fallback must itself be a permitted value.
        EXPECT_TRUE(r.min <= def && def <= r.max) << r.name;
        // For uniform these are -101, -100, 100 and 101, expected to give 0, -100, 100 and 0. The
        // values are long long so that stepping one past INT_MAX does not overflow.
        const struct { long long value; int want; } cases[] = {
            { (long long) r.min - 1, def }, { r.min, r.min },
            { r.max, r.max },               { (long long) r.max + 1, def },
        };

        for (const auto &c : cases)
        {
            // Screenshot reaches up to INT_MAX, so its upper neighbour does not fit an int.
            // Reading would turn it into INT_MAX, which is in range, and no default would follow.
            if (c.value < INT_MIN || c.value > INT_MAX)
                continue;
            config_init();
            load(std::string(r.name) + " " + std::to_string(c.value) + "\n");
            EXPECT_EQ(config_get_d(i), c.want) << r.name << " " << c.value;
        }
    }

    // Values far outside, beyond the direct neighbours tried above. Button 7 closes the list as a
    // counterexample: it has no name but lies within 0 to 255, so it is kept.
    const line_case named[] = {
        { "view_fov 100000\n", &CONFIG_VIEW_FOV, 50 },
        { "view_dp -100\n", &CONFIG_VIEW_DP, 75 },
        { "textures 99\n", &CONFIG_TEXTURES, 1 },
        { "uniform -2147483648\n", &CONFIG_UNIFORM, 0 },
        { "mouse_camera_r 7\n", &CONFIG_MOUSE_CAMERA_R, 7 },
    };
    expect_lines(named);
}

TEST_F(Config, TextValuesRunToTheEndOfTheLine)
{
    // Blanks between key and text are dropped, but the double blank inside the name and the one at
    // its end are kept. A key with no text after it, such as ball_file here, leaves the default.
    load("player   Ann  Bee \nreplay_name %s\nball_file\n");

    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Ann  Bee ");
    EXPECT_STREQ(config_get_s(CONFIG_REPLAY_NAME), "%s");
    EXPECT_STREQ(config_get_s(CONFIG_BALL_FILE), "ball/basic-ball/basic-ball");
}

TEST_F(Config, OverlongAndBrokenFilesEndCleanly)
{
    // Far longer than any usual line buffer; the name must come back with all 100000 characters.
    std::string text = "player " + std::string(100000, 'n') + "\n";
    text += std::string(5000, ' ') + "\n";
    // The length is passed because the text starts with zero bytes and would otherwise count as
    // empty: 3 zeros and the 9 characters of " width 1\n" make 12.
    text += std::string("\0\0\0 width 1\n", 12);
    // Comes last and without a newline, so reading 700 shows that the parser got through
    // everything before it.
    text += "height 700";

    load(text);
    EXPECT_EQ(strlen(config_get_s(CONFIG_PLAYER)), 100000u);
    EXPECT_EQ(config_get_d(CONFIG_HEIGHT), 700);
}

TEST_F(Config, CorruptArchivedSettingsFileIsReadAsFarAsItGoes)
{
    std::string data = scratch_dir();

    // The damaged settings file sits in an archive, in a folder apart from the write directory.
    write_zip(data + "/rc.zip", { { CONFIG_FILE, "width 1111\n", ZIP_CORRUPT } });
    ASSERT_TRUE(fs_add_path((data + "/rc.zip").c_str()));
    // A settings file in the user folder could hide the archived one, so none may be left there.
    remove((user + "/" CONFIG_FILE).c_str());

    // The first thing tested is that this call returns at all. Nothing can be read from the
    // damaged member, so width stays 800 and not 1111.
    config_load();
    EXPECT_EQ(config_get_d(CONFIG_WIDTH), 800);
}

TEST_F(Config, CheatIsSavedOnlyWhileOn)
{
    load("cheat 1\n");
    EXPECT_EQ(config_cheat(), 1);

    // Clearing the cheat counts as a change. Otherwise the save below would be skipped and the
    // loaded "cheat 1" would still be in the file.
    config_clr_cheat();
    EXPECT_EQ(config_cheat(), 0);
    config_save();
    EXPECT_EQ(saved().find("cheat"), std::string::npos);

    config_set_cheat();
    config_save();
    // The leading newline in the search text ties the match to the start of a line.
    EXPECT_NE(saved().find("\ncheat                     1\n"), std::string::npos);
}

TEST_F(Config, EmptyPlayerNameIsNotWrittenAndReadsBackEmpty)
{
    config_set_s(CONFIG_PLAYER, "");
    config_save();
    // The whole line is left out, not just the name, and a missing line reads back as the default,
    // which is empty.
    EXPECT_EQ(saved().find("player"), std::string::npos);

    config_init();
    config_load();
    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "");
}

TEST_F(Config, SavingHappensOnlyAfterAChange)
{
    // Text that config_save would not produce itself, with a remark and without padding, so any
    // rewrite shows up in the comparison.
    const std::string mine = "# my own file\nwidth 1024\n";

    load(mine);
    config_save();
    EXPECT_EQ(saved(), mine);

    // A change is judged by value: 1024 over 1024 leaves nothing to save.
    config_set_d(CONFIG_WIDTH, 1024);           // the same value again
    config_save();
    EXPECT_EQ(saved(), mine);

    config_set_d(CONFIG_WIDTH, 640);
    config_save();
    EXPECT_NE(saved().find("width                     640\n"), std::string::npos);
}

TEST_F(Config, WithoutAFileEveryDefaultAppliesAndTheFileIsMade)
{
    // Loading without a file must not cancel the save that is due after config_init, or the first
    // run would leave no settings file behind.
    config_load();
    EXPECT_EQ(config_get_d(CONFIG_HEIGHT), 600);
    config_save();
    EXPECT_EQ(saved(), default_file);
}

// A save that fails says so and keeps the change, so the next save (at the
// next exit, or a retry) still writes it.
TEST_F(Config, FailedSaveLeavesTheOldFileReportsAndKeepsTheChange)
{
    const std::string mine = "width 1024\n";

    write_host_file(user + "/" CONFIG_FILE, mine);
    // Makes a folder where the temporary file belongs and puts another inside it, so the folder
    // can neither be opened for writing nor be replaced.
    make_host_dir(user + "/" CONFIG_FILE ".tmp/blocker");   // the temporary file cannot be made
    config_set_d(CONFIG_WIDTH, 640);

    testing::internal::CaptureStderr();
    config_save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failure to save settings file '" CONFIG_FILE "'\n");
    EXPECT_EQ(saved(), mine);

    // The inner folder goes first, because remove fails on a folder that is not empty.
    remove((user + "/" CONFIG_FILE ".tmp/blocker").c_str());
    remove((user + "/" CONFIG_FILE ".tmp").c_str());

    testing::internal::CaptureStderr();
    // No setting is touched between the two saves, so 640 can reach the file only if the failed
    // save left the change pending.
    config_save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(saved().find("width                     640\n"), std::string::npos);

    // After the successful save nothing is pending, so the next one must leave this hand-written
    // text alone.
    write_host_file(user + "/" CONFIG_FILE, mine);
    config_save();                              // nothing changed since
    EXPECT_EQ(saved(), mine);
}

TEST_F(Config, TogglesTestsAndScreenshotCounter)
{
    // Toggling is logical: any value other than 0 becomes 0, and the next toggle gives 1, not the
    // earlier 5.
    config_set_d(CONFIG_STATS, 5);
    config_tgl_d(CONFIG_STATS);
    EXPECT_EQ(config_get_d(CONFIG_STATS), 0);
    config_tgl_d(CONFIG_STATS);
    EXPECT_EQ(config_get_d(CONFIG_STATS), 1);
    // Tests for equality with the given value and answers 1 or 0.
    EXPECT_EQ(config_tst_d(CONFIG_STATS, 1), 1);
    EXPECT_EQ(config_tst_d(CONFIG_STATS, 0), 0);

    // The counter is raised first and then returned, so from 0 the first shot is number 1.
    EXPECT_EQ(config_screenshot(), 1);
    EXPECT_EQ(config_screenshot(), 2);

    // The counter stops at its top instead of overflowing.
    load("screenshot 2147483647\n");
    EXPECT_EQ(config_screenshot(), INT_MAX);
    EXPECT_EQ(config_screenshot(), INT_MAX);
}

TEST_F(Config, ScreenshotCounterIsSavedSoShotsAreNotOverwritten)
{
    // Loading a file settles the save that is due after config_init. The save below therefore
    // writes only if config_screenshot itself counted as a change.
    load("width 800\n");
    EXPECT_EQ(config_screenshot(), 1);
    config_save();

    config_init();
    config_load();
    EXPECT_EQ(config_get_d(CONFIG_SCREENSHOT), 1);
}

// Runs in a child process of its own, before anything has called
// config_init: each read finds its own row and its default.
TEST(ConfigChild, DISABLED_EarlyRead)
{
    // The DISABLED_ prefix keeps this out of normal runs, where an earlier test in the same
    // process could have called config_init. Index variables that were still zero at this point
    // would all lead to row 0 and fail these checks.
    EXPECT_EQ(config_get_d(CONFIG_WIDTH), 800);
    EXPECT_EQ(config_get_d(CONFIG_KEY_PAUSE), 27);
    EXPECT_EQ(config_get_d(CONFIG_MOUSE_CAMERA_R), 3);
    EXPECT_EQ(config_get_d(CONFIG_LOCK_GOALS), 0);
    EXPECT_STREQ(config_get_s(CONFIG_BALL_FILE), "ball/basic-ball/basic-ball");
    EXPECT_STREQ(config_get_s(CONFIG_REPLAY_NAME), "%s-%l");
    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "");
}

TEST(ConfigEarly, ReadBeforeInitGivesTheDefault)
{
    char self[4096];
    // On Linux this link leads to the running program. readlink adds no closing zero, so one byte
    // is held back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof (self) - 1);

    // readlink gives -1 on failure, which must not be used as an index below.
    ASSERT_GT(n, 0);
    self[n] = 0;

    // The filter alone would not run a test marked DISABLED_, hence the extra flag. The filter
    // names the test in full, so renaming one means changing the other. The child's output is
    // dropped to keep its report out of this one.
    const std::string cmd = std::string("'") + self + "' --gtest_also_run_disabled_tests "
                            "--gtest_filter=ConfigChild.DISABLED_EarlyRead >/dev/null 2>&1";
    const int status = system(cmd.c_str());

    // gtest exits with 0 when its tests pass, so any other status means that a check in the child
    // failed or that it did not run properly.
    EXPECT_EQ(status, 0);
}
