// How fast the game server runs a scripted attempt at a reference level:
// server ticks per second, with every command taken off the queue and freed
// as the client would, and the multiple of real time (90 ticks a second).

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include "core/config.h"
#include "core/fs.h"
#include "core/solid.h"
#include "core/solid_phys.h"
#include "game/game_common.h"
#include "game/game_server.h"
#include "bench_level.h"

static double best_rate;            // ticks per second of the longest run

static void BM_ServerTick(benchmark::State &state)
{
    long n = 0;
    long t = 0;

    bench_attempt_start();

    const auto t0 = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        bench_steer(n++);
        game_server_step(1.0f / SERVER_UPS);

        if (bench_drain() || ++t == ATTEMPT_TICKS)
        {
            bench_attempt_start();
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
    sol_load_only_file(&f, BENCH_LEVEL);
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
            sol_load_only_file(&f, BENCH_LEVEL);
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
    if (!bench_level_make("bench_server"))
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
