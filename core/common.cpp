/*
 * Handles paths, heap strings, random numbers, dates and host files with the C library alone. The
 * path functions cut their input to fit through copy_bounded and work on that copy, so the
 * caller's text stays untouched. The file-level buffers make their results short-lived and unfit
 * for use from several threads.
 */
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "core/common.h"

static char dir_name_buf[DIR_NAME_SIZE];        // result of dir_name
static char base_name_buf[BASE_NAME_SIZE];      // result of base_name
static char path_resolve_buf[PATH_RESOLVE_SIZE]; // result of path_resolve
static char date_buf[DATE_STR_SIZE];            // result of date_to_str

int path_is_sep(int c)
{
    return c == '/' ? 1 : 0;
}

int path_is_abs(const char *path)
{
    return path_is_sep(path[0]);
}

// Cuts a source that is too long and terminates the result either way. The size must be at least
// 1, since size - 1 would wrap at 0.
static void copy_bounded(char *dst, const char *src, size_t size)
{
    size_t n = strnlen(src, size - 1);

    memcpy(dst, src, n);
    dst[n] = 0;
}

const char *dir_name(const char *path)
{
    char *sep;

    copy_bounded(dir_name_buf, path, sizeof (dir_name_buf));

    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
    if (!(sep = strrchr(dir_name_buf, '/')))
        return ".";
    if (sep == dir_name_buf)
        return "/";

    *sep = 0;
    return dir_name_buf;
}

const char *base_name(const char *path, const char *suffix)
{
    const char *sep;

    if (!path)
        return NULL;

    sep = strrchr(path, '/');
    copy_bounded(base_name_buf, sep ? sep + 1 : path, sizeof (base_name_buf));

    if (suffix)
    {
        size_t n = strlen(base_name_buf);
        size_t m = strlen(suffix);

        // With suffix ".sol", "maps/easy.sol" gives "easy"; a name equal to the suffix becomes
        // empty.
        if (n >= m && memcmp(base_name_buf + n - m, suffix, m) == 0)
            base_name_buf[n - m] = 0;
    }
    return base_name_buf;
}

// A relative path is taken from the directory holding base: "a/b.txt" and "c.png" give "a/c.png".
// This overwrites dir_name's buffer too.
const char *path_resolve(const char *base, const char *path)
{
    if (path_is_abs(path))
        copy_bounded(path_resolve_buf, path, sizeof (path_resolve_buf));
    else
        snprintf(path_resolve_buf, sizeof (path_resolve_buf), "%s/%s",
                 dir_name(base), path);
    return path_resolve_buf;
}

char *strip_newline(char *text)
{
    size_t n = strlen(text);

    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
        text[--n] = 0;
    return text;
}

char *dupe_string(const char *text)
{
    char *copy;

    if (!text)
        return NULL;

    if ((copy = (char *) malloc(strlen(text) + 1)))
        strcpy(copy, text);
    return copy;
}

// The arguments must end with a null pointer, which stops the loop.
char *concat_string(const char *first, ...)
{
    char   *full;
    size_t  len;
    va_list ap;

    if (!(full = dupe_string(first)))
        return NULL;

    len = strlen(full);

    va_start(ap, first);
    for (const char *next; (next = va_arg(ap, const char *)); )
    {
        size_t n = strlen(next);
        char  *grown;

        // A failed realloc leaves the old block allocated, so it is freed here.
        if (!(grown = (char *) realloc(full, len + n + 1)))
        {
            free(full);
            full = NULL;
            break;
        }
        full = grown;
        memcpy(full + len, next, n + 1);
        len += n;
    }
    va_end(ap);

    return full;
}

char *trunc_string(const char *src, char *dst, int size)
{
    if (size <= 0)
        return dst;

    dst[size - 1] = 0;
    strncpy(dst, src, size);

    // strncpy pads a short source with zeros, so a nonzero last byte means the text did not fit.
    // With size 8, "abcdefghij" becomes "abcd...".
    if (dst[size - 1] != 0)
    {
        if (size >= 4)
            strcpy(dst + size - 4, "...");
        else
            dst[size - 1] = 0;
    }
    return dst;
}

int rand_between(int low, int high)
{
    // The 64-bit count keeps high - low + 1 from overflowing.
    long long n = (long long) high - low + 1;

    if (n <= 0)
        return low;

    // For 1 to 6 the divisor is 357913942, so the largest quotient is 5 and the result stays
    // within 6.
    return low + (int) (rand() / (2147483647LL / n + 1));
}

const char *date_to_str(time_t t)
{
    struct tm *tm = localtime(&t);

    date_buf[0] = 0;

    // strftime leaves the buffer undefined when the text does not fit, such as a five-digit year.
    if (!tm || !strftime(date_buf, sizeof (date_buf), "%Y-%m-%d %H:%M:%S", tm))
        date_buf[0] = 0;

    return date_buf;
}

// The host converts a UTC broken-down time itself; shifting by the local
// offset field by field goes wrong whenever local and UTC dates fall in
// different months.
time_t make_time_from_utc(struct tm *tm)
{
    return timegm(tm);
}

int file_rename(const char *src, const char *dst)
{
    return rename(src, dst);
}

// A file that cannot be opened for reading counts as absent.
int file_exists(const char *path)
{
    FILE *fp;

    if ((fp = fopen(path, "r")))
    {
        fclose(fp);
        return 1;
    }
    return 0;
}

// Copies from the current position of each stream and leaves both open.
void file_copy(FILE *from, FILE *to)
{
    char   buf[256];
    size_t n;

    while ((n = fread(buf, 1, sizeof (buf), from)) > 0)
        fwrite(buf, 1, n, to);
}
