// autopilot: plays a level along the route its source carries, through the
// game server and with a player's means only, and says how it ended.
//
//     autopilot [--data DIR] [--trace] [--replay OUT.tlr] SOURCE.lvs LEVEL
//
// SOURCE.lvs is the level's source on the host (it holds the route); LEVEL
// is the built level's name in the data directory (default: the build's
// data), as a set file names it. --trace prints a line per update;
// --replay writes the replay the game would have recorded of the attempt,
// made by the replay maker from the inputs the autopilot gave.
// Exit status 0 when the level was finished: the goal reached with its
// coins, inside its time limit, or the clock run out after the last step
// for a route that asks to end so.

#include <stdio.h>
#include <string.h>

#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "game/game_common.h"
#include "pilot.h"
#include "route.h"
#include "script.h"

static int usage(void)
{
    fprintf(stderr, "Usage: autopilot [--data DIR] [--trace] [--replay OUT.tlr] SOURCE.lvs LEVEL\n");
    return 2;
}

// Plays the level, writing its inputs down as a replay script, and has the
// replay maker record the script as the replay the game would have written.
// The recording must repeat the attempt update for update.
static int play_recorded(const route *r, const char *level, const char *out,
                         pilot_result *res, char *err)
{
    script s;
    script_result sr;
    const std::string head = std::string("level ") + level + "\n";

    if (!script_parse(&s, head.c_str(), "autopilot", err) || !pilot_play(r, level, res, &s, err))
        return 0;

    script_date_from_env(&s);

    if (!script_record_file(&s, out, &sr, err))
        return 0;

    if (sr.status != res->status || sr.coins != res->coins || sr.updates != res->updates)
    {
        snprintf(err, PILOT_ERROR_MAX, "%s: the recording does not repeat the attempt", out);
        return 0;
    }
    return 1;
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
