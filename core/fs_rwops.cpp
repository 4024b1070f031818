/*
 * Wraps an fs_file in an SDL_RWops: SDL's seek, read, write and close callbacks fetch the handle
 * from the stream's data1 and forward to the fs functions.
 */
#include "core/fs_rwops.h"

static fs_file rwops_file(SDL_RWops *rw)
{
    return (fs_file) rw->hidden.unknown.data1;
}

static int rwops_seek(SDL_RWops *rw, int offset, int whence)
{
    fs_file fh = rwops_file(rw);

    // SDL wants the new position, or -1 for a move that was not made.
    if (!fs_seek(fh, offset, whence))
        return -1;
    return fs_tell(fh);
}

static int rwops_read(SDL_RWops *rw, void *data, int size, int count)
{
    return fs_read(data, size, count, rwops_file(rw));
}

static int rwops_write(SDL_RWops *rw, const void *data, int size, int count)
{
    return fs_write(data, size, count, rwops_file(rw));
}

static int rwops_close(SDL_RWops *rw)
{
    int ok = fs_close(rwops_file(rw));

    // fs_close has already freed the handle, even when it reports failure, so the stream is freed
    // either way.
    SDL_FreeRW(rw);
    return ok ? 0 : -1;
}

SDL_RWops *fs_rwops_make(fs_file fh)
{
    SDL_RWops *rw = SDL_AllocRW();

    if (rw)
    {
        rw->seek  = rwops_seek;
        rw->read  = rwops_read;
        rw->write = rwops_write;
        rw->close = rwops_close;
        rw->hidden.unknown.data1 = fh;
    }
    return rw;
}

SDL_RWops *fs_rwops_open(const char *path, const char *mode)
{
    fs_file    fh;
    SDL_RWops *rw;

    if (!(fh = fs_open(path, mode)))
        return NULL;
    // Without a stream nobody else would close the handle; the null is passed on.
    if (!(rw = fs_rwops_make(fh)))
        fs_close(fh);
    return rw;
}
