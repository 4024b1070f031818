// The replay list, playback, pause, the end menu, deletion and the version
// warning, driven as the main loop drives them, on replays that the replay
// maker records into the scratch user directory.

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/common.h"
#include "core/config.h"
#include "core/fs.h"
#include "core/solid.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "replay_fixture.h"
#include "screens/main.h"
#include "screens/st_demo.h"
#include "screens/st_title.h"
#include "screens_fixture.h"
#include "support/level_build.h"

namespace fsys = std::filesystem;

namespace {

// Steps enough for any replay of these tests to play to its end.
const int PLAY_LIMIT = 90 * 60;

class ReplayList : public ScreensTest
{
protected:
    void TearDown() override
    {
        // A test may end while a replay is still playing, so it is stopped before the base fixture
        // takes the screens down.
        demo_replay_stop(0);
        ScreensTest::TearDown();
    }

    // Page buttons by token: a greyed one shows its name but carries GUI_NULL.
    static int find(int token)
    {
        return screens_find_token(curr_state()->gui, token);
    }

    // Replays by their names, and the end menus' buttons by what they show.
    static int find(const char *label)
    {
        return screens_find_label(curr_state()->gui, label);
    }

    static int find(const std::string &label)
    {
        return find(label.c_str());
    }

    // The list, on its first page whatever page an earlier visit left.
    static void open_list(void)
    {
        // The list remembers its page between visits. GUI_PREV is missing on the first page, which
        // ends the loop.
        goto_state(&st_demo);
        while (find(GUI_PREV))
            screens_choose(GUI_PREV);
        screens_frame();
    }

    static void press_key(int key)
    {
        st_keybd(key, 1);
        st_keybd(key, 0);
    }

    // Moves the pointer to the middle of a widget.
    static void point_at(int id)
    {
        const widget_rec *w = gui_peek(id);

        // A failed ASSERT in a helper leaves the helper, not the test that called it; the same
        // holds for play_to_end.
        ASSERT_NE(w, nullptr);
        st_point(w->x + w->w / 2, w->y + w->h / 2, 0, 0);
    }

    // From the list: plays the replay until its end menu.
    static void play_to_end(const char *name)
    {
        ASSERT_EQ(screens_choose_label(name), 1);
        ASSERT_EQ(curr_state(), &st_demo_play);
        screens_frame();
        replay_steps_while(&st_demo_play, PLAY_LIMIT);
        ASSERT_EQ(curr_state(), &st_demo_end);
    }

    // The status label: the only one whose two colours are one of the
    // status colours.
    static int status_label(void)
    {
        // Colours are compared as pointers, so a label given a copy of the same values would not
        // be found. The GUI_SELECT bit is masked off so that a selectable label still counts as a
        // label.
        return replay_find(curr_state()->gui, [](int, const widget_rec *w) {
            return (w->type & ~GUI_SELECT) == GUI_LABEL && w->color0 == w->color1 &&
                   (w->color0 == gui_grn || w->color0 == gui_red);
        });
    }
};

// Paging

struct page_case
{
    int count;                      // replays in the folder
    int pages;                      // pages the list shows
};

TEST_F(ReplayList, PagesShowEightReplaysWithTheNavigationTheyNeed)
{
    const page_case cases[] = { {1, 1}, {8, 1}, {9, 2}, {17, 3} };

    replay_make("r01", REPLAY_ABORTED);

    for (const page_case &c : cases)
    {
        SCOPED_TRACE(c.count);
        replay_copy("r01", replay_names(c.count));
        open_list();

        for (int page = 0; page < c.pages; page++)
        {
            SCOPED_TRACE(page);
            const int first = page * 8;

            for (int i = first; i < first + 8; i++)
                EXPECT_EQ(find(replay_names(i + 1).back()) != 0, i < c.count) << i;

            EXPECT_EQ(find(GUI_PREV) != 0, page > 0);
            EXPECT_EQ(find(GUI_NEXT) != 0, page + 1 < c.pages);
            // Greyed page buttons only where the other one is live.
            EXPECT_EQ(find(GUI_NULL) != 0, c.pages > 1 && (page == 0 || page + 1 == c.pages));

            if (page + 1 < c.pages)
            {
                ASSERT_EQ(screens_choose(GUI_NEXT), 1);
            }
        }
        EXPECT_EQ(find("Back"), gui_click());
    }
}

TEST_F(ReplayList, ListReopensOnThePageLastShown)
{
    replay_make("r01", REPLAY_ABORTED);
    replay_copy("r01", replay_names(9));

    open_list();
    screens_choose(GUI_NEXT);
    screens_choose_label("Back");
    ASSERT_EQ(curr_state(), &st_title);

    goto_state(&st_demo);
    EXPECT_NE(find("r09"), 0);
    EXPECT_EQ(find("r01"), 0);
}

TEST_F(ReplayList, OnlyPlayableReplaysAreListed)
{
    replay_make("good", REPLAY_ABORTED);

    // A recording that never ended keeps the time 0 in its header.
    {
        replay_record head;

        memset(&head, 0, sizeof (head));
        head.mode = 2;
        ASSERT_EQ(demo_record_init("unfinished", &head), 1);
        demo_play_stop();
        ASSERT_TRUE(replay_on_disk("unfinished"));
    }

    const std::string good = replay_bytes(replay_host("good"));
    std::ofstream(render_scratch() + "/Replays/notes.txt") << "not a replay\n";
    std::ofstream(replay_host("text")) << "not a replay either\n";
    std::ofstream(replay_host("cut"), std::ios::binary) << good.substr(0, 40);

    open_list();

    EXPECT_NE(find("good"), 0);
    for (const char *other : { "unfinished", "notes", "text", "cut" })
        EXPECT_EQ(find(other), 0) << other;
    EXPECT_NE(replay_label("good"), 0);
}

TEST_F(ReplayList, EmptyListSaysSoAndGoesBackToTheTitle)
{
    enum { WAIT, PRESS_A, PRESS_EXIT };
    const struct { int action; float seconds; bool title; } cases[] = {
        { WAIT,       3.9f, false },
        { WAIT,       4.1f, true },
        { PRESS_A,    0.0f, true },
        { PRESS_EXIT, 0.0f, true },
    };

    for (const auto &c : cases)
    {
        // Tells the cases apart in a failure: the waits show as 3.9 and 4.1, PRESS_A as 10 and
        // PRESS_EXIT as 20.
        SCOPED_TRACE(c.action * 10 + c.seconds);
        // Enters the list anew, since a case before may have left for the title. The two waits lie
        // on either side of four seconds, when the empty list leaves by itself.
        goto_state(&st_demo);
        screens_frame();
        EXPECT_NE(replay_label("No Replays", GUI_FONT_MEDIUM), 0);

        if (c.action == WAIT)
            screens_steps(c.seconds);
        else
            EXPECT_EQ(c.action == PRESS_A ? screens_press_a() : screens_press_exit(), 1);

        EXPECT_EQ(curr_state() == &st_title, c.title);
    }
}

// A listing that fails has to end like an empty one, with the message shown and A leading to the
// title.
TEST_F(ReplayList, FolderThatCannotBeListedCountsAsEmpty)
{
    // A file where the folder should be.
    std::ofstream(render_scratch() + "/" DEMO_DIR) << "not a folder\n";

    goto_state(&st_demo);
    screens_frame();

    EXPECT_NE(replay_label("No Replays", GUI_FONT_MEDIUM), 0);
    EXPECT_EQ(screens_press_a(), 1);
    EXPECT_EQ(curr_state(), &st_title);
}

// The status panel

TEST_F(ReplayList, StatusPanelFollowsTheFocusAndColoursTheResult)
{
    replay_copy(TEST_DATA_DIR "/gui/demo1.tlr", { "a-goal" });
    replay_make("b-aborted", REPLAY_ABORTED);
    replay_make("c-fall", REPLAY_FALL_OUT);
    replay_make("d-time", "level map-hard/05.sol\n");

    const struct { const char *name, *status; const float *colour; const char *player; } cases[] = {
        { "b-aborted", "Aborted",  gui_red, "Ann" },
        { "a-goal",    "Success",  gui_grn, "Tiltorama" },
        { "c-fall",    "Fall-out", gui_red, "Bea" },
        { "d-time",    "Time-out", gui_red, "Tiltorama" },
    };

    open_list();

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.status);
        point_at(find(c.name));

        int id = status_label();
        ASSERT_NE(id, 0);
        EXPECT_TRUE(screens_label_is(id, c.status, GUI_FONT_SMALL));
        EXPECT_EQ(gui_peek(id)->color0, c.colour);
        EXPECT_NE(replay_label(c.player), 0);
    }

    // The navigation row leaves the panel as it was.
    point_at(find("Back"));
    EXPECT_EQ(gui_click(), find("Back"));
    EXPECT_TRUE(screens_label_is(status_label(), "Time-out", GUI_FONT_SMALL));
}

// Playback

TEST_F(ReplayList, ReplayPlaysAfterItsLabelAndEndsWithTheRecordedResult)
{
    script_result res = replay_make("fall", REPLAY_FALL_OUT);
    ASSERT_EQ(res.status, STATUS_FALL_OUT);

    open_list();
    ASSERT_EQ(screens_choose_label("fall"), 1);
    ASSERT_EQ(curr_state(), &st_demo_play);
    EXPECT_NE(replay_label("Replay", GUI_FONT_LARGE), 0);
    screens_frame();

    // The label's second passes before the recording moves.
    const int start = curr_clock();
    screens_steps(0.95f);
    EXPECT_EQ(curr_clock(), start);

    const int steps = replay_steps_while(&st_demo_play, PLAY_LIMIT);

    ASSERT_EQ(curr_state(), &st_demo_end);
    EXPECT_EQ(curr_status(), res.status);
    EXPECT_EQ(curr_coins(), res.coins);
    // One recorded update per step: play, then the fall-out screen's two seconds.
    EXPECT_NEAR(steps, res.updates + 180, 3);

    EXPECT_NE(replay_label("Replay Ends", GUI_FONT_LARGE), 0);
    EXPECT_TRUE(screens_focused("Keep"));
    for (const char *button : { "Keep", "Delete", "Repeat" })
        EXPECT_NE(find(button), 0) << button;
    for (const char *button : { "Quit", "Continue" })
        EXPECT_EQ(find(button), 0) << button;
}

struct pause_case
{
    int  key_pause;                 // the pause key setting
    int  key;                       // the key pressed, 0 for the Exit button
    bool paused;                    // the end menu opens as the pause menu
};

TEST_F(ReplayList, PauseKeyPausesAndEscapeEndsUnlessItIsThePauseKey)
{
    const pause_case cases[] = {
        { SDLK_ESCAPE, 0,      true },
        { SDLK_p,      0,      false },
        { SDLK_p,      SDLK_p, true },
        { SDLK_ESCAPE, SDLK_p, true },      // p does nothing, then Exit pauses
    };

    replay_make("fall", REPLAY_FALL_OUT);

    for (const pause_case &c : cases)
    {
        SCOPED_TRACE(c.key_pause * 1000 + c.key);
        config_set_d(CONFIG_KEY_PAUSE, c.key_pause);
        open_list();
        screens_choose_label("fall");
        screens_frame();
        screens_steps(1.5f);

        if (c.key)
            press_key(c.key);
        else
            screens_press_exit();

        if (c.key == SDLK_p && c.key_pause != SDLK_p)
        {
            EXPECT_EQ(curr_state(), &st_demo_play);
            screens_press_exit();
        }

        ASSERT_EQ(curr_state(), &st_demo_end);
        EXPECT_NE(replay_label(c.paused ? "Replay Paused" : "Replay Ends", GUI_FONT_LARGE), 0);
        EXPECT_EQ(find("Continue") != 0, c.paused);
        EXPECT_EQ(find("Repeat") != 0, !c.paused);
        EXPECT_TRUE(screens_focused(c.paused ? "Continue" : "Keep"));
        EXPECT_EQ(gui_value(find("Keep")), c.paused ? 0 : 1);

        screens_choose_label("Keep");
        EXPECT_EQ(curr_state(), &st_demo);
    }
}

// The playback takes no pointer, so the last position the GUI was given is
// the list's, where a thumbnail of the second row lies under the end menu's
// buttons. The menus open on their own first focus all the same (Continue,
// Keep); a pointer that moves over a button there still focuses it.
TEST_F(ReplayList, PlaybackMenusOpenOnTheirOwnFocusNotWhereTheListLeftThePointer)
{
    replay_make("fall", REPLAY_FALL_OUT);
    replay_copy("fall", replay_names(6));
    config_set_d(CONFIG_KEY_PAUSE, SDLK_ESCAPE);

    for (bool paused : { true, false })
    {
        SCOPED_TRACE(paused ? "paused" : "ended");
        open_list();

        const int thumb = find(5);
        ASSERT_NE(thumb, 0);
        const widget_rec *t = gui_peek(thumb);
        const int x = t->x + t->w / 2, y = t->y + t->h / 2;

        st_point(x, y, 0, 0);
        ASSERT_EQ(replay_focus_token(), 5);
        ASSERT_EQ(st_click(SDL_BUTTON_LEFT, 1), 1);
        ASSERT_EQ(curr_state(), &st_demo_play);
        screens_frame();

        if (paused)
        {
            screens_steps(1.5f);
            screens_press_exit();
        }
        else
            replay_steps_while(&st_demo_play, PLAY_LIMIT);
        ASSERT_EQ(curr_state(), &st_demo_end);

        // The list's pointer position lies over Delete.
        const int under = gui_search(curr_state()->gui, x, y);
        ASSERT_NE(under, 0);
        ASSERT_EQ(under, find("Delete"));

        EXPECT_TRUE(screens_focused(paused ? "Continue" : "Keep"));

        // Moving the pointer there is hovering: it focuses the button.
        st_point(x, y, 0, 0);
        EXPECT_EQ(gui_click(), under);

        screens_choose_label("Keep");
        ASSERT_EQ(curr_state(), &st_demo);
    }
}

TEST_F(ReplayList, ContinueResumesWhereThePlaybackStopped)
{
    enum { CHOOSE, PRESS_EXIT, PAUSE_KEY };

    replay_make("fall", REPLAY_FALL_OUT);
    config_set_d(CONFIG_KEY_PAUSE, SDLK_p);

    for (int how : { CHOOSE, PRESS_EXIT, PAUSE_KEY })
    {
        SCOPED_TRACE(how);
        open_list();
        screens_choose_label("fall");
        screens_frame();
        screens_steps(1.5f);
        press_key(SDLK_p);
        ASSERT_EQ(curr_state(), &st_demo_end);

        const int clock = curr_clock();
        screens_frame();
        screens_steps(1.0f);
        EXPECT_EQ(curr_clock(), clock);             // paused

        if (how == CHOOSE)
            screens_choose_label("Continue");
        else if (how == PRESS_EXIT)
            screens_press_exit();
        else
            press_key(SDLK_p);

        ASSERT_EQ(curr_state(), &st_demo_play);
        EXPECT_EQ(curr_state()->gui, 0);            // no label after a pause
        screens_frame();
        st_timer(0.011111111f);
        EXPECT_NE(curr_clock(), clock);             // at once

        replay_steps_while(&st_demo_play, PLAY_LIMIT);
        EXPECT_EQ(curr_status(), STATUS_FALL_OUT);
        screens_choose_label("Keep");
    }
}

// Keep, delete and repeat

struct end_case
{
    std::vector<const char *> choices;  // chosen on the end menu and then the question
    bool exit_last;                 // the last answer is the Exit button instead
    bool kept;
};

TEST_F(ReplayList, KeepAndTheDeleteQuestionLeadBackToTheList)
{
    const end_case cases[] = {
        { { "Keep" },          false, true },
        { { "Delete", "No" },  false, true },
        { { "Delete" },        true,  true },   // then Exit
        { { "Delete", "Yes" }, false, false },
    };

    replay_make("a", REPLAY_ABORTED);

    for (const end_case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.choices.size() << " " << c.choices.back());
        replay_copy("a", { "b" });
        open_list();
        play_to_end("b");

        for (size_t k = 0; k < c.choices.size(); k++)
        {
            if (k == 1)
            {
                ASSERT_EQ(curr_state(), &st_demo_del);
                EXPECT_NE(replay_label("Delete Replay?", GUI_FONT_MEDIUM), 0);
                EXPECT_TRUE(screens_focused("No"));
            }
            screens_choose_label(c.choices[k]);
        }
        if (c.exit_last)
        {
            ASSERT_EQ(curr_state(), &st_demo_del);
            screens_press_exit();
        }

        ASSERT_EQ(curr_state(), &st_demo);
        EXPECT_EQ(replay_on_disk("b"), c.kept);
        EXPECT_TRUE(replay_on_disk("a"));
        EXPECT_EQ(find("b") != 0, c.kept);
        EXPECT_EQ(demo_replay_step(), 0);               // the replay was closed
    }
}

TEST_F(ReplayList, DeletingTheLastReplayOfAPageShowsThePageBefore)
{
    replay_make("r01", REPLAY_ABORTED);
    replay_copy("r01", replay_names(9));

    open_list();
    screens_choose(GUI_NEXT);
    screens_choose_label("r09");
    screens_frame();
    screens_press_exit();                   // the pause menu serves as well
    screens_choose_label("Delete");
    screens_choose_label("Yes");

    ASSERT_EQ(curr_state(), &st_demo);
    EXPECT_FALSE(replay_on_disk("r09"));
    for (const std::string &name : replay_names(8))
        EXPECT_NE(find(name), 0) << name;
    EXPECT_EQ(find(GUI_NEXT), 0);
    EXPECT_EQ(find(GUI_PREV), 0);
}

TEST_F(ReplayList, RepeatPlaysTheReplayAgainFromItsStart)
{
    script_result res = replay_make("fall", REPLAY_FALL_OUT);

    open_list();
    play_to_end("fall");

    for (int round = 0; round < 2; round++)
    {
        SCOPED_TRACE(round);
        screens_choose_label("Repeat");
        ASSERT_EQ(curr_state(), &st_demo_play);
        EXPECT_NE(replay_label("Replay", GUI_FONT_LARGE), 0);
        EXPECT_EQ(curr_status(), STATUS_NONE);
        screens_frame();

        const int steps = replay_steps_while(&st_demo_play, PLAY_LIMIT);

        ASSERT_EQ(curr_state(), &st_demo_end);
        EXPECT_EQ(curr_status(), res.status);
        EXPECT_NEAR(steps, 90 + res.updates + 180, 3);
    }
    EXPECT_TRUE(replay_on_disk("fall"));
}

// A replay named on the command line

TEST_F(ReplayList, StandalonePlaybackEndsWithQuitAndRepeat)
{
    enum { QUIT, EXIT, REPEAT_THEN_QUIT };

    for (int how : { QUIT, EXIT, REPEAT_THEN_QUIT })
    {
        SCOPED_TRACE(how);
        replay_make("alone", REPLAY_ABORTED);

        const std::string dir = render_scratch() + "/elsewhere";
        fsys::create_directories(dir);
        fsys::rename(replay_host("alone"), dir + "/alone.tlr");

        goto_state(&st_title);
        ASSERT_EQ(main_replay((dir + "/alone.tlr").c_str()), 1);
        ASSERT_EQ(curr_state(), &st_demo_play);
        screens_frame();
        replay_steps_while(&st_demo_play, PLAY_LIMIT);

        ASSERT_EQ(curr_state(), &st_demo_end);
        EXPECT_TRUE(screens_focused("Quit"));
        EXPECT_NE(find("Repeat"), 0);
        EXPECT_EQ(find("Keep"), 0);
        EXPECT_EQ(find("Delete"), 0);

        if (how == REPEAT_THEN_QUIT)
        {
            screens_choose_label("Repeat");
            ASSERT_EQ(curr_state(), &st_demo_play);
            screens_frame();
            replay_steps_while(&st_demo_play, PLAY_LIMIT);
            ASSERT_EQ(curr_state(), &st_demo_end);
            EXPECT_TRUE(screens_focused("Quit"));
        }

        EXPECT_EQ(how == EXIT ? screens_press_exit() : screens_choose_label("Quit"), 0);
        EXPECT_EQ(demo_replay_step(), 0);
        EXPECT_TRUE(fsys::exists(dir + "/alone.tlr"));
        fs_remove_path(dir.c_str());
    }
}

// Replays that cannot play as recorded

// Stores the level from as path in the user directory with another
// version in its dictionary.
static void store_level_version(const char *from, const char *path, const char *version)
{
    sol_file f;
    level_dict dict;

    memset(&f, 0, sizeof (f));
    ASSERT_EQ(sol_load_only_file(&f, from), 1);
    for (int i = 0; i < f.dc; i++)
    {
        // Dictionary entries are offsets into the text block av. Both strings are copied out
        // before level_set_dict replaces the dictionary.
        std::string k = f.av + f.dv[i].ai, v = f.av + f.dv[i].aj;
        // Replaces an existing version entry. A level without one is stored without one.
        dict.push_back({ k, k == "version" ? version : v });
    }
    level_set_dict(&f, dict);
    fs_mkdir(dir_name(path));
    // EXPECT, unlike ASSERT, carries on after a failure, so sol_free still runs.
    EXPECT_EQ(sol_stor(&f, path), 1);
    sol_free(&f);
}

TEST_F(ReplayList, ReplayOfAnotherLevelVersionWarnsBeforeItPlays)
{
    enum { START, LEAVE };

    // The changed level is found before the data's while the replay is made.
    const std::string v2 = render_scratch() + "/v2";

    store_level_version("map-hard/01.sol", "v2/map-hard/01.sol", "2.0");
    fs_add_path(v2.c_str());
    replay_make("changed", REPLAY_ABORTED);
    fs_remove_path(v2.c_str());

    for (int how : { START, LEAVE })
    {
        SCOPED_TRACE(how);
        open_list();
        screens_choose_label("changed");

        ASSERT_EQ(curr_state(), &st_demo_compat);
        EXPECT_NE(replay_label("Warning!", GUI_FONT_MEDIUM), 0);
        EXPECT_NE(replay_label("Be prepared to encounter visual errors."), 0);
        screens_frame();
        screens_steps(2.0f);
        EXPECT_EQ(curr_state(), &st_demo_compat);

        if (how == START)
        {
            screens_press_a();
            ASSERT_EQ(curr_state(), &st_demo_play);
            EXPECT_NE(replay_label("Replay", GUI_FONT_LARGE), 0);
            screens_frame();
            replay_steps_while(&st_demo_play, PLAY_LIMIT);
        }
        else
            screens_press_exit();

        ASSERT_EQ(curr_state(), &st_demo_end);
        EXPECT_NE(replay_label("Replay Ends", GUI_FONT_LARGE), 0);
        screens_choose_label("Keep");
    }
}

TEST_F(ReplayList, ReplayWhoseLevelIsGoneLeavesTheListAsItWas)
{
    store_level_version("map-hard/01.sol", "gone/level.sol", "1.0");
    replay_make("gone", "level gone/level.sol\nat 0.5 end\n");
    replay_make("here", REPLAY_ABORTED);
    fsys::remove_all(render_scratch() + "/gone");

    open_list();
    ASSERT_NE(find("gone"), 0);
    EXPECT_EQ(screens_choose_label("gone"), 1);
    EXPECT_EQ(curr_state(), &st_demo);
    EXPECT_NE(find("here"), 0);

    screens_choose_label("here");
    EXPECT_EQ(curr_state(), &st_demo_play);
}

} // namespace
