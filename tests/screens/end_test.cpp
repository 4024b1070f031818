/*
 * Plays short test levels to a goal, a fall-out or a time-out, then checks the end screen and the
 * ways on from it: next level, retry, restart key, renamed record, finished set, game over. A test
 * opens a level at its intro with start(), brings it to its end with play_to(), and then reads the
 * widget tree, the score tables and the recording. All of these are global, so a test that loops
 * over cases leaves the level or calls progress_stop() before the next start().
 */
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/st_done.h"
#include "screens/st_fall_out.h"
#include "screens/st_goal.h"
#include "screens/st_level.h"
#include "screens/st_name.h"
#include "screens/st_over.h"
#include "screens/st_pause.h"
#include "screens/st_play.h"
#include "screens/st_shared.h"
#include "screens/st_start.h"
#include "screens/st_time_out.h"
#include "screens/util.h"
#include "play_fixture.h"

namespace {

// The end screens' buttons by what they show. Two screens show "Finish":
// the last level of a Normal game and a Challenge game through the set,
// told apart by the screen's codes for them.
#define NEXT   "Next Level"
#define RETRY  "Retry Level"
#define SAVE   "Save Replay"
#define FINISH "Finish"
// Compared below with the token of the Finish button, so both must equal the values the goal
// screen gives that button.
#define FINISH_SET  5
#define FINISH_LAST 7

class End : public PlayScreens
{
protected:
    // Plays the attempt from the intro to the screen that ends it.
    static bool play_to(screen_state *end)
    {
        // The intro waits for input, so time alone would never reach the end. The 15 seconds bound
        // the wait: a level that has not ended by then yields false, which the callers assert on
        // before they look at the screen.
        into_play();
        return run(15.0f, end);
    }

    static const float *ball(void)
    {
        // Points into the live game state, not at a copy: a test that compares positions over time
        // has to save the value before it runs on, as ball()[1] does for the height.
        return game_client_get()->file.uv[0].p;
    }

    // Types a name on the name screen and confirms it; the caller must already be on that screen,
    // and ends up on the one that opened it.
    static void rename_to(const char *name)
    {
        // Code 8 is backspace. Eight of them are more than the four letters of "Tess" need, so the
        // new name does not end up appended to the old one.
        for (int k = 0; k < 8; k++)
            st_keybd(8, 1);
        for (const char *p = name; *p; p++)
            st_keybd(*p, 1);
        screens_press_a();
    }
};

// One row of the end screen table: how to reach the screen, and what it must and must not offer
// there.
struct end_case
{
    const char *what;
    const char *set;
    int level;
    int mode;
    int losses;                     // balls lost before, retried with the restart key
    screen_state *end;
    std::vector<const char *> shown;
    std::vector<const char *> hidden;
    const char *focus;
    int finish;                     // what the Finish button does, 0 when there is none
};

TEST_F(End, EachEndScreenOffersTheWaysOnTheGameAllows)
{
    // The Challenge rows turn on the ball count. With losses 1 the ball is lost, retried and lost
    // again, and the screen still offers a retry; with losses 2 the third loss finds no ball left,
    // so Exit takes the place of Retry and gets the focus. Normal rows need no losses, as their
    // retries cost nothing that the screen shows.
    const end_case cases[] = {
        { "goal", SET_PLAY, PLAY_SLOPE, MODE_NORMAL, 0, &st_goal,
          { NEXT, RETRY, SAVE, "Change Name" }, { FINISH }, RETRY, 0 },
        { "goal of the last level", SET_ONE, 0, MODE_NORMAL, 0, &st_goal,
          { FINISH, RETRY, SAVE }, { NEXT }, RETRY, FINISH_LAST },
        { "Challenge goal", SET_PLAY, PLAY_SLOPE, MODE_CHALLENGE, 0, &st_goal,
          { NEXT, RETRY, SAVE }, { FINISH }, RETRY, 0 },
        { "Challenge goal ending the set", SET_ONE, 0, MODE_CHALLENGE, 0, &st_goal,
          { FINISH, RETRY, SAVE }, { NEXT }, RETRY, FINISH_SET },
        { "fall-out", SET_PLAY, PLAY_EDGE, MODE_NORMAL, 0, &st_fall_out,
          { RETRY, SAVE }, { NEXT, "Exit" }, RETRY, 0 },
        { "Challenge fall-out, last ball", SET_PLAY, PLAY_EDGE, MODE_CHALLENGE, 1, &st_fall_out,
          { RETRY, SAVE }, { NEXT, "Exit" }, RETRY, 0 },
        { "Challenge fall-out, no ball left", SET_PLAY, PLAY_EDGE, MODE_CHALLENGE, 2, &st_fall_out,
          { "Exit", SAVE }, { NEXT, RETRY }, "Exit", 0 },
        { "time-out", SET_PLAY, PLAY_STILL, MODE_NORMAL, 0, &st_time_out,
          { RETRY, SAVE }, { NEXT, "Exit" }, RETRY, 0 },
        { "Challenge time-out, no ball left", SET_PLAY, PLAY_STILL, MODE_CHALLENGE, 2, &st_time_out,
          { "Exit", SAVE }, { RETRY }, "Exit", 0 },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        start(c.set, c.level, c.mode);

        // Each round loses one ball and restarts. The restart key goes straight to the ready
        // screen, skipping the intro, so the next play_to() starts from there.
        for (int k = 0; k < c.losses; k++)
        {
            ASSERT_TRUE(play_to(c.end));
            key(SDLK_r);
            ASSERT_EQ(curr_state(), &st_play_ready);
        }
        ASSERT_TRUE(play_to(c.end));

        for (const char *t : c.shown)
            EXPECT_TRUE(has_button(t)) << t;
        for (const char *t : c.hidden)
            EXPECT_FALSE(has_button(t)) << t;
        EXPECT_TRUE(screens_focused(c.focus)) << c.focus;
        // Only rows with a Finish button carry a code; 0 skips the lookup, which would find no
        // such label.
        if (c.finish)
        {
            EXPECT_EQ(gui_token(screens_find_label(curr_state()->gui, FINISH)), c.finish);
        }
        // The pointer must be free again here, or the buttons could not be clicked.
        EXPECT_FALSE(video_get_grab());

        // The goal titles are set in the medium size and the other two in the large one. Labels
        // are compared as pictures, so the right text in the wrong size would not match.
        const char *title = c.end == &st_goal ? "New Record"
                          : c.end == &st_fall_out ? "Fall-out!" : "Time's Up!";
        EXPECT_TRUE(shows(title, c.end == &st_goal ? GUI_FONT_MEDIUM : GUI_FONT_LARGE));

        // Exit leaves the level for good.
        screens_press_exit();
        EXPECT_EQ(curr_state(), &st_over);
        // With the game given up, its recording must be closed too.
        EXPECT_EQ(demo_file(), nullptr);
    }
}

TEST_F(End, GoalRunsOnForASecondAndFallOutForTwoAndTimeOutNot)
{
    // extra is how long the level keeps moving behind the end screen, in seconds.
    const struct { const char *what; int level; screen_state *end; float extra; } cases[] = {
        { "goal", PLAY_SLOPE, &st_goal, 1.0f },
        { "fall-out", PLAY_EDGE, &st_fall_out, 2.0f },
        { "time-out", PLAY_STILL, &st_time_out, 0.0f },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        start(SET_PLAY, c.level, MODE_NORMAL);
        ASSERT_TRUE(play_to(c.end));
        ASSERT_NE(demo_file(), nullptr);

        // Three heights of the ball: at the end, just past the extra time, and half a second
        // later. For the goal these are taken at 0, 1.05 and 1.55 seconds. The first two must
        // differ only where there is extra time; the last two must be exactly equal, which holds
        // because a stopped level is not stepped at all.
        const float y0 = ball()[1];
        run(c.extra + 0.05f);
        const float y1 = ball()[1];
        run(0.5f);
        const float y2 = ball()[1];

        EXPECT_EQ(y1 != y0, c.extra > 0.0f);
        EXPECT_EQ(y2, y1);
        screens_press_exit();
    }
}

TEST_F(End, ChallengeGoalCountsTheCoinsIntoTheScoreWithTheBallsTheyEarn)
{
    // balls is the count after the coins are added. Both rows start from 2: 7 coins leave it
    // there, while 105 pass one hundred and earn a third.
    const struct { const char *what; int level, coins, balls; } cases[] = {
        { "seven coins", PLAY_SLOPE, 7, 2 },
        { "past a hundred", PLAY_RICH, 105, 3 },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        start(SET_PLAY, c.level, MODE_CHALLENGE);
        ASSERT_TRUE(play_to(&st_goal));

        const int root = curr_state()->gui;
        const int coins = beside(root, "Coins", GUI_FONT_SMALL);
        const int score = beside(root, "Score", GUI_FONT_SMALL);
        const int balls = beside(root, "Balls", GUI_FONT_SMALL);

        // A lookup that finds nothing gives 0, so this stops the test before a missing counter is
        // read.
        ASSERT_TRUE(coins && score && balls);
        EXPECT_EQ(gui_value(coins), c.coins);
        EXPECT_EQ(gui_value(score), 0);
        EXPECT_EQ(gui_value(balls), 2);
        EXPECT_TRUE(shows("0 new bonus levels", GUI_FONT_SMALL));

        // The booked score is already final; the counters only show it.
        EXPECT_EQ(curr_score(), c.coins);
        EXPECT_EQ(curr_balls(), c.balls);

        // Still inside the extra second, so no coin may have moved yet.
        run(0.95f);
        EXPECT_EQ(gui_value(coins), c.coins);

        // One coin every fifth step after the extra second.
        run(0.1f + 5 * PLAY_DT * (float) (c.coins - 1));
        // The first coin falls within the added 0.1 seconds and the other coins take five steps
        // each: 30 steps for 7 coins, 520 for 105. By then the counters have caught up with the
        // booked values.
        EXPECT_EQ(gui_value(coins), 0);
        EXPECT_EQ(gui_value(score), c.coins);
        EXPECT_EQ(gui_value(balls), c.balls);
        screens_press_exit();
    }
}

// Switching the table rebuilds the screen, and a rebuilt screen must not replay the end: the title
// does not pulse, the coins are already counted and the level stands still.
TEST_F(End, AnotherTableTypeRebuildsTheGoalScreenWithTheEndStopped)
{
    start(SET_PLAY, PLAY_SLOPE, MODE_CHALLENGE);
    ASSERT_TRUE(play_to(&st_goal));
    EXPECT_EQ(gui_peek(find_label(curr_state()->gui, "New Record", GUI_FONT_MEDIUM))->scale, 1.2f);
    // Stops well inside the extra second, so that 0.7 seconds of movement are still due when the
    // table changes.
    run(0.3f);

    key(SDLK_TAB);
    ASSERT_EQ(curr_state(), &st_goal);
    EXPECT_EQ(gui_score_get(), GUI_SCORE_TIME);
    // The stop is made by swapping the timer function of the global st_goal, so it would outlast
    // this screen if nothing put the full timer back.
    EXPECT_EQ(st_goal.timer, shared_timer);
    EXPECT_EQ(gui_peek(find_label(curr_state()->gui, "New Record", GUI_FONT_MEDIUM))->scale, 1.0f);

    const int root = curr_state()->gui;
    EXPECT_EQ(gui_value(beside(root, "Coins", GUI_FONT_SMALL)), 0);
    EXPECT_EQ(gui_value(beside(root, "Score", GUI_FONT_SMALL)), 7);

    // Without the swapped timer the ball would use up the rest of the extra second here.
    const float y = ball()[1];
    run(1.0f);
    EXPECT_EQ(ball()[1], y);

    // The next end of a level runs in full again.
    EXPECT_EQ(screens_choose_label(RETRY), 1);
    ASSERT_EQ(curr_state(), &st_level);
    EXPECT_NE(st_goal.timer, shared_timer);
    ASSERT_TRUE(play_to(&st_goal));
    // The coins stand at 7 again, not at 0, which shows that the count starts over with the
    // restored timer.
    EXPECT_EQ(gui_value(beside(curr_state()->gui, "Coins", GUI_FONT_SMALL)), 7);
}

TEST_F(End, ChangeNameOnTheGoalScreenRenamesTheNewRecord)
{
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
    ASSERT_TRUE(play_to(&st_goal));
    // The rank is kept from before the rename, so the later check looks at the same row of the
    // table. Only ranks below 3 are rows with a name to change.
    const int rank = progress_time_rank();
    ASSERT_LT(rank, 3);
    EXPECT_STREQ(get_level(PLAY_SLOPE)->time_hs.player[rank], "Tess");

    EXPECT_EQ(screens_choose_label("Change Name"), 1);
    ASSERT_EQ(curr_state(), &st_name);
    // Going on to the name screen already closes the recording.
    EXPECT_EQ(demo_file(), nullptr);

    rename_to("Ada");
    ASSERT_EQ(curr_state(), &st_goal);
    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Ada");
    EXPECT_STREQ(get_level(PLAY_SLOPE)->time_hs.player[rank], "Ada");
    // Coming back counts as a rebuild, so the end does not run a second time.
    EXPECT_EQ(st_goal.timer, shared_timer);
    EXPECT_TRUE(has_button(RETRY));
}

// One way on from an end screen and where it must lead. next_level is -1 where the game ends
// because no level could start.
struct onward_case
{
    const char *what;
    int level;
    screen_state *end;
    const char *button;             // the button chosen, null for the restart key
    const char *gone;               // the level file taken away first, or null
    screen_state *next;
    int next_level;
};

TEST_F(End, NextRetryAndRestartStartALevelOrEndTheGameWhenItCannotStart)
{
    // The restart key differs by screen: after a goal it opens the intro, after a fall-out or
    // time-out the ready screen. The rows with a file taken away must end at game over, whichever
    // way was chosen.
    const onward_case cases[] = {
        { "goal, next", PLAY_SLOPE, &st_goal, NEXT, nullptr, &st_level, PLAY_EDGE },
        { "goal, retry", PLAY_SLOPE, &st_goal, RETRY, nullptr, &st_level, PLAY_SLOPE },
        { "goal, restart key", PLAY_SLOPE, &st_goal, nullptr, nullptr, &st_level, PLAY_SLOPE },
        { "goal, next level gone", PLAY_SLOPE, &st_goal, NEXT, "play_edge.sol", &st_over, -1 },
        { "goal, retry level gone", PLAY_SLOPE, &st_goal, RETRY, "play_slope.sol", &st_over, -1 },
        { "fall-out, retry", PLAY_EDGE, &st_fall_out, RETRY, nullptr, &st_level, PLAY_EDGE },
        { "fall-out, restart key", PLAY_EDGE, &st_fall_out, nullptr, nullptr, &st_play_ready, PLAY_EDGE },
        { "fall-out, retry level gone", PLAY_EDGE, &st_fall_out, RETRY, "play_edge.sol", &st_over, -1 },
        { "fall-out, restart level gone", PLAY_EDGE, &st_fall_out, nullptr, "play_edge.sol", &st_over, -1 },
        { "time-out, retry", PLAY_STILL, &st_time_out, RETRY, nullptr, &st_level, PLAY_STILL },
        { "time-out, restart key", PLAY_STILL, &st_time_out, nullptr, nullptr, &st_play_ready, PLAY_STILL },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Earlier rows delete level files, so all three are put back before each row.
        for (const char *name : { "play_slope", "play_edge", "play_still" })
            copy_fixture(name);

        start(SET_PLAY, c.level, MODE_NORMAL);
        ASSERT_TRUE(play_to(c.end));
        // Removed only now, since start() and the attempt itself still need the level.
        if (c.gone)
            remove_fixture(c.gone);

        if (c.button)
            screens_choose_label(c.button);
        else
            key(SDLK_r);

        EXPECT_EQ(curr_state(), c.next);
        // A recording is open exactly when a level has started.
        EXPECT_EQ(demo_file() != nullptr, c.next_level >= 0);
        if (c.next_level >= 0)
        {
            EXPECT_EQ(curr_level(), c.next_level);
        }

        // A screen left for good leaves the full end-of-level timer behind.
        EXPECT_NE(st_goal.timer, shared_timer);
        EXPECT_NE(st_fall_out.timer, shared_timer);
        // Rows that started a level leave it running, so it is ended here before the next one.
        progress_stop();
    }
}

TEST_F(End, GameOverOutsideChallengePassesStraightToTheLevelSelect)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    ASSERT_TRUE(play_to(&st_time_out));

    screens_press_exit();
    ASSERT_EQ(curr_state(), &st_over);
    // No widgets are built, as the screen is passed through: one frame and one step later the
    // level select is up.
    EXPECT_EQ(curr_state()->gui, 0);

    screens_frame();
    st_timer(PLAY_DT);
    EXPECT_EQ(curr_state(), &st_start);
}

TEST_F(End, ChallengeGameOverStaysThreeSecondsUnlessDismissed)
{
    // wait is the time allowed after the action. It is 0 for the inputs, which must change the
    // screen by themselves.
    const struct { const char *what; std::function<void()> act; float wait; } cases[] = {
        { "waiting", [] {}, 3.1f },
        { "left click", [] { st_click(SDL_BUTTON_LEFT, 1); }, 0.0f },
        { "A", [] { screens_press_a(); }, 0.0f },
        { "Exit", [] { screens_press_exit(); }, 0.0f },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        start(SET_PLAY, PLAY_STILL, MODE_CHALLENGE);
        into_play();

        // Quit from the pause screen abandons the game.
        screens_press_exit();
        ASSERT_EQ(screens_choose_label("Quit"), 1);
        ASSERT_EQ(curr_state(), &st_over);
        EXPECT_TRUE(screens_label_is(curr_state()->gui, "GAME OVER", GUI_FONT_LARGE));
        EXPECT_FALSE(video_get_grab());

        // Just short of the three seconds; a right click does not dismiss the screen either.
        run(2.9f);
        EXPECT_EQ(curr_state(), &st_over);
        st_click(SDL_BUTTON_RIGHT, 1);
        EXPECT_EQ(curr_state(), &st_over);

        c.act();
        run(c.wait);
        EXPECT_EQ(curr_state(), &st_start);
    }
}

// Follows a one-level Challenge game past its last goal, where the set's own record is shown and
// can be renamed.
TEST_F(End, SetCompleteShowsTheSetTablesAndRenamesTheNewRecord)
{
    start(SET_ONE, 0, MODE_CHALLENGE);
    ASSERT_TRUE(play_to(&st_goal));
    EXPECT_EQ(screens_choose_label(FINISH), 1);

    ASSERT_EQ(curr_state(), &st_done);
    EXPECT_EQ(demo_file(), nullptr);
    const int title = find_label(curr_state()->gui, "New Set Record", GUI_FONT_MEDIUM);
    ASSERT_NE(title, 0);
    EXPECT_EQ(gui_peek(title)->scale, 1.2f);
    EXPECT_TRUE(has_button("Change Name") && has_button("Most Coins") && has_button("Best Times"));
    EXPECT_FALSE(has_button("Fast Unlock"));
    EXPECT_TRUE(screens_focused("Select Level"));

    const int rank = progress_score_rank();
    // Points at the set's own table, so the same pointer shows the new name after the rename
    // below.
    const score_table *coins = set_coin_score(curr_set());
    ASSERT_LT(rank, 3);
    EXPECT_STREQ(coins->player[rank], "Tess");
    EXPECT_EQ(coins->coins[rank], 7);

    // Another table type: rebuilt without the pulse.
    key(SDLK_TAB);
    ASSERT_EQ(curr_state(), &st_done);
    EXPECT_EQ(gui_score_get(), GUI_SCORE_TIME);
    EXPECT_EQ(gui_peek(find_label(curr_state()->gui, "New Set Record", GUI_FONT_MEDIUM))->scale, 1.0f);

    // The next type the board offers after Best Times is Most Coins again.
    key(SDLK_TAB);
    EXPECT_EQ(gui_score_get(), GUI_SCORE_COIN);

    EXPECT_EQ(screens_choose_label("Change Name"), 1);
    ASSERT_EQ(curr_state(), &st_name);
    rename_to("Ada");
    ASSERT_EQ(curr_state(), &st_done);
    EXPECT_STREQ(coins->player[rank], "Ada");
    // Unlike the goal screen, this one pulses its title again on the way back from the name
    // screen.
    EXPECT_EQ(gui_peek(find_label(curr_state()->gui, "New Set Record", GUI_FONT_MEDIUM))->scale, 1.2f);

    // A presses the focused button, which leads to the level select.
    screens_press_a();
    EXPECT_EQ(curr_state(), &st_start);
}

// The same way through as above, but the result beats no record of this set: the title is the
// plain one and there is no name to change.
TEST_F(End, SetCompleteWithoutARecordOffersNoNameChange)
{
    start(SET_BEATEN, 0, MODE_CHALLENGE);
    ASSERT_TRUE(play_to(&st_goal));
    EXPECT_EQ(screens_choose_label(FINISH), 1);

    ASSERT_EQ(curr_state(), &st_done);
    EXPECT_TRUE(shows("Set Complete", GUI_FONT_MEDIUM));
    EXPECT_FALSE(has_button("Change Name"));

    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_start);
}

} // namespace
