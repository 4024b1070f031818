/*
 * Turns the names from a list function into an array of dir_item, in the order listed. dir_scan
 * appends each item first, then pops it again if its path could not be built or the filter returns
 * 0. The name list is only borrowed and goes back to its free function before the array is
 * returned.
 */
#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include "core/common.h"
#include "core/dir.h"

array *dir_scan(const char *path, dir_filter filter,
                dir_list_func list_fn, dir_free_func free_fn)
{
    char  **names;
    array  *items;

    if (!list_fn) list_fn = get_dir_list;
    if (!free_fn) free_fn = free_dir_list;

    if (!(names = list_fn(path)))
        return NULL;

    if ((items = array_new(sizeof (dir_item))))
    {
        for (int i = 0; names[i]; i++)
        {
            dir_item *item = (dir_item *) array_add(items);

            if (!item)
                break;

            item->path = path[0] ? concat_string(path, "/", names[i], (char *) NULL)
                                 : dupe_string(names[i]);
            item->data = NULL;

            if (!item->path || (filter && !filter(item)))
                del_item(items);
        }
    }

    free_fn(names);
    return items;
}

void dir_free(array *items)
{
    while (array_len(items))
        del_item(items);

    array_free(items);
}

char **get_dir_list(const char *path)
{
    DIR           *dir;
    struct dirent *ent;
    char         **names;
    int            count = 0;

    if (!(dir = opendir(path)))
        return NULL;

    if ((names = (char **) malloc(sizeof (char *))))
    {
        names[0] = NULL;

        while ((ent = readdir(dir)))
        {
            char **grown;

            if (strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0)
                continue;

            // Room for this name and the closing null: with count 3, five slots. If it fails, the
            // old block is still valid and terminated, so the names gathered so far are returned.
            if (!(grown = (char **) realloc(names, (count + 2) * sizeof (char *))))
                break;

            names = grown;

            if ((names[count] = dupe_string(ent->d_name)))
                names[++count] = NULL;
        }
    }

    closedir(dir);
    return names;
}

void free_dir_list(char **names)
{
    if (names)
    {
        for (int i = 0; names[i]; i++)
            free(names[i]);
        free(names);
    }
}

// Removes the last item, so the array must not be empty; dir_scan relies on this to drop the item
// it just added.
void del_item(array *items)
{
    dir_item *item = (dir_item *) array_get(items, array_len(items) - 1);

    free(item->path);
    array_del(items);
}
