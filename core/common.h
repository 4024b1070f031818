#ifndef COMMON_H
#define COMMON_H

// Small helpers every subsystem uses: paths, heap strings, bounded random
// numbers, dates and the host's file functions. They need no other module
// (whole lines of a virtual file are read with fs.h's read_line).
// dir_name, base_name, path_resolve and date_to_str return static buffers
// that the next call of the same function overwrites; the heap strings of
// dupe_string and concat_string belong to the caller. Paths use "/" as their
// only separator.

#include <stdio.h>
#include <time.h>

#define DIR_NAME_SIZE     256
#define BASE_NAME_SIZE    256
#define PATH_RESOLVE_SIZE 512
#define DATE_STR_SIZE      20

int         path_is_sep(int c);
int         path_is_abs(const char *path);
const char *dir_name(const char *path);
const char *base_name(const char *path, const char *suffix);
const char *path_resolve(const char *base, const char *path);

char *strip_newline(char *text);
char *dupe_string(const char *text);
char *concat_string(const char *first, ...) __attribute__((sentinel));
char *trunc_string(const char *src, char *dst, int size);

int rand_between(int low, int high);

// Local time as "YYYY-MM-DD HH:MM:SS"; the empty text when the time cannot
// be shown.
const char *date_to_str(time_t t);
time_t      make_time_from_utc(struct tm *tm);

int  file_rename(const char *src, const char *dst);
int  file_exists(const char *path);
void file_copy(FILE *from, FILE *to);

#endif
