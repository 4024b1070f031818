#ifndef SHOTS_H
#define SHOTS_H

// Pictures of levels for the menus: the viewer draws a level into a PNG,
// and this turns it into the JPEG the game shows (level and set shots, the
// help pages' pictures), much smaller than the PNG.

#define SHOTS_ERROR_MAX 256         // bytes of an error message, NUL included

// Writes the PNG picture at in (host path) as a baseline JPEG at out, of
// quality 1 to 100, as RGB without its alpha. 1 on success; 0 with a
// message in err, and nothing left at out.
int shots_png_to_jpg(const char *in, const char *out, int quality, char *err);

#endif
