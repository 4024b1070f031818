/*
 * Checks the intro shown before a level: its titles and message, the fixed camera, the inputs that
 * start or abandon the attempt, the pose view, and the warning when no replay can be recorded.
 * start() opens the intro and the recording with it; the tests then send input or let time pass
 * and look at the current state, the widgets and demo_file().
 */
#include <filesystem>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/progress.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/st_goal.h"
#include "screens/st_level.h"
#include "screens/st_over.h"
#include "screens/st_play.h"
#include "screens/st_start.h"
#include "play_fixture.h"

namespace {

class Intro : public PlayScreens
{
protected:
    // The message's column: the newest child of the intro's root, unless
    // that is the space above where a message would stand.
    static int message_lines(void)
    {
        // Reads the tree by its links: car is the first child and cdr the next sibling, with 0
        // ending the list.
        const widget_rec *root = gui_peek(curr_state()->gui);
        const widget_rec *m = root ? gui_peek(root->car) : nullptr;
        int n = 0;

        if (!m || (m->type & ~GUI_SELECT) == GUI_SPACE)
            return 0;
        // Each line of the message is one child of the column, so a message of three lines counts
        // 3.
        for (int c = m->car; c; c = gui_peek(c)->cdr)
            n++;
        return n;
    }
};

TEST_F(Intro, NamesTheLevelAndItsSetAndShowsTheMessage)
{
    // lines is the expected length of the message; the last row has none and covers the space that
    // stands in its place.
    const struct
    {
        int level, mode;
        const char *title;
        int size;
        const char *subtitle;
        int lines;
    } cases[] = {
        { PLAY_SLOPE, MODE_NORMAL, "Level 01", GUI_FONT_LARGE, "Play Test", 3 },
        { PLAY_EDGE, MODE_NORMAL, "Level 02", GUI_FONT_LARGE, "Play Test", 1 },
        { PLAY_BONUS, MODE_NORMAL, "Bonus Level I", GUI_FONT_MEDIUM, "Play Test", 2 },
        { PLAY_STILL, MODE_CHALLENGE, "Level 03", GUI_FONT_LARGE, "Play Test: Challenge Mode", 0 },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.title);
        start(SET_PLAY, c.level, c.mode);

        ASSERT_EQ(curr_state(), &st_level);
        EXPECT_TRUE(shows(c.title, c.size));
        EXPECT_TRUE(shows(c.subtitle, GUI_FONT_SMALL));
        EXPECT_EQ(message_lines(), c.lines);
        // Nothing has the focus, as the intro has no buttons to choose from.
        EXPECT_EQ(gui_click(), 0);
        progress_stop();
    }
}

TEST_F(Intro, HoldsTheCameraAtTheFirstViewPoint)
{
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);

    // The record is the live one, so the same pointer shows the camera again after the second has
    // passed.
    const client_record *c = game_client_get();
    EXPECT_FLOAT_EQ(c->view_p[0], 2.0f);
    EXPECT_FLOAT_EQ(c->view_p[1], 6.0f);
    EXPECT_FLOAT_EQ(c->view_p[2], 9.0f);

    run(1.0f);
    EXPECT_EQ(curr_state(), &st_level);
    EXPECT_FLOAT_EQ(c->view_p[1], 6.0f);
    EXPECT_LT(c->fade_k, 0.5f);                     // the level has faded in
}

TEST_F(Intro, LeftClickOrAStartsReadyAndOtherInputWaits)
{
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);

    // A right press, the release of the left button and a key are all ignored; only the press of
    // the left button counts.
    st_click(SDL_BUTTON_RIGHT, 1);
    st_click(SDL_BUTTON_LEFT, 0);
    key(SDLK_SPACE);
    EXPECT_EQ(curr_state(), &st_level);

    st_click(SDL_BUTTON_LEFT, 1);
    EXPECT_EQ(curr_state(), &st_play_ready);

    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
    screens_press_a();
    EXPECT_EQ(curr_state(), &st_play_ready);
}

TEST_F(Intro, PoseViewShowsTheLevelAloneAndExitRebuildsTheIntro)
{
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);

    key(SDLK_F12);
    ASSERT_EQ(curr_state(), &st_poser);
    EXPECT_EQ(curr_state()->gui, 0);
    screens_frame();

    // In the pose view the key that opened it does nothing, and neither does A; only Exit leads
    // back.
    key(SDLK_F12);
    screens_press_a();
    EXPECT_EQ(curr_state(), &st_poser);

    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_level);
    EXPECT_TRUE(shows("Level 01", GUI_FONT_LARGE));
    // The attempt is still the same one, with its recording open.
    EXPECT_NE(demo_file(), nullptr);
}

TEST_F(Intro, ExitAbandonsTheLevelWithoutBookingIt)
{
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);

    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_over);
    EXPECT_EQ(demo_file(), nullptr);
    // All three values stay zero, so giving up in the intro leaves no result behind.
    EXPECT_EQ(last_result(), (std::vector<int>{ 0, 0, 0 }));

    run(0.1f);
    EXPECT_EQ(curr_state(), &st_start);
}

// A user directory that takes no replay: the level starts all the same,
// unrecorded, and the intro says once, as the error stream does, that
// nothing will be saved; the goal offers no replay to save. Once a
// recording works again, the next refusal is told again.
TEST_F(Intro, AttemptWithoutAReplayStartsAndTheWarningComesOnce)
{
    // A directory under the name of the temporary replay file: a file of that name cannot be
    // opened for writing while it stands.
    const std::string blocker = render_scratch() + "/Replays/Last.tlr.tmp";
    const char *warning = "Replays and scores cannot be saved";
    const char *message = "Failure to record replay 'Replays/Last.tlr': "
                          "replays and scores cannot be saved\n";

    std::filesystem::create_directories(blocker);

    // gtest allows one capture of the error stream at a time, so each is read back before the next
    // begins.
    testing::internal::CaptureStderr();
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    EXPECT_TRUE(shows(warning, GUI_FONT_SMALL));
    EXPECT_EQ(demo_file(), nullptr);

    into_play();
    // The level can be played to its goal without a recording; only the button to save it is
    // missing.
    ASSERT_TRUE(run(15.0f, &st_goal));
    EXPECT_FALSE(has_button("Save Replay"));

    // The directory is still in the way, so this attempt is refused as well, but silently.
    testing::internal::CaptureStderr();
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(shows(warning, GUI_FONT_SMALL));

    // With the way free the recording opens, and this success is what lets the warning appear
    // again.
    std::filesystem::remove(blocker);
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
    EXPECT_NE(demo_file(), nullptr);
    EXPECT_FALSE(shows(warning, GUI_FONT_SMALL));
    // Ends the recorded attempt before the directory is put back in the way.
    progress_stop();

    std::filesystem::create_directories(blocker);
    testing::internal::CaptureStderr();
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    EXPECT_TRUE(shows(warning, GUI_FONT_SMALL));
    std::filesystem::remove(blocker);
}

} // namespace
