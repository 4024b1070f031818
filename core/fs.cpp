#include <fcntl.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <physfs.h>

#include "core/common.h"
#include "core/fs.h"

#define FS_BUFFER_SIZE 8192

// Write handles buffer here, not in PhysicsFS: PhysicsFS keeps a handle
// open for good when the flush inside its close fails, and takes a flush
// that the disk cut short for a whole one. With the bytes kept here, every
// short write is seen, and a close has nothing left that could fail.
struct fs_file_s
{
    PHYSFS_File *file;
    int          stuck;             // a read came back short since the last seek
    int          failed;            // a write, putc or flush fell short
    char        *pend;              // write handles: bytes not yet handed to PhysicsFS
    int          pend_n;            // how many of them
    char        *target;            // temporary handles: the path fs_commit renames to
    char        *temp;              // temporary handles: the temporary file's own path
};

static fs_file fs_wrap(PHYSFS_File *file, int writing)
{
    fs_file fh;

    if (!file)
        return NULL;

    if (!(fh = (fs_file) calloc(1, sizeof (*fh))) ||
        (writing && !(fh->pend = (char *) malloc(FS_BUFFER_SIZE))))
    {
        free(fh);
        PHYSFS_close(file);
        return NULL;
    }

    fh->file = file;
    if (!writing)
        PHYSFS_setBuffer(file, FS_BUFFER_SIZE);
    return fh;
}

fs_file fs_open(const char *path, const char *mode)
{
    PHYSFS_File *file = NULL;

    if (mode[0] == 'r')
        file = PHYSFS_openRead(path);
    else if (mode[0] == 'w')
        file = mode[1] == '+' ? PHYSFS_openAppend(path) : PHYSFS_openWrite(path);

    return fs_wrap(file, mode[0] == 'w');
}

static void fs_free(fs_file fh)
{
    free(fh->pend);
    free(fh->target);
    free(fh->temp);
    free(fh);
}

// Hands the buffered bytes to PhysicsFS: 1 when all of them went. Bytes
// the disk refused are dropped, and the handle is marked as failed.
static int fs_drain(fs_file fh)
{
    PHYSFS_sint64 put;
    int           n = fh->pend_n;

    if (n == 0)
        return 1;

    fh->pend_n = 0;
    put = PHYSFS_writeBytes(fh->file, fh->pend, n);

    if (put != n)
    {
        fh->failed = 1;
        return 0;
    }
    return 1;
}

// Nothing is left to flush, so only the sync of a close can fail; a sync
// error is reported once, and a second try closes the file.
static int fs_release(fs_file fh)
{
    for (int tries = 0; tries < 3; tries++)
        if (PHYSFS_close(fh->file))
            return 1;
    return 0;
}

int fs_close(fs_file fh)
{
    int ok;

    // Closing a temporary handle without committing it abandons the file.
    if (fh->temp)
        fh->pend_n = 0;

    ok = fs_drain(fh);
    ok = fs_release(fh) && ok;

    if (fh->temp)
        PHYSFS_delete(fh->temp);

    fs_free(fh);
    return ok;
}

int fs_read(void *data, int size, int count, fs_file fh)
{
    PHYSFS_sint64 want, got;

    if (size <= 0 || count <= 0)
        return 0;

    want = (PHYSFS_sint64) size * count;
    got  = PHYSFS_readBytes(fh->file, data, want);

    if (got < want)
        fh->stuck = 1;
    if (got < 0)
        return -1;

    return (int) (got / size);
}

int fs_write(const void *data, int size, int count, fs_file fh)
{
    PHYSFS_sint64 want, put;

    if (size <= 0 || count <= 0)
        return 0;

    want = (PHYSFS_sint64) size * count;

    if (fh->pend)
    {
        if (fh->pend_n + want > FS_BUFFER_SIZE && !fs_drain(fh))
            return -1;

        if (fh->pend_n + want <= FS_BUFFER_SIZE)
        {
            memcpy(fh->pend + fh->pend_n, data, (size_t) want);
            fh->pend_n += (int) want;
            return count;
        }
    }

    put = PHYSFS_writeBytes(fh->file, data, want);

    if (put < want)
        fh->failed = 1;
    if (put < 0)
        return -1;

    return (int) (put / size);
}

int fs_getc(fs_file fh)
{
    unsigned char c;

    if (PHYSFS_readBytes(fh->file, &c, 1) != 1)
    {
        fh->stuck = 1;
        return -1;
    }
    return c;
}

int fs_putc(int c, fs_file fh)
{
    unsigned char b = (unsigned char) c;

    return fs_write(&b, 1, 1, fh) == 1 ? b : -1;
}

int fs_puts(const char *src, fs_file fh)
{
    for (; *src; src++)
        if (fs_putc(*src, fh) < 0)
            return -1;
    return 0;
}

// A first read that fails with nothing stored ends the text: a damaged
// archive entry reads nothing for ever without reaching its end, and an empty
// text there would keep line readers spinning.
char *fs_gets(char *dst, int count, fs_file fh)
{
    int i = 0;
    int c = 0;

    if (count <= 0 || fs_eof(fh))
        return NULL;

    while (count > 1)
    {
        if ((c = fs_getc(fh)) < 0)
            break;
        if (c == '\r')
            continue;

        dst[i++] = (char) c;
        count--;

        if (c == '\n')
            break;
    }

    if (i == 0 && c < 0)
        return NULL;

    dst[i] = 0;
    return dst;
}

// The pieces are gathered in one growing string rather than joined again for
// every piece, so that an enormous line costs linear, not quadratic, time.
int read_line(char **line, fs_file fh)
{
    char        piece[256];
    std::string text;
    int         got = 0;

    *line = NULL;

    while (fs_gets(piece, sizeof (piece), fh))
    {
        size_t n = strlen(piece);

        got = 1;
        text.append(piece, n);

        if (n > 0 && piece[n - 1] == '\n')
            break;
    }

    if (!got)
        return 0;

    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();

    *line = dupe_string(text.c_str());
    return 1;
}

int fs_printf(fs_file fh, const char *fmt, ...)
{
    va_list ap, aq;
    char   *text;
    int     len, done = 0;

    va_start(ap, fmt);
    va_copy(aq, ap);
    len = vsnprintf(NULL, 0, fmt, ap);
    va_end(ap);

    if (len < 0 || !(text = (char *) malloc((size_t) len + 1)))
    {
        va_end(aq);
        return 0;
    }

    vsnprintf(text, (size_t) len + 1, fmt, aq);
    va_end(aq);

    for (const char *p = text, *end = text + len; p < end; )
    {
        const char *nl  = (const char *) memchr(p, '\n', end - p);
        int         run = (int) ((nl ? nl : end) - p);

        if (run > 0)
        {
            if (fs_write(p, 1, run, fh) != run)
                break;
            done += run;
        }
        if (!nl)
            break;
        if (fs_puts("\n", fh) < 0)
            break;

        done += 1;
        p = nl + 1;
    }

    free(text);
    return done;
}

// PhysicsFS moves a buffered handle even when a seek fails, so a failed seek
// puts the handle back where it was and reports the failure.
int fs_seek(fs_file fh, int offset, int whence)
{
    PHYSFS_sint64 here, target;

    if (!fs_drain(fh))
        return 0;

    here = PHYSFS_tell(fh->file);

    // A file that cannot tell where it is (a pipe) could not be put back
    // after a failed move, and PhysicsFS drops its buffer on any attempt.
    if (here < 0)
        return 0;

    switch (whence)
    {
    case 0:
        target = offset;
        break;
    case 1:
        target = here + offset;
        break;
    case 2:
        if ((target = PHYSFS_fileLength(fh->file)) < 0)
            return 0;
        target += offset;
        break;
    default:
        target = 0;
        break;
    }

    if (target >= 0 && PHYSFS_seek(fh->file, (PHYSFS_uint64) target))
    {
        fh->stuck = 0;
        return 1;
    }

    if (PHYSFS_tell(fh->file) != here)
        PHYSFS_seek(fh->file, (PHYSFS_uint64) here);

    return 0;
}

static int fs_int(PHYSFS_sint64 n)
{
    return n < 0 || n > INT32_MAX ? -1 : (int) n;
}

int fs_tell(fs_file fh)
{
    PHYSFS_sint64 here = PHYSFS_tell(fh->file);

    return fs_int(here < 0 ? here : here + fh->pend_n);
}

int fs_length(fs_file fh)
{
    PHYSFS_sint64 length = PHYSFS_fileLength(fh->file);
    PHYSFS_sint64 end    = PHYSFS_tell(fh->file) + fh->pend_n;

    if (length >= 0 && fh->pend_n > 0 && end > length)
        length = end;

    return fs_int(length);
}

int fs_eof(fs_file fh)
{
    return fh->stuck || PHYSFS_eof(fh->file);
}

int fs_flush(fs_file fh)
{
    if (!fs_drain(fh) || !PHYSFS_flush(fh->file))
    {
        fh->failed = 1;
        return 0;
    }
    return 1;
}

void *fs_load(const char *path, int *size)
{
    fs_file fh;
    void   *data = NULL;

    if (!(fh = fs_open(path, "r")))
        return NULL;

    if ((*size = fs_length(fh)) > 0)
    {
        if ((data = malloc(*size)) && fs_read(data, *size, 1, fh) != 1)
        {
            free(data);
            data  = NULL;
            *size = 0;
        }
    }

    fs_close(fh);
    return data;
}

int fs_exists(const char *path)
{
    return PHYSFS_exists(path);
}

int fs_remove(const char *path)
{
    return PHYSFS_delete(path);
}

int fs_mkdir(const char *path)
{
    return PHYSFS_mkdir(path);
}

// Names reach the host unchecked by PhysicsFS here, so anything that could
// leave the write directory is refused: parent segments, absolute paths and
// the separators of other systems.
static int fs_safe_name(const char *name)
{
    if (!name || !name[0] || path_is_abs(name) || strpbrk(name, "\\:"))
        return 0;

    for (const char *seg = name; seg; )
    {
        const char *end = strchr(seg, '/');
        size_t      len = end ? (size_t) (end - seg) : strlen(seg);

        if (len == 2 && seg[0] == '.' && seg[1] == '.')
            return 0;

        seg = end ? end + 1 : NULL;
    }
    return 1;
}

static char *fs_host_path(const char *name)
{
    const char *dir = PHYSFS_getWriteDir();

    return dir ? concat_string(dir, "/", name, (char *) NULL) : NULL;
}

int fs_rename(const char *src, const char *dst)
{
    char *from, *to;
    int   result = -1;

    if (!fs_safe_name(src) || !fs_safe_name(dst))
        return -1;

    from = fs_host_path(src);
    to   = fs_host_path(dst);

    if (from && to)
        result = file_rename(from, to);

    free(from);
    free(to);
    return result;
}

fs_file fs_open_temp(const char *path)
{
    char   *temp;
    fs_file fh = NULL;

    if (!fs_safe_name(path))
        return NULL;

    if (!(temp = concat_string(path, FS_TEMP_SUFFIX, (char *) NULL)))
        return NULL;

    if ((fh = fs_wrap(PHYSFS_openWrite(temp), 1)))
    {
        fh->temp   = temp;
        fh->target = dupe_string(path);

        if (!fh->target)
        {
            fs_close(fh);
            return NULL;
        }
    }
    else free(temp);

    return fh;
}

// The data must be on the disk before the new name points at it, or a crash
// soon after the rename could leave an empty file in place of the old one.
static int fs_sync(const char *name)
{
    char *host;
    int   fd, ok = 0;

    if ((host = fs_host_path(name)))
    {
        if ((fd = open(host, O_RDONLY)) >= 0)
        {
            ok = fsync(fd) == 0;
            close(fd);
        }
        free(host);
    }
    return ok;
}

int fs_commit(fs_file fh)
{
    int ok;

    if (!fh->temp)
    {
        fs_close(fh);
        return 0;
    }

    ok = fs_drain(fh) && !fh->failed;
    ok = fs_release(fh) && ok;
    ok = ok && fs_sync(fh->temp) && fs_rename(fh->temp, fh->target) == 0;

    if (!ok)
        PHYSFS_delete(fh->temp);

    fs_free(fh);
    return ok;
}

static int fs_mtime(const char *name, struct timespec *t)
{
    struct stat st;
    char       *host;
    int         ok = 0;

    if (fs_safe_name(name) && (host = fs_host_path(name)))
    {
        if ((ok = stat(host, &st) == 0))
            *t = st.st_mtim;
        free(host);
    }
    return ok;
}

int fs_newer(const char *path, const char *than)
{
    struct timespec a, b;

    if (!fs_mtime(path, &a))
        return 0;
    if (!fs_mtime(than, &b))
        return 1;

    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// PhysicsFS lists a missing directory as empty; a listing of nothing is null.
static char **fs_list(const char *path)
{
    PHYSFS_Stat st;

    if (!PHYSFS_stat(path, &st))
        return NULL;
    if (st.filetype != PHYSFS_FILETYPE_DIRECTORY &&
        st.filetype != PHYSFS_FILETYPE_SYMLINK)
        return NULL;

    return PHYSFS_enumerateFiles(path);
}

static void fs_free_list(char **names)
{
    PHYSFS_freeList(names);
}

array *fs_dir_scan(const char *path, dir_filter filter)
{
    return dir_scan(path, filter, fs_list, fs_free_list);
}

void fs_dir_free(array *items)
{
    dir_free(items);
}

// Starting again first stops what an earlier start left: no mount, write
// directory or handle survives into the new start.
int fs_init(const char *argv0)
{
    if (PHYSFS_isInit())
        PHYSFS_deinit();

    if (!PHYSFS_init(argv0))
        return 0;

    PHYSFS_permitSymbolicLinks(1);
    return 1;
}

int fs_quit(void)
{
    return PHYSFS_deinit();
}

const char *fs_error(void)
{
    PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();

    return code == PHYSFS_ERR_OK ? NULL : PHYSFS_getErrorByCode(code);
}

const char *fs_base_dir(void)
{
    return PHYSFS_getBaseDir();
}

// PhysicsFS opens a path that is no directory for writing, truncating it,
// before it finds it cannot write there: only a directory is handed over.
int fs_set_write_dir(const char *path)
{
    struct stat st;

    if (!path || stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;

    return PHYSFS_setWriteDir(path);
}

const char *fs_get_write_dir(void)
{
    return PHYSFS_getWriteDir();
}

int fs_add_path(const char *path)
{
    return PHYSFS_mount(path, NULL, 0);
}

int fs_remove_path(const char *path)
{
    return PHYSFS_unmount(path) ? 1 : 0;
}

static int is_archive(dir_item *item)
{
    size_t n = strlen(item->path);

    return n >= 4 && strcmp(item->path + n - 4, ".zip") == 0;
}

static int cmp_dir_items(const void *a, const void *b)
{
    return strcmp(((const dir_item *) a)->path, ((const dir_item *) b)->path);
}

// Every mount goes to the front, so mounting in ascending order leaves the
// archive whose name sorts last searched first, and the directory before all.
// An archive that does not mount is passed over, but not in silence: the
// files the player put in it would be missing without a word.
int fs_add_path_with_archives(const char *path)
{
    array *items;

    if ((items = dir_scan(path, is_archive, NULL, NULL)))
    {
        array_sort(items, cmp_dir_items);

        for (int i = 0; i < array_len(items); i++)
        {
            const char *archive = ((dir_item *) array_get(items, i))->path;

            if (!fs_add_path(archive))
                fprintf(stderr, "Failure to mount archive '%s'\n", archive);
        }

        dir_free(items);
    }
    return fs_add_path(path);
}
