// Line readers over the entries of a ".zip" archive: the input is mounted
// as an archive and every file in it is read line by line. A corrupt entry
// must end its lines, never loop.

#include <string.h>

#include <physfs.h>

#include "core/fs.h"
#include "fuzz_common.h"
#include "line_walk.h"

static void walk_tree(const char *dir, int depth)
{
    array *items = fs_dir_scan(dir, NULL);

    if (!items)
        return;

    for (int i = 0; i < array_len(items); i++)
    {
        const char *path = ((dir_item *) array_get(items, i))->path;

        if (strncmp(path, "in.zip", 6) == 0 || strcmp(path, "in.txt") == 0)
            continue;
        line_walk(path);
        if (depth < 4)
            walk_tree(path, depth + 1);
    }
    fs_dir_free(items);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_put_file("in.zip", data, size);

    const char *archive = fuzz_host_path("in.zip");

    if (fs_add_path(archive))
    {
        walk_tree("", 0);
        PHYSFS_unmount(archive);
    }
    return 0;
}
