#include <string.h>

#include <gtest/gtest.h>

#include "images.h"
#include "picture_draw.h"

TEST(ImagesTool, DescriptionsNeedKnownKeysAndWholeValues)
{
    const struct { const char *text; bool ok; } cases[] = {
        { "kind disc\nsize 8 8\n", true },
        { "# comment only\nkind disc # trailing\nsize 8 4\n\n", true },
        { "kind disc\nsize 8 8\nshine 3\n", false },        // unknown key
        { "kind disc\nsize 8\n", false },                   // missing value
        { "kind disc\nsize 8 8 8\n", false },               // one value too many
        { "kind disc\nalpha x\nsize 8 8\n", false },
        { "kind disc\n", false },                           // no size
        { "kind disc\nsize 0 8\n", false },
        { "kind disc\nsize 9000 8\n", false },
    };
    for (const auto &c : cases)
    {
        image_desc d;
        std::string err;
        EXPECT_EQ(image_parse(c.text, &d, &err), c.ok) << c.text;
        EXPECT_EQ(err.empty(), c.ok) << c.text;
    }
}

TEST(ImagesTool, UnknownKindsAndEmptySkiesDrawNothing)
{
    const char *texts[] = { "kind blob\nsize 4 4\n", "kind sky\nsize 4 4\n" };
    for (const char *t : texts)
    {
        image_desc d;
        image_pixels p;
        std::string err;
        ASSERT_TRUE(image_parse(t, &d, &err)) << err;
        EXPECT_FALSE(image_draw(d, &p, &err)) << t;
        EXPECT_FALSE(err.empty());
    }
}

TEST(ImagesTool, DiscFadesFromItsCentre)
{
    image_desc d;
    image_pixels p;
    std::string err;
    ASSERT_TRUE(image_parse("kind disc\nsize 16 16\ncolor 10 20 30\nalpha 0.5\ninner 0.1\nouter 0.3\n",
                            &d, &err)) << err;
    ASSERT_TRUE(image_draw(d, &p, &err)) << err;
    ASSERT_EQ(p.channels, 4);
    const unsigned char *centre = &p.data[(8 * 16 + 8) * 4];
    EXPECT_EQ(centre[0], 10);
    EXPECT_EQ(centre[2], 30);
    EXPECT_EQ(centre[3], 128);
    EXPECT_EQ(p.data[3], 0);                            // corner
}

TEST(ImagesTool, SkyBlendsItsStopsBottomToTop)
{
    image_desc d;
    image_pixels p;
    std::string err;
    ASSERT_TRUE(image_parse("kind sky\nsize 4 2\nstop 0 0 0 0\nstop 1 200 100 0\n", &d, &err)) << err;
    ASSERT_TRUE(image_draw(d, &p, &err)) << err;
    ASSERT_EQ(p.channels, 3);
    EXPECT_EQ(p.data[0], 150);                          // top row: t = 0.75
    EXPECT_EQ(p.data[4 * 3], 50);                       // bottom row: t = 0.25
}

TEST(ImagesTool, NewKindsTakeOnlyTheirRangesOfValues)
{
    const struct { const char *text; bool ok; } cases[] = {
        { "kind coin\nsize 8 8\npoints 0\n", true },
        { "kind coin\nsize 8 8\npoints -1\n", false },
        { "kind arrows\nsize 8 8\narrows 3\npoint out\n", true },
        { "kind arrows\nsize 8 8\narrows 0\n", false },
        { "kind arrows\nsize 8 8\npoint up\n", false },
        { "kind dots\nsize 8 8\ndots 3\n", false },         // odd rows would not tile
        { "kind dots\nsize 8 8\ndots 6\nback 1 2 3\n", true },
        { "kind glint\nsize 8 8\nspot 0.3 0.3\n", false },
        { "kind disc\nsize 8 8\nshift 0.5\n", false },
    };
    for (const auto &c : cases)
    {
        image_desc d;
        std::string err;
        EXPECT_EQ(image_parse(c.text, &d, &err), c.ok) << c.text;
    }
}

// The coin's field keeps its colour where it is flat; the rim, lit from the
// upper left, is brighter on that side than on the other.
TEST(ImagesTool, CoinIsEmbossedAndLitFromTheUpperLeft)
{
    image_pixels p = picture_draw("kind coin\nsize 128 128\ncolor 200 200 200\ninner 0.4\n"
                               "points 5\nstar 0.2\nrelief 1\n");
    ASSERT_EQ(p.channels, 3);
    const unsigned char *field = picture_at(p, 64 + 36, 64);    // between the star and the ring
    EXPECT_NEAR(field[0], 200 * 0.8, 2);
    EXPECT_EQ(field[0], field[1]);

    // The rim's inner edge faces the middle: lit on the lower right, shaded on the upper left.
    int lo = picture_at(p, 64 + 35, 64 + 35)[0], hi = picture_at(p, 64 - 35, 64 - 35)[0];
    EXPECT_GT(lo, hi + 20);
}

TEST(ImagesTool, ArrowsPointAtTheCentreOrAwayFromIt)
{
    // Along the middle row, left of centre: an inward chevron's tip lies
    // nearer the centre than its wings, an outward one's farther.
    for (const char *point : { "in", "out" })
    {
        std::string text = std::string("kind arrows\nsize 200 200\ncolor 255 255 255\n"
                                       "back 0 0 0\narrows 1\ninner 0.15\nthickness 0.02\npoint ") + point + "\n";
        image_pixels p = picture_draw(text);
        ASSERT_EQ(p.channels, 3);
        const unsigned char *tip = picture_at(p, 100 - 30, 100);    // 0.15 from the centre
        EXPECT_EQ(tip[0], 255) << point;
        // 0.1 off the middle row, the stroke has moved by 0.1.
        int inward  = picture_at(p, 100 - 50, 100 - 20)[0];
        int outward = picture_at(p, 100 - 10, 100 - 20)[0];
        EXPECT_EQ(std::string(point) == "in" ? inward : outward, 255) << point;
        EXPECT_EQ(std::string(point) == "in" ? outward : inward, 0) << point;
        EXPECT_EQ(picture_at(p, 0, 0)[0], 0) << point;             // the corner is clear
    }
}

TEST(ImagesTool, DotsTileWithoutASeam)
{
    image_pixels p = picture_draw("kind dots\nsize 64 64\ncolor 0 0 255\nback 255 255 255\n"
                               "dots 4\ninner 0.1\nouter 0.2\n");
    ASSERT_EQ(p.channels, 3);
    EXPECT_EQ(picture_at(p, 8, 8)[0], 0);               // first row: a dot in the middle of a cell
    EXPECT_EQ(picture_at(p, 8, 8)[2], 255);
    EXPECT_EQ(picture_at(p, 0, 8)[0], 255);             // and clear at its edge
    EXPECT_EQ(picture_at(p, 0, 24)[0], 0);              // the second row is moved by half a cell
    // The picture's opposite edges match, so it repeats without a seam.
    for (int i = 0; i < 64; i++)
    {
        EXPECT_NEAR(picture_at(p, 0, i)[0], picture_at(p, 63, i)[0], 40) << i;
        EXPECT_NEAR(picture_at(p, i, 0)[0], picture_at(p, i, 63)[0], 40) << i;
    }
}

TEST(ImagesTool, GlintIsClearInTheMiddleAndDenseAtTheRim)
{
    image_pixels p = picture_draw("kind glint\nsize 64 64\ncolor 100 100 100\nalpha 0.2\nedge 0.8\n"
                               "spot 0.25 0.25 0.1\n");
    ASSERT_EQ(p.channels, 4);
    EXPECT_NEAR(picture_at(p, 32, 32)[3], 51, 2);
    EXPECT_NEAR(picture_at(p, 32, 0)[3], 204, 8);
    EXPECT_EQ(picture_at(p, 16, 16)[0], 255);           // the highlight is white
    EXPECT_EQ(picture_at(p, 16, 16)[3], 255);
    EXPECT_EQ(picture_at(p, 48, 16)[0], 100);           // away from it, the glass colour
}

TEST(ImagesTool, ShiftMovesThePictureAndWrapsIt)
{
    image_pixels a = picture_draw("kind disc\nsize 16 8\ncolor 1 2 3\ninner 0.1\nouter 0.2\n");
    image_pixels b = picture_draw("kind disc\nsize 16 8\ncolor 1 2 3\ninner 0.1\nouter 0.2\nshift 0.5 0.25\n");
    ASSERT_EQ(a.data.size(), b.data.size());
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(0, memcmp(picture_at(a, x, y), picture_at(b, (x + 8) % 16, (y + 2) % 8), 4))
                << x << "," << y;
}
