// The client against the server it mirrors: both run side by side on
// fixture levels with moving bodies, switches, items, jumps and size
// changes, and after every update the client holds what the server holds.
// Then the stream the client recorded, read back and played into a fresh
// client, gives the same states update by update.

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <vector>

#include "client_harness.h"
#include "game_headless/server_harness.h"

// What the client shows beyond the server's state: the camera, the goal and
// jump animations and the stream's rate. The particles are random and are
// left out.
struct shown
{
    client_snap s;
    float view[15];                 // view_p, view_c, view_e rows
    float goal_k;
    int   jump_e, jump_b;
    float jump_dt;
    int   ups;
};

static shown shown_now(void)
{
    const client_record *c = game_client_get();
    shown out;

    out.s = snap_client();
    memcpy(out.view,      c->view_p, sizeof (c->view_p));
    memcpy(out.view + 3,  c->view_c, sizeof (c->view_c));
    memcpy(out.view + 6,  c->view_e, sizeof (c->view_e));
    out.goal_k  = c->goal_k;
    out.jump_e  = c->jump_e;
    out.jump_b  = c->jump_b;
    out.jump_dt = c->jump_dt;
    out.ups     = c->ups;
    return out;
}

static std::string shown_diff(const shown &a, const shown &b)
{
    std::string d = snap_diff(a.s, b.s);

    if (!same_bits(a.view, b.view, sizeof (a.view)))           d += " view";
    if (!same_bits(&a.goal_k, &b.goal_k, sizeof (float)))      d += " goal_k";
    if (a.jump_e != b.jump_e || a.jump_b != b.jump_b)          d += " jump";
    if (!same_bits(&a.jump_dt, &b.jump_dt, sizeof (float)))    d += " jump_dt";
    if (a.ups != b.ups)                                        d += " ups";
    return d;
}

// What happened during a run, so that a run that meets nothing fails.
struct seen
{
    int moved = 0;                  // updates in which a body's time changed
    int toggled = 0;                // switch state changes
    int picked = 0;                 // items taken
    int resized = 0;                // updates in which the radius changed
    int jumped = 0;                 // jumps started
    int goal = 0;                   // 1 once the goal was open
    int status = -1;                // at the end; -1: any
};

static void count(seen &n, const client_snap &before, const client_snap &after)
{
    if (before.bodies_t != after.bodies_t)
        n.moved++;
    for (size_t i = 0; i < after.swch.size(); i += 2)
        if (i < before.swch.size() && before.swch[i] != after.swch[i])
            n.toggled++;
    for (size_t i = 0; i < after.items.size() && i < before.items.size(); i++)
        if (before.items[i].t != ITEM_NONE && after.items[i].t == ITEM_NONE)
            n.picked++;
    if (!before.balls.empty() && !after.balls.empty() && before.balls.back() != after.balls.back())
        n.resized++;
    if (after.goal_e)
        n.goal = 1;
    n.status = after.status;
}

typedef std::function<void(long)> script;

struct run_case
{
    const char *level;
    int time;                       // limit in hundredths, 0 for none
    int goal_coins;                 // the goal opens at this many coins, -1 never
    long updates;
    script steer;
    seen want;                      // at least this much must happen
};

static void steer_none(long)
{
}

// Slow circles of changing speed across the whole floor.
static void steer_circles(long n)
{
    const float t = (float) n / 90.0f;

    game_set_x((int) (32767.0f * sinf(t * 0.7f)));
    game_set_z((int) (32767.0f * cosf(t * 0.5f)));
    game_set_rot((n / 900) % 2 ? 1.0f : 0.0f);
}

// Full tilt one way for a while, then the other.
static script steer_toward(int x, int z, long until)
{
    return [=](long n)
    {
        game_set_x(n < until ? x : -x);
        game_set_z(n < until ? z : -z);
    };
}

static seen want(int moved, int toggled, int picked, int resized, int jumped, int goal,
                 int status = -1)
{
    seen s;

    s.moved = moved;
    s.toggled = toggled;
    s.picked = picked;
    s.resized = resized;
    s.jumped = jumped;
    s.goal = goal;
    s.status = status;
    return s;
}

static void PrintTo(const run_case &c, std::ostream *os)
{
    *os << c.level;
}

static const run_case cases[] = {
    // A run forward over everything the client shows, one after the other.
    { "client_mix.sol",   0,     5,  600, steer_toward(-32767, 0, 100000), want(100, 2, 3, 10, 1, 1, STATUS_GOAL) },
    // Moving platform, coins, grow and shrink items.
    { "server_bench.sol", 0,     3, 5400, steer_circles,               want(100, 0, 2, 0, 0, 1) },
    // A jump that lands the ball on a switch.
    { "server_jump.sol",  0,    -1,  400, steer_none,                  want(0, 1, 0, 0, 1, 0) },
    // One item an update, the size changing all the while.
    { "server_items.sol", 6000, -1,  300, steer_none,                  want(0, 0, 5, 10, 0, 0) },
    // A ball at rest until its time runs out.
    { "goal.sol",         6000,  2, 5500, steer_none,                  want(0, 0, 0, 0, 0, 0, STATUS_TIME_OUT) },
};

class ClientRelation : public ::testing::TestWithParam<run_case>
{
protected:
    void SetUp() override
    {
        harness_init();
        game_client_gl(0);
    }
};

// The client is loaded first: loading it empties the queue.
static void start(const run_case &c)
{
    ASSERT_EQ(game_client_init(c.level), 1) << c.level;
    ASSERT_EQ(game_server_init(c.level, c.time, c.goal_coins == 0), 1) << c.level;
    game_set_fly(0.0f, nullptr);
}

// As the play screen does: once the client shows enough coins, the goal
// opens with the next update.
static void open_goal(const run_case &c)
{
    if (c.goal_coins > 0 && !game_server_goal() && curr_coins() >= c.goal_coins)
        game_set_goal();
}

static void expect_seen(const seen &got, const seen &min)
{
    EXPECT_GE(got.moved,   min.moved);
    EXPECT_GE(got.toggled, min.toggled);
    EXPECT_GE(got.picked,  min.picked);
    EXPECT_GE(got.resized, min.resized);
    EXPECT_GE(got.jumped,  min.jumped);
    EXPECT_GE(got.goal,    min.goal);
    if (min.status >= 0)
    {
        EXPECT_EQ(got.status, min.status);
    }
}

TEST_P(ClientRelation, ClientHoldsWhatTheServerHoldsAfterEveryUpdate)
{
    const run_case &c = GetParam();
    seen got;

    start(c);
    game_client_step(nullptr);
    ASSERT_EQ("", snap_diff(snap_server(), snap_client())) << "after loading";

    client_snap prev = snap_client();
    int was_jumping = 0;

    for (long n = 0; n < c.updates; n++)
    {
        c.steer(n);
        game_server_step(DT);
        game_client_step(nullptr);

        const client_snap now = snap_client();

        ASSERT_EQ("", snap_diff(snap_server(), now)) << c.level << ", update " << n;
        open_goal(c);

        count(got, prev, now);
        if (game_client_get()->jump_b && !was_jumping)
            got.jumped++;
        was_jumping = game_client_get()->jump_b;
        prev = now;
    }

    expect_seen(got, c.want);
}

// A replay is the stream as the client took it: read back and applied to a
// fresh client, one update at a time, it shows the same at every update.
TEST_P(ClientRelation, RecordedStreamPlaysBackToTheSameStates)
{
    const run_case &c = GetParam();
    std::vector<shown> live;

    fs_file fh = fs_open("replay.bin", "w");
    ASSERT_NE(fh, nullptr);

    start(c);
    game_client_step(fh);

    for (long n = 0; n < c.updates && game_server_status() == STATUS_NONE; n++)
    {
        c.steer(n);
        game_server_step(DT);
        game_client_step(fh);
        open_goal(c);
        live.push_back(shown_now());
    }
    ASSERT_TRUE(fs_close(fh));

    ASSERT_EQ(game_client_init(c.level), 1);
    fh = fs_open("replay.bin", "r");
    ASSERT_NE(fh, nullptr);

    size_t u = 0;
    int more = 1;

    // The first update read back also holds the load and the fly-in, which
    // the live client took in a step of their own.
    while (more)
    {
        game_command cmd;

        memset(&cmd, 0, sizeof (cmd));
        more = cmd_get(fh, &cmd);

        if (cmd.type != CMD_NONE)
            game_proxy_enq(&cmd);

        if (cmd.type == CMD_END_OF_UPDATE || !more)
        {
            game_client_step(nullptr);
            ASSERT_LT(u, live.size());
            ASSERT_EQ("", shown_diff(live[u], shown_now())) << c.level << ", update " << u;
            u++;
        }
    }
    fs_close(fh);

    EXPECT_EQ(u, live.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, ClientRelation, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<run_case> &i)
                         {
                             const std::string n = i.param.level;
                             return n.substr(0, n.find('.'));
                         });
