/*
 * Plays attempts at small test levels and checks the way from the intro through ready and set into
 * play, then pausing, restarting, camera control, free look and the cheat keys. A test puts a
 * level up with start(), feeds it presses and clicks, and lets time pass with run(), which sends
 * fixed steps to the current screen. The outcome is read from the current screen, the status,
 * coins and clock, the pointer grab, the client's view and the last replay file. Screen,
 * configuration and recording are global state, so the order of calls within a test matters.
 */
#include <math.h>

#include <functional>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/progress.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "presentation/video.h"
#include "screens/main.h"
#include "screens/st_fall_out.h"
#include "screens/st_goal.h"
#include "screens/st_level.h"
#include "screens/st_over.h"
#include "screens/st_pause.h"
#include "screens/st_play.h"
#include "screens/st_start.h"
#include "screens/st_time_out.h"
#include "play_fixture.h"

namespace {

class Play : public PlayScreens
{
protected:
    // The camera's heading in degrees, from the client's view basis.
    static float heading(void)
    {
        const client_record *c = game_client_get();
        // The angle lies between -180 and 180, so the difference of two headings can be off by a
        // full turn and goes through wrap() before it is compared. 57.2957795 is 180 / pi.
        return atan2f(c->view_e[2][0], c->view_e[2][2]) * 57.2957795f;
    }

    // Brings a difference of two headings back into -180 to 180. A turn from 170 to -163 has the
    // raw difference -333, and one added turn makes it 27.
    static float wrap(float a)
    {
        while (a > 180.0f) a -= 360.0f;
        while (a < -180.0f) a += 360.0f;
        return a;
    }

    // The event pump sees the window lose the input focus. Pointer motion
    // is held back meanwhile: other programs on the same display move the
    // pointer, and a stray position must not reach the menus' focus.
    static void lose_focus(void)
    {
        SDL_Event e = {};

        SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
        // Events queued earlier are thrown away, so that loop() below meets the pushed event and
        // not leftovers. Polling may have filled e with one of them, hence the second clearing.
        while (SDL_PollEvent(&e))
            ;
        e = {};
        e.type = SDL_ACTIVEEVENT;
        e.active.type = SDL_ACTIVEEVENT;
        e.active.state = SDL_APPINPUTFOCUS;
        e.active.gain = 0;
        SDL_PushEvent(&e);
        loop();
        SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
    }
};

TEST_F(Play, ReadySetAndPlayRollTheBallIntoTheGoalAndTheReplayPlaysItBack)
{
    start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
    ASSERT_EQ(curr_state(), &st_level);

    screens_press_a();
    EXPECT_EQ(curr_state(), &st_play_ready);
    EXPECT_TRUE(screens_label_is(curr_state()->gui, "Ready?", GUI_FONT_LARGE));
    EXPECT_TRUE(video_get_grab());

    // The times given to run() with a target screen are upper limits: it returns as soon as that
    // screen is current. A step is 1/90 s, so 1.1 s allows about 99 steps for ready to hand over
    // to set.
    EXPECT_TRUE(run(1.1f, &st_play_set));
    EXPECT_TRUE(screens_label_is(curr_state()->gui, "Set?", GUI_FONT_LARGE));

    EXPECT_TRUE(run(1.1f, &st_play_loop));
    EXPECT_TRUE(screens_label_is(curr_state()->gui, "GO!", GUI_FONT_LARGE));

    ASSERT_TRUE(run(15.0f, &st_goal));
    EXPECT_EQ(curr_status(), STATUS_GOAL);
    EXPECT_EQ(curr_coins(), 7);
    EXPECT_FALSE(video_get_grab());

    // The extra second is recorded, then Exit closes the replay.
    run(1.5f);
    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_over);
    EXPECT_EQ(demo_file(), nullptr);

    // The header is read after the recording has closed, as demo_file() just showed. It must tell
    // the same result as the attempt did: a goal with 7 coins.
    const replay_record r = last_replay();
    EXPECT_EQ(r.status, STATUS_GOAL);
    EXPECT_EQ(r.coins, 7);
    EXPECT_GT(r.time, 0);

    int goal, mode, balls, score, total;
    ASSERT_EQ(demo_replay_init("Replays/Last.tlr", &goal, &mode, &balls, &score, &total), 1);
    int updates = 0;
    while (demo_replay_step())
        updates++;
    // 90 steps of PLAY_DT make one second, so a recording cut off near its start fails here. The
    // status and coins below are compared after playback has run to its end, since they now come
    // from the replay.
    EXPECT_GT(updates, 90);
    EXPECT_EQ(curr_status(), STATUS_GOAL);
    EXPECT_EQ(curr_coins(), 7);
}

struct path_case
{
    const char *what;
    std::function<void()> go;       // from the level intro into play
};

TEST_F(Play, EveryWayIntoPlaySaysGoAndRecordsTheFirstUpdate)
{
    // The cases begin on the level intro, where the first A or click leads to ready and the next
    // one goes straight into play. Leaving the pause screen returns to the screen that was paused:
    // after a pause on ready an A is still needed, while after a pause on set the timer leads into
    // play.
    const path_case cases[] = {
        { "timers", [] { screens_press_a(); run(3.0f, &st_play_loop); } },
        { "A on ready", [] { screens_press_a(); screens_press_a(); } },
        { "click on ready", [] { st_click(SDL_BUTTON_LEFT, 1); run(0.1f);
                                 st_click(SDL_BUTTON_LEFT, 1); st_click(SDL_BUTTON_LEFT, 0); } },
        { "A on set", [] { screens_press_a(); run(1.1f, &st_play_set); screens_press_a(); } },
        { "pause on ready, continue, A",
          [] { screens_press_a(); run(0.3f); screens_press_exit();
               EXPECT_EQ(curr_state(), &st_pause);
               screens_press_exit();
               EXPECT_EQ(curr_state(), &st_play_ready);
               screens_press_a(); } },
        { "pause on set, continue",
          [] { screens_press_a(); run(1.1f, &st_play_set); screens_press_exit();
               EXPECT_EQ(curr_state(), &st_pause);
               screens_press_exit();
               EXPECT_EQ(curr_state(), &st_play_set);
               run(1.2f, &st_play_loop); } },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        start(SET_PLAY, PLAY_SLOPE, MODE_NORMAL);
        c.go();

        ASSERT_EQ(curr_state(), &st_play_loop);
        EXPECT_TRUE(screens_label_is(curr_state()->gui, "GO!", GUI_FONT_LARGE));
        EXPECT_FALSE(is_paused());
        EXPECT_TRUE(video_get_grab());
        ASSERT_NE(demo_file(), nullptr);
        EXPECT_EQ(game_client_get()->first_update, 0);

        // No step has been run in play yet: run() returns before it steps the screen it waits for,
        // and the other cases end with a press or click. The position copied here is therefore the
        // one play opened with.
        float view[3];
        for (int k = 0; k < 3; k++)
            view[k] = game_client_get()->view_p[k];

        // The replay's first update, which its playback shows at once, puts
        // the camera where play started. A replay's last update is never
        // shown, so more steps are recorded, and the attempt is booked,
        // since only a booked replay plays back.
        run(0.1f);
        progress_stat(STATUS_NONE);
        progress_stop();

        int goal;
        ASSERT_EQ(demo_replay_init("Replays/Last.tlr", &goal, nullptr, nullptr, nullptr, nullptr), 1);
        for (int k = 0; k < 3; k++)
            EXPECT_FLOAT_EQ(game_client_get()->view_p[k], view[k]) << k;
        // The next case records into the same Last.tlr, so this playback is closed first.
        demo_replay_stop(0);
    }
}

TEST_F(Play, PauseFreezesTheClockAndContinueResumesWithoutStartingPlayAgain)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    run(0.3f);
    const int clock = curr_clock();

    screens_press_exit();
    ASSERT_EQ(curr_state(), &st_pause);
    EXPECT_TRUE(shows("Paused", GUI_FONT_LARGE));
    EXPECT_TRUE(has_button("Continue") && has_button("Restart") && has_button("Quit"));
    EXPECT_TRUE(screens_focused("Continue"));
    EXPECT_FALSE(video_get_grab());
    EXPECT_TRUE(is_paused());

    // About 1.2 s of the level's 1.5 s are left. A second of steps would take the clock down to
    // about 0.2 s if the pause let them through.
    run(1.0f);
    EXPECT_EQ(curr_clock(), clock);
    EXPECT_EQ(curr_state(), &st_pause);

    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_play_loop);
    EXPECT_EQ(curr_state()->gui, 0);            // no "GO!"
    EXPECT_FALSE(is_paused());
    EXPECT_TRUE(video_get_grab());
    EXPECT_NE(demo_file(), nullptr);

    // Play takes 0.6 s in all, well inside the 1.5 s clock, so no time-out can end the attempt
    // before the check.
    run(0.3f);
    EXPECT_LT(curr_clock(), clock);
}

TEST_F(Play, PauseRestartOpensANewAttemptAndQuitBooksTheAbortedOne)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    run(0.5f);
    screens_press_exit();

    EXPECT_EQ(screens_choose_label("Restart"), 1);
    EXPECT_EQ(curr_state(), &st_play_ready);
    EXPECT_FALSE(is_paused());
    EXPECT_TRUE(video_get_grab());
    EXPECT_NE(demo_file(), nullptr);
    // 1.5 s in hundredths: the restarted level has its full clock again, although the first
    // attempt had used up 0.5 s.
    EXPECT_EQ(curr_clock(), 150);

    screens_press_a();
    run(0.4f);
    screens_press_exit();
    EXPECT_EQ(screens_choose_label("Quit"), 1);
    EXPECT_EQ(curr_state(), &st_over);
    EXPECT_FALSE(is_paused());
    EXPECT_EQ(demo_file(), nullptr);

    // The replay is that of the second attempt, which lasted about 0.4 s, so its time must lie
    // between nothing and the full 150. STATUS_NONE marks it as given up.
    const replay_record r = last_replay();
    EXPECT_EQ(r.status, STATUS_NONE);
    EXPECT_GT(r.time, 0);
    EXPECT_LT(r.time, 150);
}

TEST_F(Play, AnyOtherPauseKeyPausesAndTheExitButtonAbandons)
{
    // In the tests above the exit button pauses. Once pause sits on another key, that key both
    // pauses and continues, and the exit button gives up the attempt and goes to st_over with no
    // pause screen between.
    config_set_d(CONFIG_KEY_PAUSE, SDLK_p);
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);

    // During ready the pause key pauses too.
    screens_press_a();
    key(SDLK_p);
    EXPECT_EQ(curr_state(), &st_pause);
    key(SDLK_p);
    EXPECT_EQ(curr_state(), &st_play_ready);

    screens_press_a();
    key(SDLK_p);
    EXPECT_EQ(curr_state(), &st_pause);
    key(SDLK_p);
    EXPECT_EQ(curr_state(), &st_play_loop);

    run(0.3f);
    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_over);
    EXPECT_FALSE(video_get_grab());
    EXPECT_EQ(demo_file(), nullptr);
    EXPECT_EQ(last_replay().status, STATUS_NONE);
    EXPECT_GT(last_replay().time, 0);
}

TEST_F(Play, ChallengePauseOffersNoRestartAndTheRestartKeyDoesNothing)
{
    start(SET_PLAY, PLAY_STILL, MODE_CHALLENGE);
    into_play();

    key(SDLK_r);
    EXPECT_EQ(curr_state(), &st_play_loop);

    screens_press_exit();
    ASSERT_EQ(curr_state(), &st_pause);
    EXPECT_TRUE(has_button("Continue") && has_button("Quit"));
    EXPECT_FALSE(has_button("Restart"));

    // The key is tried again on the pause screen, since leaving out the button alone would not
    // stop a key press.
    key(SDLK_r);
    EXPECT_EQ(curr_state(), &st_pause);
}

TEST_F(Play, LosingTheFocusDuringPlayPausesOnce)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();

    lose_focus();
    EXPECT_EQ(curr_state(), &st_pause);

    lose_focus();                                   // the pointer is free now
    EXPECT_EQ(curr_state(), &st_pause);

    // Continue must lead back to play. This shows that the second loss of focus did not make the
    // pause screen itself the one to return to.
    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_play_loop);
    EXPECT_FALSE(is_paused());
}

TEST_F(Play, RestartKeyStartsTheAttemptAgainFromReady)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    run(0.5f);

    key(SDLK_r);
    EXPECT_EQ(curr_state(), &st_play_ready);
    EXPECT_NE(demo_file(), nullptr);
    EXPECT_EQ(curr_clock(), 150);

    // A key that is both a camera key and the restart key does both.
    config_set_d(CONFIG_KEY_RESTART, SDLK_F3);
    screens_press_a();
    key(SDLK_F3);
    EXPECT_EQ(curr_state(), &st_play_ready);
    EXPECT_EQ(config_get_d(CONFIG_CAMERA), CAMERA_MANUAL);
}

TEST_F(Play, RestartWhoseLevelIsGoneEndsTheGame)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    // The level in play is already loaded, so taking its file away matters only when the restart
    // has to open it again. That fails, the recording ends, and st_over gives way to the start
    // screen within 0.1 s.
    remove_fixture("play_still.sol");

    key(SDLK_r);
    EXPECT_EQ(curr_state(), &st_over);
    EXPECT_EQ(demo_file(), nullptr);
    EXPECT_TRUE(run(0.1f, &st_start));
}

TEST_F(Play, CameraKeysButtonsAndMouseButtonsChooseTheMode)
{
    // The order matters, since a step starts from the mode the step before it left. The toggle
    // leads from lazy to manual and from manual to chase, and F4 without cheat mode is checked
    // against the chase camera that F1 chose just before.
    struct { const char *what; std::function<void()> act; int cheat; int camera; } steps[] = {
        { "F2",              [] { key(SDLK_F2); },                   0, CAMERA_LAZY },
        { "toggle from lazy", [] { key(SDLK_e); },                   0, CAMERA_MANUAL },
        { "toggle",          [] { key(SDLK_e); },                    0, CAMERA_CHASE },
        { "F3",              [] { key(SDLK_F3); },                   0, CAMERA_MANUAL },
        { "F1",              [] { key(SDLK_F1); },                   0, CAMERA_CHASE },
        { "F4 without cheat", [] { key(SDLK_F4); },                  0, CAMERA_CHASE },
        { "F4 in cheat mode", [] { key(SDLK_F4); },                  1, CAMERA_TOP_DOWN },
        { "stick button 6",  [] { screens_button(6); },              0, CAMERA_LAZY },
        { "stick toggle",    [] { screens_button(12); },             0, CAMERA_MANUAL },
        { "stick button 5",  [] { screens_button(5); },              0, CAMERA_CHASE },
        { "middle button",   [] { st_click(SDL_BUTTON_MIDDLE, 1);
                                  st_click(SDL_BUTTON_MIDDLE, 0); }, 0, CAMERA_MANUAL },
    };

    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();

    for (const auto &s : steps)
    {
        SCOPED_TRACE(s.what);
        // Cheat mode is set anew for the step, so that turning it on for one F4 does not carry
        // over to the steps after it.
        if (s.cheat)
            config_set_cheat();
        else
            config_clr_cheat();

        s.act();
        EXPECT_EQ(config_get_d(CONFIG_CAMERA), s.camera);
        EXPECT_EQ(curr_state(), &st_play_loop);
    }
}

TEST_F(Play, CameraTurnsAtTheConfiguredSpeedsWhileHeld)
{
    // 0.2 s of steps at rotate_slow 150 (1.5) and rotate_fast 300 (3.0)
    // turn the manual camera by 27 and 54 degrees; a rate rounded to whole
    // numbers would give 18 and 54.
    struct { const char *what; std::function<void()> hold, release; float degrees; } cases[] = {
        { "right key",        [] { st_keybd(SDLK_d, 1); },  [] { st_keybd(SDLK_d, 0); }, +27.0f },
        { "left key",         [] { st_keybd(SDLK_s, 1); },  [] { st_keybd(SDLK_s, 0); }, -27.0f },
        { "right key, fast",  [] { st_keybd(SDLK_LSHIFT, 1); st_keybd(SDLK_d, 1); },
                              [] { st_keybd(SDLK_d, 0); st_keybd(SDLK_LSHIFT, 0); }, +54.0f },
        { "right mouse",      [] { st_click(SDL_BUTTON_RIGHT, 1); },
                              [] { st_click(SDL_BUTTON_RIGHT, 0); }, +27.0f },
        { "stick R button",   [] { st_buttn(2, 1); },       [] { st_buttn(2, 0); }, +27.0f },
        { "stick L, fast",    [] { st_buttn(13, 1); st_buttn(3, 1); },
                              [] { st_buttn(3, 0); st_buttn(13, 0); }, -54.0f },
        { "u axis full left", [] { st_stick(2, -32768); },  [] { st_stick(2, 0); }, -27.0f },
        { "u axis half right", [] { st_stick(2, 16384); },  [] { st_stick(2, 0); }, +13.5f },
    };

    // A manual camera keeps its heading until it is turned, which the second check in the loop
    // relies on. The eight cases take 0.3 s each after the first 0.1 s, 2.5 s in all; that is more
    // than the 1.5 s clock of PLAY_STILL allows, so another level is played.
    config_set_d(CONFIG_CAMERA, CAMERA_MANUAL);
    start(SET_PLAY, PLAY_BONUS, MODE_NORMAL);
    into_play();
    run(0.1f);

    // The slow rate of 1.5 comes to 135 degrees a second, 27 in 0.2 s. The half right stick sends
    // 16384 of 32768, half the deflection, and so turns 13.5 degrees.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        const float before = heading();

        // The press is sent once, and the camera keeps turning during run() until the release
        // arrives. The 0.1 s after it checks that the release really stopped the turn.
        c.hold();
        run(0.2f);
        c.release();
        EXPECT_NEAR(wrap(heading() - before), c.degrees, 0.5f);

        const float after = heading();
        run(0.1f);
        EXPECT_NEAR(wrap(heading() - after), 0.0f, 0.01f);
    }
}

TEST_F(Play, RotationHeldThroughAPauseIsForgotten)
{
    config_set_d(CONFIG_CAMERA, CAMERA_MANUAL);
    start(SET_PLAY, PLAY_BONUS, MODE_NORMAL);
    into_play();
    run(0.1f);

    // The key goes down and its release is not sent in this test. The first exit pauses and the
    // second continues; had the turn outlived the pause, the next 0.2 s would bring 27 degrees, as
    // in the test above.
    st_keybd(SDLK_d, 1);
    screens_press_exit();
    screens_press_exit();
    ASSERT_EQ(curr_state(), &st_play_loop);

    const float before = heading();
    run(0.2f);
    EXPECT_NEAR(wrap(heading() - before), 0.0f, 0.01f);
}

TEST_F(Play, FreeLookTurnsTheCameraByMouseAndFreezesTheGame)
{
    // The moves add up from row to row, so the angles are totals. Sideways 800 pixels are 180
    // degrees and one pixel is 0.225; 800 more make 180.225, which wraps to -179.775. Upwards 600
    // pixels are 90 degrees, so the last row would reach 45 - 900 = -855 but stops at -90,
    // straight down.
    struct { int dx, dy; float phi, theta; } moves[] = {
        { 0, 600, 90.0f, 0.0f },                    // a whole window height up: 90 degrees
        { 0, -300, 45.0f, 0.0f },
        { 1, 0, 45.0f, 0.225f },                    // one pixel still counts
        { 800, 0, 45.0f, -179.775f },               // past 180 the heading wraps
        { 0, -6000, -90.0f, -179.775f },
    };

    config_set_cheat();
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();
    run(0.2f);

    key(SDLK_F12);
    ASSERT_EQ(curr_state(), &st_look);
    EXPECT_EQ(curr_state()->gui, 0);

    const int clock = curr_clock();

    for (const auto &m : moves)
    {
        SCOPED_TRACE(std::to_string(m.dx) + ", " + std::to_string(m.dy));
        // The position stays the same from move to move, so the view has to follow the deltas.
        st_point(400, 300, m.dx, m.dy);

        const client_record *c = game_client_get();
        const float r = 3.1415927f / 180.0f;
        // The expected direction of view as a unit vector: heading 0 looks along -z, and phi lifts
        // it towards +y. For phi 45 and theta 0 it is (0, 0.707, -0.707).
        const float want[3] = {
            sinf(m.theta * r) * cosf(m.phi * r),
            sinf(m.phi * r),
            -cosf(m.phi * r) * cosf(m.theta * r),
        };
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(c->view_c[k] - c->view_p[k], want[k], 1e-4f) << k;
    }

    // In play, half a second would take about 50 off the clock; on the look screen it must stand
    // still.
    run(0.5f);
    EXPECT_EQ(curr_clock(), clock);

    // Back in play, play starts over with "GO!".
    key(SDLK_F12);
    EXPECT_EQ(curr_state(), &st_play_loop);
    EXPECT_TRUE(screens_label_is(curr_state()->gui, "GO!", GUI_FONT_LARGE));
}

TEST_F(Play, CheatKeysNeedCheatMode)
{
    start(SET_PLAY, PLAY_STILL, MODE_NORMAL);
    into_play();

    // Without cheat mode neither free look nor the instant goal may leave the play screen. The
    // same c key ends the attempt below, once cheat mode is on.
    key(SDLK_F12);
    key(SDLK_c);
    EXPECT_EQ(curr_state(), &st_play_loop);

    // The instant goal books a goal while the server plays on.
    config_set_cheat();
    key(SDLK_c);
    EXPECT_EQ(curr_state(), &st_goal);
    EXPECT_EQ(curr_status(), STATUS_NONE);
    EXPECT_TRUE(has_button("Retry Level"));
}

} // namespace
