#include <filesystem>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/lang.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/st_name.h"
#include "screens/st_set.h"
#include "screens/st_title.h"
#include "screens_fixture.h"

namespace {

class Title : public ScreensTest
{
protected:

    static void type(const char *text)
    {
        for (const char *p = text; *p; p++)
        {
            st_keybd((unsigned char) *p, 1);
            st_keybd(0, 0);
        }
    }

    // The first entry, whose text these tests follow: found by what it does.
    static int play_entry(void)
    {
        return screens_find_token(curr_state()->gui, 1);
    }
};

TEST_F(Title, EntryLoadsTheTitleLevelAndFocusesPlay)
{
    EXPECT_EQ(curr_state(), &st_title);
    EXPECT_TRUE(game_client_get()->loaded);
    EXPECT_TRUE(game_client_get()->goal_e);
    EXPECT_EQ(gui_click(), play_entry());
    EXPECT_TRUE(screens_label_is(play_entry(), "Play", GUI_FONT_MEDIUM));
    // An argument of -1 only asks for the current setting. Without Unicode translation SDL
    // delivers no typed characters, and the phrase could not be entered.
    EXPECT_TRUE(SDL_EnableUNICODE(-1));
}

TEST_F(Title, KeyPhraseSwitchesCheatModeAndAnyOtherCharacterSwitchesItOff)
{
    // The rows build on each other. ZYMO alone switches nothing, the R of the next row completes
    // it, and another R switches it off again. The xx row shows that characters before the phrase
    // do no harm.
    struct { const char *typed; int cheat; const char *entry; } steps[] = {
        { "zymor", 0, "Play" },     // the phrase is case-sensitive
        { "ZYMO",  0, "Play" },
        { "R",     1, "Cheat" },
        { "R",     0, "Play" },
        { "xxZYMOR", 1, "Cheat" },
        { "Z",     0, "Play" },
    };

    for (const auto &s : steps)
    {
        type(s.typed);
        EXPECT_EQ(config_cheat(), s.cheat) << s.typed;
        EXPECT_TRUE(screens_label_is(play_entry(), s.entry, GUI_FONT_MEDIUM)) << s.typed;
    }
}

TEST_F(Title, KeysWithoutAVisibleCharacterNeverEnterThePhrase)
{
    type("ZYMO");
    // If one of these four events entered the phrase, it would come between ZYMO and the R below
    // and leave cheat mode off.
    st_keybd(0, 1);                 // a function key
    st_keybd(' ', 1);
    st_keybd(0xE9, 1);              // outside ASCII
    st_keybd('R', 0);               // a release
    type("R");

    EXPECT_EQ(config_cheat(), 1);
}

TEST_F(Title, EnteringWithCheatModeOnShowsCheat)
{
    config_set_cheat();
    // The fixture entered the title with cheat mode off, so it is entered again to build the label
    // anew.
    goto_state(&st_title);

    EXPECT_TRUE(screens_label_is(play_entry(), "Cheat", GUI_FONT_MEDIUM));
}

TEST_F(Title, PlayWithoutAPlayerNameAsksForOneAndCancelComesBack)
{
    config_set_s(CONFIG_PLAYER, "");

    EXPECT_EQ(screens_choose_label("Play"), 1);
    EXPECT_EQ(curr_state(), &st_name);

    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_title);
}

TEST_F(Title, PlayWithAPlayerNameGoesToTheSetList)
{
    config_set_s(CONFIG_PLAYER, "Ada");

    EXPECT_EQ(screens_choose_label("Play"), 1);
    EXPECT_EQ(curr_state(), &st_set);
}

TEST_F(Title, ExitAndEscapeEndTheProgram)
{
    EXPECT_EQ(screens_press_exit(), 0);
    EXPECT_EQ(screens_choose_label("Exit"), 0);

    // A left click acts on the focused entry too.
    gui_focus(screens_find_label(curr_state()->gui, "Exit"));
    EXPECT_EQ(st_click(SDL_BUTTON_LEFT, 1), 0);
    EXPECT_EQ(st_click(SDL_BUTTON_RIGHT, 1), 1);
    EXPECT_EQ(st_click(SDL_BUTTON_LEFT, 0), 1);
}

TEST_F(Title, EveryMenuEntryLeadsToAScreenThatComesBack)
{
    for (const char *entry : { "Replay", "Help", "Options" })
    {
        EXPECT_EQ(screens_choose_label(entry), 1) << entry;
        EXPECT_NE(curr_state(), nullptr);

        if (curr_state() != &st_title)
            goto_state(&st_title);
        screens_frame();
    }
}

TEST_F(Title, FlightFadesOutAfterTwentySecondsAndComesBackWithoutReplays)
{
    float first[3];
    const client_record *c = game_client_get();

    screens_steps(0.1f);
    for (int i = 0; i < 3; i++)
        first[i] = c->view_p[i];

    screens_steps(10.0f);
    EXPECT_NE(c->view_p[0] - first[0] + c->view_p[1] - first[1] + c->view_p[2] - first[2], 0.0f);
    EXPECT_EQ(c->fade_d, 0.0f);

    // The steps now add up to about 20.1 s, just past the end of the flight. The further 1.1 s
    // below outlasts the darkening.
    screens_steps(10.0f);
    EXPECT_GT(c->fade_d, 0.0f);         // darkening toward a replay

    screens_steps(1.1f);
    EXPECT_LT(c->fade_d, 0.0f);         // none found: brightening over the title level
    EXPECT_TRUE(c->loaded);
}

// The screens after the title draw the title's scene behind them and step
// no fade of their own: one left running (the attract mode's darkening, or
// the fade-in of the title level's first half second) would keep them dark
// for as long as they are shown.
TEST_F(Title, LeavingTheTitleEndsItsFade)
{
    const struct { const char *what; float at; const char *player; screen_state *next; } cases[] = {
        { "during the attract fade", 20.5f, "Ada", &st_set },
        { "in the first half second", 0.1f, "Ada", &st_set },
        { "to the name entry", 20.5f, "", &st_name },
    };
    const client_record *c = game_client_get();

    for (const auto &k : cases)
    {
        SCOPED_TRACE(k.what);
        goto_state(&st_title);
        screens_frame();
        screens_steps(k.at);
        ASSERT_GT(c->fade_k, 0.0f);

        config_set_s(CONFIG_PLAYER, k.player);
        EXPECT_EQ(screens_choose(1), 1);
        ASSERT_EQ(curr_state(), k.next);

        screens_frame();
        screens_steps(0.5f);
        EXPECT_EQ(c->fade_k, 0.0f);
        EXPECT_EQ(c->fade_d, 0.0f);
    }
}

TEST_F(Title, AttractModePlaysASavedReplayThenFliesAgain)
{
    std::filesystem::create_directories(render_scratch() + "/Replays");
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/gui/demo1.tlr",
                               render_scratch() + "/Replays/mine.tlr");
    const client_record *c = game_client_get();

    // Covers the twenty seconds of flight and the fade to dark, with a little to spare for the
    // replay to start.
    screens_steps(21.2f);
    EXPECT_STREQ(curr_demo_replay()->name, "mine");
    EXPECT_TRUE(c->loaded);

    // The replay runs to its end, then the screen fades back to the flight.
    float t = 0.0f;
    // A positive fade marks the end of the replay. The limit of 600 simulated seconds turns a
    // replay that never ends into a failed check below instead of an endless loop.
    while (c->fade_d <= 0.0f && t < 600.0f)
    {
        screens_steps(1.0f);
        t += 1.0f;
    }
    EXPECT_GT(c->fade_d, 0.0f);
    screens_steps(1.2f);
    EXPECT_LE(c->fade_d, 0.0f);
    EXPECT_TRUE(c->loaded);

    // The title level is back and the camera flies over it.
    float p0 = c->view_p[0] + c->view_p[1] + c->view_p[2];
    screens_steps(2.0f);
    EXPECT_NE(c->view_p[0] + c->view_p[1] + c->view_p[2], p0);

    // Leaving the title stops the replay and frees the listing.
    goto_state(&st_null);
}

} // namespace
