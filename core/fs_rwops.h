#ifndef FS_RWOPS_H
#define FS_RWOPS_H

// An SDL read/write stream over a file of the virtual file system. Closing
// the stream closes the file.

#include <SDL.h>

#include "core/fs.h"

SDL_RWops *fs_rwops_make(fs_file fh);
SDL_RWops *fs_rwops_open(const char *path, const char *mode);

#endif
