// Saves what an X window shows as an RGB PNG, for the scenarios in which
// the game cannot write its own screenshots (a full disk, a user directory
// that takes no files):
//
//   e2e_grab WINDOW OUT.png
//
// WINDOW is the window's id as xdotool prints it. Exits 0 when the picture
// was written, 1 with a message otherwise.

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

// One 8-bit channel of a pixel, whatever the channel's mask.
static unsigned char channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    while (!(mask & 1))
    {
        mask >>= 1;
        pixel >>= 1;
    }
    return (unsigned char) ((pixel & mask) * 255 / mask);
}

static int write_png(const char *path, XImage *img)
{
    const int   w = img->width, h = img->height;
    FILE       *fp = fopen(path, "wb");
    png_structp png = NULL;
    png_infop   info = NULL;
    std::vector<unsigned char> row((size_t) w * 3);

    if (!fp)
        return 0;

    if (!(png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL)) ||
        !(info = png_create_info_struct(png)) || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(png ? &png : NULL, info ? &info : NULL);
        fclose(fp);
        return 0;
    }

    png_init_io(png, fp);
    png_set_IHDR(png, info, (png_uint_32) w, (png_uint_32) h, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    for (int y = 0; y < h; y++)
    {
        for (int x = 0; x < w; x++)
        {
            const unsigned long p = XGetPixel(img, x, y);

            row[(size_t) x * 3 + 0] = channel(p, img->red_mask);
            row[(size_t) x * 3 + 1] = channel(p, img->green_mask);
            row[(size_t) x * 3 + 2] = channel(p, img->blue_mask);
        }
        png_write_row(png, row.data());
    }

    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(fp) == 0;
}

int main(int argc, char **argv)
{
    Display          *dpy;
    XWindowAttributes attr;
    XImage           *img;
    int               ok;

    if (argc != 3)
    {
        fprintf(stderr, "Usage: %s WINDOW OUT.png\n", argv[0]);
        return 1;
    }
    if (!(dpy = XOpenDisplay(NULL)))
    {
        fprintf(stderr, "e2e_grab: no X display\n");
        return 1;
    }

    const Window win = (Window) strtoul(argv[1], NULL, 0);

    if (!XGetWindowAttributes(dpy, win, &attr) ||
        !(img = XGetImage(dpy, win, 0, 0, (unsigned) attr.width, (unsigned) attr.height,
                          AllPlanes, ZPixmap)))
    {
        fprintf(stderr, "e2e_grab: cannot read window %s\n", argv[1]);
        XCloseDisplay(dpy);
        return 1;
    }

    ok = write_png(argv[2], img);
    XDestroyImage(img);
    XCloseDisplay(dpy);

    if (!ok)
        fprintf(stderr, "e2e_grab: cannot write %s\n", argv[2]);
    return ok ? 0 : 1;
}
