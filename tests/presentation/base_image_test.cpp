/*
 * Checks how PNG and JPEG files turn into pixel buffers, and how such buffers are resized, padded,
 * flipped and whitened. The loading tests encode a picture in memory, or cut, damage or forge its
 * bytes, write it to the scratch area and load it back by its bare name, so the fixture has to
 * open that area before a test and close it afterwards. Loaded rows come bottom first, and a
 * refused file gives a null pointer. The ImageBuffers tests need no files: they use small arrays
 * whose results can be worked out by hand. A pixel buffer that a call returns belongs to the test,
 * which releases it with free.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <png.h>
#include <jpeglib.h>

#include "core/fs.h"
#include "presentation/base_image.h"
#include "support/disk_full.h"
#include "support/image_fixtures.h"

struct BaseImage : public ::testing::Test
{
    // A fatal failure here makes gtest skip the test body, so no test runs without its scratch
    // area.
    void SetUp() override { ASSERT_FALSE(image_scratch_open().empty()); }
    void TearDown() override { image_scratch_close(); }
};

// A failed ASSERT in here only leaves this helper; the calling test is marked as failed but goes
// on to its load.
static void put_png(const char *name, const png_fixture &f)
{
    std::vector<unsigned char> bytes = png_fixture_bytes(f);
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(write_file(image_scratch_path(name), bytes));
}

// A 3 x 2 picture: top row pixels 10, 20, 30, bottom row 40, 50, 60 in the
// first channel of each format.
struct png_case
{
    const char *what;
    int color_type;
    int bit_depth;
    std::vector<unsigned char> rows;
    std::vector<unsigned char> palette;
    // One alpha per palette entry, counted from entry 0. Entries past the end of the list are
    // opaque: { 0, 128 } gives six colours the alphas 0, 128, 255, 255, 255, 255.
    std::vector<unsigned char> trans;
    int interlace;
    // Channels after expansion, not as stored: a palette picture gives 3, or 4 once it has
    // transparency.
    int want_b;
    std::vector<unsigned char> want;    // bottom row first, as loaded
};

TEST_F(BaseImage, PngFormatsExpandToEightBitChannels)
{
    const std::vector<unsigned char> pal = { 10, 11, 12, 20, 21, 22, 30, 31, 32,
                                             40, 41, 42, 50, 51, 52, 60, 61, 62 };
    // Rows are packed as PNG stores them. In the 1-bit case each row is one byte with the leftmost
    // pixel in the top bit: 0xA0 starts 101 and 0x40 starts 010, so the bottom row, which comes
    // first in the result, is 0, 255, 0. In the 16-bit case each sample is a high and a low byte,
    // and 40, 4 comes out as 40.
    const png_case cases[] = {
        { "gray", PNG_COLOR_TYPE_GRAY, 8, { 10, 20, 30, 40, 50, 60 }, {}, {}, 0,
          1, { 40, 50, 60, 10, 20, 30 } },
        { "gray 16-bit keeps the high byte", PNG_COLOR_TYPE_GRAY, 16,
          { 10, 1, 20, 2, 30, 3, 40, 4, 50, 5, 60, 6 }, {}, {}, 0,
          1, { 40, 50, 60, 10, 20, 30 } },
        { "gray 1-bit", PNG_COLOR_TYPE_GRAY, 1, { 0xA0, 0x40 }, {}, {}, 0,
          1, { 0, 255, 0, 255, 0, 255 } },
        { "gray alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8,
          { 10, 1, 20, 2, 30, 3, 40, 4, 50, 5, 60, 6 }, {}, {}, 0,
          2, { 40, 4, 50, 5, 60, 6, 10, 1, 20, 2, 30, 3 } },
        { "rgb", PNG_COLOR_TYPE_RGB, 8,
          { 10, 0, 1, 20, 0, 2, 30, 0, 3, 40, 0, 4, 50, 0, 5, 60, 0, 6 }, {}, {}, 0,
          3, { 40, 0, 4, 50, 0, 5, 60, 0, 6, 10, 0, 1, 20, 0, 2, 30, 0, 3 } },
        { "rgb interlaced", PNG_COLOR_TYPE_RGB, 8,
          { 10, 0, 1, 20, 0, 2, 30, 0, 3, 40, 0, 4, 50, 0, 5, 60, 0, 6 }, {}, {},
          PNG_INTERLACE_ADAM7,
          3, { 40, 0, 4, 50, 0, 5, 60, 0, 6, 10, 0, 1, 20, 0, 2, 30, 0, 3 } },
        { "rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8,
          { 10, 0, 0, 1, 20, 0, 0, 2, 30, 0, 0, 3, 40, 0, 0, 4, 50, 0, 0, 5, 60, 0, 0, 6 },
          {}, {}, 0,
          4, { 40, 0, 0, 4, 50, 0, 0, 5, 60, 0, 0, 6, 10, 0, 0, 1, 20, 0, 0, 2, 30, 0, 0, 3 } },
        { "palette", PNG_COLOR_TYPE_PALETTE, 8, { 0, 1, 2, 3, 4, 5 }, pal, {}, 0,
          3, { 40, 41, 42, 50, 51, 52, 60, 61, 62, 10, 11, 12, 20, 21, 22, 30, 31, 32 } },
        { "palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, { 0, 1, 2, 3, 4, 5 },
          pal, { 0, 128 }, 0,
          4, { 40, 41, 42, 255, 50, 51, 52, 255, 60, 61, 62, 255,
               10, 11, 12, 0, 20, 21, 22, 128, 30, 31, 32, 255 } },
    };

    for (const png_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        png_fixture f = { 3, 2, c.color_type, c.bit_depth, c.rows, c.palette, c.trans, c.interlace };
        // Each case overwrites the same file, so the trace text is what tells a failing format
        // apart.
        put_png("case.png", f);

        int w = 0, h = 0, b = 0;
        unsigned char *p = (unsigned char *) image_load("case.png", &w, &h, &b);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(b, c.want_b);
        EXPECT_EQ(std::vector<unsigned char>(p, p + w * h * b), c.want);
        free(p);
    }
}

// The ending counts in all lower or all upper case, but not mixed, and needs its dot: "png" is
// refused, while ".jpg" with nothing before the dot loads.
TEST_F(BaseImage, FileEndingsChooseTheReader)
{
    png_fixture f = { 1, 1, PNG_COLOR_TYPE_GRAY, 8, { 7 }, {}, {}, 0 };
    std::vector<unsigned char> png = png_fixture_bytes(f);
    std::vector<unsigned char> jpg = jpg_fixture_bytes(1, 1, 1, { 7 }, 100);

    const struct { const char *name; bool is_png; bool loads; } cases[] = {
        { "a.png", true, true }, { "a.PNG", true, true }, { "a.Png", true, false },
        { "a.jpg", false, true }, { "a.JPG", false, true }, { "a.jpeg", false, false },
        { "png", true, false }, { ".jpg", false, true },
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The file is written with valid contents even for names that must be refused, so a null
        // result comes from the name and not from a missing or broken file.
        ASSERT_TRUE(write_file(image_scratch_path(c.name), c.is_png ? png : jpg));
        int w = -1, h = -1, b = -1;
        void *p = image_load(c.name, &w, &h, &b);
        EXPECT_EQ(p != nullptr, c.loads);
        if (p)
            EXPECT_EQ(w * h * b, 1);
        else
            EXPECT_EQ(w, -1);               // outputs untouched on failure
        free(p);
    }
    // The path and each output pointer may be null.
    EXPECT_EQ(image_load(NULL, NULL, NULL, NULL), nullptr);
    EXPECT_EQ(image_load("missing.png", NULL, NULL, NULL), nullptr);
}

struct damaged_file
{
    const char *what;
    std::vector<unsigned char> bytes;
};

// Each file loads nothing, leaves the outputs alone and no file open.
static void expect_nothing_loads(const char *name, const damaged_file *cases, size_t n)
{
    // Counted once before the loop, so a descriptor left open by one case also shows up in the
    // cases after it.
    int fds = open_descriptors();
    for (size_t i = 0; i < n; i++)
    {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(write_file(image_scratch_path(name), cases[i].bytes));
        int w = -1;
        EXPECT_EQ(image_load(name, &w, NULL, NULL), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(open_descriptors(), fds);
    }
}

static std::vector<unsigned char> noise_png(void)
{
    png_fixture f = { 64, 64, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, 0 };
    f.rows.resize(64 * 64 * 3);
    // 7919 % 256 is 239, which is odd, so the bytes run through all 256 values (0, 239, 222, ...)
    // before they repeat.
    for (size_t i = 0; i < f.rows.size(); i++)
        f.rows[i] = (unsigned char) ((i * 7919) % 256);
    return png_fixture_bytes(f);
}

TEST_F(BaseImage, DamagedPngsLoadNothingAndCloseTheirFile)
{
    std::vector<unsigned char> whole = noise_png();
    std::vector<unsigned char> bad_crc = whole;
    // Flips four bits of one byte halfway through the file. The length stays the same, so this
    // case differs from the cut ones.
    bad_crc[bad_crc.size() / 2] ^= 0x55;

    // The header cut at 20 bytes keeps the 8-byte signature, the chunk's length and type, and the
    // width, but not the height. The last 12 bytes are the end chunk (length, type and checksum,
    // with no data), so that case holds all the pixel data and must still load nothing.
    const damaged_file cases[] = {
        { "cut in the data", std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2) },
        { "cut in the header", std::vector<unsigned char>(whole.begin(), whole.begin() + 20) },
        { "cut before the end chunk", std::vector<unsigned char>(whole.begin(), whole.end() - 12) },
        { "damaged data", bad_crc },
        { "empty", {} },
        { "no PNG", std::vector<unsigned char>(100, 'x') },
    };

    expect_nothing_loads("bad.png", cases, sizeof cases / sizeof cases[0]);
}

// The CRC-32 that PNG puts after each chunk, worked out bit by bit: start from all ones, shift
// right, and invert at the end. The mask 0 - (c & 1) is all ones when the low bit is set and 0
// otherwise, so the polynomial is mixed in only for a set bit.
static unsigned long png_crc(const unsigned char *p, size_t n)
{
    unsigned long c = 0xFFFFFFFFUL;
    for (size_t i = 0; i < n; i++)
    {
        c ^= p[i];
        for (int k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xEDB88320UL & (0UL - (c & 1)));
    }
    return c ^ 0xFFFFFFFFUL;
}

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 100000 becomes 00 01
// 86 A0. The vector must already reach at + 4 bytes.
static void put_be32(std::vector<unsigned char> &v, size_t at, unsigned long x)
{
    v[at] = (unsigned char) (x >> 24);
    v[at + 1] = (unsigned char) (x >> 16);
    v[at + 2] = (unsigned char) (x >> 8);
    v[at + 3] = (unsigned char) x;
}

TEST_F(BaseImage, PngClaimingAHugeSizeLoadsNothing)
{
    // A valid header (with its checksum) for 100000 x 100000 RGB pixels.
    std::vector<unsigned char> png = noise_png();
    // The width is at byte 16 and the height at byte 20, after the signature (8), the chunk length
    // (4) and its type (4). The checksum at byte 29 covers the type and the 13 header bytes, 17
    // from byte 12, so it has to be computed after both sizes are in. With a stale checksum the
    // file could be refused for that instead of for its size.
    put_be32(png, 16, 100000);
    put_be32(png, 20, 100000);
    put_be32(png, 29, png_crc(png.data() + 12, 17));
    ASSERT_TRUE(write_file(image_scratch_path("huge.png"), png));

    EXPECT_EQ(image_load("huge.png", NULL, NULL, NULL), nullptr);
}

TEST_F(BaseImage, JpegLoadsBottomRowFirst)
{
    // 8 x 16: the top half white, the bottom half black.
    std::vector<unsigned char> rgb(8 * 16 * 3, 0);
    // The first 8 rows are white. The edge falls between two rows of 8 x 8 JPEG blocks, so no
    // block mixes black and white.
    std::fill(rgb.begin(), rgb.begin() + 8 * 8 * 3, 255);
    ASSERT_TRUE(write_file(image_scratch_path("rgb.jpg"), jpg_fixture_bytes(8, 16, 3, rgb, 100)));
    std::vector<unsigned char> gray(8 * 16, 0);
    std::fill(gray.begin(), gray.begin() + 8 * 8, 255);
    ASSERT_TRUE(write_file(image_scratch_path("gray.jpg"), jpg_fixture_bytes(8, 16, 1, gray, 100)));

    const struct { const char *name; int b; } cases[] = { { "rgb.jpg", 3 }, { "gray.jpg", 1 } };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        int w, h, b;
        unsigned char *p = (unsigned char *) image_load(c.name, &w, &h, &b);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 16);
        EXPECT_EQ(b, c.b);
        // JPEG is lossy, so the values are compared within 4 rather than exactly.
        EXPECT_NEAR(p[0], 0, 4);                        // bottom row first
        EXPECT_NEAR(p[(size_t) 15 * 8 * b], 255, 4);    // top row last
        free(p);
    }
}

TEST_F(BaseImage, UndecodableJpegLoadsNothing)
{
    std::vector<unsigned char> jpg = jpg_fixture_bytes(8, 8, 1, std::vector<unsigned char>(64, 9), 90);

    const damaged_file cases[] = {
        { "empty", {} },
        { "no JPEG", std::vector<unsigned char>(100, 'x') },
        { "cut in the header", std::vector<unsigned char>(jpg.begin(), jpg.begin() + 30) },
    };

    expect_nothing_loads("bad.jpg", cases, sizeof cases / sizeof cases[0]);
}

// A small progressive JPEG whose frame header then claims w x h pixels.
static std::vector<unsigned char> forged_progressive_jpg(int w, int h)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr       jerr;
    unsigned char       *mem = NULL;
    unsigned long        len = 0;
    std::vector<unsigned char> row(16 * 3, 100);

    // The error manager must be in place before the compressor is created, because creating it can
    // already report an error.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &len);
    cinfo.image_width      = 16;
    cinfo.image_height     = 16;
    cinfo.input_components = 3;
    cinfo.in_color_space   = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the progressive script
    // comes after them, since it builds on the components they set up.
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    // jpeg_mem_dest allocates the memory, and mem and len are final only after
    // jpeg_finish_compress. The bytes are copied out before the memory is freed.
    std::vector<unsigned char> out(mem, mem + len);
    free(mem);

    // SOF2: marker, length (2), precision (1), height (2), width (2).
    for (size_t i = 0; i + 9 < out.size(); i++)
        if (out[i] == 0xFF && out[i + 1] == 0xC2)
        {
            // Only the claimed size changes; the coded data still describes 16 x 16 pixels. A
            // height of 20000 is 0x4E20, written as 4E then 20.
            out[i + 5] = (unsigned char) (h >> 8);
            out[i + 6] = (unsigned char) h;
            out[i + 7] = (unsigned char) (w >> 8);
            out[i + 8] = (unsigned char) w;
            return out;
        }
    // Empty means that no progressive frame header was found; the caller has to check for it.
    return std::vector<unsigned char>();
}

// The peak of the process so far, which Linux gives in kilobytes. It never falls, so memory that a
// load took and freed again before returning still counts.
static long max_rss_mb(void)
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024;
}

TEST_F(BaseImage, JpegClaimingAHugeSizeLoadsNothingAndTakesNoMemory)
{
    // 20000 x 20000 is more than a texture can hold; libjpeg would keep the
    // coefficients of a progressive picture that size, over a gigabyte,
    // before the first line is read (65500 x 65500 would take thirteen).
    std::vector<unsigned char> jpg = forged_progressive_jpg(20000, 20000);
    ASSERT_FALSE(jpg.empty());
    ASSERT_TRUE(write_file(image_scratch_path("huge.jpg"), jpg));

    // Taken after the file has been built and written, so the cost of making it is not charged to
    // the load.
    long before = max_rss_mb();
    int w = -1;
    EXPECT_EQ(image_load("huge.jpg", &w, NULL, NULL), nullptr);
    EXPECT_EQ(w, -1);
    EXPECT_LT(max_rss_mb() - before, 100);

    // The same file at its true size still loads.
    jpg = forged_progressive_jpg(16, 16);
    // Forging the true size goes through the same patching, so this load shows that the refusal
    // above comes from the claimed size and not from the patch.
    ASSERT_TRUE(write_file(image_scratch_path("small.jpg"), jpg));
    void *p = image_load("small.jpg", &w, NULL, NULL);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(w, 16);
    free(p);
}

TEST(ImageBuffers, SizesGrowToPowersOfTwo)
{
    // Each row is w, h and the expected W, H. The sides grow independently, an exact power such as
    // 512 stays, and 0 stays 0.
    const int cases[][4] = {
        { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 513, 512, 1024, 512 }, { 3, 5, 4, 8 }, { 37, 20, 64, 32 },
    };
    for (const auto &c : cases)
    {
        int W = -1, H = -1;
        image_size(&W, &H, c[0], c[1]);
        EXPECT_EQ(W, c[2]) << c[0];
        EXPECT_EQ(H, c[3]) << c[1];
    }
}

TEST(ImageBuffers, Next2PutsThePictureInTheMiddle)
{
    // 3 x 5 RGBA, every byte of pixel (r, c) holds r * 10 + c + 1.
    std::vector<unsigned char> src(3 * 5 * 4);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 4; k++)
                src[(r * 3 + c) * 4 + k] = (unsigned char) (r * 10 + c + 1);

    int W = 0, H = 0;
    unsigned char *p = (unsigned char *) image_next2(src.data(), 3, 5, 4, &W, &H);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(W, 4);
    EXPECT_EQ(H, 8);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 4; c++)
        {
            // The spare space is halved and rounded down: (8 - 5) / 2 = 1 row below the picture's
            // first row, (4 - 3) / 2 = 0 columns before it. So the picture fills rows 1 to 5 and
            // columns 0 to 2, and pixel (3, 1) holds (3 - 1) * 10 + 1 + 1 = 22. The rest must be
            // 0.
            int want = (r >= 1 && r < 6 && c < 3) ? (r - 1) * 10 + c + 1 : 0;
            EXPECT_EQ(p[(r * 4 + c) * 4 + 3], want) << r << "," << c;
        }
    free(p);
}

TEST(ImageBuffers, ScaleAveragesBlocksAndDropsTheRest)
{
    // Scaling 5 x 5 by 2 gives 2 x 2; the fifth row and column fill no whole block and are
    // dropped. The first block adds up to 7, and 7 / 4 is cut to 1, not rounded to 2.
    std::vector<unsigned char> src(5 * 5, 100);
    src[0] = 1; src[1] = 2; src[5] = 2; src[6] = 2;     // the first block: 1, 2, 2, 2

    int W = 0, H = 0;
    unsigned char *p = (unsigned char *) image_scale(src.data(), 5, 5, 1, &W, &H, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(W, 2);
    EXPECT_EQ(H, 2);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 100);
    EXPECT_EQ(p[3], 100);
    free(p);

    // Each channel is averaged on its own.
    const unsigned char la[8] = { 0, 255, 2, 255, 4, 0, 6, 0 };
    // The first channel gives (0 + 2 + 4 + 6) / 4 = 3 and the second (255 + 255) / 4 = 127. That
    // sum of 510 does not fit in a byte, so it has to be added up in a wider type.
    p = (unsigned char *) image_scale(la, 2, 2, 2, &W, &H, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(W, 1);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 127);
    free(p);
}

TEST(ImageBuffers, FlipMirrorsAsAsked)
{
    // 2 x 2, one byte per pixel: rows (1 2) and (3 4).
    const unsigned char src[4] = { 1, 2, 3, 4 };
    // x swaps the columns within each row and y swaps the rows; with both set, the four bytes come
    // out in reverse order.
    const struct { int x, y; unsigned char want[4]; } cases[] = {
        { 0, 0, { 1, 2, 3, 4 } }, { 1, 0, { 2, 1, 4, 3 } },
        { 0, 1, { 3, 4, 1, 2 } }, { 1, 1, { 4, 3, 2, 1 } },
    };
    for (const auto &c : cases)
    {
        unsigned char *p = (unsigned char *) image_flip(src, 2, 2, 1, c.x, c.y);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(memcmp(p, c.want, 4), 0) << c.x << c.y;
        free(p);
    }
    EXPECT_EQ(image_flip(NULL, 2, 2, 1, 1, 1), nullptr);
}

TEST(ImageBuffers, WhiteKeepsAlpha)
{
    // The picture is changed in place. With 2 or 4 channels the last one is alpha and stays; with
    // 3 there is no alpha, so every byte becomes 255.
    unsigned char la[4] = { 1, 2, 3, 4 };
    image_white(la, 2, 1, 2);
    EXPECT_EQ(std::vector<unsigned char>(la, la + 4), (std::vector<unsigned char>{ 255, 2, 255, 4 }));

    unsigned char rgba[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    image_white(rgba, 1, 2, 4);
    EXPECT_EQ(std::vector<unsigned char>(rgba, rgba + 8),
              (std::vector<unsigned char>{ 255, 255, 255, 4, 255, 255, 255, 8 }));

    unsigned char rgb[3] = { 1, 2, 3 };
    image_white(rgb, 1, 1, 3);
    EXPECT_EQ(std::vector<unsigned char>(rgb, rgb + 3), (std::vector<unsigned char>{ 255, 255, 255 }));
}
