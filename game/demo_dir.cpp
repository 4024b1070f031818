#include "game/demo_dir.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/common.h"
#include "core/dir.h"
#include "core/fs.h"
#include "game/demo.h"

#define DEMO_NUMBER   3             // bytes of the number suffix, "_01" to "_99"

static char name_buf[DEMO_NAME_MAX + 1];        // result of demo_format_name

// The file of replay name, or 0 when the name cannot have one.
static int demo_path(char path[DEMO_PATH_SIZE], const char *name)
{
    if (!name || strlen(name) > DEMO_NAME_MAX)
        return 0;

    snprintf(path, DEMO_PATH_SIZE, DEMO_DIR "/%s" DEMO_EXT, name);
    return 1;
}

int demo_exists(const char *name)
{
    char path[DEMO_PATH_SIZE];

    return demo_path(path, name) && fs_exists(path);
}

// A replay of the last attempt that can be renamed: one being recorded
// now, or one in the user directory (a copy elsewhere on the search path
// would be listed but could not be saved). A "Last" replay left by an
// earlier attempt, when the latest one was not recorded whole, is not the
// attempt the player means.
int demo_saved(void)
{
    char  path[DEMO_PATH_SIZE];
    char *host;
    int   found = 0;

    if (demo_file())
        return 1;

    if (demo_play_lost() || !demo_path(path, DEMO_LAST) || !fs_get_write_dir())
        return 0;

    if ((host = concat_string(fs_get_write_dir(), "/", path, (char *) NULL)))
    {
        found = file_exists(host);
        free(host);
    }
    return found;
}

// A name that stays one file inside the replay folder.
static int name_valid(const char *name)
{
    return name && name[0] && strlen(name) <= DEMO_SAVE_NAME_MAX && !strpbrk(name, "/\\:");
}

int demo_rename(const char *name)
{
    char src[DEMO_PATH_SIZE], dst[DEMO_PATH_SIZE];

    if (!name_valid(name) || strcmp(name, DEMO_LAST) == 0 || !demo_saved() || demo_file())
        return 0;

    demo_path(src, DEMO_LAST);
    demo_path(dst, name);

    return fs_rename(src, dst) == 0;
}

static int is_continuation(char c)
{
    return ((unsigned char) c & 0xC0) == 0x80;
}

// Appends text to the name built so far, as far as the room allows and
// never half a character, and moves *at past it; characters that would
// make the name a path become "_".
static void append(int *at, int room, const char *text)
{
    int n = 0;

    if (!text)
        return;

    while (text[n] && *at + n < room)
        n++;

    // Cut before a character that does not fit whole.
    if (text[n] && is_continuation(text[n]))
        while (n > 0 && is_continuation(text[n]))
            n--;

    for (int i = 0; i < n; i++)
    {
        char c = text[i];
        name_buf[*at + i] = (c == '/' || c == '\\' || c == ':') ? '_' : c;
    }
    *at += n;
    name_buf[*at] = 0;
}

const char *demo_format_name(const char *pattern, const char *set, const char *level)
{
    const int room = DEMO_SAVE_NAME_MAX;
    int at = 0;

    if (!pattern)
        return NULL;

    memset(name_buf, 0, sizeof (name_buf));

    for (const char *p = pattern; *p && at < room; p++)
    {
        char one[2] = {*p, 0};

        if (*p != '%')
        {
            append(&at, room, one);
            continue;
        }

        switch (*++p)
        {
        case 's': append(&at, room, set);   break;
        case 'l': append(&at, room, level); break;
        case '%': append(&at, room, "%");   break;

        case 0:
            fprintf(stderr, "Missing format character in replay name\n");
            p--;
            break;

        default:
            fprintf(stderr, "Invalid format character in replay name: \"%%%c\"\n", *p);
            while (is_continuation(p[1]))
                p++;
            break;
        }
    }

    // The number goes at the end, or over the end of a name too long for it.
    if (at > room - DEMO_NUMBER)
    {
        at = room - DEMO_NUMBER;
        while (at > 0 && is_continuation(name_buf[at]))
            at--;
    }

    for (int n = 1; n <= 99; n++)
    {
        snprintf(name_buf + at, sizeof (name_buf) - at, "_%02d", n);

        if (!demo_exists(name_buf))
            break;
    }
    return name_buf;
}

static int scan_item(dir_item *item)
{
    // A recording still in progress, or one a crash left.
    size_t n = strlen(item->path), t = strlen(FS_TEMP_SUFFIX);

    if (n >= t && strcmp(item->path + n - t, FS_TEMP_SUFFIX) == 0)
        return 0;

    return (item->data = demo_load(item->path)) != NULL;
}

array *demo_dir_scan(void)
{
    array *items = fs_dir_scan(DEMO_DIR, scan_item);

    return items ? items : array_new(sizeof (dir_item));
}

void demo_dir_free(array *items)
{
    if (!items)
        return;

    for (int i = 0; i < array_len(items); i++)
    {
        dir_item *item = (dir_item *) array_get(items, i);

        demo_free((replay_record *) item->data);
        item->data = NULL;
    }
    fs_dir_free(items);
}

const replay_record *demo_dir_replay(array *items, int i)
{
    if (!items || i < 0 || i >= array_len(items))
        return NULL;
    return (const replay_record *) ((dir_item *) array_get(items, i))->data;
}
