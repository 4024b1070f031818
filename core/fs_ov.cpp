#include "core/fs.h"
#include "core/fs_ov.h"

size_t fs_ov_read(void *data, size_t size, size_t count, void *fh)
{
    return (size_t) fs_read(data, (int) size, (int) count, (fs_file) fh);
}

int fs_ov_seek(void *fh, ogg_int64_t offset, int whence)
{
    // vorbisfile reads any result but -1 as a successful move, and a failed
    // move of a buffered file still changes its position: a failed seek must
    // never report 0.
    return fs_seek((fs_file) fh, (int) (offset & 0xffffffff), whence) ? 0 : -1;
}

int fs_ov_close(void *fh)
{
    return fs_close((fs_file) fh) ? 0 : -1;
}

long fs_ov_tell(void *fh)
{
    return fs_tell((fs_file) fh);
}
