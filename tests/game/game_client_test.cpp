// The game client on its own: what each kind of command does to what it
// shows, the clock, the fade, recording, and streams that are damaged or
// hostile. The fixture level client_mix (tests/fixtures) has three items,
// three bodies (the world, a stopped lift, a gliding platform), one switch,
// one jump zone, one goal and one ball; it says it is version 1.2.

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "client_harness.h"
#include "presentation/part.h"
#include "game_headless/server_harness.h"

static const char *LEVEL = "client_mix.sol";

class Client : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness_init();
        game_client_gl(0);
    }
    void TearDown() override
    {
        game_client_free();
    }
    static void load(void)
    {
        ASSERT_EQ(game_client_init(LEVEL), 1);
    }
    static void step(void)
    {
        game_client_step(nullptr);
    }
    // n end-of-update commands, each applied on its own.
    static void updates(int n)
    {
        for (int i = 0; i < n; i++)
        {
            queue_cmd(CMD_END_OF_UPDATE);
            step();
        }
    }
    static const client_record *c(void)
    {
        return game_client_get();
    }
};

// The types and names of the commands in a recorded file, in order.
static std::vector<std::string> read_stream(const char *name)
{
    std::vector<std::string> out;
    fs_file fh = fs_open(name, "r");

    EXPECT_NE(fh, nullptr);

    for (int more = fh != nullptr; more; )
    {
        game_command cmd;

        memset(&cmd, 0, sizeof (cmd));
        more = cmd_get(fh, &cmd);

        if (cmd.type == CMD_NONE)
            continue;

        std::string t = std::to_string(cmd.type);

        if (cmd.type == CMD_SOUND || cmd.type == CMD_MAP)
            t += std::string(" ") + (cmd.w[0].s ? cmd.w[0].s : "(null)");
        cmd_free(&cmd);
        out.push_back(t);
    }
    if (fh)
        fs_close(fh);
    return out;
}

TEST_F(Client, LevelThatDoesNotLoadLeavesTheClientEmpty)
{
    EXPECT_EQ(game_client_init("no-such-level.sol"), 0);
    EXPECT_EQ(c()->loaded, 0);
    EXPECT_EQ(game_client_file()->uc, 0);
}

// Every command taken is written, in order, whether or not a level is
// loaded; types the stream does not know stay out of the file.
TEST_F(Client, RecordsEveryKnownCommandItTakesWithOrWithoutALevel)
{
    for (int loaded : { 0, 1 })
    {
        SCOPED_TRACE(loaded);

        if (loaded)
            load();

        queue_cmd(CMD_TIMER, { wf(5.0f) });
        queue_cmd(CMD_SOUND, { ws("snd/coin.ogg"), wf(1.0f) });
        queue_cmd(40, { wi(7) });
        queue_cmd(CMD_MAP, { ws("map/level.sol"), wi(1), wi(0) });
        queue_cmd(CMD_COINS, { wi(3) });
        queue_cmd(CMD_END_OF_UPDATE);

        fs_file fh = fs_open("record.bin", "w");
        ASSERT_NE(fh, nullptr);
        game_client_step(fh);
        ASSERT_TRUE(fs_close(fh));

        const std::vector<std::string> want = {
            "7", "6 snd/coin.ogg", "31 map/level.sol", "9", "1",
        };
        EXPECT_EQ(read_stream("record.bin"), want);
        EXPECT_EQ(game_proxy_deq(), nullptr);

        // Applied only with a level.
        EXPECT_EQ(curr_coins(), loaded ? 3 : 0);
        EXPECT_EQ(curr_clock(), loaded ? 500 : 0);
    }
}

// Reloading drops what was queued for the old level, names and all.
TEST_F(Client, LoadingAgainEmptiesTheQueue)
{
    load();
    queue_cmd(CMD_SOUND, { ws("snd/coin.ogg"), wf(1.0f) });
    queue_cmd(CMD_MAP, { ws("map/level.sol"), wi(1), wi(0) });
    queue_cmd(CMD_COINS, { wi(3) });

    load();
    EXPECT_EQ(game_proxy_deq(), nullptr);
    EXPECT_EQ(curr_coins(), 0);
}

TEST_F(Client, LoadingReadsTheVersionAndStartsTheFadeIn)
{
    load();

    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 2);
    EXPECT_EQ(game_compat_map, 1);
    EXPECT_EQ(c()->fade_k, 1.0f);
    EXPECT_EQ(c()->fade_d, -2.0f);
    EXPECT_EQ(c()->jump_e, 1);
    EXPECT_EQ(c()->first_update, 1);

    // The major version alone decides whether a stream fits.
    const struct { int major, minor, compat; } maps[] = {
        { 1, 2, 1 }, { 1, 9, 1 }, { 2, 2, 0 }, { 0, 0, 0 },
    };
    for (const auto &m : maps)
    {
        queue_cmd(CMD_MAP, { ws("client_mix.sol"), wi(m.major), wi(m.minor) });
        step();
        EXPECT_EQ(game_compat_map, m.compat) << m.major << "." << m.minor;
    }
}

// The first end of update only ends the load: no goal, jump or particle
// progress, whatever the rate.
TEST_F(Client, FirstEndOfUpdateOnlyClearsTheFlag)
{
    load();
    queue_cmd(CMD_UPDATES_PER_SECOND, { wi(90) });
    queue_cmd(CMD_JUMP_ENTER);
    queue_cmd(CMD_PICK_ITEM, { wi(0) });
    step();

    const std::vector<particle> before(part_coin_pool(), part_coin_pool() + PART_MAX_COIN);

    updates(1);
    EXPECT_EQ(c()->first_update, 0);
    EXPECT_EQ(c()->jump_dt, 0.0f);
    EXPECT_TRUE(same_bits(before.data(), part_coin_pool(), sizeof (particle) * PART_MAX_COIN));

    updates(1);
    EXPECT_EQ(c()->jump_dt, 1.0f / 90.0f);
    EXPECT_FALSE(same_bits(before.data(), part_coin_pool(), sizeof (particle) * PART_MAX_COIN));
}

// A goal opened with the level shows open at once; opened later, its beam
// rises by 1/ups an update and passes 1 after a second.
TEST_F(Client, GoalBeamRisesOnlyWhenOpenedDuringPlay)
{
    load();
    queue_cmd(CMD_GOAL_OPEN);
    updates(1);
    EXPECT_EQ(c()->goal_e, 1);
    EXPECT_EQ(c()->goal_k, 1.0f);

    load();
    queue_cmd(CMD_UPDATES_PER_SECOND, { wi(90) });
    updates(1);
    queue_cmd(CMD_GOAL_OPEN);
    step();
    EXPECT_EQ(c()->goal_k, 0.0f);

    float k = 0.0f;
    int n = 0;
    while (k < 1.0f)
    {
        k += 1.0f / 90.0f;
        n++;
    }
    updates(n - 1);
    EXPECT_LT(c()->goal_k, 1.0f);
    updates(1);
    EXPECT_EQ(c()->goal_k, k);
    EXPECT_GT(c()->goal_k, 1.0f);
    updates(5);
    EXPECT_EQ(c()->goal_k, k);

    // Opening it again changes nothing.
    queue_cmd(CMD_GOAL_OPEN);
    step();
    EXPECT_EQ(c()->goal_k, k);
}

TEST_F(Client, WithoutARateEndOfUpdateStepsNothing)
{
    load();
    updates(1);
    queue_cmd(CMD_GOAL_OPEN);
    queue_cmd(CMD_JUMP_ENTER);
    step();
    updates(100);

    EXPECT_EQ(c()->goal_k, 0.0f);
    EXPECT_EQ(c()->jump_dt, 0.0f);
    EXPECT_EQ(c()->jump_b, 1);
}

// Ninety updates of 1/90 s add up to just over a second in single
// precision: the jump ends with the 90th; it stays pending until the ball
// has left the zone.
TEST_F(Client, JumpEndsAfterOneSecondAndStaysPendingUntilExit)
{
    load();
    queue_cmd(CMD_UPDATES_PER_SECOND, { wi(90) });
    updates(1);
    queue_cmd(CMD_JUMP_ENTER);
    step();
    EXPECT_EQ(c()->jump_b, 1);
    EXPECT_EQ(c()->jump_e, 0);

    updates(89);
    EXPECT_EQ(c()->jump_b, 1);
    updates(1);
    EXPECT_EQ(c()->jump_b, 0);
    EXPECT_EQ(c()->jump_e, 0);

    queue_cmd(CMD_JUMP_EXIT);
    step();
    EXPECT_EQ(c()->jump_e, 1);
}

// The clock is truncated to hundredths; values no clock can show are held
// to the range first.
TEST_F(Client, ClockInHundredthsHeldToTheRange)
{
    const struct { float t; int want; } cases[] = {
        { 2.75f, 275 },
        { 0.99999994f, 99 },
        { 0.0f, 0 },
        { -0.5f, -50 },
        { NAN, 0 },
        { INFINITY, INT_MAX },
        { -INFINITY, INT_MIN },
        { 1e30f, INT_MAX },
        { -1e30f, INT_MIN },
        { 21474836.0f, 2147483600 },
    };

    load();
    for (const auto &k : cases)
    {
        queue_cmd(CMD_TIMER, { wf(k.t) });
        step();
        EXPECT_EQ(curr_clock(), k.want) << k.t;
    }
}

// The clock keeps its last value through a reload until the stream
// reports one; coins and status start again.
TEST_F(Client, ReloadKeepsTheClockUntilTheStreamTellsIt)
{
    load();
    queue_cmd(CMD_TIMER, { wf(12.5f) });
    queue_cmd(CMD_COINS, { wi(4) });
    queue_cmd(CMD_STATUS, { wi(STATUS_GOAL) });
    step();

    load();
    EXPECT_EQ(curr_clock(), 1250);
    EXPECT_EQ(curr_coins(), 0);
    EXPECT_EQ(curr_status(), STATUS_NONE);
}

// Steps of 1/90 s counted with the same float sums as the fade.
static int fade_steps(float k, float d)
{
    int n = 0;

    while (k >= 0.0f && k <= 1.0f)
    {
        k += (1.0f / 90.0f) * d;
        n++;
    }
    return n;
}

TEST_F(Client, FadeStopsOnceItHasOvershot)
{
    load();

    // The fade-in of a new level clears the screen in about half a second.
    const int in = fade_steps(1.0f, -2.0f);
    EXPECT_EQ(in, 46);
    for (int i = 0; i < in - 1; i++)
        game_step_fade(1.0f / 90.0f);
    EXPECT_GT(c()->fade_k, 0.0f);
    game_step_fade(1.0f / 90.0f);
    EXPECT_EQ(c()->fade_k, 0.0f);
    EXPECT_EQ(c()->fade_d, 0.0f);

    // Darkening to black takes a second and stays there.
    game_fade(1.0f);
    const int out = fade_steps(0.0f, 1.0f);
    for (int i = 0; i < out; i++)
        game_step_fade(1.0f / 90.0f);
    EXPECT_EQ(c()->fade_k, 1.0f);
    EXPECT_EQ(c()->fade_d, 0.0f);
    game_step_fade(1.0f / 90.0f);
    EXPECT_EQ(c()->fade_k, 1.0f);

    game_fade(-1.0f);
    game_step_fade(0.25f);
    EXPECT_EQ(c()->fade_k, 0.75f);
    game_kill_fade();
    EXPECT_EQ(c()->fade_k, 0.0f);
    EXPECT_EQ(c()->fade_d, 0.0f);
}

// A stream without tilt axes takes them from the client's own camera at
// each angle command, as the server would; an update that carries them
// keeps them.
TEST_F(Client, TiltAxesComeFromTheCameraUnlessTheUpdateCarriesThem)
{
    load();
    queue_cmd(CMD_VIEW_BASIS, { wf(0), wf(0), wf(-1), wf(0), wf(1), wf(0) });
    queue_cmd(CMD_TILT_ANGLES, { wf(5), wf(7) });
    step();

    const tilt_record *t = &c()->tilt;
    EXPECT_EQ(std::vector<float>(t->x, t->x + 3), std::vector<float>({ 0, 0, -1 }));
    EXPECT_EQ(std::vector<float>(t->z, t->z + 3), std::vector<float>({ 1, 0, 0 }));
    EXPECT_EQ(t->rx, 5.0f);
    EXPECT_EQ(t->rz, 7.0f);

    queue_cmd(CMD_TILT_AXES, { wf(0), wf(1), wf(0), wf(0), wf(0), wf(1) });
    queue_cmd(CMD_TILT_ANGLES, { wf(1), wf(2) });
    step();
    EXPECT_EQ(std::vector<float>(t->x, t->x + 3), std::vector<float>({ 0, 1, 0 }));
    EXPECT_EQ(std::vector<float>(t->z, t->z + 3), std::vector<float>({ 0, 0, 1 }));

    // The axes count for their own update only.
    updates(1);
    queue_cmd(CMD_TILT_ANGLES, { wf(1), wf(2) });
    step();
    EXPECT_EQ(std::vector<float>(t->x, t->x + 3), std::vector<float>({ 0, 0, -1 }));
}

// Only bodies on a node that moves take the step; a path flag starts the
// stopped lift.
TEST_F(Client, SimulationStepMovesOnlyBodiesOnMovingNodes)
{
    load();
    const sol_file *fp = game_client_file();
    ASSERT_EQ(fp->bc, 3);

    const int lift = fp->bv[1].pi;
    ASSERT_GE(lift, 0);
    ASSERT_EQ(fp->pv[lift].f, 0);

    queue_cmd(CMD_STEP_SIMULATION, { wf(0.5f) });
    step();
    EXPECT_EQ(fp->bv[0].t, 0.0f);
    EXPECT_EQ(fp->bv[1].t, 0.0f);
    EXPECT_EQ(fp->bv[2].t, 0.5f);

    queue_cmd(CMD_PATH_FLAG, { wi(lift), wi(1) });
    queue_cmd(CMD_STEP_SIMULATION, { wf(0.25f) });
    step();
    EXPECT_EQ(fp->bv[1].t, 0.25f);
    EXPECT_EQ(fp->bv[2].t, 0.75f);

    queue_cmd(CMD_BODY_PATH, { wi(2), wi(-1) });
    queue_cmd(CMD_BODY_TIME, { wi(1), wf(0.0f) });
    queue_cmd(CMD_STEP_SIMULATION, { wf(0.25f) });
    step();
    EXPECT_EQ(fp->bv[1].t, 0.25f);
    EXPECT_EQ(fp->bv[2].t, 0.75f);
}

TEST_F(Client, SwitchCommandsSetTheInsideFlagAndFlipTheState)
{
    load();
    const sol_swch *xp = game_client_file()->xv;

    const struct { int type; int f, e; } steps[] = {
        { CMD_SWCH_ENTER,  0, 1 },
        { CMD_SWCH_TOGGLE, 1, 1 },
        { CMD_SWCH_EXIT,   1, 0 },
        { CMD_SWCH_TOGGLE, 0, 0 },
    };
    for (const auto &s : steps)
    {
        queue_cmd(s.type, { wi(0) });
        step();
        EXPECT_EQ(xp->f, s.f) << s.type;
        EXPECT_EQ(xp->e, s.e) << s.type;
    }
}

// A made ball stands upright at the origin until its commands arrive; ball
// commands address the current ball, and none is left after a clear.
TEST_F(Client, BallsAreMadeUprightAndClearedForGood)
{
    load();
    queue_cmd(CMD_CLEAR_BALLS);
    queue_cmd(CMD_MAKE_BALL);
    queue_cmd(CMD_MAKE_BALL);
    queue_cmd(CMD_BALL_RADIUS, { wf(0.5f) });
    step();

    const sol_file *fp = game_client_file();
    ASSERT_EQ(fp->uc, 2);
    EXPECT_EQ(c()->curr_ball, 1);

    sol_ball want;
    memset(&want, 0, sizeof (want));
    want.e[0][0] = want.e[1][1] = want.e[2][2] = 1.0f;
    want.E[0][0] = want.E[1][1] = want.E[2][2] = 1.0f;
    EXPECT_TRUE(same_bits(fp->uv + 0, &want, sizeof (want)));
    want.r = 0.5f;
    EXPECT_TRUE(same_bits(fp->uv + 1, &want, sizeof (want)));

    queue_cmd(CMD_CURRENT_BALL, { wi(0) });
    queue_cmd(CMD_BALL_POSITION, { wf(1), wf(2), wf(3) });
    queue_cmd(CMD_BALL_BASIS, { wf(0), wf(1), wf(0), wf(-1), wf(0), wf(0) });
    step();
    EXPECT_EQ(std::vector<float>(fp->uv[0].p, fp->uv[0].p + 3), std::vector<float>({ 1, 2, 3 }));
    EXPECT_EQ(std::vector<float>(fp->uv[0].e[2], fp->uv[0].e[2] + 3), std::vector<float>({ 0, 0, 1 }));

    queue_cmd(CMD_CLEAR_BALLS);
    queue_cmd(CMD_BALL_POSITION, { wf(4), wf(5), wf(6) });
    queue_cmd(CMD_BALL_RADIUS, { wf(2) });
    queue_cmd(CMD_BALL_BASIS, { wf(1), wf(0), wf(0), wf(0), wf(1), wf(0) });
    queue_cmd(CMD_BALL_PEND_BASIS, { wf(1), wf(0), wf(0), wf(0), wf(1), wf(0) });
    step();
    EXPECT_EQ(fp->uc, 0);
    EXPECT_EQ(fp->uv, nullptr);
}

// A taken item bursts in its colour where it lay; a coin worth nothing
// bursts white.
TEST_F(Client, TakenItemBurstsInItsColourAndIsGone)
{
    const struct { int t, n; float c[3]; } cases[] = {
        { ITEM_COIN,   5,  { 1.0f, 0.2f, 0.2f } },
        { ITEM_COIN,   0,  { 1.0f, 1.0f, 1.0f } },
        { ITEM_COIN,  -3,  { 1.0f, 1.0f, 1.0f } },
        { ITEM_GROW,   0,  { 0.0f, 0.51f, 0.8f } },
        { 99,          1,  { 1.0f, 1.0f, 1.0f } },
    };

    for (const auto &k : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << k.t << " value " << k.n);
        load();
        queue_cmd(CMD_CLEAR_ITEMS);
        queue_cmd(CMD_MAKE_ITEM, { wf(1), wf(2), wf(3), wi(k.t), wi(k.n) });
        queue_cmd(CMD_PICK_ITEM, { wi(0) });
        step();

        const sol_file *fp = game_client_file();
        ASSERT_EQ(fp->hc, 1);
        EXPECT_EQ(fp->hv[0].t, ITEM_NONE);
        EXPECT_EQ(fp->hv[0].n, k.n);

        int live = 0;
        for (int i = 0; i < PART_MAX_COIN; i++)
        {
            const particle &q = part_coin_pool()[i];
            if (q.alpha <= 0.0f)
                continue;
            live++;
            EXPECT_EQ(std::vector<float>(q.c, q.c + 3), std::vector<float>(k.c, k.c + 3));
            EXPECT_EQ(std::vector<float>(q.p, q.p + 3), std::vector<float>({ 1, 2, 3 }));
        }
        EXPECT_GT(live, 0);
    }
}

TEST_F(Client, ClearedItemsAreGoneAndNewOnesAppended)
{
    load();
    queue_cmd(CMD_CLEAR_ITEMS);
    step();
    EXPECT_EQ(game_client_file()->hc, 0);
    EXPECT_EQ(game_client_file()->hv, nullptr);

    queue_cmd(CMD_MAKE_ITEM, { wf(1), wf(0), wf(0), wi(ITEM_GROW), wi(0) });
    queue_cmd(CMD_MAKE_ITEM, { wf(2), wf(0), wf(0), wi(ITEM_COIN), wi(10) });
    queue_cmd(CMD_CLEAR_ITEMS);
    queue_cmd(CMD_MAKE_ITEM, { wf(3), wf(0), wf(0), wi(ITEM_SHRINK), wi(0) });
    step();

    const sol_file *fp = game_client_file();
    ASSERT_EQ(fp->hc, 1);
    EXPECT_EQ(fp->hv[0].p[0], 3.0f);
    EXPECT_EQ(fp->hv[0].t, ITEM_SHRINK);
}

TEST_F(Client, FreeLookTurnsTheTargetAroundTheCamera)
{
    load();
    queue_cmd(CMD_VIEW_POSITION, { wf(1), wf(2), wf(3) });
    step();

    const struct { float phi, theta; float d[3]; } cases[] = {
        { 0, 0,   { 0, 0, -1 } },
        { 90, 0,  { 0, 1, 0 } },
        { 0, 90,  { 1, 0, 0 } },
        { 0, 180, { 0, 0, 1 } },
    };
    for (const auto &k : cases)
    {
        game_look(k.phi, k.theta);
        for (int i = 0; i < 3; i++)
        {
            EXPECT_NEAR(c()->view_c[i], c()->view_p[i] + k.d[i], 1e-6f)
                << k.phi << " " << k.theta << " axis " << i;
        }
    }
}

// Everything the client shows, for checking that a command left it alone.
static std::string everything(void)
{
    const client_record *r = game_client_get();
    const client_snap s = snap_client();
    std::string out;

    auto add = [&](const void *p, size_t n) { out.append((const char *) p, n); };

    add(s.balls.data(), s.balls.size() * sizeof (float));
    add(s.bodies_t.data(), s.bodies_t.size() * sizeof (float));
    add(s.bodies_pi.data(), s.bodies_pi.size() * sizeof (int));
    add(s.swch.data(), s.swch.size() * sizeof (int));
    add(s.paths_f.data(), s.paths_f.size() * sizeof (int));
    add(s.items.data(), s.items.size() * sizeof (sol_item));
    add(&r->timer, sizeof (float));
    add(&r->coins, sizeof (int));
    add(&r->status, sizeof (int));
    add(r->view_p, sizeof (r->view_p));
    add(r->view_c, sizeof (r->view_c));
    add(r->view_e, sizeof (r->view_e));
    add(&r->tilt, sizeof (r->tilt));
    add(&r->goal_e, sizeof (int));
    add(&r->goal_k, sizeof (float));
    add(&r->jump_e, sizeof (int));
    add(&r->jump_b, sizeof (int));
    add(&r->jump_dt, sizeof (float));
    add(&r->ups, sizeof (int));
    return out;
}

struct hostile
{
    const char *what;
    std::vector<game_command> cmds;
};

static game_command mk(int type, std::vector<cmd_word> w = {})
{
    game_command cmd;

    memset(&cmd, 0, sizeof (cmd));
    cmd.type = type;
    for (size_t k = 0; k < w.size(); k++)
        cmd.w[k] = w[k];
    return cmd;
}

// A replay file can say anything: an index outside the client's level is
// ignored, and commands the stream does not know are skipped. The level
// has 3 items, 3 bodies, 4 path nodes, 1 switch and 1 ball.
TEST_F(Client, IndicesOutsideTheLevelChangeNothing)
{
    const std::vector<hostile> cases = {
        { "item past the end",     { mk(CMD_PICK_ITEM, { wi(3) }) } },
        { "negative item",         { mk(CMD_PICK_ITEM, { wi(-1) }) } },
        { "huge item",             { mk(CMD_PICK_ITEM, { wi(INT_MAX) }) } },
        { "most negative item",    { mk(CMD_PICK_ITEM, { wi(INT_MIN) }) } },
        { "body past the end",     { mk(CMD_BODY_PATH, { wi(3), wi(0) }), mk(CMD_BODY_TIME, { wi(3), wf(1) }) } },
        { "negative body",         { mk(CMD_BODY_PATH, { wi(-1), wi(0) }), mk(CMD_BODY_TIME, { wi(-1), wf(1) }) } },
        { "node past the end",     { mk(CMD_BODY_PATH, { wi(2), wi(4) }), mk(CMD_STEP_SIMULATION, { wf(0) }) } },
        { "huge node",             { mk(CMD_BODY_PATH, { wi(2), wi(INT_MAX) }) } },
        { "switch past the end",   { mk(CMD_SWCH_ENTER, { wi(1) }), mk(CMD_SWCH_TOGGLE, { wi(1) }), mk(CMD_SWCH_EXIT, { wi(1) }) } },
        { "negative switch",       { mk(CMD_SWCH_ENTER, { wi(-1) }), mk(CMD_SWCH_TOGGLE, { wi(-1) }), mk(CMD_SWCH_EXIT, { wi(-1) }) } },
        { "flag past the end",     { mk(CMD_PATH_FLAG, { wi(4), wi(1) }) } },
        { "negative flag",         { mk(CMD_PATH_FLAG, { wi(-1), wi(1) }) } },
        { "ball that is not there", {
            mk(CMD_CURRENT_BALL, { wi(1) }),
            mk(CMD_BALL_POSITION, { wf(9), wf(9), wf(9) }),
            mk(CMD_BALL_RADIUS, { wf(9) }),
            mk(CMD_BALL_BASIS, { wf(9), wf(9), wf(9), wf(9), wf(9), wf(9) }),
            mk(CMD_BALL_PEND_BASIS, { wf(9), wf(9), wf(9), wf(9), wf(9), wf(9) }),
            mk(CMD_CURRENT_BALL, { wi(-1) }),
            mk(CMD_BALL_POSITION, { wf(9), wf(9), wf(9) }),
            mk(CMD_CURRENT_BALL, { wi(0) }) } },
        { "unknown types",         { mk(CMD_NONE, { wi(1) }), mk(33, { wi(0) }), mk(200, { wi(0) }), mk(-5, { wi(0) }) } },
    };

    for (const hostile &h : cases)
    {
        SCOPED_TRACE(h.what);
        load();
        queue_cmd(CMD_UPDATES_PER_SECOND, { wi(90) });
        step();

        const sol_file *fp = game_client_file();
        ASSERT_EQ(fp->hc, 3);
        ASSERT_EQ(fp->bc, 3);
        ASSERT_EQ(fp->pc, 4);
        ASSERT_EQ(fp->xc, 1);
        ASSERT_EQ(fp->uc, 1);

        const std::string before = everything();

        for (const game_command &cmd : h.cmds)
            game_proxy_enq(&cmd);
        step();

        EXPECT_EQ(before, everything());
    }
}

// Before any level, and after a level failed to load, commands are taken
// and dropped, names and all.
TEST_F(Client, CommandsBeforeALevelAreDropped)
{
    for (int attempt : { 0, 1 })
    {
        if (attempt)
        {
            load();
            EXPECT_EQ(game_client_init("no-such-level.sol"), 0);
        }

        queue_cmd(CMD_MAKE_BALL);
        queue_cmd(CMD_BALL_POSITION, { wf(1), wf(2), wf(3) });
        queue_cmd(CMD_MAKE_ITEM, { wf(0), wf(0), wf(0), wi(ITEM_COIN), wi(1) });
        queue_cmd(CMD_PICK_ITEM, { wi(0) });
        queue_cmd(CMD_SOUND, { ws("snd/coin.ogg"), wf(1) });
        queue_cmd(CMD_SOUND, { ws(nullptr), wf(1) });
        queue_cmd(CMD_MAP, { ws("a.sol"), wi(1), wi(0) });
        queue_cmd(CMD_STEP_SIMULATION, { wf(1) });
        queue_cmd(CMD_END_OF_UPDATE);
        step();

        EXPECT_EQ(c()->loaded, 0);
        EXPECT_EQ(game_client_file()->uc, 0);
        EXPECT_EQ(game_client_file()->hc, 0);
        EXPECT_EQ(game_proxy_deq(), nullptr);
    }
    game_client_free();
    game_client_free();
}

// Numbers no server sends: the client takes them and goes on.
TEST_F(Client, HugeAndNotANumberValuesCrashNothing)
{
    const float bad[] = { NAN, INFINITY, -INFINITY, 3e38f, -3e38f, 1e-45f };

    load();
    for (float f : bad)
    {
        SCOPED_TRACE(f);
        queue_cmd(CMD_UPDATES_PER_SECOND, { wi(90) });
        queue_cmd(CMD_TIMER, { wf(f) });
        queue_cmd(CMD_STEP_SIMULATION, { wf(f) });
        queue_cmd(CMD_BODY_TIME, { wi(2), wf(f) });
        queue_cmd(CMD_BALL_RADIUS, { wf(f) });
        queue_cmd(CMD_BALL_POSITION, { wf(f), wf(f), wf(f) });
        queue_cmd(CMD_BALL_BASIS, { wf(f), wf(f), wf(f), wf(f), wf(f), wf(f) });
        queue_cmd(CMD_VIEW_BASIS, { wf(f), wf(f), wf(f), wf(f), wf(f), wf(f) });
        queue_cmd(CMD_TILT_ANGLES, { wf(f), wf(f) });
        queue_cmd(CMD_SOUND, { ws("snd/coin.ogg"), wf(f) });
        queue_cmd(CMD_MAKE_ITEM, { wf(f), wf(f), wf(f), wi(ITEM_COIN), wi(INT_MIN) });
        queue_cmd(CMD_PICK_ITEM, { wi(game_client_file()->hc) });
        queue_cmd(CMD_GOAL_OPEN);
        queue_cmd(CMD_JUMP_ENTER);
        queue_cmd(CMD_END_OF_UPDATE);
        queue_cmd(CMD_UPDATES_PER_SECOND, { wi(INT_MAX) });
        queue_cmd(CMD_END_OF_UPDATE);
        queue_cmd(CMD_UPDATES_PER_SECOND, { wi(-90) });
        queue_cmd(CMD_END_OF_UPDATE);
        step();

        curr_clock();
        game_look(f, f);
    }
    EXPECT_EQ(c()->loaded, 1);
}

// A long stream of commands of every type with random payloads: whatever
// it holds, the level's counts and arrays stay consistent.
TEST_F(Client, RandomStreamKeepsTheLevelConsistent)
{
    unsigned int seed = 12345;
    auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return (int) (seed >> 8); };

    load();
    for (int n = 0; n < 20000; n++)
    {
        game_command cmd;

        memset(&cmd, 0, sizeof (cmd));
        cmd.type = next() % 36;

        for (int k = 0; k < CMD_WORDS; k++)
        {
            // Small indices most of the time, so that some hit.
            const int r = next();
            cmd.w[k].i = (r % 4) ? r % 6 - 1 : r;
        }
        if (cmd.type == CMD_SOUND || cmd.type == CMD_MAP)
            cmd.w[0].s = (next() % 3) ? strdup("snd/none.ogg") : nullptr;

        game_proxy_enq(&cmd);

        if (n % 7 == 0)
            step();
    }
    step();

    const sol_file *fp = game_client_file();
    EXPECT_EQ(fp->uc == 0, fp->uv == nullptr);
    EXPECT_EQ(fp->hc == 0, fp->hv == nullptr);
    for (int i = 0; i < fp->bc; i++)
    {
        EXPECT_LT(fp->bv[i].pi, fp->pc);
    }
}
