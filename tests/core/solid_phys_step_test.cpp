#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "core/cmd.h"
#include "core/solid_phys.h"
#include "support/physics_level.h"

static const float DT = 1.0f / 90.0f;
static const float G[3] = { 0.0f, -9.8f, 0.0f };

// Parts of the tick and of the zone tests on small levels made by hand.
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
            sol_free(&file);
        sol_cmd_enq_func(NULL);
    }

    sol_ball *make(const float *p, float r = 0.5f)
    {
        phys_ball(L, p, r);
        level_build_make(&file, L);
        made = true;
        return file.uv;
    }

    float step(const float *g = G)
    {
        phys_record_cmds();
        return sol_step(&file, g, DT, 0);
    }

    // Body 0 shuttling between two nodes 5 ms apart, with nothing to hit,
    // and the ball at height y.
    void shuttle(float y)
    {
        const float a[3] = { 0, 0, 0 }, b[3] = { 1, 0, 0 };
        const float p[3] = { 0, y, 0 };

        phys_path(L, a, 0.005f, 1, 1, 0);
        phys_path(L, b, 0.005f, 0, 1, 0);
        phys_body(L, phys_node(L, 0, -1, -1, 0, 0), 0);
        make(p);
    }

    // Switch 0 of radius 1 at the origin on stopped nodes at the origin
    // whose next nodes are given, and the ball of radius 0.5 high above.
    void switch_on(std::vector<int> next)
    {
        const float o[3] = { 0, 0, 0 };
        const float p[3] = { 0, 50, 0 };

        for (int n : next)
            phys_path(L, o, 1.0f, n, 0, 0);
        phys_swch(L, o, 1.0f, 0, 0.0f, 0);
        make(p);
    }

    int swch_test_at(float x, float y)
    {
        file.uv->p[0] = x;
        file.uv->p[1] = y;
        phys_record_cmds();
        return sol_swch_test(&file, 0);
    }
};

TEST_F(Step, SegmentEndDropsTheOvershoot)
{
    shuttle(50);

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

TEST_F(Step, InvalidBallIndexMovesNothing)
{
    shuttle(5);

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
    shuttle(5);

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

// Level files can hold switch paths that do not loop back to their first
// node, though the builder makes none.
TEST_F(Step, PathWalkChangesOnlyTheNodesItReports)
{
    // 0 -> 1 -> 2 -> 1: node 2 is never reached by the slow cursor.
    switch_on({ 1, 2, 1 });

    EXPECT_EQ(swch_test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(phys_zone_cmds(), phys_swch_cmds({ CMD_SWCH_ENTER, CMD_SWCH_TOGGLE }, 0) +
                                phys_path_flags(1, { 0, 1 }));
    EXPECT_EQ(file.pv[0].f, 1);
    EXPECT_EQ(file.pv[1].f, 1);
    EXPECT_EQ(file.pv[2].f, 0);
}

TEST_F(Step, NodeLoopingOnItselfIsWalkedOnce)
{
    switch_on({ 0 });

    EXPECT_EQ(swch_test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(phys_zone_cmds(), phys_swch_cmds({ CMD_SWCH_ENTER, CMD_SWCH_TOGGLE }, 0) +
                                phys_path_flags(1, { 0 }));
}

TEST_F(Step, LevelWithoutBallsHitsNothing)
{
    const float o[3] = { 0, 0, 0 };
    float q[3] = { 7, 7, 7 };

    L.jv.push_back({ { 0, 0, 0 }, { 10, 0, 0 }, 1.0f });
    L.zv.push_back({ { 0, 0, 0 }, 1.0f });
    L.hv.push_back({ { 0, 0, 0 }, ITEM_COIN, 1 });
    phys_path(L, o, 1.0f, 0, 0, 0);
    phys_swch(L, o, 1.0f, 0, 0.0f, 0);
    level_build_make(&file, L);
    made = true;

    EXPECT_EQ(sol_swch_test(&file, 0), 0);
    EXPECT_EQ(sol_jump_test(&file, q, 0), 0);
    EXPECT_EQ(sol_goal_test(&file, q, 0), (sol_goal *) NULL);
    EXPECT_EQ(sol_item_test(&file, q, 0.15f), -1);
    EXPECT_EQ(q[0], 7);
    EXPECT_TRUE(phys_cmds().empty());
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
