#ifndef PICTURE_DRAW_H
#define PICTURE_DRAW_H

// Drawing pictures from descriptions in the pictures tool's tests.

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

// The pixel at column x of row y (top row 0).
inline const unsigned char *picture_at(const image_pixels &p, int x, int y)
{
    return &p.data[((size_t) y * p.width + x) * p.channels];
}

#endif
