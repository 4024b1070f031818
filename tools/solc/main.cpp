// solc: builds a level file (".sol") from a level source.
//
//     solc SOURCE OUTPUT
//
// On an error in the source it prints "file:line: message" and writes
// nothing. The output is written through the game's own file system and
// loaded back with the game's loader before solc reports success.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "core/fs.h"
#include "core/solid.h"
#include "solc.h"

// Makes the directory and its missing parents on the host.
static bool make_dirs(const std::string &dir)
{
    struct stat st;

    if (dir.empty() || stat(dir.c_str(), &st) == 0)
        return dir.empty() || S_ISDIR(st.st_mode);

    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash)))
        return false;

    // Several builds of the same folder run side by side: one that lost the
    // race to make it finds it made.
    if (mkdir(dir.c_str(), 0755) == 0)
        return true;
    return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static int write_level(sol_file *fp, const char *argv0, const std::string &out)
{
    size_t      slash = out.find_last_of('/');
    std::string dir   = slash == std::string::npos ? "." : out.substr(0, slash);
    std::string name  = slash == std::string::npos ? out : out.substr(slash + 1);
    sol_file    back  = {};
    int         ok    = 0;

    if (dir.empty())
        dir = "/";

    if (!make_dirs(dir))
    {
        fprintf(stderr, "%s: cannot make directory %s\n", out.c_str(), dir.c_str());
        return 0;
    }
    if (!fs_init(argv0) || !fs_set_write_dir(dir.c_str()) || !fs_add_path(dir.c_str()))
    {
        fprintf(stderr, "%s: cannot open directory %s\n", out.c_str(), dir.c_str());
        fs_quit();
        return 0;
    }

    if (!sol_stor(fp, name.c_str()))
        fprintf(stderr, "%s: cannot be written\n", out.c_str());
    else if (!sol_load_only_file(&back, name.c_str()))
        fprintf(stderr, "%s: the level written does not load back\n", out.c_str());
    else
        ok = 1;

    sol_free(&back);
    if (!ok)
        fs_remove(name.c_str());
    fs_quit();
    return ok;
}

int main(int argc, char *argv[])
{
    sol_file f;
    char     err[SOLC_ERROR_MAX];

    if (argc != 3)
    {
        fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    if (!solc_compile_file(&f, argv[1], err))
    {
        fprintf(stderr, "%s\n", err);
        return 1;
    }

    int ok = write_level(&f, argv[0], argv[2]);
    sol_free(&f);
    return ok ? 0 : 1;
}
