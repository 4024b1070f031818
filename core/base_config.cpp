#include <stdlib.h>
#include <string.h>

#include "core/base_config.h"
#include "core/common.h"
#include "core/fs.h"

// The data path is built on the heap at its full length: cutting a long base
// directory short could name some other, existing directory.
static char *data_path(const char *data_dir)
{
    const char *env = getenv("TILTORAMA_DATA");

    if (data_dir)
        return dupe_string(data_dir);
    if (env && env[0])
        return dupe_string(env);
    if (path_is_abs(CONFIG_DATA))
        return dupe_string(CONFIG_DATA);

    return concat_string(fs_base_dir(), CONFIG_DATA, (char *) NULL);
}

void config_paths(const char *data_dir)
{
    const char *base = fs_base_dir();
    char       *data = data_path(data_dir);
    char       *user = concat_string(base, CONFIG_USER, (char *) NULL);

    if (data)
        fs_add_path_with_archives(data);

    if (user && !fs_set_write_dir(user))
    {
        if (fs_set_write_dir(base) && fs_mkdir(CONFIG_USER))
            fs_set_write_dir(user);
    }

    // When the user directory could not be made, the base directory takes
    // its place for writing, and must then be searched too or this run's
    // files would never be read back.
    if (fs_get_write_dir() && strcmp(fs_get_write_dir(), base) == 0)
        fs_add_path(base);

    if (user)
        fs_add_path_with_archives(user);

    free(data);
    free(user);
}
