// jpeg: writes a PNG picture (the viewer's) as a JPEG for the menus.
//
//     jpeg IN.png OUT.jpg [QUALITY]
//
// QUALITY is 1 to 100 (default 88). On an error it prints the message,
// leaves nothing at OUT.jpg and exits with status 1.

#include <stdio.h>
#include <stdlib.h>

#include "shots.h"

int main(int argc, char *argv[])
{
    char err[SHOTS_ERROR_MAX];

    if (argc < 3 || argc > 4)
    {
        fprintf(stderr, "Usage: jpeg IN.png OUT.jpg [QUALITY]\n");
        return 1;
    }
    if (!shots_png_to_jpg(argv[1], argv[2], argc == 4 ? atoi(argv[3]) : 88, err))
    {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    return 0;
}
