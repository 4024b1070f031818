// tiltorama-replay: plays a level through the game server from a script of
// timed inputs and writes the replay the game would have recorded.
//
//     tiltorama-replay [--data DIR] SCRIPT OUT.tlr
//
// The script format is described in README.md beside this file. The date in
// the header is the script's, else SOURCE_DATE_EPOCH, else a fixed date, so
// that builds are reproducible. Exit status 0 when the replay was written.

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "game/game_common.h"
#include "script.h"

static int usage(void)
{
    fprintf(stderr, "Usage: tiltorama-replay [--data DIR] SCRIPT OUT.tlr\n");
    return 2;
}

static bool read_text(const char *path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;

    if (!in)
        return false;
    ss << in.rdbuf();
    *text = ss.str();
    return true;
}

int main(int argc, char *argv[])
{
    const char *data = REPLAY_DATA_DIR, *path = NULL, *out = NULL;

    for (int i = 1; i < argc; i++)
    {
        if (std::string(argv[i]) == "--data" && i + 1 < argc)
            data = argv[++i];
        else if (argv[i][0] == '-')
            return usage();
        else if (!path)
            path = argv[i];
        else if (!out)
            out = argv[i];
        else
            return usage();
    }
    if (!path || !out)
        return usage();

    std::string text;
    script      s;
    char        err[SCRIPT_ERROR_MAX];

    if (!read_text(path, &text))
    {
        fprintf(stderr, "%s: cannot be read\n", path);
        return 1;
    }
    if (!script_parse(&s, text.c_str(), path, err))
    {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    script_date_from_env(&s);

    if (!fs_init(argv[0]) || !fs_add_path(data))
    {
        fprintf(stderr, "Failure to initialize virtual file system: %s\n", fs_error());
        return 1;
    }
    config_init();

    script_result res;
    const int ok = script_record_file(&s, out, &res, err);

    fs_quit();

    if (!ok)
    {
        fprintf(stderr, "%s\n", err);
        return 1;
    }

    printf("%s: %s after %d.%02d s, coins %d, %d updates of play\n", s.level.c_str(),
           status_to_str(res.status),
           res.time / 100, res.time % 100, res.coins, res.updates);
    return 0;
}
