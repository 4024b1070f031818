#ifndef BENCH_LEVEL_H
#define BENCH_LEVEL_H

// What the server and client benchmarks share: the reference level, built
// from its source into a scratch folder that the file system mounts and
// that goes when the program ends, the start of an attempt at it, and the
// player's scripted steering.

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <system_error>

#include "core/cmd.h"
#include "core/config.h"
#include "core/fs.h"
#include "core/solid.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "tools/solc/solc.h"

#define BENCH_LEVEL_SOURCE BENCH_SOURCE_DIR "/tests/fixtures/server_bench.lvs"
#define BENCH_LEVEL        "server_bench.sol"
#define ATTEMPT_TICKS (SERVER_UPS * 60) // ticks of play before a restart

static char bench_scratch[] = "/tmp/tiltorama-bench.XXXXXX";

static void bench_scratch_remove(void)
{
    std::error_code ec;

    fs_quit();
    std::filesystem::remove_all(bench_scratch, ec);
}

// Starts the file system and the settings and writes the level; 1 on
// success.
static inline int bench_level_make(const char *argv0)
{
    char err[SOLC_ERROR_MAX];
    sol_file f;

    memset(&f, 0, sizeof (f));

    if (!fs_init(argv0) || mkdtemp(bench_scratch) == nullptr)
        return 0;
    atexit(bench_scratch_remove);

    if (!fs_set_write_dir(bench_scratch) || !fs_add_path(bench_scratch))
        return 0;

    if (!solc_compile_file(&f, BENCH_LEVEL_SOURCE, err))
    {
        fprintf(stderr, "%s\n", err);
        return 0;
    }

    const int ok = sol_stor(&f, BENCH_LEVEL);
    sol_free(&f);
    config_init();
    return ok;
}

// Takes every command off the queue as the client would; 1 when the attempt
// has ended.
static inline int bench_drain(void)
{
    game_command *cmd;
    int end = 0;

    while ((cmd = game_proxy_deq()) != nullptr)
    {
        if (cmd->type == CMD_STATUS)
            end = 1;
        cmd_free(cmd);
    }
    return end;
}

// A fresh attempt at the reference level, play begun, its start taken off
// the queue.
static inline void bench_attempt_start(void)
{
    game_server_init(BENCH_LEVEL, 0, 0);
    game_set_fly(0.0f, nullptr);
    bench_drain();
}

// The player steers in slow circles, so the ball rolls over the whole floor,
// against the walls and across the moving platform.
static inline void bench_steer(long n)
{
    const float t = (float) n / (float) SERVER_UPS;

    game_set_x((int) (32767.0f * sinf(t * 0.7f)));
    game_set_z((int) (32767.0f * cosf(t * 0.5f)));
    game_set_rot((n / 900) % 2 ? 1.0f : 0.0f);
}

#endif
