// The physics on levels made by the level builder from the readable sources
// in tests/fixtures/physics_*.lvs.

#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "core/cmd.h"
#include "core/fs.h"
#include "core/solid_phys.h"
#include "core/vec3.h"
#include "support/physics_level.h"

static const float DT = 1.0f / 90.0f;
static const float G[3] = { 0.0f, -9.8f, 0.0f };

static int count_type(int type)
{
    int n = 0;

    for (const game_command &c : phys_cmds())
        n += (c.type == type);
    return n;
}

static float step_total(void)
{
    float t = 0.0f;

    for (const game_command &c : phys_cmds())
        if (c.type == CMD_STEP_SIMULATION)
            t += c.w[0].f;
    return t;
}

struct Level : ::testing::Test
{
    sol_file  file;
    sol_ball *ball = NULL;

    void SetUp() override
    {
        memset(&file, 0, sizeof (file));
        ASSERT_TRUE(fs_init("test"));
        ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));
        phys_record_cmds();
    }

    void TearDown() override
    {
        sol_free(&file);
        sol_cmd_enq_func(NULL);
        fs_quit();
    }

    void load(const char *name)
    {
        ASSERT_TRUE(sol_load_only_file(&file, name)) << name;
        ASSERT_GE(file.uc, 1) << name;
        ball = file.uv;
    }

    void aim(float px, float py, float pz, float vx, float vy, float vz)
    {
        ball->p[0] = px; ball->p[1] = py; ball->p[2] = pz;
        ball->v[0] = vx; ball->v[1] = vy; ball->v[2] = vz;
    }

    float step(const float *g = G)
    {
        phys_record_cmds();
        return sol_step(&file, g, DT, 0);
    }

    // The nodes of the path loop from node pi, in the order a walk visits
    // them.
    std::vector<int> loop_of(int pi)
    {
        std::vector<int> nodes;
        int j = pi;

        do
        {
            nodes.push_back(j);
            j = file.pv[j].pi;
        }
        while (j != pi && nodes.size() < 100);
        return nodes;
    }

};

TEST_F(Level, FreeFlightFollowsTheFloatLoop)
{
    const float g[3] = { 0.4f, -9.8f, -0.2f };
    float p[3] = { 100, 20, -3 }, v[3] = { 1.5f, 4.0f, -0.25f };

    load("physics_floor.sol");
    aim(p[0], p[1], p[2], v[0], v[1], v[2]);
    ball->w[0] = 0.5f;
    ball->w[2] = 2.0f;

    for (int tick = 0; tick < 500; tick++)
    {
        EXPECT_EQ(step(g), 0.0f);

        for (int i = 0; i < 3; i++)
        {
            v[i] = v[i] + g[i] * DT;
            p[i] = p[i] + v[i] * DT;
        }

        ASSERT_EQ(phys_cmds().size(), 1u) << "tick " << tick;
        EXPECT_EQ(phys_cmds()[0].type, CMD_STEP_SIMULATION);
        EXPECT_EQ(phys_cmds()[0].w[0].f, DT);
    }

    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(ball->v[i], v[i]) << i;
        EXPECT_EQ(ball->p[i], p[i]) << i;
    }
    EXPECT_EQ(ball->w[0], 0.5f);
    EXPECT_EQ(ball->w[1], 0.0f);
    EXPECT_EQ(ball->w[2], 2.0f);

    // The orientation stays orthonormal while it spins.
    EXPECT_NEAR(ball->e[0][0] * ball->e[1][0] + ball->e[0][1] * ball->e[1][1] +
                ball->e[0][2] * ball->e[1][2], 0.0f, 1e-5f);
}

TEST_F(Level, BounceOffAStillFloorKeepsSevenTenths)
{
    load("physics_floor.sol");
    aim(0, 0.52f, 0, 1.0f, -3.0f, 0);
    ball->w[0] = ball->w[1] = ball->w[2] = 5.0f;

    float vin  = -3.0f + G[1] * DT;
    float bump = step();
    float k    = (float) (1.7 * (double) (0.0f - vin));

    EXPECT_FLOAT_EQ(bump, -vin);
    EXPECT_EQ(ball->v[1], vin + k);
    EXPECT_NEAR(ball->v[1], -0.7f * vin, 1e-5f);

    // No change along the floor; the spin is the rolling spin, replaced.
    EXPECT_EQ(ball->v[0], 1.0f);
    EXPECT_EQ(ball->v[2], 0.0f);
    EXPECT_EQ(ball->w[0], 0.0f);
    EXPECT_EQ(ball->w[1], 0.0f);
    EXPECT_FLOAT_EQ(ball->w[2], -1.0f / 0.5f);

    EXPECT_EQ(count_type(CMD_STEP_SIMULATION), 2);
    EXPECT_NEAR(step_total(), DT, 1e-9f);
    EXPECT_GT(ball->p[1], 0.5f);
}

TEST_F(Level, BounceIsRelativeToTheBodyHit)
{
    load("physics_lift.sol");
    aim(0, 0.52f, 0, 0, -3.0f, 0);

    float vin  = -3.0f + G[1] * DT;
    float bump = step();

    // The lift rises at one unit per second.
    EXPECT_FLOAT_EQ(bump, 1.0f - vin);
    EXPECT_NEAR(ball->v[1] - 1.0f, -0.7f * (vin - 1.0f), 1e-5f);
}

static float dot3(const float *a, const float *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The pendulum basis of one tick worked out step by step, from the ball's
// velocity before the tick and after it.
static void pendulum_by_hand(float E[3][3], float *W, const float *v,
                             const float *vstart, const float *g, float r,
                             float dt)
{
    float A[3], Y[3], T[3] = { 0.0f, 0.0f, 0.0f }, U[3], X[3];

    for (int i = 0; i < 3; i++)
    {
        A[i] = ((v[i] - vstart[i]) * 0.5f - g[i] * dt) * (5.0f / dt);
        Y[i] = -r * E[1][i];
    }
    if (fabsf(dot3(A, Y)) > 0.0f)
        v_crs(T, A, Y);

    for (int i = 0; i < 3; i++)
        W[i] = (W[i] + T[i] * dt) * 0.995f;

    sol_rotate(E, W, dt);

    const float vy = dot3(v, E[1]);

    for (int i = 0; i < 3; i++)
        U[i] = v[i] + E[1][i] * vy;

    v_crs(X, U, E[2]);

    // Each component sees the ones replaced before it.
    X[0] = E[1][0] * 2.0f * dot3(E[1], X);
    X[1] = E[1][1] * 2.0f * dot3(E[1], X);
    X[2] = E[1][2] * 2.0f * dot3(E[1], X);

    sol_rotate(E, X, dt);
}

// Bouncing and rolling under a tilted gravity, the pendulum basis and its
// spin follow the hand-made tick bit for bit, and stay off the ball's own.
TEST_F(Level, PendulumLagsBehindTheBall)
{
    const float g[3] = { 2.5f, -9.8f, 1.25f };
    float E[3][3], W[3] = { 0.5f, -1.0f, 2.0f };

    load("physics_floor.sol");
    aim(0, 0.9f, 0, 1.5f, -2.0f, -0.75f);
    memcpy(ball->W, W, sizeof (W));
    memcpy(E, ball->E, sizeof (E));

    int bumps = 0;

    for (int tick = 0; tick < 120; tick++)
    {
        float vstart[3];

        memcpy(vstart, ball->v, sizeof (vstart));
        bumps += (step(g) > 0.0f);
        pendulum_by_hand(E, W, ball->v, vstart, g, ball->r, DT);

        for (int i = 0; i < 3; i++)
        {
            ASSERT_EQ(ball->W[i], W[i]) << "tick " << tick;
            for (int j = 0; j < 3; j++)
                ASSERT_EQ(ball->E[i][j], E[i][j]) << "tick " << tick;
        }
    }
    EXPECT_GT(bumps, 0);
    EXPECT_NE(memcmp(ball->E, ball->e, sizeof (E)), 0);
    EXPECT_NEAR(dot3(ball->E[0], ball->E[1]), 0.0f, 1e-5f);
}

TEST_F(Level, VertexContactOffTheCorner)
{
    float T[3], V[3];

    load("physics_block.sol");

    // Outside the block in x and z, falling past the corner (0, 1, 0): only
    // the vertex can be met. 0.3^2 + 0.3^2 + 0.2646^2 = 0.5^2.
    aim(-0.3f, 3, -0.3f, 0, -1, 0);

    float t = sol_test_file(T, V, ball, &file, 10);

    EXPECT_NEAR(t, 2.0f - (float) sqrt(0.25 - 0.18), 1e-5f);
    EXPECT_FLOAT_EQ(T[0], 0.0f);
    EXPECT_FLOAT_EQ(T[1], 1.0f);
    EXPECT_FLOAT_EQ(T[2], 0.0f);
    EXPECT_EQ(V[0], 0.0f);
    EXPECT_EQ(V[1], 0.0f);
    EXPECT_EQ(V[2], 0.0f);

    // The bounce reflects the speed along the line from the corner.
    float h = (float) sqrt(0.25 - 0.18);
    float n[3] = { -0.3f / 0.5f, h / 0.5f, -0.3f / 0.5f };

    aim(-0.3f, 1.0f + h + 0.005f, -0.3f, 0, -1, 0);
    float vin = -1.0f + G[1] * DT;
    float bump = step();

    EXPECT_NEAR(bump, -vin * n[1], 1e-4f);
    EXPECT_NEAR(ball->v[0] * n[0] + ball->v[1] * n[1] + ball->v[2] * n[2],
                -0.7f * vin * n[1], 1e-4f);
    EXPECT_LT(ball->v[0], 0.0f);
    EXPECT_FLOAT_EQ(ball->v[0], ball->v[2]);
}

TEST_F(Level, EdgeContactAlongTheTopEdge)
{
    float T[3], V[3];

    load("physics_block.sol");

    // Beside the face z = 0, falling onto the edge from (0, 1, 0) to
    // (1, 1, 0) at its middle.
    aim(0.5f, 3, -0.3f, 0, -1, 0);

    float t = sol_test_file(T, V, ball, &file, 10);

    EXPECT_NEAR(t, 2.0f - 0.4f, 1e-5f);
    EXPECT_NEAR(T[0], 0.5f, 1e-6f);
    EXPECT_NEAR(T[1], 1.0f, 1e-6f);
    EXPECT_NEAR(T[2], 0.0f, 1e-6f);

    // Straight over the top face the side is met first.
    aim(0.5f, 3, 0.5f, 0, -1, 0);
    EXPECT_FLOAT_EQ(sol_test_file(T, V, ball, &file, 10), 1.5f);
    EXPECT_FLOAT_EQ(T[1], 1.0f);
}

TEST_F(Level, BallRestingOnAFloorNeitherDriftsNorBumps)
{
    load("physics_floor.sol");
    aim(1.25f, 0.5f, -2.5f, 0, 0, 0);

    float e[3][3];

    memcpy(e, ball->e, sizeof (e));

    for (int tick = 0; tick < 900; tick++)
    {
        float bump = step();

        ASSERT_LT(bump, 0.5f) << "tick " << tick;
        ASSERT_EQ(ball->p[0], 1.25f);
        ASSERT_EQ(ball->p[2], -2.5f);
        ASSERT_EQ(ball->v[0], 0.0f);
        ASSERT_EQ(ball->v[2], 0.0f);
        ASSERT_GE(ball->p[1], 0.5f - 1e-5f) << "tick " << tick;
        ASSERT_LT(ball->p[1], 0.5f + 0.002f) << "tick " << tick;
        ASSERT_NEAR(step_total(), DT, 1e-9f);
    }
    EXPECT_EQ(memcmp(e, ball->e, sizeof (e)), 0);
}

TEST_F(Level, PlatformOnASmoothPathTakesItsEasedPositionsAndSpeeds)
{
    load("physics_platform.sol");
    ASSERT_GE(file.bc, 1);

    sol_body *bp = file.bv + file.bc - 1;
    int a = bp->pi;
    int b = file.pv[a].pi;

    ASSERT_EQ(file.pv[b].pi, a);
    ASSERT_EQ(file.pv[a].p[0], 0.0f);
    ASSERT_EQ(file.pv[b].p[0], 4.0f);

    float t  = 0.0f;
    int   pi = a;

    for (int tick = 0; tick < 400; tick++)
    {
        step();

        // The float loop the body's clock follows: the time past the end
        // of a segment is dropped.
        t += DT;
        bool turned = (2.0f <= t);
        if (turned)
        {
            t  = 0.0f;
            pi = (pi == a) ? b : a;
        }

        ASSERT_EQ(bp->pi, pi) << "tick " << tick;
        ASSERT_EQ(bp->t, t) << "tick " << tick;
        ASSERT_EQ(count_type(CMD_BODY_PATH), turned ? 1 : 0);

        float s  = t / 2.0f;
        float x0 = (pi == a) ? 0.0f : 4.0f;
        float dx = (pi == a) ? 4.0f : -4.0f;
        float o[3];

        sol_body_p(o, &file, bp);
        ASSERT_NEAR(o[0], x0 + dx * (3 * s * s - 2 * s * s * s), 1e-5f);
        ASSERT_EQ(o[1], 0.0f);

        // A probe ball just above the platform meets it at its speed.
        sol_ball probe = *ball;
        float T[3], V[3];

        probe.p[0] = o[0];
        probe.p[1] = 0.51f;
        probe.p[2] = 0.0f;
        probe.v[0] = probe.v[2] = 0.0f;
        probe.v[1] = -1.0f;
        ASSERT_LT(sol_test_file(T, V, &probe, &file, 1.0f), 1.0f);
        ASSERT_NEAR(V[0], dx / 2.0f * (6 * s - 6 * s * s), 1e-5f);
    }
}

// One contact 4 ms into the tick while body 2 ends a segment before it and
// another after it: only the last time and path of the body arrive.
TEST_F(Level, CommandsOfOneTick)
{
    load("physics_tick.sol");
    ASSERT_EQ(file.bc, 3);

    int first = file.bv[2].pi;
    int last  = file.pv[file.pv[first].pi].pi;

    ASSERT_EQ(file.pv[first].t, 0.003f);
    aim(0, 0.5f + 0.004f * 3.1088889f, 0, 0, -3.0f, 0);

    EXPECT_GT(step(), 3.0f);

    const std::vector<game_command> &cmds = phys_cmds();

    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].type, CMD_STEP_SIMULATION);
    EXPECT_NEAR(cmds[0].w[0].f, 0.004f, 1e-6f);
    EXPECT_EQ(cmds[1].type, CMD_STEP_SIMULATION);
    EXPECT_EQ(cmds[1].w[0].f, DT - cmds[0].w[0].f);
    EXPECT_EQ(cmds[2].type, CMD_BODY_TIME);
    EXPECT_EQ(cmds[2].w[0].i, 2);
    EXPECT_EQ(cmds[2].w[1].f, 0.0f);
    EXPECT_EQ(cmds[3].type, CMD_BODY_PATH);
    EXPECT_EQ(cmds[3].w[0].i, 2);
    EXPECT_EQ(cmds[3].w[1].i, last);
    EXPECT_EQ(file.bv[2].pi, last);
    EXPECT_EQ(file.bv[2].t, 0.0f);
}

TEST_F(Level, AtMostSixteenContactsATick)
{
    // Wedged between a floor and a ceiling one diameter apart, the ball
    // meets one or the other at once, again and again.
    load("physics_wedge.sol");
    aim(0, 0.5f, 0, 0, -3.0f, 0);
    step();

    const std::vector<game_command> &cmds = phys_cmds();

    ASSERT_EQ(count_type(CMD_STEP_SIMULATION), 17);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(cmds[i].w[0].f, 0.0f) << i;
    EXPECT_EQ(cmds[16].w[0].f, DT);
    EXPECT_LT(fabsf(ball->v[1]), 3.2f * powf(0.7f, 15));
}

// Switch 0 has no timer, switch 1 a timer of 2 s; switch 2 is invisible.
// Each has radius 1 and drives a loop of three stopped nodes.
struct Swch : Level
{
    void SetUp() override
    {
        Level::SetUp();
        load("physics_switch.sol");
        ASSERT_EQ(file.xc, 3);
    }

    int test_at(int xi, float dx, float y)
    {
        ball->p[0] = file.xv[xi].p[0] + dx;
        ball->p[1] = y;
        ball->p[2] = file.xv[xi].p[2];
        phys_record_cmds();
        return sol_swch_test(&file, 0);
    }
};

TEST_F(Swch, ZoneBoundariesAreStrict)
{
    struct { float dx, y; int toggles; } cases[] = {
        { 1.5f, 0.5f, 0 },      // centre on the rim + r: out
        { 0.5f, 0.5f, 0 },      // l = -r: in, but not wholly inside
        { 0.25f, 0.5f, 1 },
        { 0.25f, 0.0f, 0 },     // at the switch's height: out
        { 0.25f, 1.0f, 0 },     // at the top of the band: out
        { 0.25f, 0.999f, 1 },
        { 0.0f, 0.001f, 1 },
    };

    for (auto &c : cases)
    {
        file.xv[0].f = 0;
        file.xv[0].e = 0;
        EXPECT_EQ(test_at(0, c.dx, c.y), c.toggles) << c.dx << ", " << c.y;
        EXPECT_EQ(file.xv[0].f, c.toggles) << c.dx << ", " << c.y;
    }
}

TEST_F(Swch, TimerlessSwitchTogglesOncePerVisit)
{
    std::vector<int> loop = loop_of(file.xv[0].pi);
    phys_cmd_list on = phys_swch_cmds({ CMD_SWCH_ENTER, CMD_SWCH_TOGGLE }, 0);

    ASSERT_EQ(loop.size(), 3u);

    EXPECT_EQ(test_at(0, 0.25f, 0.5f), 1);
    EXPECT_EQ(phys_zone_cmds(), on + phys_path_flags(1, loop));
    for (int j : loop)
        EXPECT_EQ(file.pv[j].f, 1);

    // Staying, or only touching the rim, does nothing more.
    EXPECT_EQ(test_at(0, 0.0f, 0.5f), 0);
    EXPECT_TRUE(phys_zone_cmds().empty());
    EXPECT_EQ(test_at(0, 0.9f, 0.5f), 0);
    EXPECT_TRUE(phys_zone_cmds().empty());

    EXPECT_EQ(test_at(0, 1.5f, 0.5f), 0);
    EXPECT_EQ(phys_zone_cmds(), phys_swch_cmds({ CMD_SWCH_EXIT }, 0));
    EXPECT_EQ(test_at(0, 2.0f, 0.5f), 0);
    EXPECT_TRUE(phys_zone_cmds().empty());

    EXPECT_EQ(test_at(0, 0.25f, 0.5f), 1);
    EXPECT_EQ(phys_zone_cmds(), on + phys_path_flags(0, loop));
    EXPECT_EQ(file.xv[0].f, 0);
}

TEST_F(Swch, InvisibleSwitchActsButDoesNotReport)
{
    EXPECT_EQ(test_at(2, 0.25f, 0.5f), 0);
    EXPECT_EQ(file.xv[2].f, 1);
    EXPECT_EQ(phys_zone_cmds(), phys_swch_cmds({ CMD_SWCH_ENTER, CMD_SWCH_TOGGLE }, 2) +
                           phys_path_flags(1, loop_of(file.xv[2].pi)));
}

TEST_F(Swch, TimedSwitchRunsOutInTheExpectedTick)
{
    std::vector<int> loop = loop_of(file.xv[1].pi);

    // Wholly inside: toggled away from the default, no enter or exit.
    EXPECT_EQ(test_at(1, 0.25f, 0.5f), 1);
    EXPECT_EQ(phys_zone_cmds(), phys_swch_cmds({ CMD_SWCH_TOGGLE }, 1) + phys_path_flags(1, loop));
    EXPECT_EQ(file.xv[1].e, 0);
    EXPECT_EQ(file.xv[1].t, 0.0f);

    // While it runs, the switch is passed over, even on the way out.
    EXPECT_EQ(test_at(1, 0.0f, 0.5f), 0);
    EXPECT_TRUE(phys_zone_cmds().empty());
    EXPECT_EQ(test_at(1, 3.0f, 0.5f), 0);
    EXPECT_TRUE(phys_zone_cmds().empty());

    // The timer counts the same float sum as this loop.
    int expect = 0;
    for (float t = 0.0f; !(2.0f <= t); t += DT)
        expect++;

    ball->p[1] = 1000.0f;
    for (int tick = 1; tick <= expect; tick++)
    {
        step();

        if (tick < expect)
        {
            ASSERT_TRUE(phys_zone_cmds().empty()) << "tick " << tick;
            ASSERT_EQ(file.xv[1].f, 1);
        }
    }

    // The flags come before the toggle, after the tick's time step.
    EXPECT_EQ(phys_zone_cmds(), phys_path_flags(0, loop) + phys_swch_cmds({ CMD_SWCH_TOGGLE }, 1));
    EXPECT_EQ(phys_cmds().front().type, CMD_STEP_SIMULATION);
    EXPECT_EQ(file.xv[1].f, 0);
    for (int j : loop)
        EXPECT_EQ(file.pv[j].f, 0);

    // Restored, it toggles again at once while the ball is still inside.
    EXPECT_EQ(test_at(1, 0.25f, 0.5f), 1);
    EXPECT_EQ(file.xv[1].f, 1);
    EXPECT_EQ(file.xv[1].t, 0.0f);
}

TEST_F(Swch, IdleTimerRunningOutSendsNoToggle)
{
    std::vector<int> loop = loop_of(file.xv[1].pi);

    // A level may store a switch at its default with its timer at 0.
    file.xv[1].t = 0.0f;
    file.pv[loop[1]].f = 1;

    int toggles = 0, flags = 0;

    ball->p[1] = 1000.0f;
    for (int tick = 0; tick < 200; tick++)
    {
        step();

        for (const phys_cmd_seen &c : phys_zone_cmds())
        {
            toggles += (c.type == CMD_SWCH_TOGGLE);
            flags   += (c.type == CMD_PATH_FLAG);
        }
    }
    EXPECT_EQ(toggles, 0);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(file.xv[1].f, 0);
    EXPECT_EQ(file.pv[loop[1]].f, 0);
}

// Jump zone 0 of radius 1 at the origin leading to (10, 20, 30); jumps 1
// and 2 overlap at x = 20; a goal of radius 1 at (0, 0, 10); a coin, a grow
// and a shrink item near z = 20; two balls of radius 0.5.
struct Zone : Level
{
    float q[3] = { 7, 7, 7 };

    void SetUp() override
    {
        Level::SetUp();
        load("physics_zones.sol");
        ASSERT_EQ(file.uc, 2);
    }

    void put(float x, float y, float z)
    {
        ball->p[0] = x;
        ball->p[1] = y;
        ball->p[2] = z;
    }
};

TEST_F(Zone, JumpTable)
{
    struct { float x, y; int result; } cases[] = {
        { 0.25f, 0.5f, 1 },
        { 0.5f, 0.5f, 2 },          // l = -r: touching only
        { 0.9f, 0.5f, 2 },
        { 1.0f, 0.5f, 0 },          // centre on the rim
        { 0.25f, 0.0f, 0 },
        { 0.25f, 1.0f, 0 },
    };

    for (auto &c : cases)
    {
        put(c.x, c.y, 0);
        EXPECT_EQ(sol_jump_test(&file, q, 0), c.result) << c.x << ", " << c.y;
    }

    // The destination keeps the ball's offset from the zone's base.
    put(0.25f, 0.5f, -0.125f);
    EXPECT_EQ(sol_jump_test(&file, q, 0), 1);
    EXPECT_FLOAT_EQ(q[0], 10.25f);
    EXPECT_FLOAT_EQ(q[1], 20.5f);
    EXPECT_FLOAT_EQ(q[2], 29.875f);
}

TEST_F(Zone, SecondJumpHoldingTheBallWins)
{
    put(20.3f, 0.5f, 0);
    EXPECT_EQ(sol_jump_test(&file, q, 0), 1);
    EXPECT_FLOAT_EQ(q[0], 50.0f);

    // Touching the first only, and no destination written.
    q[0] = 7;
    put(19.7f, 0.5f, 0);
    EXPECT_EQ(sol_jump_test(&file, q, 0), 2);
    EXPECT_EQ(q[0], 7);
}

TEST_F(Zone, GoalTable)
{
    struct { float x, y; bool in; } cases[] = {
        { 0.25f, 0.5f, true },
        { 0.5f, 0.5f, false },      // h = zone r - ball r
        { 0.25f, 0.0f, false },
        { 0.25f, 1.5f, false },
        { 0.25f, 1.49f, true },
    };

    for (auto &c : cases)
    {
        put(c.x, c.y, 10);
        sol_goal *zp = sol_goal_test(&file, q, 0);
        EXPECT_EQ(zp != NULL, c.in) << c.x << ", " << c.y;
        if (zp)
        {
            EXPECT_EQ(zp, file.zv);
            EXPECT_EQ(q[2], 10.0f);
        }
    }

    // A ball as large as the zone never fits.
    ball->r = 1.0f;
    put(0, 0.5f, 10);
    EXPECT_EQ(sol_goal_test(&file, q, 0), (sol_goal *) NULL);
}

TEST_F(Zone, ItemsInIndexOrderOnlyForBallZero)
{
    ASSERT_EQ(file.hc, 3);

    // The coin and the grow item overlap the ball; the coin comes first.
    put(0, 0.5f, 20);
    EXPECT_EQ(sol_item_test(&file, q, 0.15f), 0);
    EXPECT_EQ(file.hv[0].t, ITEM_COIN);

    file.hv[0].t = ITEM_NONE;
    EXPECT_EQ(sol_item_test(&file, q, 0.15f), 1);
    EXPECT_FLOAT_EQ(q[0], 0.1f);

    // Exactly r + item_r away does not touch.
    put(5.0f - 0.75f, 0.5f, 20);
    EXPECT_EQ(sol_item_test(&file, q, 0.25f), -1);
    EXPECT_EQ(sol_item_test(&file, q, 0.2501f), 2);

    // Another ball on an item counts for nothing.
    put(50, 0.5f, 20);
    file.uv[1].p[0] = 5.0f;
    file.uv[1].p[1] = 0.5f;
    file.uv[1].p[2] = 20.0f;
    EXPECT_EQ(sol_item_test(&file, q, 0.15f), -1);
}
