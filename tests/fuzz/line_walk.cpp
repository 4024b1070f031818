/*
 * Opens the same file three times, twice for fs_gets with room for 1 and 255 characters and once
 * for read_line, and aborts if fs_gets returns a string too long for its size.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/common.h"
#include "core/fs.h"
#include "line_walk.h"

// size must not exceed the 300 bytes of buf.
static void walk_gets(const char *path, int size)
{
    fs_file fh = fs_open(path, "r");
    char buf[300];

    if (!fh)
        return;

    while (fs_gets(buf, size, fh))
        if (strlen(buf) >= (size_t) size)
        {
            fprintf(stderr, "fs_gets stored more than its buffer\n");
            abort();
        }

    fs_close(fh);
}

static void walk_read_line(const char *path)
{
    fs_file fh = fs_open(path, "r");
    char *line;

    if (!fh)
        return;

    while (read_line(&line, fh))
    {
        (void) strlen(line);
        free(line);
    }
    fs_close(fh);
}

void line_walk(const char *path)
{
    walk_gets(path, 2);
    walk_gets(path, 256);
    walk_read_line(path);
}
