#ifndef FS_PNG_H
#define FS_PNG_H

// libpng's read, write and flush callbacks over a file of the virtual file
// system: the fs_file is libpng's io pointer. Used by the PNG reader and the
// screenshot writer. A failed or short read or write raises libpng's error,
// so a truncated file never passes as a complete one.

#include <png.h>

void fs_png_read(png_structp png, png_bytep data, png_size_t length);
void fs_png_write(png_structp png, png_bytep data, png_size_t length);
void fs_png_flush(png_structp png);

#endif
