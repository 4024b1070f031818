// tiltorama-replay: plays a level through the game server from a script of
// timed inputs and writes the replay the game would have recorded.
//
//     tiltorama-replay [--data DIR] SCRIPT OUT.tlr
//
// The script format is described in README.md beside this file. The date in
// the header is the script's, else SOURCE_DATE_EPOCH, else a fixed date, so
// that builds are reproducible. Exit status 0 when the replay was written.

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_common.h"
#include "script.h"

namespace fsys = std::filesystem;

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

// Records into the replay folder of a scratch write directory beside out,
// then moves the replay to out.
static int record_to(const script *s, const char *out, script_result *res, char *err)
{
    std::error_code ec;
    fsys::path target  = fsys::absolute(out, ec);
    fsys::path scratch = target.parent_path() / (".replay-" + target.filename().string());

    fsys::remove_all(scratch, ec);
    if (!fsys::create_directories(scratch, ec) || !fs_set_write_dir(scratch.c_str()))
    {
        snprintf(err, SCRIPT_ERROR_MAX, "%s: cannot write there", out);
        return 0;
    }

    int ok = script_record(s, "replay", res, err);

    if (ok)
    {
        fsys::rename(scratch / DEMO_DIR / ("replay" DEMO_EXT), target, ec);
        if (ec)
        {
            snprintf(err, SCRIPT_ERROR_MAX, "%s: %s", out, ec.message().c_str());
            ok = 0;
        }
    }

    fsys::remove_all(scratch, ec);
    return ok;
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
    if (!s.date_given)
    {
        const char *epoch = getenv("SOURCE_DATE_EPOCH");

        if (epoch && *epoch)
            s.date = (time_t) strtoll(epoch, NULL, 10);
    }

    if (!fs_init(argv[0]) || !fs_add_path(data))
    {
        fprintf(stderr, "Failure to initialize virtual file system: %s\n", fs_error());
        return 1;
    }
    config_init();

    script_result res;
    const int ok = record_to(&s, out, &res, err);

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
