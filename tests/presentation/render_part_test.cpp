// Particle pools stepped and burst without drawing: no GL context needed.

#include <gtest/gtest.h>
#include <math.h>

#include "presentation/part.h"

// Steps three particle pools and reads them back: coin bursts, the goal ring and the jump
// squiggles. The pools are shared between tests, so each test begins with part_reset(3, 2), whose
// arguments are the heights of ring and squiggles. part_burst fills free coin slots and part_step
// advances the pools. References into a pool follow later steps, so tests that compare before and
// after take a copy first.
static const float down[3] = { 0.0f, -9.8f, 0.0f };
static const float up[3]   = { 0.0f, +9.8f, 0.0f };

// Alpha doubles as remaining life: a slot at zero or below is free.
static int coins_alive(void)
{
    int n = 0;
    for (int i = 0; i < PART_MAX_COIN; i++)
        if (part_coin_pool()[i].alpha > 0.0f)
            n++;
    return n;
}

TEST(Particles, ElevenBurstsFillTheFirstHundredAndTenSlots)
{
    const float p[3] = { 1, 2, 3 }, c[3] = { 1, 0.2f, 0.2f };

    part_reset(3, 2);
    for (int i = 0; i < 11; i++)
        part_burst(p, c);

    for (int i = 0; i < PART_MAX_COIN; i++)
        EXPECT_EQ(i < 110, part_coin_pool()[i].alpha > 0.0f) << "slot " << i;

    // Slot 37 belongs to the fourth burst of ten.
    const particle &q = part_coin_pool()[37];
    EXPECT_EQ(1.0f, q.alpha);
    EXPECT_EQ(0.0f, q.t);
    EXPECT_EQ(2.0f, q.p[1]);
    EXPECT_EQ(0.2f, q.c[2]);
    // Speed 4 in an upward cone between 54 and 90 degrees of elevation.
    EXPECT_NEAR(4.0f, sqrtf(q.v[0] * q.v[0] + q.v[1] * q.v[1] + q.v[2] * q.v[2]), 1e-4);
    // 0.3 pi is 54 degrees, so the upward speed is at least 4 * sin(54) = 3.24.
    EXPECT_GE(q.v[1], 4.0f * sinf(0.3f * 3.14159265f) - 1e-4f);
    EXPECT_LE(fabsf(q.w), 720.0f);
}

TEST(Particles, BurstWithThreeFreeSlotsStartsThree)
{
    const float p[3] = { 0, 0, 0 }, c[3] = { 1, 1, 1 };

    part_reset(3, 2);
    for (int i = 0; i < 25; i++)
        part_burst(p, c);
    EXPECT_EQ(250, coins_alive());

    // 25 bursts of ten leave six of the 256 slots, so this one starts six and the next none.
    part_burst(p, c);
    EXPECT_EQ(256, coins_alive());
    part_burst(p, c);
    EXPECT_EQ(256, coins_alive());
}

TEST(Particles, CoinParticleFadesOverOneSecondThenItsSlotIsReused)
{
    const float p[3] = { 0, 0, 0 }, c[3] = { 1, 1, 0.2f };

    part_reset(3, 2);
    part_burst(p, c);

    const particle &q = part_coin_pool()[0];
    float last = q.alpha;

    for (int i = 0; i < 89; i++)
    {
        part_step(down, 1.0f / 90);
        EXPECT_NEAR(last - 1.0f / 90, q.alpha, 1e-5);
        last = q.alpha;
    }
    EXPECT_GT(q.alpha, 0.0f);
    EXPECT_EQ(10, coins_alive());

    // The 90th step should reach zero, but rounding may leave a tiny rest, so one more is taken.
    part_step(down, 1.0f / 90);
    part_step(down, 1.0f / 90);
    EXPECT_EQ(0, coins_alive());

    // A dead particle no longer moves.
    float y = q.p[1];
    part_step(down, 1.0f / 90);
    EXPECT_EQ(y, q.p[1]);

    part_burst(p, c);
    EXPECT_EQ(1.0f, part_coin_pool()[0].alpha);
    EXPECT_EQ(0.0f, part_coin_pool()[10].alpha);
}

TEST(Particles, CoinParticleFallsWithTheNewVelocity)
{
    const float p[3] = { 0, 5, 0 }, c[3] = { 1, 1, 1 };
    const float g[3] = { 1, -2, 3 };

    part_reset(3, 2);
    part_burst(p, c);

    // This has to be a copy, since the step changes the pool in place.
    particle before = part_coin_pool()[0];
    part_step(g, 0.5f);
    const particle &q = part_coin_pool()[0];

    // Velocity is updated first and the new value moves the particle. On the y axis gravity -2
    // over 0.5 seconds takes 1 off the velocity before it is applied.
    for (int k = 0; k < 3; k++)
    {
        EXPECT_FLOAT_EQ(before.v[k] + g[k] * 0.5f, q.v[k]);
        EXPECT_FLOAT_EQ(before.p[k] + q.v[k] * 0.5f, q.p[k]);
    }
    EXPECT_FLOAT_EQ(0.5f, q.alpha);
}

TEST(Particles, ResetSeedsTheRingAndTheSquiggles)
{
    part_reset(3, 2);

    for (int i = 0; i < PART_MAX_GOAL; i++)
    {
        const particle &q = part_goal_pool()[i];
        EXPECT_GE(q.alpha, 0.1f);
        EXPECT_LT(q.alpha, 1.0f);
        EXPECT_NEAR(1.0f, q.p[0] * q.p[0] + q.p[2] * q.p[2], 1e-5);
        // Height follows from alpha: 0.1 puts a particle at 2.7, and values near 1 put it at the
        // bottom.
        EXPECT_NEAR((1.0f - q.alpha) * 3.0f, q.p[1], 1e-5);
        EXPECT_EQ(0.0f, q.c[2]);
    }
    for (int i = 0; i < PART_MAX_JUMP; i++)
    {
        const particle &q = part_jump_pool()[i];
        EXPECT_NEAR((1.0f - q.alpha) * 2.0f, q.p[1], 1e-5);
        EXPECT_GE(q.v[1], 0.025f);
        EXPECT_LT(q.v[1], 0.25f);
        EXPECT_GE(q.w, 0.5f);
        EXPECT_LT(q.w, 2.5f);
    }
}

// Gravity with y 0 counts as downward: the ring keeps circling.
class GoalRing : public ::testing::TestWithParam<float> {};

TEST_P(GoalRing, CirclesAtThirtyDegreesPerSecondWhileGravityIsNotUp)
{
    const float g[3] = { 3.0f, GetParam(), -1.0f };

    part_reset(3, 2);
    particle before = part_goal_pool()[5];

    for (int i = 0; i < 90; i++)
        part_step(g, 1.0f / 90);

    const particle &q = part_goal_pool()[5];
    float t = q.t * 3.14159265f / 180.0f;

    // The angle is kept in degrees, and 90 steps of 1/90 second add 30. Height and alpha must not
    // change meanwhile.
    EXPECT_NEAR(before.t + 30.0f, q.t, 1e-3);
    EXPECT_NEAR(sinf(t), q.p[0], 1e-5);
    EXPECT_NEAR(cosf(t), q.p[2], 1e-5);
    EXPECT_EQ(before.p[1], q.p[1]);
    EXPECT_EQ(before.alpha, q.alpha);
}

INSTANTIATE_TEST_SUITE_P(Particles, GoalRing, ::testing::Values(0.0f, -9.8f, -0.001f));

TEST(Particles, GoalRingRisesAndDiesUnderUpwardGravity)
{
    part_reset(3, 2);
    particle before = part_goal_pool()[9];

    part_step(up, 0.05f);
    EXPECT_GT(part_goal_pool()[9].p[1], before.p[1]);

    // With the step above this makes 1.05 seconds, enough to use up any alpha that began below 1.
    for (int i = 0; i < 20; i++)
        part_step(up, 0.05f);

    for (int i = 0; i < PART_MAX_GOAL; i++)
        EXPECT_LE(part_goal_pool()[i].alpha, 0.0f);

    // Dead ring particles stay dead when gravity turns down again.
    part_step(down, 0.05f);
    for (int i = 0; i < PART_MAX_GOAL; i++)
        EXPECT_LE(part_goal_pool()[i].alpha, 0.0f);

    // Only a reset brings the ring back.
    part_reset(3, 2);
    EXPECT_GT(part_goal_pool()[9].alpha, 0.0f);
}

TEST(Particles, JumpParticlePastTheTopRestartsAtTheBottom)
{
    part_reset(3, 2);

    // Find the particle closest to the top and step it just past.
    int k = 0;
    for (int i = 0; i < PART_MAX_JUMP; i++)
        if (part_jump_pool()[i].p[1] > part_jump_pool()[k].p[1])
            k = i;

    const particle &q = part_jump_pool()[k];
    // The time left to the top plus a millisecond: at height 1.9 and speed 0.1 this is 1.001
    // seconds.
    float dt = (2.0f - q.p[1]) / q.v[1] + 0.001f;

    part_step(down, dt);
    // The restart is at exactly 0, with no overshoot carried over.
    EXPECT_EQ(0.0f, q.p[1]);

    // Speeds stay below 0.25, so half a second cannot reach the top again. Gravity leaves the
    // speed unchanged.
    part_step(down, 0.5f);
    EXPECT_NEAR(0.5f * q.v[1], q.p[1], 1e-6);
}
