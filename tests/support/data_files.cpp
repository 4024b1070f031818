/*
 * Lists the names in a folder that end in a suffix, sorted because readdir promises no order.
 */
#include "support/data_files.h"

#include <dirent.h>
#include <string.h>

#include <algorithm>

std::vector<std::string> data_files(const std::string &dir, const char *suffix)
{
    std::vector<std::string> names;
    size_t n = strlen(suffix);

    if (DIR *dp = opendir(dir.c_str()))
    {
        while (struct dirent *e = readdir(dp))
        {
            std::string name = e->d_name;
            // Strictly longer: with the suffix ".png", "a.png" matches but a file named just
            // ".png" does not.
            if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
                names.push_back(name);
        }
        closedir(dp);
    }
    std::sort(names.begin(), names.end());
    return names;
}
