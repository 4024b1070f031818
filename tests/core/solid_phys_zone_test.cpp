#include <gtest/gtest.h>

#include "core/cmd.h"
#include "core/solid_phys.h"
#include "support/physics_level.h"

static const float DT = 1.0f / 90.0f;
static const float G[3] = { 0.0f, -9.8f, 0.0f };

// Commands as (type, first word, second word) for easy comparison.
struct cmd_seen
{
    int type, a, b;

    bool operator==(const cmd_seen &o) const
    {
        return type == o.type && a == o.a && b == o.b;
    }
};

static std::ostream &operator<<(std::ostream &os, const cmd_seen &c)
{
    return os << "{" << c.type << ", " << c.a << ", " << c.b << "}";
}

// The switch and path commands of the last calls, without the time steps.
static std::vector<cmd_seen> zone_cmds(void)
{
    std::vector<cmd_seen> seen;

    for (const game_command &c : phys_cmds())
        switch (c.type)
        {
        case CMD_PATH_FLAG:
            seen.push_back({ c.type, c.w[0].i, c.w[1].i });
            break;
        case CMD_SWCH_ENTER:
        case CMD_SWCH_TOGGLE:
        case CMD_SWCH_EXIT:
            seen.push_back({ c.type, c.w[0].i, 0 });
            break;
        }
    return seen;
}

static std::vector<cmd_seen> path_flags(int f, std::vector<int> nodes)
{
    std::vector<cmd_seen> seen;

    for (int j : nodes)
        seen.push_back({ CMD_PATH_FLAG, j, f });
    return seen;
}

static std::vector<cmd_seen> operator+(std::vector<cmd_seen> a,
                                       const std::vector<cmd_seen> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A switch of radius 1 at the origin driving the path loop 0 -> 1 -> 2 -> 0,
// and a ball of radius 0.5.
struct Swch : ::testing::Test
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

    void make(float t0, int invisible = 0, std::vector<int> next = { 1, 2, 0 })
    {
        const float o[3] = { 0, 0, 0 };
        const float p[3] = { 0, 50, 0 };

        for (size_t i = 0; i < next.size(); i++)
            phys_path(L, o, 1.0f, next[i], 0, 0);
        phys_swch(L, o, 1.0f, 0, t0, 0, invisible);
        phys_ball(L, p, 0.5f);
        phys_make(&file, L);
        made = true;
    }

    int test_at(float x, float y)
    {
        file.uv->p[0] = x;
        file.uv->p[1] = y;
        phys_record_cmds();
        return sol_swch_test(&file, 0);
    }
};

TEST_F(Swch, ZoneBoundariesAreStrict)
{
    struct { float x, y; int toggles; } cases[] = {
        { 1.5f, 0.5f, 0 },      // centre on the rim + r: out
        { 0.5f, 0.5f, 0 },      // l = -r: in, but not wholly inside
        { 0.25f, 0.5f, 1 },
        { 0.25f, 0.0f, 0 },     // at the switch's height: out
        { 0.25f, 1.0f, 0 },     // at the top of the band: out
        { 0.25f, 0.999f, 1 },
        { 0.0f, 0.001f, 1 },
    };

    make(0.0f);

    for (auto &c : cases)
    {
        file.xv->f = 0;
        file.xv->e = 0;
        EXPECT_EQ(test_at(c.x, c.y), c.toggles) << c.x << ", " << c.y;
        EXPECT_EQ(file.xv->f, c.toggles) << c.x << ", " << c.y;
    }
}

TEST_F(Swch, TimerlessSwitchTogglesOncePerVisit)
{
    make(0.0f);

    std::vector<cmd_seen> on = { { CMD_SWCH_ENTER, 0, 0 }, { CMD_SWCH_TOGGLE, 0, 0 } };

    EXPECT_EQ(test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(zone_cmds(), on + path_flags(1, { 0, 1, 2 }));
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(file.pv[j].f, 1);

    // Staying, or only touching the rim, does nothing more.
    EXPECT_EQ(test_at(0.0f, 0.5f), 0);
    EXPECT_TRUE(zone_cmds().empty());
    EXPECT_EQ(test_at(0.9f, 0.5f), 0);
    EXPECT_TRUE(zone_cmds().empty());

    EXPECT_EQ(test_at(1.5f, 0.5f), 0);
    EXPECT_EQ(zone_cmds(), (std::vector<cmd_seen> { { CMD_SWCH_EXIT, 0, 0 } }));
    EXPECT_EQ(test_at(2.0f, 0.5f), 0);
    EXPECT_TRUE(zone_cmds().empty());

    EXPECT_EQ(test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(zone_cmds(), on + path_flags(0, { 0, 1, 2 }));
    EXPECT_EQ(file.xv->f, 0);
}

TEST_F(Swch, InvisibleSwitchActsButDoesNotReport)
{
    make(0.0f, 1);

    EXPECT_EQ(test_at(0.25f, 0.5f), 0);
    EXPECT_EQ(file.xv->f, 1);
    EXPECT_EQ(zone_cmds().size(), 5u);
}

TEST_F(Swch, PathWalkChangesOnlyTheNodesItReports)
{
    // 0 -> 1 -> 2 -> 1: node 2 is never reached by the slow cursor.
    make(0.0f, 0, { 1, 2, 1 });

    EXPECT_EQ(test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(zone_cmds(), (std::vector<cmd_seen> { { CMD_SWCH_ENTER, 0, 0 },
                                                    { CMD_SWCH_TOGGLE, 0, 0 } })
                           + path_flags(1, { 0, 1 }));
    EXPECT_EQ(file.pv[0].f, 1);
    EXPECT_EQ(file.pv[1].f, 1);
    EXPECT_EQ(file.pv[2].f, 0);
}

TEST_F(Swch, NodeLoopingOnItselfIsWalkedOnce)
{
    make(0.0f, 0, { 0 });

    EXPECT_EQ(test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(zone_cmds(), (std::vector<cmd_seen> { { CMD_SWCH_ENTER, 0, 0 },
                                                    { CMD_SWCH_TOGGLE, 0, 0 } })
                           + path_flags(1, { 0 }));
}

TEST_F(Swch, TimedSwitchRunsOutInTheExpectedTick)
{
    make(2.0f);

    // Wholly inside: toggled away from the default, no enter or exit.
    EXPECT_EQ(test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(zone_cmds(), (std::vector<cmd_seen> { { CMD_SWCH_TOGGLE, 0, 0 } })
                           + path_flags(1, { 0, 1, 2 }));
    EXPECT_EQ(file.xv->e, 0);
    EXPECT_EQ(file.xv->t, 0.0f);

    // While it runs, the switch is passed over, even on the way out.
    EXPECT_EQ(test_at(0.0f, 0.5f), 0);
    EXPECT_TRUE(zone_cmds().empty());
    EXPECT_EQ(test_at(3.0f, 0.5f), 0);
    EXPECT_TRUE(zone_cmds().empty());

    // The timer counts the same float sum as this loop.
    int expect = 0;
    for (float t = 0.0f; !(2.0f <= t); t += DT)
        expect++;

    file.uv->p[1] = 1000.0f;
    for (int tick = 1; tick <= expect; tick++)
    {
        phys_record_cmds();
        sol_step(&file, G, DT, 0);

        if (tick < expect)
        {
            ASSERT_TRUE(zone_cmds().empty()) << "tick " << tick;
            ASSERT_EQ(file.xv->f, 1);
        }
    }

    // The flags come before the toggle, after the tick's time step.
    EXPECT_EQ(zone_cmds(), path_flags(0, { 0, 1, 2 }) +
                           (std::vector<cmd_seen> { { CMD_SWCH_TOGGLE, 0, 0 } }));
    EXPECT_EQ(phys_cmds().front().type, CMD_STEP_SIMULATION);
    EXPECT_EQ(file.xv->f, 0);
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(file.pv[j].f, 0);

    // Restored, it toggles again at once while the ball is still inside.
    EXPECT_EQ(test_at(0.25f, 0.5f), 1);
    EXPECT_EQ(file.xv->f, 1);
    EXPECT_EQ(file.xv->t, 0.0f);
}

TEST_F(Swch, IdleTimerRunningOutSendsNoToggle)
{
    make(2.0f);

    // A level may store a switch at its default with its timer at 0.
    file.xv->t = 0.0f;
    file.pv[1].f = 1;

    int toggles = 0, flags = 0;

    file.uv->p[1] = 1000.0f;
    for (int tick = 0; tick < 200; tick++)
    {
        phys_record_cmds();
        sol_step(&file, G, DT, 0);

        for (const cmd_seen &c : zone_cmds())
        {
            toggles += (c.type == CMD_SWCH_TOGGLE);
            flags   += (c.type == CMD_PATH_FLAG);
        }
    }
    EXPECT_EQ(toggles, 0);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(file.xv->f, 0);
    EXPECT_EQ(file.pv[1].f, 0);
}

// Zones and items around a ball of radius 0.5.
struct Zone : ::testing::Test
{
    phys_level L;
    sol_file   file;
    float      q[3] = { 7, 7, 7 };

    void make(int balls = 1)
    {
        const float p[3] = { 0, 0.5f, 0 };

        for (int i = 0; i < balls; i++)
            phys_ball(L, p, 0.5f);
        phys_make(&file, L);
    }

    void TearDown() override
    {
        phys_free(&file);
    }

    void put(float x, float y, float z = 0.0f)
    {
        file.uv->p[0] = x;
        file.uv->p[1] = y;
        file.uv->p[2] = z;
    }
};

TEST_F(Zone, JumpTable)
{
    L.jv.push_back({ { 0, 0, 0 }, { 10, 20, 30 }, 1.0f });
    make();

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
    L.jv.push_back({ { 0, 0, 0 }, { 10, 0, 0 }, 0.6f });
    L.jv.push_back({ { 0.3f, 0, 0 }, { 20, 0, 0 }, 1.0f });
    make();

    put(0.3f, 0.5f);
    EXPECT_EQ(sol_jump_test(&file, q, 0), 1);
    EXPECT_FLOAT_EQ(q[0], 20.0f);

    // Touching the first only, and no destination written.
    q[0] = 7;
    put(-0.3f, 0.5f);
    EXPECT_EQ(sol_jump_test(&file, q, 0), 2);
    EXPECT_EQ(q[0], 7);
}

TEST_F(Zone, GoalTable)
{
    L.zv.push_back({ { 0, 0, 0 }, 1.0f });
    make();

    struct { float x, y; bool in; } cases[] = {
        { 0.25f, 0.5f, true },
        { 0.5f, 0.5f, false },      // h = zone r - ball r
        { 0.25f, 0.0f, false },
        { 0.25f, 1.5f, false },
        { 0.25f, 1.49f, true },
    };

    for (auto &c : cases)
    {
        put(c.x, c.y);
        sol_goal *zp = sol_goal_test(&file, q, 0);
        EXPECT_EQ(zp != NULL, c.in) << c.x << ", " << c.y;
        if (zp)
        {
            EXPECT_EQ(zp, file.zv);
        }
    }

    // A ball as large as the zone never fits.
    file.uv->r = 1.0f;
    put(0, 0.5f);
    EXPECT_EQ(sol_goal_test(&file, q, 0), (sol_goal *) NULL);
}

TEST_F(Zone, ItemsInIndexOrderOnlyForBallZero)
{
    L.hv.push_back({ { 0, 0.5f, 0 }, ITEM_NONE, 1 });
    L.hv.push_back({ { 0.2f, 0.5f, 0 }, ITEM_COIN, 5 });
    L.hv.push_back({ { 0.1f, 0.5f, 0 }, ITEM_GROW, 0 });
    L.hv.push_back({ { 5, 0.5f, 0 }, ITEM_SHRINK, 0 });
    make(2);

    EXPECT_EQ(sol_item_test(&file, q, 0.15f), 1);
    EXPECT_FLOAT_EQ(q[0], 0.2f);

    file.hv[1].t = ITEM_NONE;
    EXPECT_EQ(sol_item_test(&file, q, 0.15f), 2);

    // Exactly r + item_r away does not touch.
    put(5.0f - 0.75f, 0.5f);
    EXPECT_EQ(sol_item_test(&file, q, 0.25f), -1);
    EXPECT_EQ(sol_item_test(&file, q, 0.2501f), 3);

    // Another ball on an item counts for nothing.
    put(50, 0.5f);
    file.uv[1].p[0] = 5.0f;
    EXPECT_EQ(sol_item_test(&file, q, 0.15f), -1);
}

TEST_F(Zone, LevelWithoutBallsHitsNothing)
{
    const float o[3] = { 0, 0, 0 };

    L.jv.push_back({ { 0, 0, 0 }, { 10, 0, 0 }, 1.0f });
    L.zv.push_back({ { 0, 0, 0 }, 1.0f });
    L.hv.push_back({ { 0, 0, 0 }, ITEM_COIN, 1 });
    phys_path(L, o, 1.0f, 0, 0, 0);
    phys_swch(L, o, 1.0f, 0, 0.0f, 0);
    make(0);

    EXPECT_EQ(sol_swch_test(&file, 0), 0);
    EXPECT_EQ(sol_jump_test(&file, q, 0), 0);
    EXPECT_EQ(sol_goal_test(&file, q, 0), (sol_goal *) NULL);
    EXPECT_EQ(sol_item_test(&file, q, 0.15f), -1);
    EXPECT_EQ(q[0], 7);
}
