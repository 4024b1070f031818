// autopilot: plays a level along the route its source carries, through the
// game server and with a player's means only, and says how it ended.
//
//     autopilot [--data DIR] [--trace] SOURCE.lvs LEVEL
//
// SOURCE.lvs is the level's source on the host (it holds the route); LEVEL
// is the built level's name in the data directory (default: the build's
// data), as a set file names it. --trace prints a line per update. Exit status 0 when the level was finished:
// the goal reached with its coins, inside its time limit.

#include <stdio.h>
#include <string.h>

#include "core/config.h"
#include "core/fs.h"
#include "game/game_common.h"
#include "pilot.h"
#include "route.h"

static int usage(void)
{
    fprintf(stderr, "Usage: autopilot [--data DIR] [--trace] SOURCE.lvs LEVEL\n");
    return 2;
}

int main(int argc, char *argv[])
{
    const char *data = AUTOPILOT_DATA_DIR, *source = NULL, *level = NULL;

    for (int i = 1; i < argc; i++)
    {
        if (!strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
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

    if (!pilot_play(&r, level, &res, NULL, NULL, err))
    {
        fprintf(stderr, "%s\n", err);
        fs_quit();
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

    fs_quit();
    return pilot_finished(&res) ? 0 : 1;
}
