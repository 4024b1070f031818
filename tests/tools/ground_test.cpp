// The ground far below a level, as the pictures tool draws it: from above,
// a picture that fades out into the sky from inner to outer and loses its
// fine detail towards its rim; towards the horizon, a band for a ring of
// billboards whose pictures join and that fades in and out.

#include <math.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "images.h"
#include "picture_draw.h"

static const char *const kinds[] = { "sea", "dunes", "canopy", "streets", "cloudsea" };

static std::string ground(const char *kind, const std::string &more)
{
    return std::string("kind ") + kind + "\ncolor 40 90 120\ncolor2 120 160 90\nlines 220 220 230\n"
           "back 150 170 90\ncount 8\nnoise 0.5\nrelief 0.01\nclouds 0.5\n" + more;
}

static int alpha(const image_pixels &p, int x, int y)
{
    return picture_at(p, x, y)[3];
}

// Opaque under the camera out to inner, clear from outer to the corners,
// fading between.
TEST(Ground, FadesOutFromInnerToOuter)
{
    for (const char *kind : kinds)
    {
        SCOPED_TRACE(kind);
        image_pixels p = picture_draw(ground(kind, "size 128 128\ninner 0.2\nouter 0.4\n"));
        ASSERT_EQ(p.channels, 4);

        EXPECT_EQ(alpha(p, 64, 64), 255);
        EXPECT_EQ(alpha(p, 64 + 20, 64), 255);              // 0.16 out
        EXPECT_EQ(alpha(p, 64, 64 - 24), 255);              // 0.19 out
        EXPECT_GT(alpha(p, 64 + 38, 64), 20);               // 0.30 out, half way
        EXPECT_LT(alpha(p, 64 + 38, 64), 235);
        EXPECT_EQ(alpha(p, 64 + 54, 64), 0);                // 0.42 out
        EXPECT_EQ(alpha(p, 0, 0), 0);
        EXPECT_EQ(alpha(p, 127, 127), 0);
    }
}

// The sum of the steps between neighbours across a square of the picture.
static long roughness(const image_pixels &p, int x0, int y0, int n)
{
    long sum = 0;
    for (int y = y0; y < y0 + n; y++)
        for (int x = x0; x < x0 + n; x++)
            sum += abs(brightness(p, x + 1, y) - brightness(p, x, y));
    return sum;
}

// Far from under the camera, where the ground lies flat in view, its fine
// detail is gone: the picture changes less from pixel to pixel there.
TEST(Ground, FineDetailFadesTowardsTheRim)
{
    for (const char *kind : { "sea", "dunes", "canopy" })
    {
        SCOPED_TRACE(kind);
        image_pixels p = picture_draw(ground(kind, "size 256 256\ninner 0.47\nouter 0.49\n"));
        const long middle = roughness(p, 112, 112, 32);
        const long rim    = roughness(p, 10, 112, 32);      // 0.4 out, still opaque
        EXPECT_GT(middle, rim * 3 / 2) << middle << " against " << rim;
    }
}

// A ring of billboards shows one band each: its pictures join left to
// right, it fades into the sky at the horizon (the top row) and over the
// ground from above at its foot, and shows ground between.
TEST(Ground, BandJoinsRoundAndFadesAtItsEdges)
{
    for (const char *kind : kinds)
    {
        SCOPED_TRACE(kind);
        image_pixels p = picture_draw(ground(kind, "size 128 32\ninner 0.3\nouter 0.49\nband 0.0625 12\n"));
        ASSERT_EQ(p.channels, 4);
        EXPECT_TRUE(joins_round(p));

        for (int x = 0; x < p.width; x += 7)
        {
            EXPECT_LT(alpha(p, x, 0), 10) << x;
            EXPECT_LT(alpha(p, x, p.height - 1), 40) << x;
            EXPECT_GT(alpha(p, x, p.height / 2), 200) << x;
        }
    }
}

// The streets' lamps glow in their own warm colour, which no grey roof or
// dark street shows.
TEST(Ground, StreetsAreLitByTheirLamps)
{
    image_pixels p = picture_draw("kind streets\nsize 128 128\ncount 4\njoint 0.1\ncolor 60 60 60\n"
                                  "color2 90 90 90\nlines 20 20 30\nlight 255 200 100\nnoise 0\n");
    int warm = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
        {
            const unsigned char *q = picture_at(p, x, y);
            if (q[0] > 100 && q[0] > 2 * q[2])
                warm++;
        }
    EXPECT_GT(warm, 40);

    image_pixels dark = picture_draw("kind streets\nsize 128 128\ncount 4\njoint 0.1\ncolor 60 60 60\n"
                                     "color2 90 90 90\nlines 20 20 30\nlight 20 20 30\nnoise 0\n");
    for (size_t i = 0; i < dark.data.size(); i += 4)
        ASSERT_FALSE(dark.data[i] > 100 && dark.data[i] > 2 * dark.data[i + 2]) << i / 4;
}

TEST(Ground, DescriptionsOutsideTheRangesAreRefused)
{
    const struct { const char *text; bool ok; } cases[] = {
        { "kind canopy\nsize 8 8\ncount 256\n", true },     // crowns: more cells than a surface
        { "kind canopy\nsize 8 8\ncount 257\n", false },
        { "kind sea\nsize 8 8\ninner 0.4\nouter 0.3\n", false },
        { "kind sea\nsize 8 8\nband 0 10\n", false },         // seen from no height
        { "kind sea\nsize 8 8\nband 0.1 90\n", false },
        { "kind sea\nsize 8 8\nband 0.1\n", false },
        { "kind dunes\nsize 8 8\nband 0.1 10\n", true },
    };
    for (const auto &c : cases)
    {
        std::string err;
        EXPECT_EQ(picture_accepted(c.text, &err), c.ok) << c.text;
        EXPECT_EQ(err.empty(), c.ok) << c.text;
    }
}
