// The modal screens of an attempt return to the screen that opened them:
// the replay name to each end-of-level screen, with the end of the level
// not run a second time; the pause screen to play, and never over itself.

#include <SDL.h>
#include <gtest/gtest.h>

#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_client.h"
#include "presentation/state.h"
#include "screens/st_fall_out.h"
#include "screens/st_goal.h"
#include "screens/st_over.h"
#include "screens/st_pause.h"
#include "screens/st_play.h"
#include "screens/st_save.h"
#include "screens/st_shared.h"
#include "screens/st_time_out.h"
#include "play_fixture.h"

namespace {

class Modal : public PlayScreens
{
protected:
    static float ball_y(void)
    {
        return game_client_get()->file.uv[0].p[1];
    }
};

TEST_F(Modal, ReplayNameReturnsToTheEndScreenWithTheEndOfTheLevelStopped)
{
    const struct { const char *what; int level; screen_state *end; bool swaps; } cases[] = {
        { "goal", PLAY_SLOPE, &st_goal, true },
        { "fall-out", PLAY_EDGE, &st_fall_out, true },
        { "time-out", PLAY_STILL, &st_time_out, false },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        start(SET_PLAY, c.level, MODE_NORMAL);
        into_play();
        ASSERT_TRUE(run(15.0f, c.end));
        run(0.2f);

        // Cancelled: back with the level's end stopped where it was.
        EXPECT_EQ(screens_choose_label("Save Replay"), 1);
        ASSERT_EQ(curr_state(), &st_save);
        screens_press_exit();
        ASSERT_EQ(curr_state(), c.end);

        const float y = ball_y();
        run(2.5f);
        EXPECT_EQ(ball_y(), y);
        if (c.swaps)
        {
            EXPECT_EQ(c.end->timer, shared_timer);
        }

        // Saved under the name proposed: back again, with nothing left to save.
        EXPECT_EQ(screens_choose_label("Save Replay"), 1);
        ASSERT_EQ(curr_state(), &st_save);
        screens_press_a();
        ASSERT_EQ(curr_state(), c.end);
        EXPECT_FALSE(demo_saved());
        EXPECT_EQ(screens_find_label(curr_state()->gui, "Save Replay"), 0);

        // Left for good, the screen finds its full timer at the next end.
        screens_press_exit();
        EXPECT_EQ(curr_state(), &st_over);
        if (c.swaps)
        {
            EXPECT_NE(c.end->timer, shared_timer);
        }
    }
}

TEST_F(Modal, PauseReturnsToPlayAndIsNotOpenedOverItself)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    run(0.2f);

    EXPECT_EQ(goto_pause(), 1);
    ASSERT_EQ(curr_state(), &st_pause);
    const int gui = curr_state()->gui;

    EXPECT_EQ(goto_pause(), 1);
    EXPECT_EQ(curr_state(), &st_pause);
    EXPECT_EQ(curr_state()->gui, gui);

    // One Continue is enough to play on.
    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_play_loop);
    EXPECT_EQ(curr_state()->gui, 0);
    EXPECT_FALSE(is_paused());
}

// Quit leaves the pause screen for good: a later pause returns to play,
// not to a screen of the game before.
TEST_F(Modal, PauseQuitLeavesNothingToReturnTo)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    screens_press_exit();
    ASSERT_EQ(curr_state(), &st_pause);
    EXPECT_EQ(screens_choose_label("Quit"), 1);
    ASSERT_EQ(curr_state(), &st_over);

    EXPECT_EQ(pop_state(1), 0);
    EXPECT_EQ(curr_state(), &st_over);
    progress_stop();

    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    screens_press_exit();
    ASSERT_EQ(curr_state(), &st_pause);
    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_play_loop);
}

} // namespace
