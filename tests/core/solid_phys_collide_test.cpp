#include <math.h>

#include <gtest/gtest.h>

#include "core/solid_phys.h"
#include "support/physics_level.h"

// A fixed unit box from (0, 0, 0) to (1, 1, 1) and one ball of radius 0.5.
struct BoxLevel : ::testing::Test
{
    phys_level L;
    sol_file   file;
    sol_ball  *ball = NULL;

    void make(int fl = 0)
    {
        const float lo[3] = { 0, 0, 0 }, hi[3] = { 1, 1, 1 };
        const float p[3]  = { 0, 5, 0 };

        phys_fixed_body(L, phys_box(L, lo, hi, fl), 1);
        phys_ball(L, p, 0.5f);
        level_build_make(&file, L);
        ball = file.uv;
    }

    void TearDown() override
    {
        sol_free(&file);
    }

    void aim(float px, float py, float pz, float vx, float vy, float vz)
    {
        ball->p[0] = px; ball->p[1] = py; ball->p[2] = pz;
        ball->v[0] = vx; ball->v[1] = vy; ball->v[2] = vz;
    }
};

TEST(Collide, SphereTimeTable)
{
    struct { float P[3], V[3], r, t; } cases[] = {
        { { 0, 5, 0 }, { 0, -1, 0 }, 1, 4 },        // head on
        { { 0, 5, 0 }, { 0, -2, 0 }, 1, 2 },
        { { 3, 4, 0 }, { -3, -4, 0 }, 4, 0.2f },    // distance 5, closing at 5
        { { 0, 5, 0 }, { 0, 1, 0 }, 1, LARGE },     // moving away
        { { 2, 5, 0 }, { 0, -1, 0 }, 1, LARGE },    // passes by
        { { 0, 0.5f, 0 }, { 0, -1, 0 }, 1, LARGE }, // already inside
    };

    for (auto &c : cases)
        EXPECT_FLOAT_EQ(v_sol(c.P, c.V, c.r), c.t)
            << c.P[0] << " " << c.P[1] << " " << c.V[1];
}

TEST_F(BoxLevel, FlatContactOnTheTopSide)
{
    float T[3] = { 9, 9, 9 }, V[3] = { 9, 9, 9 };

    make();
    aim(0.5f, 3, 0.5f, 0, -2, 0);

    // The surface reaches y = 1 after 1.5 units at 2 per second.
    EXPECT_FLOAT_EQ(sol_test_file(T, V, ball, &file, 10), 0.75f);
    EXPECT_FLOAT_EQ(T[0], 0.5f);
    EXPECT_FLOAT_EQ(T[1], 1.0f);
    EXPECT_FLOAT_EQ(T[2], 0.5f);
    EXPECT_EQ(V[0], 0.0f);
    EXPECT_EQ(V[1], 0.0f);
    EXPECT_EQ(V[2], 0.0f);
}

TEST_F(BoxLevel, NoContactLeavesPointAndVelocityAlone)
{
    float T[3] = { 7, 8, 9 }, V[3] = { 4, 5, 6 };

    make();
    aim(5, 3, 5, 0, -1, 0);

    EXPECT_EQ(sol_test_file(T, V, ball, &file, 2.5f), 2.5f);
    EXPECT_EQ(T[0], 7); EXPECT_EQ(T[1], 8); EXPECT_EQ(T[2], 9);
    EXPECT_EQ(V[0], 4); EXPECT_EQ(V[1], 5); EXPECT_EQ(V[2], 6);
}

TEST_F(BoxLevel, ContactBeyondTheLimitIsNotReported)
{
    float T[3], V[3];

    make();
    aim(0.5f, 3, 0.5f, 0, -2, 0);

    EXPECT_EQ(sol_test_file(T, V, ball, &file, 0.75f), 0.75f);
    EXPECT_FLOAT_EQ(sol_test_file(T, V, ball, &file, 0.7500001f), 0.75f);
}

TEST_F(BoxLevel, DetailLumpIsNeverHit)
{
    float T[3], V[3];

    make(L_DETAIL);
    aim(0.5f, 3, 0.5f, 0, -2, 0);
    EXPECT_EQ(sol_test_file(T, V, ball, &file, 10), 10);

    aim(0.5f, 1.2f, 0.5f, 0, -2, 0);                // overlapping it
    EXPECT_EQ(sol_test_file(T, V, ball, &file, 10), 10);
}

// A lump of one side only: the floor y = 0 without edges or corners.
struct PlaneLevel : ::testing::Test
{
    phys_level L;
    sol_file   file;
    float      T[3] = { 9, 9, 9 }, V[3];

    void SetUp() override
    {
        const float p[3] = { 0, 5, 0 };

        int s = phys_side(L, 0, 1, 0, 0);
        L.iv.push_back(s);
        L.lv.push_back({ 0, 0, 0, 0, 0, 0, 0, 0, 1 });
        phys_fixed_body(L, 0, 1);
        phys_ball(L, p, 0.5f);
        level_build_make(&file, L);
    }

    void TearDown() override
    {
        sol_free(&file);
    }

    float test(float y, float vx, float vy, float vz)
    {
        file.uv->p[1] = y;
        file.uv->v[0] = vx;
        file.uv->v[1] = vy;
        file.uv->v[2] = vz;
        return sol_test_file(T, V, file.uv, &file, 10);
    }
};

TEST_F(PlaneLevel, MovingParallelNeverTouches)
{
    // Above, touching and sunk into the plane; the second velocity makes the
    // approach speed -0 rather than +0.
    const float heights[] = { 1.0f, 0.5f, 0.4f };

    for (float y : heights)
    {
        EXPECT_EQ(test(y, 0.1f, 0.0f, 0.0f), 10) << y;
        EXPECT_EQ(test(y, -0.1f, -0.0f, -0.0f), 10) << y;
    }
}

TEST_F(PlaneLevel, OverlapWhileApproachingIsAContactNow)
{
    EXPECT_EQ(test(0.3f, 0.0f, -1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(T[1], 0.3f - 0.5f);
}

TEST_F(PlaneLevel, CentreBehindThePlaneGetsNothing)
{
    EXPECT_EQ(test(-0.1f, 0.0f, -1.0f, 0.0f), 10);
    EXPECT_EQ(test(-0.1f, 0.0f, 1.0f, 0.0f), 10);
}

TEST_F(PlaneLevel, ApproachReachesTheSurface)
{
    EXPECT_FLOAT_EQ(test(2.5f, 0.0f, -4.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(T[1], 0.0f);
    EXPECT_EQ(test(2.5f, 0.0f, 4.0f, 0.0f), 10);
}

TEST_F(BoxLevel, MovingAwayFromAVertexNeverTouchesIt)
{
    float T[3], V[3];

    make();

    // Overlapping the corner (0, 1, 0) but leaving it.
    aim(-0.2f, 1.2f, -0.2f, -1, 1, -1);
    EXPECT_EQ(sol_test_file(T, V, ball, &file, 10), 10);
}

TEST(Collide, EdgeEndIsNotAnEdgeContact)
{
    phys_level L;
    sol_file file;
    const float a[3] = { 0, 1, 0 }, b[3] = { 1, 1, 0 };

    // A lump of one edge and nothing else.
    L.vv.push_back({ { a[0], a[1], a[2] } });
    L.vv.push_back({ { b[0], b[1], b[2] } });
    L.ev.push_back({ 0, 1 });
    L.iv.push_back(0);
    L.lv.push_back({ 0, 0, 0, 0, 1, 0, 0, 0, 0 });
    phys_fixed_body(L, 0, 1);

    const float p[3] = { 0, 3, -0.3f };
    phys_ball(L, p, 0.5f);
    level_build_make(&file, L);

    float T[3], V[3];
    struct { float x; bool hit; } cases[] = {
        { 0.0f, false }, { 1.0f, false }, { 0.5f, true }, { 0.01f, true },
        { -0.1f, false }, { 1.1f, false },
    };

    for (auto &c : cases)
    {
        file.uv->p[0] = c.x;
        file.uv->v[1] = -1;
        float t = sol_test_file(T, V, file.uv, &file, 10);
        EXPECT_EQ(t < 10, c.hit) << "x " << c.x;
    }
    sol_free(&file);
}

TEST(Collide, ZeroRadiusBallMeetsOnlySides)
{
    phys_level L;
    sol_file file;
    const float lo[3] = { 0, 0, 0 }, hi[3] = { 1, 1, 1 };
    const float p[3]  = { -0.001f, 3, 0.5f };

    phys_fixed_body(L, phys_box(L, lo, hi), 1);
    phys_ball(L, p, 0.0f);
    level_build_make(&file, L);
    file.uv->v[1] = -1;

    float T[3], V[3];

    // Just beside the box: a sized ball would meet its edge.
    EXPECT_EQ(sol_test_file(T, V, file.uv, &file, 10), 10);

    file.uv->p[0] = 0.5f;
    EXPECT_FLOAT_EQ(sol_test_file(T, V, file.uv, &file, 10), 2.0f);
    sol_free(&file);
}

// The BSP descent must find lumps on either side of a splitting plane.
TEST(Collide, DescentFindsLumpsInBothSubtrees)
{
    phys_level L;
    sol_file file;
    const float alo[3] = { -3, 0, -1 }, ahi[3] = { -2, 1, 1 };
    const float blo[3] = { 2, 0, -1 },  bhi[3] = { 3, 1, 1 };

    int la = phys_box(L, alo, ahi);
    int lb = phys_box(L, blo, bhi);
    int split = phys_side(L, 1, 0, 0, 0);               // x = 0
    int back  = phys_node(L, split, -1, -1, la, 1);
    int front = phys_node(L, split, -1, -1, lb, 1);
    int root  = phys_node(L, split, front, back, 0, 0);
    phys_body(L, root, -1);

    const float p[3] = { 0, 0.5f, 0 };
    phys_ball(L, p, 0.5f);
    level_build_make(&file, L);

    struct { float x, vx, t, Tx; } cases[] = {
        { 0.0f, 1.0f, 1.5f, 2.0f },      // from the plane into the front
        { 0.0f, -1.0f, 1.5f, -2.0f },    // ... into the back
        { -1.0f, 2.0f, 1.25f, 2.0f },    // crossing from back to front
        { 1.0f, -2.0f, 1.25f, -2.0f },   // crossing from front to back
    };

    for (auto &c : cases)
    {
        float T[3] = { 0, 0, 0 }, V[3];

        file.uv->p[0] = c.x;
        file.uv->v[0] = c.vx;
        EXPECT_FLOAT_EQ(sol_test_file(T, V, file.uv, &file, 10), c.t) << c.x;
        EXPECT_FLOAT_EQ(T[0], c.Tx) << c.x;
    }

    // Out of reach within the limit: both subtrees are pruned.
    float T[3], V[3];
    file.uv->p[0] = 0;
    file.uv->v[0] = 1;
    EXPECT_EQ(sol_test_file(T, V, file.uv, &file, 1.0f), 1.0f);
    sol_free(&file);
}

TEST(Collide, BodyWithoutATreeIsPassedOver)
{
    phys_level L;
    sol_file file;
    const float lo[3] = { 0, 0, 0 }, hi[3] = { 1, 1, 1 };
    const float p[3]  = { 0.5f, 3, 0.5f };

    phys_body(L, -1, -1);
    phys_body(L, 7, -1);
    phys_fixed_body(L, phys_box(L, lo, hi), 1);
    phys_ball(L, p, 0.5f);
    level_build_make(&file, L);
    file.uv->v[1] = -1;

    float T[3], V[3];
    EXPECT_FLOAT_EQ(sol_test_file(T, V, file.uv, &file, 10), 1.5f);
    sol_free(&file);
}

// A platform on a path from (0, 0, 0) to (4, 0, 0) in 2 s and back.
struct PathLevel : ::testing::Test
{
    phys_level L;
    sol_file   file;

    void make(int smooth, int flag)
    {
        const float a[3] = { 0, 0, 0 }, b[3] = { 4, 0, 0 };
        const float lo[3] = { -1, -1, -1 }, hi[3] = { 1, 0, 1 };
        const float p[3] = { 0, 0.5f, 0 };

        phys_path(L, a, 2.0f, 1, flag, smooth);
        phys_path(L, b, 2.0f, 0, flag, smooth);
        int l = phys_box(L, lo, hi);
        phys_body(L, phys_node(L, 0, -1, -1, l, 1), 0);
        phys_ball(L, p, 0.5f);
        level_build_make(&file, L);
    }

    void TearDown() override
    {
        sol_free(&file);
    }

    // The velocity sol_test_file reports for the platform with the ball
    // dropping onto it from just above.
    float hit_speed(float t)
    {
        float T[3], V[3] = { 0, 0, 0 }, o[3];

        file.bv->t = t;
        sol_body_p(o, &file, file.bv);
        file.uv->p[0] = o[0];
        file.uv->p[1] = 0.6f;
        file.uv->v[0] = 0;
        file.uv->v[1] = -1;
        EXPECT_LT(sol_test_file(T, V, file.uv, &file, 1), 1);
        EXPECT_EQ(V[1], 0.0f);
        return V[0];
    }
};

TEST_F(PathLevel, SmoothSegmentEasesSpeed)
{
    make(1, 1);

    EXPECT_FLOAT_EQ(hit_speed(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(hit_speed(1.0f), 1.5f * 2.0f);
    EXPECT_NEAR(hit_speed(2.0f), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(hit_speed(0.5f), 2.0f * (6 * 0.25f - 6 * 0.0625f));
}

TEST_F(PathLevel, PlainSegmentHasConstantSpeed)
{
    make(0, 1);

    EXPECT_FLOAT_EQ(hit_speed(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(hit_speed(1.3f), 2.0f);
}

TEST_F(PathLevel, StoppedBodyIsStillButStaysWhereItsTimePutsIt)
{
    float o[3];

    make(1, 0);

    EXPECT_EQ(hit_speed(1.0f), 0.0f);
    sol_body_p(o, &file, file.bv);
    EXPECT_FLOAT_EQ(o[0], 2.0f);
}

TEST_F(PathLevel, OffsetFollowsTheEasedCurve)
{
    float o[3];

    make(1, 1);

    const float ts[] = { 0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 1.9f };

    for (float t : ts)
    {
        float s = t / 2.0f;

        file.bv->t = t;
        sol_body_p(o, &file, file.bv);
        EXPECT_FLOAT_EQ(o[0], 4.0f * (3 * s * s - 2 * s * s * s)) << t;
        EXPECT_EQ(o[1], 0.0f);
    }

    file.bv->pi = -1;
    sol_body_p(o, &file, file.bv);
    EXPECT_EQ(o[0], 0.0f);
}

// The platform moves at 2 units a second in x while the ball drops onto it
// for 1 s: whether the top is met depends on where the platform is then,
// not where it started.
TEST_F(PathLevel, MovingTopIsMetWhereThePlatformHasGone)
{
    struct { float x, t, Tx; } cases[] = {
        { 1.3f, 1.0f, 1.3f },       // ahead of it now, on it by then
        { -0.9f, 1.5f, 7.0f },      // on it now, left behind by then
    };

    make(0, 1);

    for (auto &c : cases)
    {
        float T[3] = { 7, 7, 7 }, V[3] = { 7, 7, 7 };
        sol_ball *ball = file.uv;

        ball->p[0] = c.x; ball->p[1] = 1.5f; ball->p[2] = 0;
        ball->v[0] = 0;   ball->v[1] = -1;   ball->v[2] = 0;

        EXPECT_FLOAT_EQ(sol_test_file(T, V, ball, &file, 1.5f), c.t) << c.x;
        EXPECT_FLOAT_EQ(T[0], c.Tx) << c.x;
    }
}
