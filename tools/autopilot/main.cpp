// autopilot: plays a level along the route its source carries, through the
// game server and with a player's means only, and says how it ended.
//
//     autopilot [--data DIR] [--trace] [--replay OUT.tlr] SOURCE.lvs LEVEL
//
// SOURCE.lvs is the level's source on the host (it holds the route); LEVEL
// is the built level's name in the data directory (default: the build's
// data), as a set file names it. --trace prints a line per update;
// --replay writes the replay the game would have recorded of the attempt.
// Exit status 0 when the level was finished: the goal reached with its
// coins, inside its time limit.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_common.h"
#include "game/level.h"
#include "game/progress.h"
#include "pilot.h"
#include "route.h"

namespace fsys = std::filesystem;

#define REPLAY_PLAYER "Autopilot"
#define REPLAY_DATE   1717243200    // 2024-06-01T12:00:00 UTC, unless SOURCE_DATE_EPOCH says

static int usage(void)
{
    fprintf(stderr, "Usage: autopilot [--data DIR] [--trace] [--replay OUT.tlr] SOURCE.lvs LEVEL\n");
    return 2;
}

// The header of the attempt as the game writes it for a new player's
// first game in Normal mode.
static int start_replay(const char *level, const char *name)
{
    level_record  lr;
    replay_record rr;
    const char   *epoch = getenv("SOURCE_DATE_EPOCH");

    if (!level_load(level, &lr))
        return 0;

    memset(&rr, 0, sizeof (rr));
    snprintf(rr.player, sizeof (rr.player), "%s", REPLAY_PLAYER);
    snprintf(rr.shot, sizeof (rr.shot), "%s", lr.shot);
    snprintf(rr.file, sizeof (rr.file), "%s", lr.file);
    rr.date       = epoch && *epoch ? (time_t) strtoll(epoch, NULL, 10) : (time_t) REPLAY_DATE;
    rr.mode       = MODE_NORMAL;
    rr.level_time = lr.time;
    rr.goal       = lr.goal;
    rr.goal_open  = lr.goal == 0;
    rr.balls      = 2;

    return demo_record_init(name, &rr);
}

// Plays the level, recording into the replay folder of a scratch write
// directory beside out, and moves the replay to out.
static int play_recorded(const route *r, const char *level, const char *out,
                         pilot_result *res, char *err)
{
    std::error_code ec;
    fsys::path target  = fsys::absolute(out, ec);
    fsys::path scratch = target.parent_path() / (".autopilot-" + target.filename().string());

    fsys::remove_all(scratch, ec);
    if (!fsys::create_directories(scratch, ec) || !fs_set_write_dir(scratch.c_str()))
    {
        snprintf(err, PILOT_ERROR_MAX, "%s: cannot write there", out);
        return 0;
    }

    int ok = start_replay(level, "autopilot");

    if (!ok)
        snprintf(err, PILOT_ERROR_MAX, "%s: cannot start the replay of %s", out, level);
    else if ((ok = pilot_play(r, level, res, demo_file(), err)))
    {
        demo_play_stat(res->status, res->coins, res->time);
        demo_play_stop();

        fsys::rename(scratch / DEMO_DIR / ("autopilot" DEMO_EXT), target, ec);

        if (ec)
        {
            snprintf(err, PILOT_ERROR_MAX, "%s: the replay was not written", out);
            ok = 0;
        }
    }
    else
        demo_play_stop();

    fsys::remove_all(scratch, ec);
    return ok;
}

int main(int argc, char *argv[])
{
    const char *data = AUTOPILOT_DATA_DIR, *source = NULL, *level = NULL, *replay = NULL;

    for (int i = 1; i < argc; i++)
    {
        if (!strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
        else if (!strcmp(argv[i], "--replay") && i + 1 < argc)
            replay = argv[++i];
        else if (!strcmp(argv[i], "--trace"))
            pilot_trace(stdout);
        else if (argv[i][0] == '-')
            return usage();
        else if (!source)
            source = argv[i];
        else if (!level)
            level = argv[i];
        else
            return usage();
    }
    if (!source || !level)
        return usage();

    route r;
    char  err[ROUTE_ERROR_MAX > PILOT_ERROR_MAX ? ROUTE_ERROR_MAX : PILOT_ERROR_MAX];

    if (!route_load(&r, source, err))
    {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    if (!fs_init(argv[0]) || !fs_add_path(data))
    {
        fprintf(stderr, "Failure to initialize virtual file system: %s\n", fs_error());
        return 1;
    }
    config_init();

    pilot_result res;
    const int ok = replay ? play_recorded(&r, level, replay, &res, err)
                          : pilot_play(&r, level, &res, NULL, err);

    fs_quit();

    if (!ok)
    {
        fprintf(stderr, "%s\n", err);
        return 1;
    }

    char limit[32] = "no limit";

    if (res.limit > 0)
        snprintf(limit, sizeof (limit), "limit %d.%02d s", res.limit / 100, res.limit % 100);

    printf("%s: %s after %d.%02d s (%s), coins %d of %d\n", level, status_to_str(res.status),
           res.time / 100, res.time % 100, limit, res.coins, res.goal);

    if (!pilot_finished(&res))
    {
        if (res.line > 0)
            printf("%s: stopped at route line %d, ball at %.2f %.2f %.2f\n",
                   source, res.line, res.p[0], res.p[1], res.p[2]);
        else
            printf("%s: the route ended with the ball at %.2f %.2f %.2f\n",
                   source, res.p[0], res.p[1], res.p[2]);
    }
    return pilot_finished(&res) ? 0 : 1;
}
