/*
 * Keeps the scratch directory's path in one static string, which coreio_scratch_open sets and the
 * put and get helpers put before each name, so opening comes first.
 */
#include "coreio_files.h"

#include "corefs_files.h"

static std::string scratch;     // host directory of the running test

bool coreio_scratch_open(void)
{
    scratch = scratch_fs_open();
    return !scratch.empty();
}

void coreio_scratch_close(void)
{
    fs_quit();
}

void coreio_put_bytes(const char *name, const std::string &bytes)
{
    write_host_file(scratch + "/" + name, bytes);
}

std::string coreio_get_bytes(const char *name)
{
    return read_host_file(scratch + "/" + name);
}

fs_file coreio_open_bytes(const char *name, const std::string &bytes)
{
    // The bytes must be on the host before fs_open looks the name up.
    coreio_put_bytes(name, bytes);
    return fs_open(name, "r");
}

std::string coreio_bytes(std::initializer_list<int> values)
{
    std::string s;

    for (int c : values)
        s += (char) c;

    return s;
}
