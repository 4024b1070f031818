/*
 * Presses the options screen's buttons by the labels they show, then compares the stored settings,
 * the highlighted buttons and the current screen with what the choice should give. Tests built on
 * ConfScreens also read its counts of null screen passages and its record of video calls, which
 * entering the screen clears, so they cover only what the test does afterwards. Most tests walk a
 * table of cases in one session, so a setting carries over to the next case unless that case
 * stores it again. The last test uses no fixture and opens and closes SDL itself.
 */
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "game/game_client.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "presentation/video.h"
#include "screens/st_ball.h"
#include "screens/st_conf.h"
#include "screens/st_name.h"
#include "screens/st_resol.h"
#include "screens/st_title.h"
#include "conf_fixture.h"
#include "label_pixels.h"

namespace {

class Options : public ConfScreens
{
protected:
    // Hides the base's enter, which takes a screen. Inside this class the plain name finds only
    // this one, so the call below has to name ConfScreens.
    static void enter(void)
    {
        ConfScreens::enter(&st_conf);
    }

    // The settings file as written, key to value.
    static std::map<std::string, std::string> saved(void)
    {
        std::map<std::string, std::string> keys;
        // Reads the file on disk, so config_save must run first. Without a file the map is empty,
        // and looking up a key gives an empty string that matches no expected number.
        std::ifstream in(render_scratch() + "/" + CONFIG_FILE);
        std::string line;

        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string key, value;

            // Takes the first two words of a line: a key without a value is skipped, a value with
            // spaces keeps only its first word, and a repeated key keeps its last value.
            if (words >> key >> value)
                keys[key] = value;
        }
        return keys;
    }
};

// The two choices of each setting row, by the names the screen shows.
struct conf_row
{
    // Labels such as "High" and "On" occur in several rows, so a choice is found only by its label
    // and its row together.
    const char *row;
    const char *choices[2];
};

// The order matters: lit[r] in the entry test below is the choice expected in row r here.
const conf_row detail_rows[] = {
    { "Fullscreen", { "Yes", "No" } },
    { "Textures",   { "High", "Low" } },
    { "Geometry",   { "High", "Low" } },
    { "Reflection", { "On", "Off" } },
    { "Background", { "On", "Off" } },
    { "Shadow",     { "On", "Off" } },
};

TEST_F(Options, EntryFreesTheLevelHighlightsEverySettingAndFocusesBack)
{
    struct Case
    {
        int fullscreen, textures, geometry, reflection, background, shadow, sound, music;
        const char *lit[6];         // the choice highlighted in each row of detail_rows
    };
    // The two cases light opposite choices in every detail row, and the volumes take in both ends
    // of the scale, 0 and 10. Low is stored as 2 for textures but as 0 for geometry.
    const Case cases[] = {
        { 0, 1, 1, 1, 1, 1, 10, 6, { "No", "High", "High", "On", "On", "On" } },
        { 1, 2, 0, 0, 0, 0, 0, 10, { "Yes", "Low", "Low", "Off", "Off", "Off" } },
    };

    for (const Case &c : cases)
    {
        goto_state(&st_title);
        // The title must have loaded a level first, or finding none loaded on the options screen
        // would prove nothing.
        ASSERT_TRUE(game_client_get()->loaded);

        // Stored before the options are entered, since the highlights checked below are those the
        // screen is built with.
        config_set_d(CONFIG_FULLSCREEN,   c.fullscreen);
        config_set_d(CONFIG_TEXTURES,     c.textures);
        config_set_d(CONFIG_GEOMETRY,     c.geometry);
        config_set_d(CONFIG_REFLECTION,   c.reflection);
        config_set_d(CONFIG_BACKGROUND,   c.background);
        config_set_d(CONFIG_SHADOW,       c.shadow);
        config_set_d(CONFIG_SOUND_VOLUME, c.sound);
        config_set_d(CONFIG_MUSIC_VOLUME, c.music);
        goto_state(&st_conf);

        EXPECT_FALSE(game_client_get()->loaded);
        EXPECT_EQ(gui_click(), choice("Back"));

        for (int r = 0; r < 6; r++)
            for (const char *label : detail_rows[r].choices)
            {
                int id = choice(label, detail_rows[r].row);
                ASSERT_NE(id, 0) << detail_rows[r].row << " " << label;
                // Both choices of the row are checked, so a row with two lit buttons fails too.
                // With textures at 2, "Low" must give 1 and "High" 0.
                EXPECT_EQ(gui_value(id), strcmp(label, c.lit[r]) == 0)
                    << detail_rows[r].row << " " << label;
            }
        // The button v places from the left stands for volume v. With sound at 10, buttons 0 to 9
        // must give 0 and only button 10 gives 1.
        for (int v = 0; v <= 10; v++)
        {
            EXPECT_EQ(gui_value(beside("Sound Volume", v)), v == c.sound) << "sound " << v;
            EXPECT_EQ(gui_value(beside("Music Volume", v)), v == c.music) << "music " << v;
        }
        // Volumes 0 to 10 make eleven buttons, so place 11 finds none and gives widget 0.
        EXPECT_EQ(beside("Sound Volume", 11), 0);
        EXPECT_EQ(gui_value(beside("Resolution", 0)), 0);
    }

    EXPECT_TRUE(label_shows(beside("Resolution", 0), "800 x 600", GUI_FONT_SMALL));
    EXPECT_TRUE(label_shows(beside("Ball", 0), "basic-ball", GUI_FONT_SMALL));
}

TEST_F(Options, EachDetailChoiceGoesThroughTheNullScreenAndIsWritten)
{
    struct Case
    {
        const char *row;
        const char *label;
        const char *partner;        // the other choice of the row
        const char *key;
        // The setting's key is itself a variable, so the table holds its address and the key is
        // read when the case runs.
        int *setting;
        int before;                 // set first, so that the choice changes it
        int after;
    };
    // "On" for reflection is left out because it calls video_init for a new context; the next test
    // covers it.
    const Case cases[] = {
        { "Textures",   "High", "Low",  "textures",   &CONFIG_TEXTURES,   2, 1 },
        { "Textures",   "Low",  "High", "textures",   &CONFIG_TEXTURES,   1, 2 },
        { "Geometry",   "High", "Low",  "geometry",   &CONFIG_GEOMETRY,   0, 1 },
        { "Geometry",   "Low",  "High", "geometry",   &CONFIG_GEOMETRY,   1, 0 },
        { "Reflection", "Off",  "On",   "reflection", &CONFIG_REFLECTION, 1, 0 },
        { "Background", "On",   "Off",  "background", &CONFIG_BACKGROUND, 0, 1 },
        { "Background", "Off",  "On",   "background", &CONFIG_BACKGROUND, 1, 0 },
        { "Shadow",     "On",   "Off",  "shadow",     &CONFIG_SHADOW,     0, 1 },
        { "Shadow",     "Off",  "On",   "shadow",     &CONFIG_SHADOW,     1, 0 },
    };

    for (const Case &c : cases)
    {
        config_set_d(*c.setting, c.before);
        enter();
        int root = curr_state()->gui;

        EXPECT_EQ(screens_choose_label(c.label, c.row), 1) << c.key;

        EXPECT_EQ(config_get_d(*c.setting), c.after) << c.key;
        // One entry and one leave mean that the choice passed through the null screen once and
        // came back.
        EXPECT_EQ(conf_null_enters, 1) << c.key;
        EXPECT_EQ(conf_null_leaves, 1) << c.key;
        EXPECT_EQ(curr_state(), &st_conf);
        EXPECT_NE(root, 0);
        // The widgets were freed on the way through the null screen, so the ids are looked up
        // afresh instead of being kept from before the choice.
        EXPECT_EQ(gui_value(choice(c.label, c.row)), 1) << c.key;
        EXPECT_EQ(gui_value(choice(c.partner, c.row)), 0) << c.key;
        EXPECT_EQ(gui_click(), choice("Back")) << c.key;

        config_save();
        EXPECT_EQ(saved()[c.key], std::to_string(c.after)) << c.key;
    }
    EXPECT_TRUE(conf_mode_calls.empty());
    EXPECT_EQ(conf_init_calls, 0);
}

TEST_F(Options, ReflectionOnMakesANewContextAndTheScreenIsBuiltInIt)
{
    // Already on: the window is made again all the same.
    for (int before : { 0, 1 })
    {
        config_set_d(CONFIG_REFLECTION, before);
        enter();
        conf_init_calls = 0;

        EXPECT_EQ(screens_choose_label("On", "Reflection"), 1);

        EXPECT_EQ(conf_init_calls, 1);
        EXPECT_EQ(config_get_d(CONFIG_REFLECTION), 1);
        EXPECT_EQ(conf_null_enters, 1);
        EXPECT_EQ(conf_null_leaves, 1);
        EXPECT_EQ(curr_state(), &st_conf);

        // Every text of the new screen lives in the new context.
        int texts = 0;
        // Ids start at 1, as 0 stands for no widget.
        for (int id = 1; id < GUI_MAX_WIDGETS; id++)
        {
            const widget_rec *w = gui_peek(id);

            if (w && w->text_img)
            {
                // Asks the context that is current now. A text made before the window was replaced
                // would hold a name this context need not know.
                EXPECT_TRUE(glIsTexture(w->text_img)) << "widget " << id;
                texts++;
            }
        }
        // Keeps the loop above from passing on a screen with hardly any text.
        EXPECT_GT(texts, 20);

        GLint stencil = 0;
        // Stencil planes are fixed when a context is created, so turning reflection on cannot add
        // them to the old one.
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        EXPECT_GT(stencil, 0);

        screens_frame();
        EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
    }
}

TEST_F(Options, FullscreenChoicesReopenTheWindowAtTheSameSize)
{
    struct Case
    {
        const char *label;
        const char *partner;
        int fullscreen;
    };
    // Each case starts from the window the one before left. The last goes back to windowed, so the
    // size checked after the loop is that of a window.
    const Case cases[] = {
        { "No",  "Yes", 0 },        // already windowed: the window is opened again
        { "Yes", "No",  1 },
        { "No",  "Yes", 0 },
    };

    for (const Case &c : cases)
    {
        enter();
        conf_mode_calls.clear();
        // Read before the choice, so that the recorded call is compared with the size in force
        // until then.
        int w = config_get_d(CONFIG_WIDTH);
        int h = config_get_d(CONFIG_HEIGHT);

        EXPECT_EQ(screens_choose_label(c.label, "Fullscreen"), 1);

        // Has to stop the test on failure, because the lines below index the first call.
        ASSERT_EQ(conf_mode_calls.size(), 1u);
        EXPECT_EQ(conf_mode_calls[0].f, c.fullscreen);
        EXPECT_EQ(conf_mode_calls[0].w, w);
        EXPECT_EQ(conf_mode_calls[0].h, h);
        EXPECT_EQ(config_get_d(CONFIG_FULLSCREEN), c.fullscreen);
        EXPECT_EQ(conf_null_enters, 1);
        EXPECT_EQ(conf_null_leaves, 1);
        EXPECT_EQ(curr_state(), &st_conf);
        EXPECT_EQ(gui_value(choice(c.label, "Fullscreen")), 1);
        EXPECT_EQ(gui_value(choice(c.partner, "Fullscreen")), 0);
    }
    EXPECT_EQ(SDL_GetVideoSurface()->w, SCREENS_W);
    EXPECT_EQ(SDL_GetVideoSurface()->h, SCREENS_H);
}

TEST_F(Options, FailedVideoCallEndsTheProgramWithoutSharedObjects)
{
    const struct { const char *row, *label; } cases[] = {
        { "Fullscreen", "Yes" }, { "Fullscreen", "No" }, { "Reflection", "On" },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.label);
        enter();
        // Set only after the screen is up, so that just the choice meets the failure. The
        // recording functions then return 0 without calling the real ones, which leaves the real
        // window open for the next case.
        conf_video_fails = true;

        // Keeps the error message out of the test's output. The capture must be ended below before
        // the next case starts another, since only one can be active.
        testing::internal::CaptureStderr();
        // 0 tells the main loop to end, where the other choices give 1.
        EXPECT_EQ(screens_choose_label(c.label, c.row), 0);
        testing::internal::GetCapturedStderr();

        // No screen was built again, and nothing shared was made for a
        // window that is not there.
        EXPECT_EQ(curr_state(), &st_null);
        EXPECT_EQ(conf_null_enters, 1);
        // Leaving the null screen is what makes the shared objects, so an entry without a leave
        // shows that none were made.
        EXPECT_EQ(conf_null_leaves, 0);

        EXPECT_TRUE(no_widgets());

        conf_video_fails = false;
    }
}

TEST_F(Options, VolumeMovesItsHighlightWithoutRebuildingTheScreen)
{
    struct Case
    {
        int sound_before, music_before;
        const char *row;            // the volume chosen, counted from the left
        int volume;
        int sound_after, music_after;
    };
    // Choosing 3 when 3 is lit catches a screen that lights the new button and then clears the old
    // one, which would leave the row dark. With 15 or -2 stored there is no old button to clear.
    const Case cases[] = {
        { 10, 6, "Sound Volume", 3,  3, 6 },
        { 3,  6, "Sound Volume", 3,  3, 6 },        // the highlighted volume stays highlighted
        { 3,  6, "Music Volume", 0,  3, 0 },
        { 5,  0, "Music Volume", 10, 5, 10 },
        { 5,  5, "Sound Volume", 0,  0, 5 },
        { 15, 6, "Sound Volume", 4,  4, 6 },        // a volume no button shows
        { 3, -2, "Music Volume", 1,  3, 1 },
    };

    for (const Case &c : cases)
    {
        config_set_d(CONFIG_SOUND_VOLUME, c.sound_before);
        config_set_d(CONFIG_MUSIC_VOLUME, c.music_before);
        enter();
        int root = curr_state()->gui;

        EXPECT_EQ(screens_choose_beside(c.row, c.volume), 1);

        EXPECT_EQ(config_get_d(CONFIG_SOUND_VOLUME), c.sound_after);
        EXPECT_EQ(config_get_d(CONFIG_MUSIC_VOLUME), c.music_after);
        // The same root and no null screen entry show that the highlight moved on the widgets
        // already there.
        EXPECT_EQ(curr_state()->gui, root);
        EXPECT_EQ(conf_null_enters, 0);
        // The focus stays on the chosen volume; a rebuilt screen would have put it on "Back".
        EXPECT_EQ(gui_click(), beside(c.row, c.volume));

        for (int v = 0; v <= 10; v++)
        {
            EXPECT_EQ(gui_value(beside("Sound Volume", v)), v == c.sound_after) << "sound " << v;
            EXPECT_EQ(gui_value(beside("Music Volume", v)), v == c.music_after) << "music " << v;
        }
    }

    config_save();
    // Both values are what the last case left: sound stays at 3 and music goes from -2 to 1.
    EXPECT_EQ(saved()["sound_volume"], "3");
    EXPECT_EQ(saved()["music_volume"], "1");
}

TEST_F(Options, BackAndExitGoToTheTitle)
{
    enter();
    EXPECT_EQ(screens_choose_label("Back"), 1);
    EXPECT_EQ(curr_state(), &st_title);

    enter();
    EXPECT_EQ(screens_press_exit(), 1);
    EXPECT_EQ(curr_state(), &st_title);

    // A left click is button A; other buttons and releases do nothing.
    enter();
    // Focuses "Back" explicitly, so the left press at the end has a known button to act on and the
    // two ignored events would show if they acted.
    gui_focus(choice("Back"));
    EXPECT_EQ(st_click(SDL_BUTTON_RIGHT, 1), 1);
    EXPECT_EQ(st_click(SDL_BUTTON_LEFT, 0), 1);
    EXPECT_EQ(curr_state(), &st_conf);
    EXPECT_EQ(st_click(SDL_BUTTON_LEFT, 1), 1);
    EXPECT_EQ(curr_state(), &st_title);
}

TEST_F(Options, ScreenButtonsLeadToTheirScreensAndBack)
{
    struct Case
    {
        const char *row;            // each leads on from its one button
        screen_state *to;
    };
    const Case cases[] = {
        { "Resolution",  &st_resol },
        { "Player Name", &st_name },
        { "Ball",        &st_ball },
    };

    for (const Case &c : cases)
    {
        enter();
        EXPECT_EQ(screens_choose_beside(c.row, 0), 1);
        EXPECT_EQ(curr_state(), c.to) << c.row;
        screens_frame();

        screens_press_exit();
        EXPECT_EQ(curr_state(), &st_conf) << c.row;
    }
}

TEST_F(Options, NameEntryFromTheOptionsComesBackWithTheNewName)
{
    config_set_s(CONFIG_PLAYER, "Ada");
    enter();
    // Must hold before going on, because the next line finds the button by this very text.
    ASSERT_TRUE(label_shows(beside("Player Name", 0), "Ada", GUI_FONT_SMALL));

    screens_choose_label("Ada", "Player Name");
    ASSERT_EQ(curr_state(), &st_name);
    EXPECT_FALSE(game_client_get()->loaded);
    // The typed letter is added to the stored name, "Ada" and "m" giving "Adam", and button A then
    // accepts it.
    st_keybd('m', 1);
    st_buttn(config_get_d(CONFIG_JOYSTICK_BUTTON_A), 1);

    EXPECT_EQ(curr_state(), &st_conf);
    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Adam");
    EXPECT_TRUE(label_shows(beside("Player Name", 0), "Adam", GUI_FONT_SMALL));
}

TEST_F(Options, LongNamesAreCutToTheirButtonAndAnEmptyNameShowsNothing)
{
    config_set_s(CONFIG_PLAYER, "");
    enter();
    EXPECT_EQ(gui_peek(beside("Player Name", 0))->text_w, 0);

    const char *name = "Bartholomew Montgomery-Fitzwilliam the Third";
    config_set_s(CONFIG_PLAYER, name);
    config_set_s(CONFIG_BALL_FILE, "ball/an-extraordinarily-long-ball/an-extraordinarily-long-ball");
    enter();

    for (const char *row : { "Player Name", "Ball" })
    {
        const widget_rec *w = gui_peek(beside(row, 0));
        int full_w, full_h;

        // strcmp gives 0 for "Ball", which picks the ball's name; the other row picks the
        // player's. The ball is measured by the part after the last slash, as that is what its
        // button shows. The result is the uncut width, which the text on the button must stay
        // below.
        gui_measure(strcmp(row, "Ball") ? name : "an-extraordinarily-long-ball", GUI_FONT_SMALL,
                    &full_w, &full_h);

        ASSERT_NE(w, nullptr);
        EXPECT_GT(w->text_w, 0) << row;
        EXPECT_LT(w->text_w, full_w) << row;
        EXPECT_LE(w->text_w, w->w) << row;
    }
}

} // namespace

namespace {

// Widgets that belong to no screen: the heads-up display's, made with the
// other shared objects when the null screen is left.
int shared_widgets(void)
{
    // Counts live widgets outside the current screen's tree, so it is meant for a moment when a
    // screen with widgets is current.
    int n = 0;

    for (int id = 1; id < GUI_MAX_WIDGETS; id++)
        if (gui_peek(id) && !label_in_tree(curr_state()->gui, id))
            n++;
    return n;
}

// Uses no fixture, so the null screen's own handlers run without the counting ones around them.
TEST(NullScreen, LeavingItMakesTheDisplayWidgetsAndEnteringItFreesEveryWidget)
{
    ASSERT_TRUE(screens_open());

    goto_state(&st_conf);
    // Shows that there are shared widgets to free; otherwise the empty table below could not tell
    // whether entering the null screen frees them.
    EXPECT_GT(shared_widgets(), 5);

    goto_state(&st_null);
    for (int id = 1; id < GUI_MAX_WIDGETS; id++)
        EXPECT_EQ(gui_peek(id), nullptr) << id;

    SDL_Quit();
}

} // namespace
