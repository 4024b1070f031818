#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "core/cmd.h"
#include "core/solid_phys.h"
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

struct Step : ::testing::Test
{
    phys_level L;
    sol_file   file;
    bool       made = false;

    void SetUp() override
    {
        phys_record_cmds();
    }

    void TearDown() override
    {
        if (made)
            phys_free(&file);
        sol_cmd_enq_func(NULL);
    }

    // A floor box whose top is y = 0, twenty units wide.
    int floor_box(void)
    {
        const float lo[3] = { -10, -1, -10 }, hi[3] = { 10, 0, 10 };

        return phys_box(L, lo, hi);
    }

    sol_ball *make(const float *p, float r = 0.5f)
    {
        phys_ball(L, p, r);
        phys_make(&file, L);
        made = true;
        return file.uv;
    }

    float step(const float *g = G)
    {
        phys_record_cmds();
        return sol_step(&file, g, DT, 0);
    }
};

TEST_F(Step, FreeFlightFollowsTheFloatLoop)
{
    const float p0[3] = { 1, 20, -3 };
    const float g[3]  = { 0.4f, -9.8f, -0.2f };
    sol_ball *ball = make(p0);
    float p[3], v[3] = { 1.5f, 4.0f, -0.25f };

    memcpy(p, p0, sizeof (p));
    memcpy(ball->v, v, sizeof (v));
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

TEST_F(Step, BounceOffAStillFloorKeepsSevenTenths)
{
    const float p0[3] = { 0, 0.52f, 0 };

    floor_box();
    phys_fixed_body(L, 0, 1);
    sol_ball *ball = make(p0);

    ball->v[0] = 1.0f;
    ball->v[1] = -3.0f;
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

TEST_F(Step, BounceIsRelativeToTheBodyHit)
{
    const float a[3] = { 0, 0, 0 }, b[3] = { 0, 10, 0 };
    const float p0[3] = { 0, 0.52f, 0 };

    // A platform rising at one unit per second.
    phys_path(L, a, 10.0f, 1, 1, 0);
    phys_path(L, b, 10.0f, 0, 1, 0);
    phys_body(L, phys_node(L, 0, -1, -1, floor_box(), 1), 0);
    sol_ball *ball = make(p0);

    ball->v[1] = -3.0f;

    float vin  = -3.0f + G[1] * DT;
    float bump = step();

    EXPECT_FLOAT_EQ(bump, 1.0f - vin);
    EXPECT_NEAR(ball->v[1] - 1.0f, -0.7f * (vin - 1.0f), 1e-5f);
}

TEST_F(Step, BallRestingOnAFloorNeitherDriftsNorBumps)
{
    const float p0[3] = { 1.25f, 0.5f, -2.5f };

    floor_box();
    phys_fixed_body(L, 0, 1);
    sol_ball *ball = make(p0);
    float e[3][3];

    memcpy(e, ball->e, sizeof (e));

    for (int tick = 0; tick < 900; tick++)
    {
        float bump = step();

        ASSERT_LT(bump, 0.5f) << "tick " << tick;
        ASSERT_EQ(ball->p[0], p0[0]);
        ASSERT_EQ(ball->p[2], p0[2]);
        ASSERT_EQ(ball->v[0], 0.0f);
        ASSERT_EQ(ball->v[2], 0.0f);
        ASSERT_GE(ball->p[1], 0.5f - 1e-5f) << "tick " << tick;
        ASSERT_LT(ball->p[1], 0.5f + 0.002f) << "tick " << tick;
        ASSERT_NEAR(step_total(), DT, 1e-9f);
    }
    EXPECT_EQ(memcmp(e, ball->e, sizeof (e)), 0);
}

TEST_F(Step, PlatformOnASmoothPathTakesItsEasedPositionsAndSpeeds)
{
    const float a[3] = { 0, 0, 0 }, b[3] = { 4, 0, 0 };
    const float lo[3] = { -1, -1, -1 }, hi[3] = { 1, 0, 1 };
    const float p0[3] = { 0, 50, 50 };

    phys_path(L, a, 2.0f, 1, 1, 1);
    phys_path(L, b, 2.0f, 0, 1, 1);
    phys_body(L, phys_node(L, 0, -1, -1, phys_box(L, lo, hi), 1), 0);
    make(p0);

    float t  = 0.0f;
    int   pi = 0;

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
            pi = 1 - pi;
        }

        ASSERT_EQ(file.bv->pi, pi) << "tick " << tick;
        ASSERT_EQ(file.bv->t, t) << "tick " << tick;
        ASSERT_EQ(count_type(CMD_BODY_PATH), turned ? 1 : 0);

        float s  = t / 2.0f;
        float x0 = pi ? 4.0f : 0.0f;
        float dx = pi ? -4.0f : 4.0f;
        float o[3];

        sol_body_p(o, &file, file.bv);
        ASSERT_NEAR(o[0], x0 + dx * (3 * s * s - 2 * s * s * s), 1e-5f);

        // A probe ball just above the platform meets it at its speed.
        sol_ball probe = *file.uv;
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

TEST_F(Step, SegmentEndDropsTheOvershoot)
{
    const float a[3] = { 0, 0, 0 }, b[3] = { 1, 0, 0 };
    const float p0[3] = { 0, 50, 0 };

    phys_path(L, a, 0.005f, 1, 1, 0);
    phys_path(L, b, 0.005f, 0, 1, 0);
    phys_body(L, phys_node(L, 0, -1, -1, 0, 0), 0);
    make(p0);

    step();

    EXPECT_EQ(file.bv->t, 0.0f);
    EXPECT_EQ(file.bv->pi, 1);

    // At most one change of segment per sub-step, though the tick is more
    // than two segments long.
    ASSERT_EQ(phys_cmds().size(), 3u);
    EXPECT_EQ(phys_cmds()[0].type, CMD_STEP_SIMULATION);
    EXPECT_EQ(phys_cmds()[1].type, CMD_BODY_TIME);
    EXPECT_EQ(phys_cmds()[1].w[0].i, 0);
    EXPECT_EQ(phys_cmds()[1].w[1].f, 0.0f);
    EXPECT_EQ(phys_cmds()[2].type, CMD_BODY_PATH);
    EXPECT_EQ(phys_cmds()[2].w[0].i, 0);
    EXPECT_EQ(phys_cmds()[2].w[1].i, 1);
}

// One contact 4 ms into the tick while body 2 ends a segment before it and
// another after it: only the last time and path of the body arrive.
TEST_F(Step, CommandsOfOneTick)
{
    const float a[3] = { 30, 0, 0 }, b[3] = { 31, 0, 0 }, c[3] = { 32, 0, 0 };
    const float p0[3] = { 0, 0.5f + 0.004f * 3.1088889f, 0 };

    phys_fixed_body(L, floor_box(), 1);
    phys_body(L, -1, -1);
    phys_path(L, a, 0.003f, 1, 1, 0);
    phys_path(L, b, 0.005f, 2, 1, 0);
    phys_path(L, c, 1.0f, 0, 1, 0);
    phys_body(L, phys_node(L, 0, -1, -1, 0, 0), 0);
    sol_ball *ball = make(p0);

    ball->v[1] = -3.0f;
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
    EXPECT_EQ(cmds[3].w[1].i, 2);
    EXPECT_EQ(file.bv[2].pi, 2);
}

TEST_F(Step, AtMostSixteenContactsATick)
{
    const float lo[3] = { -10, 1, -10 }, hi[3] = { 10, 2, 10 };
    const float p0[3] = { 0, 0.5f, 0 };

    // Wedged between a floor and a ceiling one diameter apart, the ball
    // meets one or the other at once, again and again.
    floor_box();
    phys_box(L, lo, hi);
    phys_fixed_body(L, 0, 2);
    sol_ball *ball = make(p0);

    ball->v[1] = -3.0f;
    step();

    const std::vector<game_command> &cmds = phys_cmds();

    ASSERT_EQ(count_type(CMD_STEP_SIMULATION), 17);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(cmds[i].w[0].f, 0.0f) << i;
    EXPECT_EQ(cmds[16].w[0].f, DT);
    EXPECT_LT(fabsf(ball->v[1]), 3.2f * powf(0.7f, 15));
}

TEST_F(Step, InvalidBallIndexMovesNothing)
{
    const float a[3] = { 0, 0, 0 }, b[3] = { 1, 0, 0 };
    const float p0[3] = { 0, 5, 0 };

    phys_path(L, a, 0.005f, 1, 1, 0);
    phys_path(L, b, 0.005f, 0, 1, 0);
    phys_body(L, phys_node(L, 0, -1, -1, 0, 0), 0);
    make(p0);

    const int bad[] = { 1, -1 };

    for (int ui : bad)
    {
        phys_record_cmds();
        EXPECT_EQ(sol_step(&file, G, DT, ui), 0.0f);
        EXPECT_TRUE(phys_cmds().empty());
        EXPECT_EQ(file.uv->p[1], 5.0f);
        EXPECT_EQ(file.uv->v[1], 0.0f);
        EXPECT_EQ(file.bv->t, 0.0f);
    }
}

TEST_F(Step, CommandsOutsideAStepArriveAtOnce)
{
    const float a[3] = { 0, 0, 0 }, b[3] = { 1, 0, 0 };
    const float p0[3] = { 0, 5, 0 };

    phys_path(L, a, 0.005f, 1, 1, 0);
    phys_path(L, b, 0.005f, 0, 1, 0);
    phys_body(L, phys_node(L, 0, -1, -1, 0, 0), 0);
    make(p0);

    // Unmerged: two segment changes made outside a step both arrive.
    sol_body_step(&file, 0.01f);
    ASSERT_EQ(phys_cmds().size(), 2u);
    sol_body_step(&file, 0.01f);
    ASSERT_EQ(phys_cmds().size(), 4u);
    EXPECT_EQ(phys_cmds()[1].w[1].i, 1);
    EXPECT_EQ(phys_cmds()[3].w[1].i, 0);

    // Without a hook the held-back commands are dropped and freed.
    sol_cmd_enq_func(NULL);
    sol_step(&file, G, DT, 0);
    EXPECT_EQ(phys_cmds().size(), 4u);
}

TEST(Rotate, ZeroSpinLeavesTheBasisBitForBit)
{
    float e[3][3] = { { 0.6f, 0.8f, 0 }, { -0.8f, 0.6f, 0 }, { 0, 0, 1 } };
    float f[3][3];
    const float w[3] = { 0, 0, 0 };

    memcpy(f, e, sizeof (f));
    sol_rotate(e, w, 1.0f);
    EXPECT_EQ(memcmp(e, f, sizeof (f)), 0);
}

TEST(Rotate, TurnsAboutTheSpinAxis)
{
    float e[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    const float w[3] = { 0, (float) M_PI, 0 };

    // Half a turn a second about y, for half a second: x goes to -z.
    sol_rotate(e, w, 0.5f);
    EXPECT_NEAR(e[0][0], 0, 1e-6f);
    EXPECT_NEAR(e[0][2], -1, 1e-6f);
    EXPECT_NEAR(e[1][1], 1, 1e-6f);
    EXPECT_NEAR(e[2][0], 1, 1e-6f);
}
