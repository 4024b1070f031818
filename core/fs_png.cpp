#include <string.h>

#include "core/fs.h"
#include "core/fs_png.h"

void fs_png_read(png_structp png, png_bytep data, png_size_t length)
{
    fs_file fh = (fs_file) png_get_io_ptr(png);
    int     n  = fs_read(data, 1, (int) length, fh);

    // Zeros rather than stale bytes behind a short read, and an error so
    // that libpng never decodes the padding as if it were the file.
    if (n < 0)
        n = 0;
    if ((png_size_t) n < length)
    {
        memset(data + n, 0, length - (png_size_t) n);
        png_error(png, "Read Error");
    }
}

void fs_png_write(png_structp png, png_bytep data, png_size_t length)
{
    fs_file fh = (fs_file) png_get_io_ptr(png);

    if (fs_write(data, 1, (int) length, fh) != (int) length)
        png_error(png, "Write Error");
}

void fs_png_flush(png_structp png)
{
    fs_flush((fs_file) png_get_io_ptr(png));
}
