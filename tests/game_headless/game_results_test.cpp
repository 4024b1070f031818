#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/solid_phys.h"
#include "server_harness.h"

// Long scripted runs on the fixture levels, reduced to hashes of the command
// stream as a replay stores it and of the ball's state after every tick. The
// expected values were recorded from the physics and the server as they
// were: replays and the feel of the game depend on every bit of them, so a
// faster collision test or command queue must reproduce them exactly. A
// change that is meant to alter the results has to record new values.

static const uint64_t FNV_BASIS = 14695981039346656037ull;

static uint64_t fnv(uint64_t h, const void *data, size_t n)
{
    const unsigned char *p = (const unsigned char *) data;

    for (size_t i = 0; i < n; i++)
    {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

static uint64_t fnv_file(const char *path)
{
    int n = 0;
    void *data = fs_load(path, &n);

    EXPECT_NE(data, nullptr) << path;
    EXPECT_GT(n, 0) << path;

    const uint64_t h = fnv(FNV_BASIS, data, data ? (size_t) n : 0);

    free(data);
    return h;
}

// The player steers in slow circles of changing speed, so that the ball
// rolls across the floor, into the walls and over the moving parts.
static void steer(long n, float *rx, float *rz)
{
    const float t = (float) n / 90.0f;

    *rx = sinf(t * 0.7f) * (0.6f + 0.4f * sinf(t * 0.13f));
    *rz = cosf(t * 0.5f);
}

static fs_file phys_stream;

static void put_cmd(const game_command *cmd)
{
    cmd_put(phys_stream, cmd);
}

static uint64_t hash_world(uint64_t h, const sol_file *fp)
{
    for (int i = 0; i < fp->uc; i++)
        h = fnv(h, fp->uv + i, sizeof (sol_ball));

    for (int i = 0; i < fp->bc; i++)
    {
        h = fnv(h, &fp->bv[i].t, sizeof (float));
        h = fnv(h, &fp->bv[i].pi, sizeof (int));
    }
    for (int i = 0; i < fp->xc; i++)
    {
        h = fnv(h, &fp->xv[i].t, sizeof (float));
        h = fnv(h, &fp->xv[i].f, sizeof (int));
        h = fnv(h, &fp->xv[i].e, sizeof (int));
    }
    for (int i = 0; i < fp->pc; i++)
        h = fnv(h, &fp->pv[i].f, sizeof (int));
    return h;
}

struct phys_run
{
    uint64_t stream;
    uint64_t state;
};

// The physics alone: the tilted gravity of the script, an upward kick now
// and then for bounces, the zone tests the server runs, and the level
// loaded afresh when the ball has fallen off.
static phys_run run_physics(const char *level, const float *start)
{
    static const float G[3] = { 0.0f, -9.8f, 0.0f };
    const float dt = 1.0f / 90.0f;
    phys_run out = { FNV_BASIS, FNV_BASIS };
    sol_file file;
    tilt_record tilt;

    memset(&file, 0, sizeof (file));
    game_tilt_init(&tilt);

    phys_stream = fs_open("physics.bin", "w");
    EXPECT_NE(phys_stream, nullptr);
    sol_cmd_enq_func(put_cmd);

    auto load = [&]()
    {
        memset(&file, 0, sizeof (file));
        EXPECT_TRUE(sol_load_only_file(&file, level)) << level;

        if (start && file.uc > 0)
            memcpy(file.uv[0].p, start, sizeof (file.uv[0].p));
    };

    load();

    for (long n = 0; n < 3000 && file.uc > 0; n++)
    {
        float h[3], q[3], rx, rz;
        int r[4];

        steer(n, &rx, &rz);
        tilt.rx = 20.0f * rx;
        tilt.rz = 20.0f * rz;

        if (n % 400 == 250)
            file.uv[0].v[1] += 4.0f;

        const float bump = sol_step(&file, game_tilt_grav(h, G, &tilt), dt, 0);

        r[0] = sol_swch_test(&file, 0);
        r[1] = sol_jump_test(&file, q, 0);
        r[2] = sol_goal_test(&file, q, 0) ? 1 : 0;
        r[3] = sol_item_test(&file, q, 0.15f);

        if (r[3] >= 0)
            file.hv[r[3]].t = ITEM_NONE;

        out.state = fnv(out.state, &bump, sizeof (bump));
        out.state = fnv(out.state, r, sizeof (r));
        out.state = hash_world(out.state, &file);

        if (file.uv[0].p[1] < -20.0f)
        {
            sol_free(&file);
            load();
        }
    }
    sol_free(&file);
    sol_cmd_enq_func(nullptr);

    EXPECT_TRUE(fs_close(phys_stream));
    out.stream = fnv_file("physics.bin");
    return out;
}

struct phys_case
{
    const char *level;
    float start[3];                 // where the ball starts, all 0: its own place
    uint64_t stream;
    uint64_t state;
};

static const phys_case PHYS_CASES[] = {
    { "physics_block.sol",    { 0, 0, 0 },      0xdb26e07bc3d81162ull, 0xc0e1ca114a7d552cull },
    { "physics_floor.sol",    { 0, 0, 0 },      0xf008b6b20cdf96edull, 0xc503c3c2e6d6d036ull },
    { "physics_lift.sol",     { 0, 0, 0 },      0x5be6a0c4e549cffeull, 0x539b1fc7537e1b5cull },
    { "physics_platform.sol", { 0, 0.5f, 0 },   0x9ccee322aaf146bbull, 0x6732e37063502355ull },
    { "physics_switch.sol",   { 0, 0, 0 },      0x37339ee34f9443d5ull, 0x26252fc5ba782460ull },
    { "physics_tick.sol",     { 0, 0, 0 },      0xa9178ac0ad52406aull, 0xefddab6547ea1ccaull },
    { "physics_wedge.sol",    { 0, 0, 0 },      0x7bd44a26330f6657ull, 0x11d833dd297b22afull },
    { "physics_zones.sol",    { 0, 0, 0 },      0x37339ee34f9443d5ull, 0xc89fdea4e29c7bb1ull },
    { "server_bench.sol",     { 0, 0, 0 },      0xaf1ed5fd2aeddb08ull, 0x39eca39c45aa907aull },
    { "server_run.sol",       { 0, 0, 0 },      0x7f29e933058274c4ull, 0x969d15eafbba287eull },
    { "server_drop.sol",      { 0, 0, 0 },      0xa148af1e5e79bc3full, 0x2070702ec609c11eull },
    { "moving.sol",           { 0, 0, 0 },      0x8cf72d0bef824cc0ull, 0xc912c7d58435f0a1ull },
    { "moving.sol",           { 1, 0.25f, 0 },  0xb412cf69bd46fe28ull, 0x4fae7f8f098b5fafull },
    { "switch.sol",           { 0, 0, 0 },      0x5a173dde109c9883ull, 0xa645f28b282ef616ull },
    { "switch.sol",           { -3, 0.25f, 0 }, 0x2d2d4d81a24a148cull, 0x2f3aa5054434dc36ull },
    { "slope.sol",            { 0, 0, 0 },      0x4098096ff4a56370ull, 0xca2f6f8351b93021ull },
};

TEST(GameResults, PhysicsResultsAreUnchangedOnFixtureLevels)
{
    harness_init();

    for (const phys_case &c : PHYS_CASES)
    {
        const bool own = c.start[0] == 0 && c.start[1] == 0 && c.start[2] == 0;
        const phys_run r = run_physics(c.level, own ? nullptr : c.start);

        // On a mismatch, the line to record if the change was meant.
        if (r.stream != c.stream || r.state != c.state)
            printf("now: { \"%s\", 0x%016llxull, 0x%016llxull }\n", c.level,
                   (unsigned long long) r.stream, (unsigned long long) r.state);
        EXPECT_EQ(r.stream, c.stream) << c.level << ": the physics' commands changed";
        EXPECT_EQ(r.state, c.state) << c.level << ": the ball's course changed";
    }
}

// Whole attempts through the server, every camera mode in turn, each level
// started again a second after its attempt ends; the stream is what a
// replay would hold.
static uint64_t run_server(const char *level, int time, int goal_open)
{
    fs_file fh = fs_open("server.bin", "w");
    int end = -1;

    EXPECT_NE(fh, nullptr);
    EXPECT_EQ(game_server_init(level, time, goal_open), 1) << level;
    game_set_fly(0.0f, nullptr);
    harness_drain(fh);

    for (long n = 0; n < 4000; n++)
    {
        float rx, rz;

        steer(n, &rx, &rz);
        game_set_x((int) (32767.0f * rx));
        game_set_z((int) (32767.0f * rz));
        game_set_rot((n / 300) % 3 == 1 ? 1.0f : 0.0f);
        game_set_cam((int) (n / 500) % 4);

        const update u = harness_step(fh);

        if (harness_find(u, CMD_STATUS))
            end = (int) n;

        if (end >= 0 && n == end + 90)
        {
            EXPECT_EQ(game_server_init(level, time, goal_open), 1) << level;
            game_set_fly(0.0f, nullptr);
            harness_drain(fh);
            end = -1;
        }
    }
    game_server_free();
    harness_drain();

    EXPECT_TRUE(fs_close(fh));
    return fnv_file("server.bin");
}

struct server_case
{
    const char *level;
    int time, goal_open;
    uint64_t stream;
};

static const server_case SERVER_CASES[] = {
    { "server_bench.sol",       0,    0, 0xc6ae530d6c8c078eull },
    { "server_bare.sol",        0,    0, 0x83b3cf38cb6645ccull },
    { "server_drop.sol",        0,    0, 0xa419ef15b189da6full },
    { "server_drop_grow.sol",   0,    0, 0x6e99493be6f3e9c0ull },
    { "server_drop_shrink.sol", 0,    0, 0xecbbc86fa5a12e17ull },
    { "server_flat.sol",        1500, 0, 0x96447080108b213eull },
    { "server_items.sol",       0,    0, 0x4cc4967ad45e7b50ull },
    { "server_jump.sol",        0,    0, 0x453322acd15a5e90ull },
    { "server_run.sol",         0,    1, 0xb0490595a50d8933ull },
    { "moving.sol",             0,    0, 0x9bb9aa569163fa48ull },
    { "switch.sol",             0,    0, 0xd0dd5941153eec41ull },
};

TEST(GameResults, ServerResultsAreUnchangedOnFixtureLevels)
{
    harness_init();

    for (const server_case &c : SERVER_CASES)
    {
        const uint64_t h = run_server(c.level, c.time, c.goal_open);

        if (h != c.stream)
            printf("now: { \"%s\", %d, %d, 0x%016llxull }\n", c.level, c.time, c.goal_open,
                   (unsigned long long) h);
        EXPECT_EQ(h, c.stream) << c.level << ": the command stream changed";
    }
}
