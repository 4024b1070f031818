// The autopilot: its route lines, the tilt it asks for, and whole attempts
// on small courses, with the replay its inputs make.

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cmd.h"
#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/progress.h"
#include "pilot.h"
#include "support/corefs_files.h"
#include "route.h"

static std::string fixture_source(const char *name)
{
    return std::string(TEST_SOURCE_DIR) + "/tests/fixtures/" + name;
}

TEST(Route, StepsTakeTheirNumbersOptionsAndDefaults)
{
    route r;
    char  err[ROUTE_ERROR_MAX];

    ASSERT_EQ(route_parse(&r,
                          "box 0 0 0 1 1 1   # not a route line\n"
                          "route go 1 -2\n"
                          "route stop 3 4 speed=1.5 near=0.5 on=0,1,-2   # a comment\n"
                          "route await 1 2 3 at=4,5,6\n"
                          "route tilt -5 20 0.5\n"
                          "route camera manual\n"
                          "route turn -45 rate=2\n"
                          "  route until 7.5\n"
                          "route heading 135\n",
                          "t.lvs", err), 1) << err;
    ASSERT_EQ(r.steps.size(), 8u);
    EXPECT_EQ(r.end, ROUTE_END_GOAL);

    const route_step &go = r.steps[0];
    EXPECT_EQ(go.kind, ROUTE_GO);
    EXPECT_FLOAT_EQ(go.p[0], 1.0f);
    EXPECT_FLOAT_EQ(go.p[2], -2.0f);
    EXPECT_FLOAT_EQ(go.speed, 3.0f);
    EXPECT_FLOAT_EQ(go.near, 0.4f);
    EXPECT_EQ(go.on, 0);
    EXPECT_EQ(go.line, 2);

    const route_step &stop = r.steps[1];
    EXPECT_EQ(stop.kind, ROUTE_STOP);
    EXPECT_FLOAT_EQ(stop.speed, 1.5f);
    EXPECT_FLOAT_EQ(stop.near, 0.5f);
    EXPECT_EQ(stop.on, 1);
    EXPECT_FLOAT_EQ(stop.o[2], -2.0f);

    EXPECT_EQ(r.steps[2].kind, ROUTE_AWAIT);
    EXPECT_FLOAT_EQ(r.steps[2].q[1], 5.0f);
    EXPECT_FLOAT_EQ(r.steps[2].near, 0.25f);
    EXPECT_EQ(r.steps[3].kind, ROUTE_TILT);
    EXPECT_FLOAT_EQ(r.steps[3].tilt[0], -5.0f);
    EXPECT_FLOAT_EQ(r.steps[3].t, 0.5f);
    EXPECT_EQ(r.steps[4].camera, CAMERA_MANUAL);
    EXPECT_FLOAT_EQ(r.steps[5].turn, -45.0f);
    EXPECT_FLOAT_EQ(r.steps[5].rate, 2.0f);
    EXPECT_EQ(r.steps[6].kind, ROUTE_UNTIL);
    EXPECT_EQ(r.steps[6].line, 8);
    EXPECT_EQ(r.steps[7].kind, ROUTE_HEADING);
    EXPECT_FLOAT_EQ(r.steps[7].turn, 135.0f);
    EXPECT_FLOAT_EQ(r.steps[7].rate, 1.0f);

    // How the attempt ends is no step, and may stand anywhere.
    ASSERT_EQ(route_parse(&r, "route end time-out\nroute go 1 2\n", "t.lvs", err), 1) << err;
    EXPECT_EQ(r.end, ROUTE_END_TIME_OUT);
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_EQ(r.steps[0].line, 2);
    ASSERT_EQ(route_parse(&r, "route go 1 2\nroute end goal\n", "t.lvs", err), 1) << err;
    EXPECT_EQ(r.end, ROUTE_END_GOAL);
}

TEST(Route, WrongLinesGiveFileLineAndMessage)
{
    struct { const char *src; const char *err; } cases[] = {
        { "route\n", "t.lvs:1: a route line names a step" },
        { "\nroute fly 1 2\n", "t.lvs:2: no route step 'fly'" },
        { "route go 1\n", "t.lvs:1: 'go' takes 2 numbers, not 1" },
        { "route go 1 2 fast\n", "t.lvs:1: 'go' does not understand 'fast'" },
        { "route go 1 2 height=3\n", "t.lvs:1: 'go' takes no option 'height'" },
        { "route go 1 2 speed=0\n", "t.lvs:1: speed=0 is not a number of 0.1 or more" },
        { "route stop 1 2 on=1,2\n", "t.lvs:1: on=1,2 is not 3 numbers separated by commas" },
        { "route stop 1 2 near=1 near=2\n", "t.lvs:1: option 'near' given twice" },
        { "route go near=1 1 2\n", "t.lvs:1: numbers must come before options" },
        { "route wait -1\n", "t.lvs:1: 'wait' takes seconds of 0 or more" },
        { "route await 1 2 3\n", "t.lvs:1: 'await' needs at=X,Y,Z, where the point must come" },
        { "route tilt 25 0 1\n", "t.lvs:1: the floor tilts 20 degrees at most" },
        { "route camera\n", "t.lvs:1: 'camera' takes one of chase, lazy and manual" },
        { "route camera top\n", "t.lvs:1: 'camera' does not understand 'top'" },
        { "route turn 90 rate=11\n", "t.lvs:1: the camera turns at rate 10 at most" },
        { "route end\n", "t.lvs:1: 'end' takes one of goal and time-out" },
        { "route end fall-out\n", "t.lvs:1: 'end' does not understand 'fall-out'" },
        { "route end 3\n", "t.lvs:1: 'end' takes 0 numbers, not 1" },
        { "route end time-out\nroute end goal\n", "t.lvs:2: the route's end is given twice" },
    };

    for (auto &c : cases)
    {
        route r;
        char  err[ROUTE_ERROR_MAX];

        r.steps.resize(3);
        EXPECT_EQ(route_parse(&r, c.src, "t.lvs", err), 0) << c.src;
        EXPECT_STREQ(err, c.err);
        EXPECT_TRUE(r.steps.empty()) << c.src;
        EXPECT_EQ(r.end, ROUTE_END_GOAL) << c.src;
    }
}

TEST(Route, MissingSourceIsReported)
{
    route r;
    char  err[ROUTE_ERROR_MAX];

    EXPECT_EQ(route_load(&r, "/nonexistent/level.lvs", err), 0);
    EXPECT_STREQ(err, "/nonexistent/level.lvs:0: cannot be read");
}

// The angles the autopilot asks for turn gravity, as the server turns it,
// so that its horizontal part is the pull wanted, whichever way the view
// looks; a pull beyond the floor's reach keeps its direction.
TEST(Pilot, TiltTurnsGravityTowardsThePullWhateverTheView)
{
    const float headings[] = { 0.0f, 30.0f, 90.0f, 200.0f, -45.0f };
    // The first four pulls are at most 2.12 long and within reach: 20 degrees about one axis gives
    // 9.8 * sin 20, about 3.35. The last, 8.54 long, is beyond it.
    const float pulls[][3] = { { 1.0f, 0, 0 }, { 0, 0, -2.0f }, { -1.5f, 0, 1.5f }, { 0.3f, 0, 0.1f },
                               { 8.0f, 0, -3.0f } };

    for (float h : headings)
        for (auto &a : pulls)
        {
            const float r = h * 3.14159265f / 180.0f;
            // The rows of e are the view's axes, turned about the vertical: heading 90 gives e[0]
            // = (0, 0, -1) and e[2] = (1, 0, 0).
            float e[3][3] = { { cosf(r), 0, -sinf(r) }, { 0, 1, 0 }, { sinf(r), 0, cosf(r) } };
            const float g[3] = { 0.0f, -9.8f, 0.0f };
            tilt_record tilt;
            float rx, rz, grav[3];

            pilot_tilt_for(a, e[0], e[2], &rx, &rz);
            EXPECT_LE(fabsf(rx), 20.0f);
            EXPECT_LE(fabsf(rz), 20.0f);

            // Going through the game's own tilt functions checks that pilot_tilt_for agrees with
            // them on axes and signs, not only on the size of the angles.
            game_tilt_init(&tilt);
            game_tilt_axes(&tilt, e);
            tilt.rx = rx;
            tilt.rz = rz;
            game_tilt_grav(grav, g, &tilt);

            const float n  = hypotf(a[0], a[2]);
            const float gn = hypotf(grav[0], grav[2]);

            // The dot product over both lengths is the cosine of the angle between gravity's
            // horizontal part and the pull; within 1e-4 of 1 means less than one degree apart.
            EXPECT_NEAR((grav[0] * a[0] + grav[2] * a[2]) / (n * gn), 1.0f, 1e-4f)
                << "heading " << h << " pull " << a[0] << "," << a[2];
            // Within reach the strength must match as well. Beyond it only the direction can, and
            // the larger of the two angles must sit at the 20 degree limit.
            if (n < 3.0f)
                EXPECT_NEAR(gn, n, 1e-3f) << "heading " << h;
            else
                EXPECT_NEAR(fmaxf(fabsf(rx), fabsf(rz)), 20.0f, 0.01f) << "heading " << h;
        }
}

class Attempt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string dir = scratch_dir();

        ASSERT_TRUE(fs_init("test_tools"));
        ASSERT_TRUE(fs_set_write_dir(dir.c_str()));
        ASSERT_TRUE(fs_add_path(dir.c_str()));
        ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));
        config_init();
        game_client_install();
    }
    void TearDown() override
    {
        fs_quit();
    }

    // Reads the route from the source tree by its host path, then lets pilot_play look up the
    // level by name. The route check is an EXPECT because ASSERT returns without a value and
    // cannot stand in a function returning int. out is null when the inputs are not wanted.
    int play(const char *source, const char *level, pilot_result *res, script *out, char *err)
    {
        route r;

        EXPECT_EQ(route_load(&r, fixture_source(source).c_str(), err), 1) << err;
        return pilot_play(&r, level, res, out, err);
    }
};

// The course needs both coins; the route takes them, keeps to the narrow
// bridge and stops in the goal, which only the coins open.
TEST_F(Attempt, RouteTakesTheCoinsAndFinishesTheCourse)
{
    pilot_result res;
    char err[PILOT_ERROR_MAX];

    ASSERT_EQ(play("pilot_course.lvs", "pilot_course.sol", &res, nullptr, err), 1) << err;

    EXPECT_EQ(res.status, STATUS_GOAL);
    EXPECT_EQ(res.coins, 3);
    EXPECT_EQ(res.goal, 2);
    EXPECT_EQ(res.limit, 3000);
    EXPECT_GT(res.time, 0);
    EXPECT_LT(res.time, res.limit);
    // 90 updates make 100 units of time, so 900 updates should read about 1000; the tolerance of 2
    // leaves room for rounding.
    EXPECT_NEAR(res.time, res.updates * 100 / 90, 2);
    EXPECT_EQ(res.line, 18) << "the goal is met on the last step, rolling into it";
    EXPECT_TRUE(pilot_finished(&res));
}

// The inputs the autopilot gave, recorded by the replay maker, repeat the
// attempt: the replay says so in its header and plays back in the game to
// the same goal with the same coins.
TEST_F(Attempt, InputsRecordedAsAReplayRepeatTheAttempt)
{
    pilot_result res;
    script s;
    script_result sr;
    char err[PILOT_ERROR_MAX];

    // The parsed script holds the level alone; pilot_play adds the inputs, so that script_record
    // can play them on the same level.
    ASSERT_EQ(script_parse(&s, "level pilot_course.sol\n", "t", err), 1) << err;
    ASSERT_EQ(play("pilot_course.lvs", "pilot_course.sol", &res, &s, err), 1) << err;
    ASSERT_FALSE(s.inputs.empty());
    EXPECT_EQ(s.inputs.front().update, 1);
    EXPECT_EQ(s.inputs.front().op, SCRIPT_TILT);

    ASSERT_EQ(script_record(&s, "course", &sr, err), 1) << err;
    EXPECT_EQ(sr.status, res.status);
    EXPECT_EQ(sr.coins, res.coins);
    EXPECT_EQ(sr.time, res.time);
    EXPECT_EQ(sr.updates, res.updates);

    int goal = -1, updates = 0;

    ASSERT_EQ(demo_replay_init("Replays/course.tlr", &goal, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(goal, 2);
    EXPECT_EQ(curr_demo_replay()->status, STATUS_GOAL);
    EXPECT_EQ(curr_demo_replay()->time, res.time);

    // The time limit of 3000 allows about 2700 updates, so a replay that does not end stops the
    // loop at 10000 instead of hanging the test.
    while (demo_replay_step() && updates < 10000)
        updates++;
    demo_replay_stop(0);

    EXPECT_EQ(curr_status(), STATUS_GOAL);
    EXPECT_EQ(curr_coins(), res.coins);
    game_client_free();
}

// The ball waits for the ferry, rides it across the gap and steps off.
TEST_F(Attempt, BallRidesAMovingBodyAcrossAGap)
{
    pilot_result res;
    char err[PILOT_ERROR_MAX];

    ASSERT_EQ(play("pilot_ferry.lvs", "pilot_ferry.sol", &res, nullptr, err), 1) << err;
    EXPECT_EQ(res.status, STATUS_GOAL);
    EXPECT_TRUE(pilot_finished(&res));
}

// Results that are no finished level, and routes that cannot be followed.
TEST_F(Attempt, UnfinishedAttemptsAndUnusableRoutesAreTold)
{
    char err[PILOT_ERROR_MAX];
    pilot_result res;
    route r;

    // Off the side of the bridge: a fall-out, with the line being followed.
    ASSERT_EQ(route_parse(&r, "route go -2 -2\nroute go -2 -6\n", "off.lvs", err), 1);
    ASSERT_EQ(pilot_play(&r, "pilot_course.sol", &res, nullptr, err), 1) << err;
    EXPECT_EQ(res.status, STATUS_FALL_OUT);
    EXPECT_EQ(res.line, 2);
    EXPECT_FALSE(pilot_finished(&res));

    // In the goal without the coins: it stays shut and the clock runs out.
    // That is no finished level, but the end of a route that asks to end
    // so, as the demo of a level without a goal does.
    const char *shut = "route stop 0 -2.5\nroute go 0 -9\nroute stop 0 -11\n";
    ASSERT_EQ(route_parse(&r, shut, "shut.lvs", err), 1);
    ASSERT_EQ(pilot_play(&r, "pilot_course.sol", &res, nullptr, err), 1) << err;
    EXPECT_EQ(res.status, STATUS_TIME_OUT);
    EXPECT_NEAR(res.time, 3000, 2);
    EXPECT_EQ(res.line, 0);
    EXPECT_FALSE(pilot_finished(&res));

    ASSERT_EQ(route_parse(&r, (std::string(shut) + "route end time-out\n").c_str(), "shut.lvs", err), 1);
    ASSERT_EQ(pilot_play(&r, "pilot_course.sol", &res, nullptr, err), 1) << err;
    EXPECT_EQ(res.status, STATUS_TIME_OUT);
    EXPECT_TRUE(pilot_finished(&res));

    // Out of time before the last step, or in the goal, such a route is
    // not done.
    ASSERT_EQ(route_parse(&r, "route stop 0 -2.5\nroute wait 40\nroute stop 0 -11\nroute end time-out\n",
                          "slow.lvs", err), 1);
    ASSERT_EQ(pilot_play(&r, "pilot_course.sol", &res, nullptr, err), 1) << err;
    EXPECT_EQ(res.status, STATUS_TIME_OUT);
    EXPECT_EQ(res.line, 2);
    EXPECT_FALSE(pilot_finished(&res));

    pilot_result goal = { STATUS_GOAL, 2, 2, 0, 100, 90, 0, 0, { 0, 0, 0 }, ROUTE_END_TIME_OUT };
    EXPECT_FALSE(pilot_finished(&goal)) << "a goal where the route wants the clock to run out";

    pilot_result booked = { STATUS_GOAL, 1, 2, 0, 100, 90, 0, 0, { 0, 0, 0 }, ROUTE_END_GOAL };
    EXPECT_FALSE(pilot_finished(&booked)) << "a goal without its coins";

    ASSERT_EQ(route_parse(&r, "route stop 0 0 on=5,5,5\n", "nobody.lvs", err), 1);
    EXPECT_EQ(pilot_play(&r, "pilot_ferry.sol", &res, nullptr, err), 0);
    EXPECT_STREQ(err, "pilot_ferry.sol: route line 1: no moving body holds the point of on=");

    EXPECT_EQ(pilot_play(&r, "nowhere.sol", &res, nullptr, err), 0);
    EXPECT_STREQ(err, "nowhere.sol: the level cannot be loaded");
}
