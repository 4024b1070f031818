/*
 * Opens the help from the title and checks its tabs, its pictures, the key names it lists and the
 * two demos it can play. Each test starts on the Rules tab; choosing a tab or a demo changes the
 * global current state, so the helpers look widgets up in whatever screen is current at the time
 * of the call. The demo tests step time by hand until the demo hands control back, and check that
 * the help returns on the Techniques tab with a level still loaded behind it.
 */
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/st_help.h"
#include "screens/st_title.h"
#include "data_overlay.h"
#include "label_pixels.h"
#include "screens_fixture.h"

namespace {

// The tabs by their names; the two demos of the Techniques page each have a
// "Watch demo" button, the first above the second.
#define TAB_BACK       "Back"
#define TAB_RULES      "Rules"
#define TAB_CONTROLS   "Controls"
#define TAB_MODES      "Modes"
#define TAB_TECHNIQUES "Techniques"
#define WATCH          "Watch demo"
// Positions among the buttons of the same text, counted from 0 and passed to the nth-label lookup.
#define DEMO_FIRST     0
#define DEMO_SECOND    1

class Help : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a window.
        ASSERT_TRUE(screens_open());
        enter();
    }

    void TearDown() override
    {
        // The current screen is left before SDL shuts down, while what it may need for its cleanup
        // still exists.
        goto_state(&st_null);
        SDL_Quit();
    }

    // From the title, whose level stays behind the help.
    static void enter(void)
    {
        goto_state(&st_title);
        goto_state(&st_help);
        screens_frame();
    }

    // Searched afresh on each call: an id kept from before a change of page may belong to another
    // widget afterwards.
    static int tab(const char *name)
    {
        return screens_find_label(curr_state()->gui, name);
    }

    static int demo(int n)
    {
        return screens_find_nth_label(curr_state()->gui, WATCH, n);
    }

    static bool shows(const char *text)
    {
        return tree_shows(curr_state()->gui, text, GUI_FONT_SMALL);
    }

    // Steps the demo until it hands back to the help, for at most a minute.
    static float play_out(void)
    {
        // Returns the simulated time, not the time that passed. The limit of 60 seconds, about
        // 5400 steps, keeps a demo that never ends from hanging the test; the caller's check of
        // the state then fails.
        float t = 0.0f;

        while (curr_state() == &st_help_demo && t < 60.0f)
        {
            st_timer(0.011111111f);
            t += 0.011111111f;
        }
        return t;
    }
};

TEST_F(Help, FirstVisitOpensOnRulesAndBackResetsTheTab)
{
    EXPECT_EQ(gui_click(), tab(TAB_RULES));
    EXPECT_EQ(gui_value(tab(TAB_RULES)), 1);
    EXPECT_TRUE(shows("Move the mouse or joystick"));

    EXPECT_EQ(screens_choose_label(TAB_MODES), 1);
    EXPECT_EQ(curr_state(), &st_help);
    EXPECT_EQ(gui_click(), tab(TAB_MODES));
    // Exactly one tab may be marked: the comparison gives 1 for Modes and 0 for the other four.
    for (const char *t : { TAB_BACK, TAB_RULES, TAB_CONTROLS, TAB_MODES, TAB_TECHNIQUES })
        EXPECT_EQ(gui_value(tab(t)), strcmp(t, TAB_MODES) == 0) << t;

    // The title's level stays behind the pages.
    EXPECT_TRUE(game_client_get()->loaded);

    EXPECT_EQ(screens_press_exit(), 1);
    EXPECT_EQ(curr_state(), &st_title);

    // Leaving through the title forgets the tab, so the next visit opens on Rules although Modes
    // was chosen last.
    goto_state(&st_help);
    EXPECT_EQ(gui_click(), tab(TAB_RULES));
    EXPECT_EQ(gui_value(tab(TAB_MODES)), 0);

    EXPECT_EQ(screens_choose_label(TAB_BACK), 1);
    EXPECT_EQ(curr_state(), &st_title);
}

TEST_F(Help, EachTabShowsItsPage)
{
    struct Case
    {
        const char *tab;
        const char *text;           // a line only this page shows
    };
    const Case cases[] = {
        { TAB_RULES,      "tilt the floor causing the" },
        { TAB_CONTROLS,   "Hold Shift for faster view rotation." },
        { TAB_MODES,      "Earn an extra ball for each 100 coins collected." },
        { TAB_TECHNIQUES, "Corners can be used to jump." },
    };

    for (const Case &c : cases)
    {
        screens_choose_label(c.tab);
        // Checks every line against every page, 16 pairs in all, so a page left standing under the
        // next one would be found as well.
        for (const Case &other : cases)
            EXPECT_EQ(shows(other.text), other.tab == c.tab) << c.tab << ": " << other.text;
    }
}

TEST_F(Help, PicturesTakeTheirShareOfTheWindow)
{
    struct Case
    {
        const char *tab;
        int w, h;
        int pictures;
    };
    // The product is taken before the division: a width of 800 gives 4000 / 16 = 250, whereas 5 /
    // 16 on its own would be 0 in integers.
    const Case cases[] = {
        { TAB_RULES,      SCREENS_W * 5 / 16, SCREENS_H * 5 / 16, 2 },
        { TAB_TECHNIQUES, SCREENS_W / 4,      SCREENS_H / 4,      2 },
    };

    for (const Case &c : cases)
    {
        screens_choose_label(c.tab);
        int n = 0;

        // Looks through the whole widget table, from 1 because 0 stands for no widget. Pictures of
        // the previous page would be counted too, so the total also shows that they were deleted.
        for (int id = 1; id < GUI_MAX_WIDGETS; id++)
        {
            const widget_rec *w = gui_peek(id);

            // A selectable widget carries GUI_SELECT in its type, which has to be masked off
            // before comparing.
            if (w && (w->type & ~GUI_SELECT) == GUI_IMAGE)
            {
                EXPECT_NE(w->text_img, 0u) << "picture " << id;
                EXPECT_EQ(w->text_w, c.w);
                EXPECT_EQ(w->text_h, c.h);
                n++;
            }
        }
        EXPECT_EQ(n, c.pictures) << c.tab;
    }
}

TEST_F(Help, DemoCellsAreChosenWhole)
{
    screens_choose_label(TAB_TECHNIQUES);

    for (int token : { DEMO_FIRST, DEMO_SECOND })
    {
        // The lookup by the button's text gives the stack around text and picture, so the whole
        // cell is one choice.
        const widget_rec *cell = gui_peek(demo(token));

        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type & ~GUI_SELECT, GUI_VSTACK) << token;

        // The pointer anywhere on the cell, its picture too, focuses it.
        int x = cell->x + cell->w / 2, y = cell->y + cell->h - 20;
        st_point(x, y, 0, 0);
        EXPECT_EQ(gui_click(), demo(token));
    }
}

TEST_F(Help, ControlsShowTheConfiguredKeysByTheirNames)
{
    // Moves camera 2 to another key, which is why F2 must be missing below while F1 and F3 remain.
    // The file is loaded before the tab is chosen, as the page takes the names when it is built.
    screens_write(CONFIG_FILE, "key_pause page up\nkey_camera_2 c\n");
    config_load();

    screens_choose_label(TAB_CONTROLS);

    for (const char *key : { "Page Up", "Escape", "F1", "c", "F3", "F10" })
        EXPECT_TRUE(shows(key)) << key;
    EXPECT_FALSE(shows("F2"));
}

TEST_F(Help, DemoPlaysAndReturnsToTechniquesWhenItEnds)
{
    screens_choose_label(TAB_TECHNIQUES);

    // The second round chooses its demo without selecting the tab again, relying on the first one
    // to return to Techniques.
    for (int token : { DEMO_FIRST, DEMO_SECOND })
    {
        EXPECT_EQ(screens_choose_nth_label(WATCH, token), 1);
        ASSERT_EQ(curr_state(), &st_help_demo) << token;
        EXPECT_EQ(curr_state()->gui, 0);
        EXPECT_TRUE(game_client_get()->loaded);
        EXPECT_TRUE(game_client_get()->goal_e);

        // Nothing but Exit reaches a demo.
        EXPECT_EQ(screens_press_a(), 1);
        EXPECT_EQ(curr_state(), &st_help_demo);

        screens_frame();
        float t = play_out();

        // A demo that failed to run would hand back almost at once; more than a second shows that
        // it was played.
        EXPECT_GT(t, 1.0f) << token;
        EXPECT_EQ(curr_state(), &st_help) << token;
        EXPECT_EQ(gui_value(tab(TAB_TECHNIQUES)), 1);
        EXPECT_TRUE(game_client_get()->loaded);
        // No step is left to take, so the replay has been closed.
        EXPECT_EQ(demo_replay_step(), 0);
    }
}

TEST_F(Help, ExitDuringADemoReturnsAtOnce)
{
    screens_choose_label(TAB_TECHNIQUES);
    screens_choose_nth_label(WATCH, DEMO_SECOND);
    ASSERT_EQ(curr_state(), &st_help_demo);
    screens_frame();
    // Half a second in, so that the exit meets a demo that is still running.
    screens_steps(0.5f);

    EXPECT_EQ(screens_press_exit(), 1);
    EXPECT_EQ(curr_state(), &st_help);
    EXPECT_EQ(gui_value(tab(TAB_TECHNIQUES)), 1);
    EXPECT_EQ(demo_replay_step(), 0);
}

TEST_F(Help, DemoThatCannotBePlayedLeavesTheHelpAsItWas)
{
    // The first demo is no replay at all; the second names a level that
    // does not exist.
    replay_record r;
    // Clears the fields that are not set here, so the header holds no stray bytes.
    memset(&r, 0, sizeof r);
    strcpy(r.file, "map-none/none.sol");
    fs_file fp = fs_open("missing-level.tlr", "w");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(demo_header_write(fp, &r));
    // Closed before it is read back, since buffered bytes might not have reached the file yet.
    ASSERT_TRUE(fs_close(fp));

    std::ifstream header(render_scratch() + "/missing-level.tlr", std::ios::binary);
    // Both files hide the shipped demos of the same names. The first fails as a replay, the second
    // has a valid header and fails only when its level is loaded.
    overlay_write(HELP_DEMO_1, "not a replay");
    overlay_write(HELP_DEMO_2, std::string(std::istreambuf_iterator<char>(header), {}));

    screens_choose_label(TAB_TECHNIQUES);
    const client_record *c = game_client_get();

    for (int token : { DEMO_FIRST, DEMO_SECOND })
    {
        int root = curr_state()->gui;

        EXPECT_EQ(screens_choose_nth_label(WATCH, token), 1);
        EXPECT_EQ(curr_state(), &st_help) << token;
        // The same root id means that the help was neither left nor rebuilt.
        EXPECT_EQ(curr_state()->gui, root) << token;
        EXPECT_TRUE(c->loaded) << token;
        EXPECT_EQ(gui_click(), demo(token));
    }
}

} // namespace
