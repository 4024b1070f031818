#include <limits.h>
#include <string.h>

#include "server_harness.h"

// Whole attempts at fixture levels (tests/fixtures/server_*) with scripted
// input, read back through the command stream. Every level has a flat floor
// whose top is at y = 0 and ball 0 of radius 0.25 at rest on it at the origin,
// unless said otherwise.

static const float BALL_R = 0.25f;

// Every update of an attempt keeps the fixed order and carries only numbers.
static void expect_sound_update(const update &u, int n)
{
    EXPECT_TRUE(harness_in_order(u)) << "update " << n << ": " << harness_letters(u);
    EXPECT_TRUE(harness_finite(u)) << "update " << n << ": " << harness_letters(u);
}

static float ball_y(const update &u)
{
    const sent *s = harness_find(u, CMD_BALL_POSITION);
    EXPECT_NE(s, nullptr);
    return s ? s->f(1) : NAN;
}

static void start(const char *path, int time, int goal_open)
{
    harness_init();
    ASSERT_EQ(game_server_init(path, time, goal_open), 1);
    game_set_fly(0.0f, nullptr);
    harness_drain();
}

TEST(GameAttempt, StillBallUpdateKeepsTheFixedOrder)
{
    start("server_flat.sol", 0, 0);

    const update u = harness_step();
    const std::vector<int> head = { CMD_TILT_AXES, CMD_TILT_ANGLES, CMD_STEP_SIMULATION };
    const std::vector<int> tail = {
        CMD_BALL_POSITION, CMD_BALL_BASIS, CMD_BALL_PEND_BASIS,
        CMD_VIEW_POSITION, CMD_VIEW_CENTER, CMD_VIEW_BASIS,
        CMD_TIMER, CMD_END_OF_UPDATE,
    };
    const std::vector<int> t = harness_types(u);

    ASSERT_GE(t.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 3), head);
    EXPECT_EQ(std::vector<int>(t.end() - tail.size(), t.end()), tail);
    for (size_t i = 3; i < t.size() - tail.size(); i++)
        EXPECT_EQ(t[i], CMD_STEP_SIMULATION);

    // The physics' steps make up the whole update.
    float sum = 0.0f;
    for (const sent &s : u)
        if (s.type == CMD_STEP_SIMULATION)
            sum += s.f(0);
    EXPECT_NEAR(sum, DT, 1e-6f);

    EXPECT_NEAR(ball_y(u), BALL_R, 1e-3f);
    expect_sound_update(u, 1);
}

TEST(GameAttempt, TiltEasesTowardsTheInput)
{
    start("server_flat.sol", 0, 0);
    game_set_x(-32767);

    float rx = 0.0f;
    for (int n = 1; n <= 10; n++)
    {
        const update u = harness_step();
        const sent *a = harness_find(u, CMD_TILT_ANGLES);

        rx += (20.0f - rx) * DT / 0.05f;
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->f(0), rx);
        EXPECT_EQ(a->f(1), 0.0f);
        if (n == 1)
        {
            EXPECT_NEAR(a->f(0), 4.444f, 1e-3f);
        }
        if (n == 10)
        {
            EXPECT_NEAR(a->f(0), 18.4f, 0.05f);
        }

        // The default camera looks along -z: its x axis is the tilt's.
        const sent *x = harness_find(u, CMD_TILT_AXES);
        ASSERT_NE(x, nullptr);
        EXPECT_NEAR(x->f(0), 1.0f, 1e-5f);
        EXPECT_NEAR(x->f(5), 1.0f, 1e-5f);
    }
}

TEST(GameAttempt, ClockCountsDownToATimeOutAndTheWorldStops)
{
    start("server_flat.sol", 50, 0);

    float t = 0.5f;
    int n = 0;
    do
    {
        n++;
        t -= DT;
        if (t < 0.0f)
            t = 0.0f;

        const update u = harness_step();
        const sent *timer = harness_find(u, CMD_TIMER);

        expect_sound_update(u, n);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->f(0), t) << n;

        if (t > 0.0f)
        {
            EXPECT_EQ(harness_find(u, CMD_STATUS), nullptr) << n;
        }
        else
        {
            const sent *s = harness_find(u, CMD_STATUS);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->i(0), STATUS_TIME_OUT);
            EXPECT_NE(harness_sound(u, "snd/time.ogg"), nullptr);
        }
    }
    while (t > 0.0f);

    // Half a second, give or take the rounding of the float clock.
    EXPECT_NEAR(n, 45, 1);

    game_set_x(-32767);
    for (int i = 0; i < 30; i++)
        EXPECT_EQ(harness_types(harness_step()), std::vector<int>{ CMD_END_OF_UPDATE });
}

TEST(GameAttempt, ClockCountsOneMinuteDown)
{
    start("server_flat.sol", 6000, 0);

    float t = 60.0f;
    update u;
    for (int n = 0; n < 90; n++)
    {
        t -= DT;
        u = harness_step();
    }
    EXPECT_EQ(harness_find(u, CMD_TIMER)->f(0), t);
    EXPECT_NEAR(t, 59.0f, 1e-3f);
}

// A limit of ten minutes or more is still a limit that runs.
TEST(GameAttempt, LongLimitStillRunsDown)
{
    start("server_flat.sol", 60000, 0);

    update u = harness_step();
    EXPECT_LT(harness_find(u, CMD_TIMER)->f(0), 600.0f);
}

TEST(GameAttempt, ClockCountsUpWithoutALimit)
{
    start("server_flat.sol", 0, 0);

    float t = 0.0f;
    update u;
    for (int n = 0; n < 180; n++)
    {
        t += DT;
        u = harness_step();
        ASSERT_EQ(harness_find(u, CMD_STATUS), nullptr);
    }
    EXPECT_EQ(harness_find(u, CMD_TIMER)->f(0), t);
}

// "server_items" holds, all around the ball: a coin of value 5, a grow item
// and three shrink items, in this order. One is taken per update.
TEST(GameAttempt, ItemsAreTakenOneAnUpdateAndChangeTheBall)
{
    start("server_items.sol", 0, 0);

    std::vector<update> us;
    for (int n = 0; n < 80; n++)
        us.push_back(harness_step());
    for (size_t n = 0; n < us.size(); n++)
        expect_sound_update(us[n], (int) n + 1);

    // Update 1: the coin.
    EXPECT_NE(harness_letters(us[0]).find("ico"), std::string::npos) << harness_letters(us[0]);
    EXPECT_EQ(harness_find(us[0], CMD_PICK_ITEM)->i(0), 0);
    EXPECT_EQ(harness_find(us[0], CMD_COINS)->i(0), 5);
    EXPECT_EQ(harness_find(us[0], CMD_BALL_RADIUS), nullptr);

    // Update 2: grow, with its sound before the coin sound and no coins.
    EXPECT_EQ(harness_find(us[1], CMD_PICK_ITEM)->i(0), 1);
    EXPECT_EQ(harness_find(us[1], CMD_COINS), nullptr);
    EXPECT_NE(harness_sound(us[1], "snd/grow.ogg"), nullptr);
    EXPECT_NE(harness_sound(us[1], "snd/coin.ogg"), nullptr);

    // Updates 3 and 4: shrink back to normal, then to small.
    EXPECT_EQ(harness_find(us[2], CMD_PICK_ITEM)->i(0), 2);
    EXPECT_NE(harness_sound(us[2], "snd/shrink.ogg"), nullptr);
    EXPECT_EQ(harness_find(us[3], CMD_PICK_ITEM)->i(0), 3);
    EXPECT_NE(harness_sound(us[3], "snd/shrink.ogg"), nullptr);

    // Update 5: already small, so no change of size, but the item is gone.
    EXPECT_EQ(harness_find(us[4], CMD_PICK_ITEM)->i(0), 4);
    EXPECT_EQ(harness_sound(us[4], "snd/shrink.ogg"), nullptr);
    EXPECT_NE(harness_sound(us[4], "snd/coin.ogg"), nullptr);
    for (size_t n = 5; n < us.size(); n++)
        EXPECT_EQ(harness_find(us[n], CMD_PICK_ITEM), nullptr) << n;

    // The size change restarts with every item taken during it, the last
    // time at update 5, and then lasts half a second.
    float t = 0.0f;
    int len = 0;
    do
    {
        t += DT;
        len++;
    }
    while (t < 0.5f);

    int last = -1;
    for (size_t n = 0; n < us.size(); n++)
        if (harness_find(us[n], CMD_BALL_RADIUS))
            last = (int) n + 1;
    EXPECT_EQ(last, 5 + len);
    for (int n = 3; n <= last; n++)
        EXPECT_NE(harness_find(us[n - 1], CMD_BALL_RADIUS), nullptr) << n;

    const float r = harness_find(us[last - 1], CMD_BALL_RADIUS)->f(0);
    EXPECT_NEAR(r, BALL_R * 0.5f, 1e-5f);

    // The ball shrank where it stood: it still rests on the floor.
    EXPECT_NEAR(ball_y(us.back()), BALL_R * 0.5f, 2e-3f);
}

// "server_drop": the ball starts 2 units above the floor; in the other two
// it takes a grow or a shrink item on its way, and its size names the bump.
TEST(GameAttempt, LandingBallBumpsBySize)
{
    const struct { const char *level, *sound; } cases[] = {
        { "server_drop.sol",        "snd/bump.ogg"    },
        { "server_drop_grow.sol",   "snd/bumpbig.ogg" },
        { "server_drop_shrink.sol", "snd/bumplil.ogg" },
    };

    harness_init();

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.level);
        ASSERT_EQ(game_server_init(c.level, 0, 0), 1);
        harness_drain();

        update u;
        const sent *bump = nullptr;
        int n = 0;
        while (!harness_find(u, CMD_SOUND) || harness_find(u, CMD_PICK_ITEM))
        {
            ASSERT_LT(n, 90);
            u = harness_step();
            expect_sound_update(u, ++n);
        }
        bump = harness_find(u, CMD_SOUND);
        EXPECT_EQ(bump->s, c.sound);

        // Falling 2 units meets the floor at about sqrt(2 g h).
        const float v = sqrtf(2.0f * 9.8f * 2.0f);
        EXPECT_NEAR(bump->f(1), (v - 0.5f) * 2.0f, 0.1f * v);
    }
}

// "server_jump": a jump zone of radius 1 around the ball whose destination
// is (5, 0, 0), where a switch without a timer waits.
TEST(GameAttempt, JumpCarriesTheBallAfterHalfASecond)
{
    start("server_jump.sol", 0, 0);

    update u = harness_step();
    expect_sound_update(u, 1);
    EXPECT_NE(harness_letters(u).find("uJ"), std::string::npos) << harness_letters(u);

    const sent *p = harness_find(u, CMD_BALL_POSITION);
    const float x0 = p->f(0), y0 = p->f(1), z0 = p->f(2);

    float t = 0.0f;
    bool exited = false;
    int n = 1;
    int toggled = 0;
    while (!exited)
    {
        ASSERT_LT(n, 200);
        u = harness_step();
        expect_sound_update(u, ++n);
        t += DT;

        p = harness_find(u, CMD_BALL_POSITION);
        EXPECT_EQ(harness_find(u, CMD_STEP_SIMULATION), nullptr) << n;
        EXPECT_EQ(harness_find(u, CMD_JUMP_ENTER), nullptr) << n;

        // The switch reacts to the ball as it lands, jump or no jump.
        if (harness_find(u, CMD_SWCH_TOGGLE))
        {
            EXPECT_EQ(toggled, 0) << n;
            toggled = n;
            EXPECT_NE(harness_letters(u).find("456tNOFwE"), std::string::npos) << harness_letters(u);
        }

        if (t > 0.5f)
        {
            EXPECT_EQ(p->f(0), x0 + 5.0f) << n;
            EXPECT_EQ(p->f(1), y0) << n;
            EXPECT_EQ(p->f(2), z0) << n;
        }
        else
        {
            EXPECT_EQ(p->f(0), x0) << n;
            EXPECT_EQ(p->f(1), y0) << n;
        }

        exited = harness_find(u, CMD_JUMP_EXIT) != nullptr;
        EXPECT_EQ(exited, t > 1.0f) << n;
    }

    float t2 = 0.0f;
    int land = 1;
    while (!(t2 > 0.5f))
    {
        t2 += DT;
        land++;
    }
    EXPECT_EQ(toggled, land);

    // Physics runs again, and the ball does not jump back.
    for (int i = 0; i < 30; i++)
    {
        u = harness_step();
        expect_sound_update(u, ++n);
        EXPECT_NE(harness_find(u, CMD_STEP_SIMULATION), nullptr);
        EXPECT_EQ(harness_find(u, CMD_JUMP_ENTER), nullptr);
    }
}

// "server_run": a floor from z = 2 to z = -6 with a coin at z = -1.5 and a
// goal zone of radius 1 at z = -3.5; beyond the floor's end the ball falls.
// The floor is tilted full forward. With open_goal the test does what the
// progress logic does when the coins reach the level's goal.
struct attempt
{
    std::vector<update> us;
    int end = 0;                    // the update that reported a status
    int status = STATUS_NONE;
};

static attempt run_forward(bool open_goal, fs_file fh = nullptr)
{
    attempt a;

    EXPECT_EQ(game_server_init("server_run.sol", 0, 0), 1);
    game_set_fly(0.0f, nullptr);
    harness_drain(fh);
    game_set_x(-32767);

    for (int n = 1; n <= 400 && (a.end == 0 || n < a.end + 60); n++)
    {
        update u = harness_step(fh);
        const sent *c = harness_find(u, CMD_COINS);
        const sent *s = harness_find(u, CMD_STATUS);

        if (s)
        {
            EXPECT_EQ(a.end, 0) << "a second status at " << n;
            a.end = n;
            a.status = s->i(0);
        }
        a.us.push_back(u);

        if (open_goal && c && c->i(0) >= 1)
        {
            game_set_goal();
            harness_drain(fh);
        }
    }
    return a;
}

static int first_with(const attempt &a, int type)
{
    for (size_t n = 0; n < a.us.size(); n++)
        if (harness_find(a.us[n], type))
            return (int) n + 1;
    return 0;
}

TEST(GameAttempt, CoinsOpenTheGoalAndTheBallReachesIt)
{
    harness_init();
    const attempt a = run_forward(true);

    for (size_t n = 0; n < a.us.size(); n++)
        expect_sound_update(a.us[n], (int) n + 1);

    const int coin = first_with(a, CMD_COINS);
    ASSERT_GT(coin, 0);
    ASSERT_GT(a.end, coin);
    EXPECT_EQ(a.status, STATUS_GOAL);
    EXPECT_NE(harness_sound(a.us[a.end - 1], "snd/goal.ogg"), nullptr);

    // After the goal the ball floats up; the clock and the items stop.
    for (size_t n = a.end; n < a.us.size(); n++)
    {
        EXPECT_EQ(harness_find(a.us[n], CMD_TIMER), nullptr);
        EXPECT_EQ(harness_find(a.us[n], CMD_STATUS), nullptr);
    }
    EXPECT_GT(ball_y(a.us.back()), ball_y(a.us[a.end]) + 0.5f);
}

TEST(GameAttempt, ClosedGoalLetsTheBallPassAndFallOut)
{
    harness_init();
    const attempt a = run_forward(false);

    for (size_t n = 0; n < a.us.size(); n++)
        expect_sound_update(a.us[n], (int) n + 1);

    ASSERT_GT(a.end, 0);
    EXPECT_GT(first_with(a, CMD_COINS), 0);
    EXPECT_EQ(a.status, STATUS_FALL_OUT);
    EXPECT_NE(harness_sound(a.us[a.end - 1], "snd/fall.ogg"), nullptr);
    EXPECT_LT(ball_y(a.us[a.end - 1]), -1.0f + 1e-3f);

    // It keeps falling, without a clock.
    for (size_t n = a.end; n < a.us.size(); n++)
        EXPECT_EQ(harness_find(a.us[n], CMD_TIMER), nullptr);
    EXPECT_LT(ball_y(a.us.back()), ball_y(a.us[a.end]) - 0.5f);
}

// Two runs of the same attempt write the same bytes, as a replay would.
TEST(GameAttempt, IdenticalRunsGiveIdenticalStreams)
{
    harness_init();

    for (const char *name : { "run1.bin", "run2.bin" })
    {
        fs_file fh = fs_open(name, "w");
        ASSERT_NE(fh, nullptr);
        const attempt a = run_forward(true, fh);
        EXPECT_EQ(a.status, STATUS_GOAL);
        ASSERT_TRUE(fs_close(fh));
    }

    int n1 = 0, n2 = 0;
    void *b1 = fs_load("run1.bin", &n1);
    void *b2 = fs_load("run2.bin", &n2);

    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_GT(n1, 1000);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(memcmp(b1, b2, (size_t) (n1 < n2 ? n1 : n2)), 0);
    free(b1);
    free(b2);
}

TEST(GameAttempt, TopDownCameraLooksStraightDownAndReturnsUpright)
{
    start("server_flat.sol", 0, 0);

    game_set_cam(CAMERA_TOP_DOWN);
    update u = harness_step();
    expect_sound_update(u, 1);

    const sent *b = harness_find(u, CMD_BALL_POSITION);
    const sent *p = harness_find(u, CMD_VIEW_POSITION);
    const sent *c = harness_find(u, CMD_VIEW_CENTER);
    const sent *e = harness_find(u, CMD_VIEW_BASIS);

    for (int i = 0; i < 3; i++)
        EXPECT_EQ(c->f(i), b->f(i));
    EXPECT_EQ(p->f(0), b->f(0));
    EXPECT_FLOAT_EQ(p->f(1), b->f(1) + 3.0f);
    EXPECT_EQ(p->f(2), b->f(2));

    // Up is the old view direction turned round: away from the player.
    EXPECT_NEAR(e->f(0), 1.0f, 1e-5f);
    EXPECT_NEAR(e->f(3), 0.0f, 1e-5f);
    EXPECT_NEAR(e->f(4), 0.0f, 1e-5f);
    EXPECT_NEAR(e->f(5), -1.0f, 1e-5f);

    // The tilt acts in the same directions as before.
    u = harness_step();
    const sent *x = harness_find(u, CMD_TILT_AXES);
    EXPECT_NEAR(x->f(0), 1.0f, 1e-5f);
    EXPECT_NEAR(x->f(5), 1.0f, 1e-5f);

    game_set_cam(CAMERA_CHASE);
    u = harness_step();
    expect_sound_update(u, 3);
    e = harness_find(u, CMD_VIEW_BASIS);
    EXPECT_NEAR(e->f(0), 1.0f, 1e-4f);
    EXPECT_EQ(e->f(3), 0.0f);
    EXPECT_EQ(e->f(4), 1.0f);
    EXPECT_EQ(e->f(5), 0.0f);
    p = harness_find(u, CMD_VIEW_POSITION);
    b = harness_find(u, CMD_BALL_POSITION);
    EXPECT_GT(p->f(2), b->f(2) + 1.0f);
}

// A level that starts after a top-down tick begins with its fly-in's upright
// basis, and the camera takes it as it is.
TEST(GameAttempt, NewLevelAfterTopDownKeepsItsHeading)
{
    start("server_flat.sol", 0, 0);
    game_set_cam(CAMERA_TOP_DOWN);
    harness_step();

    ASSERT_EQ(game_server_init("server_flat.sol", 0, 0), 1);
    game_set_fly(0.0f, nullptr);
    harness_drain();

    const update u = harness_step();
    expect_sound_update(u, 1);
    const sent *e = harness_find(u, CMD_VIEW_BASIS);
    EXPECT_NEAR(e->f(0), 1.0f, 1e-4f);
    EXPECT_EQ(e->f(4), 1.0f);
}

TEST(GameAttempt, ManualCameraTurnsOnlyWithTheRotationInput)
{
    start("server_flat.sol", 0, 0);
    game_set_cam(CAMERA_MANUAL);

    update u = harness_step();
    const sent *e = harness_find(u, CMD_VIEW_BASIS);
    EXPECT_NEAR(e->f(0), 1.0f, 1e-5f);
    EXPECT_NEAR(e->f(2), 0.0f, 1e-5f);

    game_set_rot(10.0f);
    float a = 0.0f;
    for (int n = 0; n < 9; n++)
    {
        u = harness_step();
        a += DT * 10.0f * 90.0f;
        expect_sound_update(u, n + 2);
    }

    // Nine ticks at full rate turn the camera by 90 degrees about y.
    const float rad = a * 3.1415927f / 180.0f;
    e = harness_find(u, CMD_VIEW_BASIS);
    EXPECT_NEAR(e->f(0), cosf(rad), 1e-4f);
    EXPECT_NEAR(e->f(2), -sinf(rad), 1e-4f);
}

// After the end of an attempt the tick runs with bt 0: no clock, no items
// and no end test, but the ball still jumps and the switch it lands on
// still toggles with its sound.
TEST(GameAttempt, AfterTheEndOnlyTheWorldMovesOn)
{
    static const float down[3] = { 0.0f, -9.8f, 0.0f };

    // Every item lies on the ball and the limit is a hundredth of a second.
    start("server_items.sol", 1, 0);
    for (int n = 1; n <= 30; n++)
    {
        EXPECT_EQ(game_step(down, 0, DT), STATUS_NONE) << n;
        const update u = harness_drain();
        for (int type : { CMD_TIMER, CMD_PICK_ITEM, CMD_COINS, CMD_SOUND, CMD_STATUS,
                          CMD_END_OF_UPDATE })
            EXPECT_EQ(harness_find(u, type), nullptr) << n << ": " << harness_letters(u);
        EXPECT_NE(harness_find(u, CMD_BALL_POSITION), nullptr) << n;
    }

    ASSERT_EQ(game_server_init("server_jump.sol", 0, 0), 1);
    game_set_fly(0.0f, nullptr);
    harness_drain();
    int entered = 0, toggled = 0, exited = 0;
    for (int n = 1; n <= 150; n++)
    {
        EXPECT_EQ(game_step(down, 0, DT), STATUS_NONE) << n;
        const update u = harness_drain();
        EXPECT_EQ(harness_find(u, CMD_TIMER), nullptr) << n;

        if (harness_find(u, CMD_JUMP_ENTER))
        {
            entered = n;
            EXPECT_NE(harness_sound(u, "snd/jump.ogg"), nullptr) << n;
        }
        if (harness_find(u, CMD_SWCH_TOGGLE))
        {
            toggled = n;
            EXPECT_NE(harness_sound(u, "snd/switch.ogg"), nullptr) << n;
        }
        if (harness_find(u, CMD_JUMP_EXIT))
            exited = n;
    }
    EXPECT_EQ(entered, 1);
    EXPECT_GT(toggled, entered);
    EXPECT_GT(exited, toggled);
}

// Coins of a damaged level may be worth anything: their sum stops at the
// largest count instead of overflowing.
TEST(GameAttempt, CoinCountSaturatesOnHugeValues)
{
    harness_init();

    sol_file f;
    memset(&f, 0, sizeof (f));
    ASSERT_TRUE(sol_load_only_file(&f, "server_items.sol"));
    for (int i = 0; i < f.hc; i++)
    {
        f.hv[i].t = ITEM_COIN;
        f.hv[i].n = 0x7FFFFFF0;
    }
    ASSERT_TRUE(sol_stor(&f, "server_rich.sol"));
    sol_free(&f);

    ASSERT_EQ(game_server_init("server_rich.sol", 0, 0), 1);
    game_set_fly(0.0f, nullptr);
    harness_drain();

    const update first  = harness_step();
    const update second = harness_step();

    ASSERT_NE(harness_find(first, CMD_COINS), nullptr);
    ASSERT_NE(harness_find(second, CMD_COINS), nullptr);
    EXPECT_EQ(harness_find(first, CMD_COINS)->i(0), 0x7FFFFFF0);
    EXPECT_EQ(harness_find(second, CMD_COINS)->i(0), INT_MAX);
}
