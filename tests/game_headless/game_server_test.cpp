#include <string.h>

#include "core/binary.h"
#include "core/solid_phys.h"
#include "server_harness.h"

// The fixture levels (tests/fixtures/server_*): a flat floor whose top is
// at y = 0 with ball 0 (radius 0.25) resting at the origin. "server_flat"
// also has one view point at (0, 5, 10) looking at (0, 0, -2), two items
// and the "version" entries "1.0" and "2.3"; "server_bare" has neither view
// points, items nor a version.

static const float BALL_R = 0.25f;

static void expect_vec(const float *v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v[0], x, eps);
    EXPECT_NEAR(v[1], y, eps);
    EXPECT_NEAR(v[2], z, eps);
}

static void expect_words(const sent *s, float x, float y, float z, float eps = 1e-5f)
{
    ASSERT_NE(s, nullptr);
    const float v[3] = { s->f(0), s->f(1), s->f(2) };
    expect_vec(v, x, y, z, eps);
}

TEST(GameServerInit, QueuesTheStartSequenceOfAnUntimedLevel)
{
    harness_init();
    ASSERT_EQ(game_server_init("server_flat.sol", 0, 0), 1);

    const update u = harness_drain();
    const std::vector<int> want = {
        CMD_MAP, CMD_UPDATES_PER_SECOND, CMD_TIMER, CMD_CLEAR_BALLS, CMD_MAKE_BALL,
        CMD_BALL_POSITION, CMD_BALL_BASIS, CMD_BALL_PEND_BASIS, CMD_BALL_RADIUS,
        CMD_CLEAR_ITEMS, CMD_MAKE_ITEM, CMD_MAKE_ITEM,
    };

    ASSERT_EQ(harness_types(u), want);
    EXPECT_EQ(u[0].s, "server_flat.sol");
    EXPECT_EQ(u[0].i(1), 2);
    EXPECT_EQ(u[0].i(2), 3);
    EXPECT_EQ(u[1].i(0), 90);
    EXPECT_EQ(u[2].f(0), 0.0f);
    expect_words(&u[5], 0.0f, BALL_R, 0.0f);
    EXPECT_EQ(u[8].f(0), BALL_R);

    // Items in array order with their type and value, whatever the type.
    expect_words(&u[10], 3.0f, 0.25f, 0.0f);
    EXPECT_EQ(u[10].i(3), ITEM_COIN);
    EXPECT_EQ(u[10].i(4), 5);
    expect_words(&u[11], -3.0f, 0.25f, 0.0f);
    EXPECT_EQ(u[11].i(3), ITEM_GROW);
}

TEST(GameServerInit, TimedLevelWithOpenGoal)
{
    harness_init();
    ASSERT_EQ(game_server_init("server_bare.sol", 6000, 1), 1);

    const update u = harness_drain();
    const std::vector<int> want = {
        CMD_MAP, CMD_UPDATES_PER_SECOND, CMD_TIMER, CMD_GOAL_OPEN, CMD_CLEAR_BALLS,
        CMD_MAKE_BALL, CMD_BALL_POSITION, CMD_BALL_BASIS, CMD_BALL_PEND_BASIS,
        CMD_BALL_RADIUS, CMD_CLEAR_ITEMS,
    };

    ASSERT_EQ(harness_types(u), want);
    EXPECT_EQ(u[0].i(1), 0);
    EXPECT_EQ(u[0].i(2), 0);
    EXPECT_EQ(u[2].f(0), 60.0f);
}

// Makes a copy of a fixture level with its balls or its vertices removed.
static void store_without(const char *src, const char *dst, bool balls, bool verts)
{
    sol_file f;

    memset(&f, 0, sizeof (f));
    ASSERT_TRUE(sol_load_only_file(&f, src));
    if (balls)
    {
        free(f.uv);
        f.uv = nullptr;
        f.uc = 0;
    }
    if (verts)
    {
        // No vertex: no lump, edge or triangle may name one either.
        free(f.vv); f.vv = nullptr; f.vc = 0;
        free(f.ev); f.ev = nullptr; f.ec = 0;
        free(f.gv); f.gv = nullptr; f.gc = 0;
        free(f.lv); f.lv = nullptr; f.lc = 0;
        for (int i = 0; i < f.nc; i++)
            f.nv[i].lc = 0;
        for (int i = 0; i < f.bc; i++)
            f.bv[i].lc = f.bv[i].gc = 0;
    }
    ASSERT_TRUE(sol_stor(&f, dst));
    sol_free(&f);
}

TEST(GameServerInit, RefusesLevelsItCannotPlay)
{
    harness_init();
    store_without("server_flat.sol", "noball.sol", true, false);
    store_without("server_flat.sol", "novert.sol", false, true);

    // The copies must themselves be loadable for the refusal to mean anything.
    sol_file f;
    memset(&f, 0, sizeof (f));
    ASSERT_TRUE(sol_load_only_file(&f, "noball.sol"));
    sol_free(&f);
    ASSERT_TRUE(sol_load_only_file(&f, "novert.sol"));
    sol_free(&f);

    // Each refusal also drops the level that was loaded before it.
    for (const char *path : { "missing.sol", "noball.sol", "novert.sol" })
    {
        SCOPED_TRACE(path);
        ASSERT_EQ(game_server_init("server_flat.sol", 0, 0), 1);
        harness_drain();
        EXPECT_EQ(game_server_init(path, 6000, 1), 0);
        EXPECT_TRUE(harness_drain().empty());

        // Without a level an update is only its end.
        EXPECT_EQ(harness_types(harness_step()), std::vector<int>{ CMD_END_OF_UPDATE });
    }
}

TEST(GameServerInit, OpeningTheGoalPlaysTheSwitchSound)
{
    harness_init();
    ASSERT_EQ(game_server_init("server_bare.sol", 0, 0), 1);
    harness_drain();

    game_set_goal();
    const update u = harness_drain();

    ASSERT_EQ(harness_types(u), (std::vector<int>{ CMD_SOUND, CMD_GOAL_OPEN }));
    EXPECT_EQ(u[0].s, "snd/switch.ogg");
    EXPECT_EQ(u[0].f(1), 1.0f);
}

// The input record as input_put writes it: x, z, r, c.
static std::vector<short> input_now(void)
{
    fs_file fh = fs_open("input.bin", "w");
    EXPECT_NE(fh, nullptr);
    EXPECT_EQ(input_put(fh), 1);
    fs_close(fh);

    fh = fs_open("input.bin", "r");
    EXPECT_NE(fh, nullptr);
    std::vector<short> v(4);
    for (short &s : v)
        get_short(fh, &s);
    fs_close(fh);
    return v;
}

TEST(GameServerInput, AxesScaleClampAndTurnTheSignOfX)
{
    harness_init();
    ASSERT_EQ(game_server_init("server_bare.sol", 0, 0), 1);

    const struct { int v; short x, z; } cases[] = {
        { 32767,  -32767,  32767 },
        { -40000,  32767, -32767 },
        { 40000,  -32767,  32767 },
        { 0,           0,      0 },
    };

    for (const auto &c : cases)
    {
        game_set_x(c.v);
        game_set_z(c.v);
        const std::vector<short> in = input_now();
        EXPECT_EQ(in[0], c.x) << c.v;
        EXPECT_EQ(in[1], c.z) << c.v;
    }

    game_set_ang(-25, 10);
    std::vector<short> in = input_now();
    EXPECT_EQ(in[0], -32767);
    EXPECT_EQ(in[1], 16383);

    game_set_rot(2.5f);
    game_set_cam(CAMERA_MANUAL);
    in = input_now();
    EXPECT_EQ(in[2], 8191);
    EXPECT_EQ(in[3], CAMERA_MANUAL);

    game_set_rot(-11.0f);
    EXPECT_EQ(input_now()[2], -32767);
}

// The mouse scale is worked in float; a sense of 0 or below is the default.
TEST(GameServerInput, MouseMotionTiltsByFortyDegreesPerSenseWidth)
{
    harness_init();
    ASSERT_EQ(game_server_init("server_bare.sol", 0, 0), 1);

    const struct { int sense, dx, dy; short x, z; } cases[] = {
        { 300,   0, 300, 32767,     0 },
        { 300,  30,   1,   218,  6553 },
        { 600,  -1,   0,     0,  -109 },
        {   0,  30,   0,     0,  6553 },
        {  -5, -30,   0,     0, -6553 },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sense " << c.sense << " dx " << c.dx << " dy " << c.dy);
        game_set_x(0);
        game_set_z(0);
        config_set_d(CONFIG_MOUSE_SENSE, c.sense);
        game_set_pos(c.dx, c.dy);

        const std::vector<short> in = input_now();
        EXPECT_EQ(in[0], c.x);
        EXPECT_EQ(in[1], c.z);
    }

    // Small motions add up rather than being lost.
    config_set_d(CONFIG_MOUSE_SENSE, 300);
    game_set_z(0);
    for (int i = 0; i < 10; i++)
        game_set_pos(1, 0);
    EXPECT_GT(input_now()[1], 2000);
}

TEST(GameServerInput, RecordReadsBackAndNeedsALevel)
{
    harness_init();
    ASSERT_EQ(game_server_init("none.sol", 0, 0), 0);   // leaves no level loaded

    fs_file fh = fs_open("none.bin", "w");
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(input_put(fh), 0);
    fs_close(fh);

    ASSERT_EQ(game_server_init("server_bare.sol", 0, 0), 1);
    game_set_x(-1000);
    game_set_z(2000);
    game_set_rot(-3.0f);
    game_set_cam(CAMERA_LAZY);
    const std::vector<short> before = input_now();

    game_set_x(0);
    game_set_z(0);
    game_set_rot(0.0f);
    game_set_cam(0);

    // Two records: the first reads with more to come, the second at the end.
    fh = fs_open("two.bin", "w");
    ASSERT_NE(fh, nullptr);
    for (short s : before)
        put_short(fh, &s);
    for (short s : before)
        put_short(fh, &s);
    fs_close(fh);

    fh = fs_open("two.bin", "r");
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(input_get(fh), 1);
    EXPECT_EQ(input_now(), before);
    EXPECT_EQ(input_get(fh), 0);
    fs_close(fh);
}

static void expect_view(const update &u, const float *p, const float *c)
{
    ASSERT_EQ(harness_types(u),
              (std::vector<int>{ CMD_VIEW_POSITION, CMD_VIEW_CENTER, CMD_VIEW_BASIS }));
    expect_words(&u[0], p[0], p[1], p[2]);
    expect_words(&u[1], c[0], c[1], c[2]);
    EXPECT_TRUE(harness_finite(u));

    // e[1] stays up; e[0] is level and at right angles to the view.
    expect_words(&u[2], u[2].f(0), 0.0f, u[2].f(2));
    EXPECT_NEAR(u[2].f(0) * u[2].f(0) + u[2].f(2) * u[2].f(2), 1.0f, 1e-5f);
    EXPECT_EQ(u[2].f(3), 0.0f);
    EXPECT_EQ(u[2].f(4), 1.0f);
    EXPECT_EQ(u[2].f(5), 0.0f);
    const float d[3] = { p[0] - c[0], p[1] - c[1], p[2] - c[2] };
    EXPECT_NEAR(u[2].f(0) * d[0] + u[2].f(2) * d[2], 0.0f, 1e-4f);
}

TEST(GameServerFly, MovesFromTheDefaultViewTowardsTheViewPoints)
{
    harness_init();
    ASSERT_EQ(game_server_init("server_flat.sol", 0, 0), 1);
    harness_drain();

    const float P0[3] = { 0.0f, BALL_R + 0.75f, 2.0f };
    const float C0[3] = { 0.0f, BALL_R + 0.25f, 0.0f };
    const float VP[3] = { 0.0f, 5.0f, 10.0f };
    const float VQ[3] = { 0.0f, 0.0f, -2.0f };

    game_set_fly(1.0f, nullptr);
    expect_view(harness_drain(), VP, VQ);

    game_set_fly(0.0f, nullptr);
    expect_view(harness_drain(), P0, C0);

    float p[3], c[3];
    for (int i = 0; i < 3; i++)
    {
        p[i] = P0[i] + (VP[i] - P0[i]) * 0.25f;
        c[i] = C0[i] + (VQ[i] - C0[i]) * 0.25f;
    }
    game_set_fly(0.5f, nullptr);
    expect_view(harness_drain(), p, c);

    // There is no second view point: the default view stands in for it.
    game_set_fly(-0.5f, nullptr);
    expect_view(harness_drain(), P0, C0);
    game_set_fly(-1.0f, nullptr);
    expect_view(harness_drain(), P0, C0);
}

TEST(GameServerFly, LevelWithoutViewPointsKeepsTheDefaultView)
{
    harness_init();
    ASSERT_EQ(game_server_init("server_bare.sol", 0, 0), 1);
    harness_drain();

    const float P0[3] = { 0.0f, BALL_R + 0.75f, 2.0f };
    const float C0[3] = { 0.0f, BALL_R + 0.25f, 0.0f };

    for (float k : { 1.0f, -1.0f, 0.0f })
    {
        SCOPED_TRACE(k);
        game_set_fly(k, nullptr);
        expect_view(harness_drain(), P0, C0);
    }
}

TEST(GameServerFly, UsesTheLevelItIsGiven)
{
    harness_init();
    sol_file f;

    memset(&f, 0, sizeof (f));
    ASSERT_TRUE(sol_load_only_file(&f, "server_flat.sol"));
    f.uv[0].p[0] = 4.0f;

    // No server level at all.
    game_set_fly(0.0f, &f);
    const float p[3] = { 4.0f, BALL_R + 0.75f, 2.0f };
    const float c[3] = { 4.0f, BALL_R + 0.25f, 0.0f };
    expect_view(harness_drain(), p, c);
    sol_free(&f);
}

// A camera with no distance and no height still gives a view that can be
// drawn, and the tilt and gravity stay numbers.
TEST(GameServerFly, ZeroDistanceSettingsGiveNoNaN)
{
    harness_init();
    config_set_d(CONFIG_VIEW_DP, 0);
    config_set_d(CONFIG_VIEW_DC, 0);
    config_set_d(CONFIG_VIEW_DZ, 0);
    ASSERT_EQ(game_server_init("server_flat.sol", 0, 0), 1);
    harness_drain();

    game_set_fly(0.0f, nullptr);
    EXPECT_TRUE(harness_finite(harness_drain()));

    game_set_x(-32767);
    for (int c : { CAMERA_CHASE, CAMERA_LAZY, CAMERA_MANUAL, CAMERA_TOP_DOWN, CAMERA_CHASE })
    {
        game_set_cam(c);
        for (int i = 0; i < 20; i++)
        {
            const update u = harness_step();
            ASSERT_TRUE(harness_finite(u)) << harness_letters(u);
            ASSERT_TRUE(harness_in_order(u)) << harness_letters(u);
        }
    }
}

// The physics hook belongs to the server's tick: a second copy of a level
// (as the client keeps one) stepped and tested between the server's updates
// puts nothing into the queue, while the server's own updates still carry
// their physics commands.
TEST(GameServerHook, LevelsSteppedOutsideTheServerQueueNothing)
{
    static const float g[3] = { 0.0f, -9.8f, 0.0f };

    harness_init();
    ASSERT_EQ(game_server_init("moving.sol", 0, 0), 1);
    harness_drain();
    ASSERT_NE(harness_find(harness_step(), CMD_STEP_SIMULATION), nullptr);

    sol_file copy;
    memset(&copy, 0, sizeof (copy));
    ASSERT_TRUE(sol_load_only_file(&copy, "switch.sol"));
    copy.uv[0].p[0] = -3.0f;

    float q[3];
    int entered = 0;

    for (int n = 0; n < 2 * SERVER_UPS; n++)
    {
        sol_step(&copy, g, DT, 0);
        entered |= sol_swch_test(&copy, 0);
        sol_jump_test(&copy, q, 0);
    }
    EXPECT_TRUE(entered);
    EXPECT_EQ(game_proxy_deq(), nullptr);
    sol_free(&copy);

    ASSERT_NE(harness_find(harness_step(), CMD_STEP_SIMULATION), nullptr);
}
