// Draws one shipped picture from its description.
// Usage: images DESCRIPTION.txt OUTPUT.png

#include <stdio.h>

#include <fstream>
#include <sstream>

#include "images.h"

int main(int argc, char **argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "Usage: %s DESCRIPTION.txt OUTPUT.png\n", argv[0]);
        return 1;
    }

    std::ifstream in(argv[1]);
    if (!in)
    {
        fprintf(stderr, "%s: cannot read '%s'\n", argv[0], argv[1]);
        return 1;
    }
    // An empty file sets failbit on this stream, yet str() still returns an empty string, so
    // image_parse gets to judge it.
    std::stringstream text;
    text << in.rdbuf();

    image_desc   d;
    image_pixels p;
    std::string  err;

    // The chain stops at the first step that fails, so no later step works on its leftovers.
    if (!image_parse(text.str(), &d, &err) || !image_draw(d, &p, &err) ||
        !image_write_png(p, argv[2], &err))
    {
        fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], err.c_str());
        return 1;
    }
    return 0;
}
