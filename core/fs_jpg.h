#ifndef FS_JPG_H
#define FS_JPG_H

// A libjpeg source manager that reads from a file of the virtual file
// system. The caller opens and closes the file; libjpeg frees the manager
// with the decompressor.

#include <stdio.h>

#include <jpeglib.h>

#include "core/fs.h"

void fs_jpg_src(j_decompress_ptr cinfo, fs_file fh);

#endif
