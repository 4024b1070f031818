#ifndef FS_OV_H
#define FS_OV_H

// vorbisfile's read, seek, close and tell callbacks over a file of the
// virtual file system: the fs_file is vorbisfile's data source. The audio
// mixer opens its streams with these; they run on whichever thread the mixer
// decodes on, one thread per file at a time.

#include <stddef.h>

#include <ogg/os_types.h>

// Objects read, or (size_t) -1 when the read fails.
size_t fs_ov_read(void *data, size_t size, size_t count, void *fh);

// Seeks by the low 32 bits of the offset; 0 on success, -1 on failure, the
// only failure vorbisfile recognises.
int    fs_ov_seek(void *fh, ogg_int64_t offset, int whence);

// Closes the file when vorbisfile lets the stream go; 0 on success, -1 when
// the file could not be closed.
int    fs_ov_close(void *fh);

long   fs_ov_tell(void *fh);

#endif
