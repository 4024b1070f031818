#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "images.h"
#include "picture_draw.h"
#include "noise.h"
#include "surface.h"
#include "support/data_files.h"
#include "support/image_fixtures.h"

// How much a picture changes from one column (or row) to the next: across
// its wrap-around seam, and at most between two neighbouring columns (rows)
// inside it.
struct seam_steps
{
    double seam;
    double inside;

    bool seamless() const { return seam <= inside + 1; }
};

static double column_step(const image_pixels &p, int a, int b)
{
    double sum = 0;
    for (int y = 0; y < p.height; y++)
        for (int c = 0; c < 3; c++)
            sum += abs(picture_at(p, a, y)[c] - picture_at(p, b, y)[c]);
    return sum / p.height / 3;
}

static double row_step(const image_pixels &p, int a, int b)
{
    double sum = 0;
    for (int x = 0; x < p.width; x++)
        for (int c = 0; c < 3; c++)
            sum += abs(picture_at(p, x, a)[c] - picture_at(p, x, b)[c]);
    return sum / p.width / 3;
}

static seam_steps across(const image_pixels &p)
{
    seam_steps s = { column_step(p, p.width - 1, 0), 0 };
    for (int x = 1; x < p.width; x++)
        s.inside = std::max(s.inside, column_step(p, x - 1, x));
    return s;
}

static seam_steps down(const image_pixels &p)
{
    seam_steps s = { row_step(p, p.height - 1, 0), 0 };
    for (int y = 1; y < p.height; y++)
        s.inside = std::max(s.inside, row_step(p, y - 1, y));
    return s;
}

static const char *const surface_kinds[] = {
    "tiles", "checker", "stone", "brick", "wood", "metal", "grass", "ice", "sand", "marble",
    "stripes",
};

TEST(Noise, RepeatsOverTheUnitSquare)
{
    for (float u : { 0.1f, 0.37f, 0.9f })
        for (float v : { 0.05f, 0.5f, 0.77f })
        {
            EXPECT_NEAR(noise_value(u, v, 5, 3, 7), noise_value(u + 1, v - 1, 5, 3, 7), 1e-5f);
            EXPECT_NEAR(noise_fbm(u, v, 2, 3, 5, 0.5f, 9), noise_fbm(u - 2, v + 1, 2, 3, 5, 0.5f, 9),
                        1e-5f);
            noise_cell a = noise_cells(u, v, 4, 4, 0.9f, 3), b = noise_cells(u + 1, v + 1, 4, 4, 0.9f, 3);
            EXPECT_NEAR(a.f1, b.f1, 1e-4f);
            EXPECT_NEAR(a.edge, b.edge, 1e-4f);
            EXPECT_EQ(a.id, b.id);
        }
}

// The border distance of a cell falls to 0 where two cells meet: walking
// from one point to the next, the cell changes where the distance is least.
TEST(Noise, CellEdgeIsZeroWhereTheCellChanges)
{
    noise_cell prev = noise_cells(0.0f, 0.5f, 6, 6, 0.8f, 5);
    for (int i = 1; i <= 600; i++)
    {
        noise_cell c = noise_cells(i / 600.0f, 0.5f, 6, 6, 0.8f, 5);
        if (c.id != prev.id)
        {
            EXPECT_LT(std::min(c.edge, prev.edge), 0.02f) << i;
        }
        EXPECT_LE(c.edge, c.f2);
        prev = c;
    }
}

// Every kind is a pattern over the unit square that repeats with period 1
// both ways: a point one square further right or down has the same colour
// and height, except within a hair of a sharp edge.
TEST(SurfaceTextures, EveryKindRepeatsOverTheSquare)
{
    for (const char *kind : surface_kinds)
    {
        SCOPED_TRACE(kind);
        image_desc d;
        std::string err;
        ASSERT_TRUE(image_parse(std::string("kind ") + kind + "\nsize 64 64\ncount 4\n"
                                "color 200 160 90\ncolor2 60 90 160\nlines 20 20 20\n", &d, &err));
        int off = 0;
        for (int i = 0; i < 1000; i++)
        {
            float u = noise_rand(i, 0, 3), v = noise_rand(i, 1, 3);
            float a[3], b[3], c[3], ha, hb, hc;
            ASSERT_TRUE(surface_sample_at(d, u, v, a, &ha));
            ASSERT_TRUE(surface_sample_at(d, u + 1, v, b, &hb));
            ASSERT_TRUE(surface_sample_at(d, u, v - 1, c, &hc));
            bool same = fabsf(ha - hb) < 1e-5f && fabsf(ha - hc) < 1e-5f;
            for (int k = 0; k < 3; k++)
                same = same && fabsf(a[k] - b[k]) < 0.5f && fabsf(a[k] - c[k]) < 0.5f;
            off += !same;
        }
        EXPECT_LE(off, 5);
    }
}

// Drawn pictures keep it: across their wrap-around seam they change no more
// than between the most different neighbouring columns (rows) inside.
TEST(SurfaceTextures, PicturesRepeatWithoutASeam)
{
    for (const char *kind : surface_kinds)
    {
        SCOPED_TRACE(kind);
        image_pixels p = picture_draw(std::string("kind ") + kind + "\nsize 96 64\ncount 4\n"
                              "color 200 160 90\ncolor2 60 90 160\nlines 20 20 20\n");
        ASSERT_EQ(p.channels, 3);
        seam_steps a = across(p), b = down(p);
        EXPECT_TRUE(a.seamless()) << "left and right edges: " << a.seam << " " << a.inside;
        EXPECT_TRUE(b.seamless()) << "top and bottom edges: " << b.seam << " " << b.inside;
    }
}

// The seam test itself: a picture cut out of a pattern that does not fit
// it fails.
TEST(SurfaceTextures, SeamTestFindsAPictureThatDoesNotRepeat)
{
    image_pixels p = picture_draw("kind stone\nsize 80 80\ncount 4\n");
    image_pixels q = p;
    q.width = 60;
    q.data.clear();
    for (int y = 0; y < p.height; y++)
        q.data.insert(q.data.end(), picture_at(p, 0, y), picture_at(p, 60, y));
    EXPECT_TRUE(across(p).seamless());
    EXPECT_FALSE(across(q).seamless());
}

TEST(SurfaceTextures, PatternsTakeTheirColours)
{
    // A checker's squares alternate between the two colours; in the middle
    // of a joint the grout has the joints' colour.
    image_pixels c = picture_draw("kind checker\nsize 64 64\ncount 4\ncolor 250 0 0\ncolor2 0 0 250\n"
                          "lines 0 250 0\njoint 0.2\nbevel 0\nnoise 0\n");
    EXPECT_GT(picture_at(c, 8, 8)[0], 200);
    EXPECT_LT(picture_at(c, 8, 8)[2], 40);
    EXPECT_GT(picture_at(c, 24, 8)[2], 200);
    EXPECT_LT(picture_at(c, 24, 8)[0], 40);
    EXPECT_GT(picture_at(c, 16, 8)[1], 200);                    // on the joint between them

    // Stripes run diagonally: along a diagonal the colour stays.
    image_pixels s = picture_draw("kind stripes\nsize 64 64\ncount 2\ncolor 250 250 0\ncolor2 0 0 0\nnoise 0\n");
    for (int i = 0; i < 58; i++)
        EXPECT_EQ(picture_at(s, i, 63 - i - 4)[0], picture_at(s, i + 1, 63 - i - 5)[0]) << i;
    EXPECT_GT(picture_at(s, 4, 4)[0], 200);
    EXPECT_LT(picture_at(s, 4, 4 + 16)[0], 40);
}

TEST(SurfaceTextures, DescriptionsOutsideAKindsRangesAreRefused)
{
    const struct { const char *text; bool ok; } cases[] = {
        { "kind checker\nsize 8 8\ncount 3\n", false },     // odd squares would not tile
        { "kind brick\nsize 8 8\ncount 5\n", false },
        { "kind brick\nsize 8 8\ncount 6\n", true },
        { "kind tiles\nsize 8 8\ncount 0\n", false },
        { "kind tiles\nsize 8 8\ncount 65\n", false },
        { "kind tiles\nsize 8 8\njoint 1\n", false },
        { "kind tiles\nsize 8 8\nnoise 1.5\n", false },
        { "kind tiles\nsize 8 8\ncolor2 1 2\n", false },
        { "kind wood\nsize 8 8\ngrain 3\nseed 12\n", true },
    };
    for (const auto &c : cases)
    {
        std::string err;
        EXPECT_EQ(picture_accepted(c.text, &err), c.ok) << c.text;
        EXPECT_EQ(err.empty(), c.ok) << c.text;
    }
}

TEST(SurfaceTextures, SeedsPickAnotherPatternTheSameEveryTime)
{
    image_pixels a = picture_draw("kind stone\nsize 64 64\ncount 4\nseed 1\n");
    image_pixels b = picture_draw("kind stone\nsize 64 64\ncount 4\nseed 2\n");
    image_pixels c = picture_draw("kind stone\nsize 64 64\ncount 4\nseed 1\n");
    EXPECT_EQ(a.data, c.data);
    EXPECT_NE(a.data, b.data);
}

// The surface textures that the build makes, read back from the data
// directory: each repeats without a seam and is not flat.
TEST(SurfaceTextures, ShippedTexturesRepeatWithoutASeam)
{
    std::string dir = std::string(TEST_DATA_DIR) + "/mtrl";
    int seen = 0;
    for (const std::string &name : data_files(dir, ".png"))
    {
        SCOPED_TRACE(name);
        image_pixels p;
        p.channels = 3;
        ASSERT_TRUE(png_decode_rgb(dir + "/" + name, &p.width, &p.height, &p.data));
        seam_steps a = across(p), b = down(p);
        EXPECT_TRUE(a.seamless()) << a.seam << " " << a.inside;
        EXPECT_TRUE(b.seamless()) << b.seam << " " << b.inside;
        EXPECT_GT(a.inside, 4.0) << "a flat picture";
        seen++;
    }
    EXPECT_GE(seen, 7);
}
