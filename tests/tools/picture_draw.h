#ifndef PICTURE_DRAW_H
#define PICTURE_DRAW_H

// Drawing pictures from descriptions in the pictures tool's tests.

#include <stdlib.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "images.h"

// Parses and draws a description; a failure fails the test.
inline image_pixels picture_draw(const std::string &text)
{
    image_desc d;
    image_pixels p;
    std::string err;
    EXPECT_TRUE(image_parse(text, &d, &err)) << err;
    EXPECT_TRUE(image_draw(d, &p, &err)) << text << ": " << err;
    return p;
}

// Whether a description parses and draws; the reason in err when not.
inline bool picture_accepted(const std::string &text, std::string *err)
{
    image_desc d;
    image_pixels p;
    return image_parse(text, &d, err) && image_draw(d, &p, err);
}

// The pixel at column x of row y (top row 0).
inline const unsigned char *picture_at(const image_pixels &p, int x, int y)
{
    return &p.data[((size_t) y * p.width + x) * p.channels];
}

inline int brightness(const image_pixels &p, int x, int y)
{
    const unsigned char *q = picture_at(p, x, y);
    return (q[0] + q[1] + q[2]) / 3;
}

// True when the last column leads into the first no more steeply than
// any column inside leads into the next.
inline bool joins_round(const image_pixels &p)
{
    int worst = 0, inside = 0;
    for (int y = 0; y < p.height; y++)
    {
        worst = std::max(worst, abs(brightness(p, 0, y) - brightness(p, p.width - 1, y)));
        for (int x = 1; x < p.width; x++)
            inside = std::max(inside, abs(brightness(p, x, y) - brightness(p, x - 1, y)));
    }
    return worst <= inside + 1;
}

#endif
