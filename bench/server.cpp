// How fast the game server runs a scripted attempt at a reference level:
// server ticks per second, with every command taken off the queue and freed
// as the client would, and the multiple of real time (90 ticks a second).

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include "core/cmd.h"
#include "core/config.h"
#include "core/fs.h"
#include "core/solid.h"
#include "core/solid_phys.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "tools/solc/solc.h"

#define LEVEL_SOURCE BENCH_SOURCE_DIR "/tests/fixtures/server_bench.lvs"
#define LEVEL        "server_bench.sol"
#define ATTEMPT_TICKS (SERVER_UPS * 60) // ticks of play before a restart

static double best_rate;            // ticks per second of the longest run

static int level_make(void)
{
    static char scratch[] = "/tmp/tiltorama-bench.XXXXXX";
    char err[SOLC_ERROR_MAX];
    sol_file f;

    memset(&f, 0, sizeof (f));

    if (!fs_init("bench_server") || mkdtemp(scratch) == nullptr ||
        !fs_set_write_dir(scratch) || !fs_add_path(scratch))
        return 0;

    if (!solc_compile_file(&f, LEVEL_SOURCE, err))
    {
        fprintf(stderr, "%s\n", err);
        return 0;
    }

    const int ok = sol_stor(&f, LEVEL);
    sol_free(&f);
    config_init();
    return ok;
}

// Takes every command off the queue as the client would; 1 when the attempt
// has ended.
static int drain(void)
{
    game_command *cmd;
    int end = 0;

    while ((cmd = game_proxy_deq()) != nullptr)
    {
        if (cmd->type == CMD_STATUS)
            end = 1;
        cmd_free(cmd);
        free(cmd);
    }
    return end;
}

static void attempt_start(void)
{
    game_server_init(LEVEL, 0, 0);
    game_set_fly(0.0f, nullptr);
    drain();
}

// The player steers in slow circles, so the ball rolls over the whole floor,
// against the walls and across the moving platform.
static void input_script(long n)
{
    const float t = (float) n / (float) SERVER_UPS;

    game_set_x((int) (32767.0f * sinf(t * 0.7f)));
    game_set_z((int) (32767.0f * cosf(t * 0.5f)));
    game_set_rot((n / 900) % 2 ? 1.0f : 0.0f);
}

static void BM_ServerTick(benchmark::State &state)
{
    long n = 0;
    long t = 0;

    attempt_start();

    const auto t0 = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        input_script(n++);
        game_server_step(1.0f / SERVER_UPS);

        if (drain() || ++t == ATTEMPT_TICKS)
        {
            attempt_start();
            t = 0;
        }
    }

    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;

    state.counters["ticks_per_second"] =
        benchmark::Counter((double) state.iterations(), benchmark::Counter::kIsRate);

    if (dt.count() > 0.0)
        best_rate = (double) state.iterations() / dt.count();
}

BENCHMARK(BM_ServerTick)->MinTime(2.0);

// The physics step alone on the same level under a similar tilt, for the
// share of the tick that is the server's own.
static void BM_PhysicsStep(benchmark::State &state)
{
    static const float g[3] = { 0.0f, -9.8f, 0.0f };
    sol_file f;
    tilt_record tilt;
    long n = 0;
    long t = 0;

    memset(&f, 0, sizeof (f));
    sol_load_only_file(&f, LEVEL);
    sol_cmd_enq_func(nullptr);
    game_tilt_init(&tilt);

    for (auto _ : state)
    {
        const float s = (float) n++ / (float) SERVER_UPS;
        float h[3];

        tilt.rx = 20.0f * sinf(s * 0.7f);
        tilt.rz = 20.0f * cosf(s * 0.5f);
        sol_step(&f, game_tilt_grav(h, g, &tilt), 1.0f / SERVER_UPS, 0);

        if (f.uv[0].p[1] < f.vv[0].p[1] || ++t == ATTEMPT_TICKS)
        {
            sol_free(&f);
            sol_load_only_file(&f, LEVEL);
            t = 0;
        }
    }
    sol_free(&f);

    state.counters["ticks_per_second"] =
        benchmark::Counter((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PhysicsStep)->MinTime(2.0);

int main(int argc, char **argv)
{
    if (!level_make())
    {
        fprintf(stderr, "bench_server: cannot make the reference level\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printf("server: %.0f ticks per second, %.0f times real time (%d ticks a second)\n",
           best_rate, best_rate / SERVER_UPS, SERVER_UPS);
    return 0;
}
