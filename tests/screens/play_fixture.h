#ifndef PLAY_FIXTURE_H
#define PLAY_FIXTURE_H

// Fixtures of the tests of an attempt at a level: the screen fixture's
// window and data, plus two level sets made of the level builder's test
// levels, copied into the scratch user directory so that a test can take
// one away. Attempts start as the level select starts them, and time
// passes as the main loop passes it: a paint after every screen change,
// then fixed timer steps.

#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/demo.h"
#include "game/game_client.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "screens/st_level.h"
#include "screens/util.h"
#include "screens_fixture.h"

#define PLAY_DT 0.011111111f

// Set "Play Test" (id "play") holds, in this order:
#define PLAY_SLOPE 0                // a ramp down, over a coin worth 7, into an open goal
#define PLAY_EDGE  1                // a ramp that ends at an edge: the ball falls off
#define PLAY_BONUS 2                // a bonus level
#define PLAY_STILL 3                // a flat floor with a clock of 1.5 s and no message
#define PLAY_RICH  4                // the goal ramp with coins worth 105

// Set "One Level" (id "playone") holds the goal ramp alone; so does set
// "Beaten Level" (id "playbeaten"), whose tables hold results no attempt
// can beat.
#define SET_PLAY   "play"
#define SET_ONE    "playone"
#define SET_BEATEN "playbeaten"

class PlayScreens : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screens_open());

        for (const char *name : { "play_slope", "play_edge", "play_bonus", "play_still",
                                  "play_rich" })
            copy_fixture(name);

        // The data's own set list comes first on the search path: these
        // sets are found as further set files, and by their ids.
        screens_write("set-play.txt",
                      "Play Test\nLevels for the play screens\nplay\nshot.png\n\n"
                      "play_slope.sol\nplay_edge.sol\nplay_bonus.sol\nplay_still.sol\n"
                      "play_rich.sol\n");
        screens_write("set-play-one.txt", "One Level\nA set of one level\nplayone\nshot.png\n\n"
                                          "play_slope.sol\n");
        screens_write("set-play-beaten.txt", "Beaten Level\nA set of one level\nplaybeaten\n"
                                             "shot.png\n1 1 1 999 999 999\nplay_slope.sol\n");

        config_set_s(CONFIG_PLAYER, "Tess");
        gui_score_set(GUI_SCORE_COIN);
        ASSERT_GE(set_init(), 4);
    }

    void TearDown() override
    {
        goto_state(&st_null);
        progress_stop();
        demo_replay_stop(0);
        set_quit();
        SDL_Quit();
    }

    static void copy_fixture(const char *name)
    {
        std::string file = std::string(name) + ".sol";
        std::ifstream in(std::string(TEST_FIXTURE_DIR) + "/" + file, std::ios::binary);
        std::ofstream out(render_scratch() + "/" + file, std::ios::binary);

        ASSERT_TRUE(in.good()) << file;
        out << in.rdbuf();
    }

    static void remove_fixture(const char *file)
    {
        remove((render_scratch() + "/" + file).c_str());
    }

    static int set_index(const char *id)
    {
        for (int s = 0; set_exists(s); s++)
            if (std::string(set_id(s)) == id)
                return s;
        ADD_FAILURE() << "no set " << id;
        return 0;
    }

    // A new game in mode on the set with id s, at level i (opened first),
    // showing the level intro as the level select leaves it.
    static void start(const char *s, int i, int mode)
    {
        set_goto(set_index(s));
        progress_init(mode);
        level_open(i);
        ASSERT_EQ(progress_play(i), 1);
        goto_state(&st_level);
        screens_frame();
    }

    // Time passes: seconds of fixed steps, with a paint whenever the screen
    // changed, so that a new screen's clock runs. Stops early on reaching
    // until (when given); true when that screen is current at the end.
    static bool run(float seconds, screen_state *until = nullptr)
    {
        screen_state *painted = nullptr;
        int painted_gui = -1;

        for (float t = 0.0f; t < seconds; t += PLAY_DT)
        {
            if (until && curr_state() == until)
                return true;
            if (curr_state() != painted || curr_state()->gui != painted_gui)
            {
                screens_frame();
                painted     = curr_state();
                painted_gui = curr_state()->gui;
            }
            st_timer(PLAY_DT);
        }
        return until && curr_state() == until;
    }

    // From the intro straight into play with A twice.
    static void into_play(void)
    {
        screens_press_a();
        screens_press_a();
        screens_frame();
    }

    static int key(int c)
    {
        int d = st_keybd(c, 1);
        st_keybd(c, 0);
        return d;
    }

    // The first widget of the tree under id that shows text in size, or 0.
    static int find_label(int id, const char *text, int size)
    {
        const widget_rec *w = gui_peek(id);

        if (!w)
            return 0;
        if ((w->type & ~GUI_SELECT) == GUI_LABEL && w->size == size &&
            screens_label_is(id, text, size))
            return id;
        for (int c = w->car; c; c = gui_peek(c) ? gui_peek(c)->cdr : 0)
            if (int found = find_label(c, text, size))
                return found;
        return 0;
    }

    static bool shows(const char *text, int size)
    {
        return find_label(curr_state()->gui, text, size) != 0;
    }

    // Buttons as a player finds them, by what they show.
    static bool has_button(const char *text)
    {
        return screens_find_label(curr_state()->gui, text) != 0;
    }

    // The widget beside the label showing text (the counter of a counter
    // and its label in one row), or 0.
    static int beside(int id, const char *text, int size)
    {
        const widget_rec *w = gui_peek(id);
        int label = 0, other = 0;

        if (!w)
            return 0;
        for (int c = w->car; c; c = gui_peek(c) ? gui_peek(c)->cdr : 0)
        {
            if (!label && find_label(c, text, size) == c)
                label = c;
            else
                other = c;
        }
        if (label && other)
            return other;
        for (int c = w->car; c; c = gui_peek(c) ? gui_peek(c)->cdr : 0)
            if (int found = beside(c, text, size))
                return found;
        return 0;
    }

    // The result fields of the replay of the last attempt as they stand in
    // its file: time, coins, status; all -1 when there is no such file.
    static std::vector<int> last_result(void)
    {
        std::ifstream in(render_scratch() + "/Replays/Last.tlr", std::ios::binary);
        unsigned char b[20];
        std::vector<int> r(3, -1);

        if (in.read((char *) b, sizeof b))
            for (int k = 0; k < 3; k++)
                r[k] = b[8 + 4 * k] | b[9 + 4 * k] << 8 | b[10 + 4 * k] << 16 | b[11 + 4 * k] << 24;
        return r;
    }

    // The header of the replay of the last attempt, or a cleared record.
    static replay_record last_replay(void)
    {
        replay_record r = {};
        replay_record *p = demo_load("Replays/Last.tlr");

        if (p)
        {
            r = *p;
            demo_free(p);
        }
        return r;
    }
};

#endif
