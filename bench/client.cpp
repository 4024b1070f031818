// What the game client costs next to the server it mirrors, on the
// reference level under the scripted steering: the server's tick alone,
// and the client taking the update that tick made off the queue, applying
// it to its own copy of the level (without GL objects) and freeing it. The
// ratio of the two is printed on a line with "client ratio".

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_level.h"
#include "core/cmd.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"

typedef std::chrono::steady_clock bench_clock;
typedef std::vector<game_command> update;

#define BATCH SERVER_UPS            // updates queued for the client at a time

static update              start;   // the load and the fly-in
static std::vector<update> updates; // one attempt to its end, update by update

static double server_ns;            // per tick, of the longest run
static double client_ns;            // per update, of the longest run

// Takes the queued commands off as they are; the strings stay with them.
static update take(void)
{
    update u;
    game_command *cmd;

    while ((cmd = game_proxy_deq()) != nullptr)
        u.push_back(*cmd);
    return u;
}

// Queues copies of the commands, strings and all, as the server would.
static void give(const update &u)
{
    for (const game_command &c : u)
    {
        game_command cmd = c;

        if (cmd.type == CMD_SOUND || cmd.type == CMD_MAP)
            cmd.w[0].s = strdup(c.w[0].s ? c.w[0].s : "");
        game_proxy_enq(&cmd);
    }
}

static void record(void)
{
    game_client_gl(0);
    game_client_init(BENCH_LEVEL);
    game_server_init(BENCH_LEVEL, 0, 0);
    game_set_fly(0.0f, nullptr);
    start = take();

    // Until the attempt ends, as the play screen would stop it.
    for (long n = 0; n < ATTEMPT_TICKS && game_server_status() == STATUS_NONE; n++)
    {
        bench_steer(n);
        game_server_step(1.0f / SERVER_UPS);
        updates.push_back(take());
    }
}

static void BM_ServerTick(benchmark::State &state)
{
    bench_clock::duration spent{};
    long n = 0;

    bench_attempt_start();

    for (auto _ : state)
    {
        bench_steer(n);

        const auto t0 = bench_clock::now();
        game_server_step(1.0f / SERVER_UPS);
        spent += bench_clock::now() - t0;

        bench_drain();

        if (++n == (long) updates.size())
        {
            bench_attempt_start();
            n = 0;
        }
    }

    server_ns = std::chrono::duration<double, std::nano>(spent).count() / (double) state.iterations();
    state.counters["ns_per_tick"] = server_ns;
}

BENCHMARK(BM_ServerTick)->MinTime(2.0);

static void BM_ClientUpdate(benchmark::State &state)
{
    bench_clock::duration spent{};
    size_t u = 0;
    long applied = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        if (u == 0)
        {
            game_client_init(BENCH_LEVEL);
            give(start);
            game_client_step(nullptr);
        }
        for (size_t i = u; i < u + BATCH && i < updates.size(); i++)
            give(updates[i]);
        state.ResumeTiming();

        const auto t0 = bench_clock::now();
        game_client_step(nullptr);
        spent += bench_clock::now() - t0;

        const size_t n = (u + BATCH < updates.size()) ? BATCH : updates.size() - u;

        applied += (long) n;
        u = (u + n) % updates.size();
    }

    client_ns = std::chrono::duration<double, std::nano>(spent).count() / (double) applied;
    state.counters["ns_per_update"] = client_ns;
}

BENCHMARK(BM_ClientUpdate)->MinTime(2.0);

int main(int argc, char **argv)
{
    if (!bench_level_make("bench_client"))
    {
        fprintf(stderr, "bench_client: cannot make the reference level\n");
        return 1;
    }
    record();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (update &u : updates)
        for (game_command &c : u)
            cmd_free(&c);
    for (game_command &c : start)
        cmd_free(&c);

    if (server_ns > 0.0 && client_ns > 0.0)
        printf("client: %.0f ns an update, server: %.0f ns a tick; client ratio %.3f (target at most 0.25)\n",
               client_ns, server_ns, client_ns / server_ns);
    return 0;
}
