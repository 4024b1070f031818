#ifndef DIR_H
#define DIR_H

// Directory listings as arrays of dir_item, made with any list function;
// the default lists a host directory.

#include "core/array.h"

struct dir_item
{
    char *path;                     // listed directory, "/" and the name; owned by the listing
    void *data;                     // a filter's own record, never freed by the listing
};

typedef int    (*dir_filter)(dir_item *item);   // 0 drops the item
typedef char **(*dir_list_func)(const char *path);
typedef void   (*dir_free_func)(char **names);

array *dir_scan(const char *path, dir_filter filter,
                dir_list_func list_fn, dir_free_func free_fn);
void   dir_free(array *items);

char **get_dir_list(const char *path);
void   free_dir_list(char **names);
void   del_item(array *items);

#endif
