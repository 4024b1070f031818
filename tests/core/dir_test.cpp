/*
 * Checks directory listing at two levels: get_dir_list on real files in a scratch folder, and
 * dir_scan with either the default lister or a substitute one. The substitute returns names in a
 * fixed order, which lets filtering, ordering and path joining be checked exactly. Results from
 * the host are sorted before they are compared.
 */
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/common.h"
#include "core/dir.h"
#include "support/corefs_files.h"

// A host directory has no guaranteed order, so the paths are copied out and sorted; the items keep
// the order they had.
static std::vector<std::string> sorted_paths(array *items)
{
    std::vector<std::string> paths;

    for (int i = 0; i < array_len(items); i++)
        paths.push_back(((dir_item *) array_get(items, i))->path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(Dir, HostListingSkipsDotEntriesAndNullForMissing)
{
    std::string dir = scratch_dir();
    write_host_file(dir + "/b.zip", "");
    write_host_file(dir + "/a.txt", "");
    make_host_dir(dir + "/sub");

    char **names = get_dir_list(dir.c_str());
    ASSERT_NE(names, nullptr);

    std::vector<std::string> got;
    for (int i = 0; names[i]; i++)
        got.push_back(names[i]);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string> { "a.txt", "b.zip", "sub" }));
    free_dir_list(names);
    free_dir_list(NULL);

    EXPECT_EQ(get_dir_list((dir + "/missing").c_str()), nullptr);
    EXPECT_EQ(dir_scan((dir + "/missing").c_str(), NULL, NULL, NULL), nullptr);

    array *items = dir_scan(dir.c_str(), NULL, NULL, NULL);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(sorted_paths(items),
              (std::vector<std::string> { dir + "/a.txt", dir + "/b.zip", dir + "/sub" }));
    dir_free(items);
}

static char **fixed_list(const char *)
{
    static const char *names[] = { "one", "two.tlr", "three.tlr", NULL };
    // Four zeroed slots for three names leave the last one NULL, which ends the list.
    char **copy = (char **) calloc(4, sizeof (char *));

    for (int i = 0; names[i]; i++)
        copy[i] = dupe_string(names[i]);
    return copy;
}

static int drop_one(dir_item *item)
{
    // Nonzero keeps an item, so only "one" is dropped and two of the three names remain.
    return strcmp(item->path, "one") != 0;
}

TEST(Dir, ScanKeepsListOrderFiltersAndUsesBareNamesForTheEmptyPath)
{
    array *items = dir_scan("", drop_one, fixed_list, NULL);

    ASSERT_NE(items, nullptr);
    ASSERT_EQ(array_len(items), 2);
    EXPECT_STREQ(((dir_item *) array_get(items, 0))->path, "two.tlr");
    EXPECT_STREQ(((dir_item *) array_get(items, 1))->path, "three.tlr");
    EXPECT_EQ(((dir_item *) array_get(items, 0))->data, nullptr);

    del_item(items);
    EXPECT_EQ(array_len(items), 1);
    dir_free(items);

    // Without a filter all three names stay, and a non-empty path is joined to them with a slash.
    items = dir_scan("Replays", NULL, fixed_list, NULL);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(((dir_item *) array_get(items, 2))->path, "Replays/three.tlr");
    dir_free(items);
}
