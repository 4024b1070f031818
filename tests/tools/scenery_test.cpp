#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "images.h"
#include "picture_draw.h"
#include "support/data_files.h"
#include "support/image_fixtures.h"

// The first row from the top, in column x, whose alpha reaches half.
static int outline_row(const image_pixels &p, int x)
{
    for (int y = 0; y < p.height; y++)
        if (picture_at(p, x, y)[3] >= 128)
            return y;
    return p.height;
}

static const char *const sky = "kind sky\nsize 256 128\nstop 0 40 40 40\nstop 1 40 80 160\n";

TEST(Sky, SunStarsAndCloudsStayAboveTheHorizon)
{
    image_pixels p = picture_draw(std::string(sky) + "sun 0.25 30 4\nsun_color 255 240 200\nglow 0.5\n"
                          "clouds 0.6\nstars 400\n");
    ASSERT_EQ(p.channels, 3);

    // The sun's disc, a quarter of the way round and 30 degrees up.
    int sx = 64, sy = (int) ((0.5f - 30.0f / 180) * 128);
    EXPECT_GT(brightness(p, sx, sy), 235);
    EXPECT_LT(brightness(p, sx + 128, sy), brightness(p, sx, sy) - 100);

    // Below the horizon, away from the sun, every row is one colour: no
    // stars or clouds there.
    for (int y = 70; y < 128; y++)
        for (int x = 150; x < 235; x++)
            EXPECT_NEAR(brightness(p, x, y), brightness(p, 192, y), 4) << x << "," << y;

    // Above it stars and clouds break up the rows.
    int spread = 0;
    for (int y = 5; y < 50; y++)
    {
        int lo = 255, hi = 0;
        for (int x = 128; x < 256; x++)
        {
            lo = std::min(lo, brightness(p, x, y));
            hi = std::max(hi, brightness(p, x, y));
        }
        spread = std::max(spread, hi - lo);
    }
    EXPECT_GT(spread, 40);
}

// Its columns go once around: the first and last join, even with the sun
// and clouds on the seam.
TEST(Sky, LeftAndRightEdgesJoin)
{
    EXPECT_TRUE(joins_round(picture_draw(std::string(sky) + "sun 0 20 5\nclouds 0.7\n")));
}

// Ridges, skylines and tree lines stand on clear air, fade out at their
// foot, and meet the next picture at the height "edge" on both sides.
TEST(Scenery, OutlinesMeetTheirNeighboursAtTheEdgeHeight)
{
    for (const char *kind : { "ridge", "trees" })
        for (int seed : { 1, 2, 3 })
        {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(seed));
            image_pixels p = picture_draw(std::string("kind ") + kind + "\nsize 256 64\ncount 3\nedge 0.5\n"
                                  "amplitude 0.3\nmargin 0.2\nseed " + std::to_string(seed) + "\n");
            ASSERT_EQ(p.channels, 4);
            for (int x = 0; x < p.width; x++)
                EXPECT_EQ(picture_at(p, x, 0)[3], 0) << x;                  // clear above
            for (int x = 0; x < p.width; x++)
                EXPECT_LT(picture_at(p, x, p.height - 1)[3], 40) << x;      // faded foot

            int left = outline_row(p, 0), right = outline_row(p, p.width - 1);
            EXPECT_NEAR(left, right, 2);
            if (std::string(kind) == "ridge")
            {
                EXPECT_NEAR(left, 32, 2);
            }
        }
}

TEST(Scenery, SkylineHasLitWindowsOnDarkBuildings)
{
    image_pixels p = picture_draw("kind skyline\nsize 256 128\ncount 8\ncolor 30 30 40\ncolor2 60 60 80\n"
                          "lines 255 220 120\nnoise 0.5\nedge 0.5\namplitude 0.3\nmargin 0.1\n");
    int lit = 0, dark = 0;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (picture_at(p, x, y)[3] == 255)
                (picture_at(p, x, y)[0] > 200 ? lit : dark)++;
    EXPECT_GT(lit, 100);
    EXPECT_GT(dark, lit * 3);
    EXPECT_EQ(picture_at(p, 0, 0)[3], 0);
}

TEST(Scenery, PuffsAndPlanetsAreClearAtTheirEdges)
{
    image_pixels puff = picture_draw("kind puff\nsize 128 64\ncount 4\nalpha 0.9\n");
    image_pixels planet = picture_draw("kind planet\nsize 64 64\ncount 4\ncolor 200 150 100\ncolor2 150 100 60\n"
                               "lines 150 200 255\nalpha 0.8\n");
    for (const image_pixels *p : { &puff, &planet })
    {
        ASSERT_EQ(p->channels, 4);
        for (int i = 0; i < p->width; i++)
        {
            EXPECT_EQ(picture_at(*p, i, 0)[3], 0);
            EXPECT_EQ(picture_at(*p, i, p->height - 1)[3], 0);
        }
        for (int i = 0; i < p->height; i++)
        {
            EXPECT_EQ(picture_at(*p, 0, i)[3], 0);
            EXPECT_EQ(picture_at(*p, p->width - 1, i)[3], 0);
        }
    }
    EXPECT_GT(picture_at(puff, 64, 32)[3], 150);

    // The planet is solid, lit from the upper left.
    EXPECT_EQ(picture_at(planet, 32, 32)[3], 255);
    EXPECT_GT(brightness(planet, 22, 22), brightness(planet, 42, 42) + 40);
}

// The skies that the build makes go once around without a seam.
TEST(Sky, ShippedSkiesJoinLeftAndRight)
{
    std::string dir = std::string(TEST_DATA_DIR) + "/back";
    std::vector<std::string> names = data_files(dir, ".png");
    for (const std::string &name : names)
    {
        SCOPED_TRACE(name);
        image_pixels p;
        p.channels = 3;
        ASSERT_TRUE(png_decode_rgb(dir + "/" + name, &p.width, &p.height, &p.data));
        EXPECT_TRUE(joins_round(p));
    }
    EXPECT_GE(names.size(), 5u);
}

// A mirror ball seen from in front shows the horizon behind the viewer in
// its middle, the sky above and the ground below.
TEST(Scenery, MirrorReflectsTheSkyAboveAndTheGroundBelow)
{
    image_pixels p = picture_draw("kind mirror\nsize 64 64\nstop 0 0 0 0\nstop 1 250 250 250\n");
    ASSERT_EQ(p.channels, 3);
    EXPECT_NEAR(brightness(p, 32, 32), 125, 8);
    int upper = 0, lower = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 64; x++)
        {
            upper += brightness(p, x, y);
            lower += brightness(p, x, 63 - y);
        }
    EXPECT_GT(upper * 2, lower * 3);
}
