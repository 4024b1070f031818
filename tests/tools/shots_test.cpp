// The JPEG writer of the menu pictures: what the game's JPEG loader reads
// back is the picture that was drawn; bad input leaves no file.

#include <png.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "presentation/base_image.h"
#include "shots.h"
#include "support/corefs_files.h"
#include "support/image_fixtures.h"

// An RGBA picture of four flat quarters, top row first: red, green above
// blue, white; the alpha is not carried over.
static png_fixture quarters(int w, int h)
{
    png_fixture f = { w, h, PNG_COLOR_TYPE_RGBA, 8, {}, {}, {}, PNG_INTERLACE_NONE };
    static const unsigned char colours[4][4] = {
        { 220, 30, 30, 255 }, { 30, 200, 40, 128 }, { 20, 40, 210, 0 }, { 250, 250, 250, 255 },
    };

    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            const unsigned char *c = colours[(y >= h / 2) * 2 + (x >= w / 2)];
            f.rows.insert(f.rows.end(), c, c + 4);
        }
    return f;
}

TEST(Shots, JpegReadsBackAsThePictureDrawn)
{
    const std::string dir = image_scratch_open();
    const int w = 64, h = 48;
    char err[SHOTS_ERROR_MAX];

    ASSERT_TRUE(write_file(dir + "/in.png", png_fixture_bytes(quarters(w, h))));
    ASSERT_EQ(shots_png_to_jpg((dir + "/in.png").c_str(), (dir + "/out.jpg").c_str(), 90, err), 1) << err;

    int jw, jh, b;
    unsigned char *p = (unsigned char *) image_load_jpg("out.jpg", &jw, &jh, &b);

    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jw, w);
    EXPECT_EQ(jh, h);
    ASSERT_EQ(b, 3);

    // Loaded pictures hold the bottom row first: the blue and white
    // quarters come first. Each quarter's middle keeps its colour.
    static const int expect[4][3] = { { 20, 40, 210 }, { 250, 250, 250 }, { 220, 30, 30 }, { 30, 200, 40 } };

    for (int q = 0; q < 4; q++)
    {
        const int x = (q % 2) * w / 2 + w / 4, y = (q / 2) * h / 2 + h / 4;
        const unsigned char *px = p + (y * w + x) * 3;

        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(px[c], expect[q][c], 12) << "quarter " << q << " channel " << c;
    }
    free(p);
    image_scratch_close();
}

TEST(Shots, BadInputLeavesNoPicture)
{
    const std::string dir = scratch_dir();
    const std::string png = dir + "/in.png", out = dir + "/out.jpg";
    char err[SHOTS_ERROR_MAX];

    write_host_file(dir + "/text.png", "not a picture at all");
    ASSERT_TRUE(write_file(png, png_fixture_bytes(quarters(8, 8))));

    struct { std::string in, out; int quality; } cases[] = {
        { dir + "/text.png", out, 90 },
        { dir + "/missing.png", out, 90 },
        { png, dir + "/no/such/folder/out.jpg", 90 },
        { png, out, 0 },
        { png, out, 101 },
    };

    for (auto &c : cases)
    {
        err[0] = 0;
        EXPECT_EQ(shots_png_to_jpg(c.in.c_str(), c.out.c_str(), c.quality, err), 0) << c.in;
        EXPECT_NE(err[0], 0) << c.in;
        EXPECT_FALSE(host_file_exists(c.out)) << c.in;
    }
}
