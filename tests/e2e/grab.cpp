// Saves what an X window shows as an RGB PNG, for the scenarios in which
// the game cannot write its own screenshots (a full disk, a user directory
// that takes no files):
//
//   e2e_grab WINDOW OUT.png
//
// WINDOW is the window's id as xdotool prints it. Exits 0 when the picture
// was written, 1 with a message otherwise.

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "images.h"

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

static void to_rgb(XImage *img, image_pixels *p)
{
    p->width    = img->width;
    p->height   = img->height;
    p->channels = 3;
    p->data.resize((size_t) p->width * p->height * 3);

    unsigned char *q = p->data.data();
    for (int y = 0; y < p->height; y++)
        for (int x = 0; x < p->width; x++, q += 3)
        {
            const unsigned long px = XGetPixel(img, x, y);

            q[0] = channel(px, img->red_mask);
            q[1] = channel(px, img->green_mask);
            q[2] = channel(px, img->blue_mask);
        }
}

int main(int argc, char **argv)
{
    Display          *dpy;
    XWindowAttributes attr;
    XImage           *img;
    image_pixels      rgb;
    std::string       err;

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

    to_rgb(img, &rgb);
    XDestroyImage(img);
    XCloseDisplay(dpy);

    if (!image_write_png(rgb, argv[2], &err))
    {
        fprintf(stderr, "e2e_grab: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
