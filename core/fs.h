#ifndef FS_H
#define FS_H

// The virtual file system: one read-only tree merged from a search path of
// directories and ".zip" archives, and one write directory. Every file the
// game reads or writes goes through here. Results follow stdio, not 1 and 0,
// except fs_seek's (below).
// fs_eof is also true once a read came back short (a damaged archive entry
// never reaches its end), until the next successful seek. fs_rename works
// inside the write directory only: it refuses "..", absolute paths, "\\" and
// ":" and returns -1 for them or when no write directory is set. A listing of
// a directory that does not exist is null.
// fs_close always releases the handle and its file: 1 when everything
// written reached the file, 0 when some of it did not (a full disk) or the
// file would not close.

#include "core/array.h"
#include "core/dir.h"

struct fs_file_s;
typedef fs_file_s *fs_file;

fs_file fs_open(const char *path, const char *mode);
int     fs_close(fs_file fh);
int     fs_read(void *data, int size, int count, fs_file fh);
int     fs_write(const void *data, int size, int count, fs_file fh);
int     fs_getc(fs_file fh);
int     fs_putc(int c, fs_file fh);
int     fs_puts(const char *src, fs_file fh);
char   *fs_gets(char *dst, int count, fs_file fh);

// One whole line of any length, without its newline: 1 with *line a heap
// string the caller frees, 0 at the end of the file (or when nothing more
// can be read) with *line null.
int     read_line(char **line, fs_file fh);
int     fs_printf(fs_file fh, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Moves to offset from the start (whence 0), from here (1) or from the end
// (2); any other whence means the start. 1 when the move was made, 0 when it
// was not: a target before the start, a position or length the file cannot
// tell, or a move the file refuses. A failed seek leaves the position as it
// was.
int     fs_seek(fs_file fh, int offset, int whence);
int     fs_tell(fs_file fh);
int     fs_length(fs_file fh);
int     fs_eof(fs_file fh);
int     fs_flush(fs_file fh);

// Whole-file writes that never leave the target half-written, even when the
// program dies mid-way: fs_open_temp opens a temporary file beside path in
// the write directory (path + ".tmp"); fs_commit flushes and closes it and,
// only when every write succeeded, renames it over path and returns 1. On
// failure it returns 0, removes the temporary file and leaves path as it
// was. Either way the handle and its file are released, so a save that
// fails holds neither a descriptor nor disk space afterwards. Closing a
// temporary handle with fs_close instead abandons it. Paths that could
// leave the write directory are refused (null).
fs_file fs_open_temp(const char *path);
int     fs_commit(fs_file fh);

#define FS_TEMP_SUFFIX ".tmp"

// 1 when the file path of the write directory was last written after the
// file than (or than is not there), 0 when it was not or path is not there.
int     fs_newer(const char *path, const char *than);

void   *fs_load(const char *path, int *size);
int     fs_exists(const char *path);
int     fs_remove(const char *path);
int     fs_mkdir(const char *path);
int     fs_rename(const char *src, const char *dst);
array  *fs_dir_scan(const char *path, dir_filter filter);
void    fs_dir_free(array *items);

// fs_init on a running file system starts it afresh: every mount, the write
// directory and every open handle of the earlier start are gone.
int         fs_init(const char *argv0);
int         fs_quit(void);
const char *fs_error(void);
const char *fs_base_dir(void);
int         fs_set_write_dir(const char *path);
const char *fs_get_write_dir(void);
int         fs_add_path(const char *path);
// Takes a directory or archive added before off the search path; 1 on success.
int         fs_remove_path(const char *path);
// Mounts the directory's ".zip" archives, then the directory; an archive
// that does not mount is named on the error stream and passed over.
int         fs_add_path_with_archives(const char *path);

#endif
