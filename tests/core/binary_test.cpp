/*
 * Pins down the byte format that the get and put functions of core/binary.h use on fs files.
 * Reading tests lay down exact bytes and check the values that come out; writing tests go through
 * written() and compare the bytes on disk. The fixture opens a scratch area before each test and
 * closes it afterwards. Several tests also read on past the value, because the position left
 * behind matters as much as the value to whatever is read next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/binary.h"
#include "support/coreio_files.h"

class Binary : public ::testing::Test
{
protected:
    // A failure here skips the test body, but the framework still calls TearDown.
    void SetUp() override { ASSERT_TRUE(coreio_scratch_open()); }
    void TearDown() override { coreio_scratch_close(); }

    // Writes through fs with f, closes, and gives the bytes on disk.
    template <typename F> std::string written(F f)
    {
        fs_file fh = fs_open("out.bin", "w");
        EXPECT_NE(fh, nullptr);
        f(fh);
        // Closed before reading back, so that buffered bytes have reached the file.
        fs_close(fh);
        return coreio_get_bytes("out.bin");
    }
};

TEST_F(Binary, IntegersAndFloatsReadLeastSignificantByteFirst)
{
    // One row per value, in the order of the reads below: the first is 1 + 2 * 256 = 513, and the
    // last, 34 then 12, is 0x1234.
    fs_file fh = coreio_open_bytes("in.bin", coreio_bytes({0x01, 0x02, 0x00, 0x00,
                                                    0xFE, 0xFF, 0xFF, 0xFF,
                                                    0x00, 0x00, 0x48, 0x41,
                                                    0xFF, 0xFF,
                                                    0x34, 0x12}));
    ASSERT_NE(fh, nullptr);

    int a, b;
    float f;
    short s, t;

    get_index(fh, &a);
    get_index(fh, &b);
    get_float(fh, &f);
    get_short(fh, &s);
    get_short(fh, &t);

    EXPECT_EQ(a, 513);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(f, 12.5f);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(t, 0x1234);
    fs_close(fh);
}

TEST_F(Binary, IntegersAndFloatsWriteLeastSignificantByteFirst)
{
    std::string out = written([](fs_file fh) {
        int a = 513, b = -2;
        float f = 1.0f;
        short s = -2;
        EXPECT_EQ(put_index(fh, &a), 1);
        EXPECT_EQ(put_index(fh, &b), 1);
        // 1.0f is 0x3F800000, so its two zero bytes come first in the file.
        EXPECT_EQ(put_float(fh, &f), 1);
        EXPECT_EQ(put_short(fh, &s), 1);
    });

    EXPECT_EQ(out, coreio_bytes({0x01, 0x02, 0x00, 0x00,
                          0xFE, 0xFF, 0xFF, 0xFF,
                          0x00, 0x00, 0x80, 0x3F,
                          0xFE, 0xFF}));
}

TEST_F(Binary, ArraysRoundTripBitForBit)
{
    // Values that a conversion through text or arithmetic could change: a negative zero, a number
    // too small for normal precision, and infinity.
    const float v[5] = {-0.0f, 1e-40f, 3.25f, -1e30f, INFINITY};

    written([&](fs_file fh) { EXPECT_EQ(put_array(fh, v, 5), 1); });

    fs_file fh = fs_open("out.bin", "r");
    ASSERT_NE(fh, nullptr);
    float w[5];
    get_array(fh, w, 5);
    // Compared as bytes, since == treats -0.0f and 0.0f as equal and would miss a lost sign.
    EXPECT_EQ(memcmp(v, w, sizeof (v)), 0);
    EXPECT_TRUE(fs_eof(fh));
    fs_close(fh);
}

// The single byte becomes the low byte of the first integer and its other three read as FF. All
// later values consist of FF alone.
TEST_F(Binary, MissingBytesReadAsFF)
{
    fs_file fh = coreio_open_bytes("in.bin", coreio_bytes({0x01}));
    ASSERT_NE(fh, nullptr);

    int a, b;
    float f;
    short s;

    get_index(fh, &a);
    get_index(fh, &b);
    get_float(fh, &f);
    get_short(fh, &s);

    EXPECT_EQ(a, (int) 0xFFFFFF01);
    EXPECT_EQ(b, -1);
    // All bits set make a NaN, which is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(f));
    EXPECT_EQ(s, -1);
    fs_close(fh);
}

struct string_case
{
    const char *name;
    std::string file;       // bytes in the file
    int         size;       // buffer size given to get_string
    // Null stands for the first 255 characters of the long text.
    const char *kept;       // what the buffer holds afterwards
    int         next;       // the byte read next, -1 for the end
};

TEST_F(Binary, GetStringKeepsWhatFitsAndConsumesTheWholeString)
{
    const std::string long_text(300, 'x');

    // The explicit lengths keep the NUL inside the strings, where a plain literal would end. In
    // "one too many" a buffer of 4 holds "abc" and its terminator; the d and the NUL are still
    // consumed, so '!' comes next.
    const string_case cases[] = {
        {"fits",         std::string("abc\0!", 5),  4,   "abc",  '!'},
        {"one too many", std::string("abcd\0!", 6), 4,   "abc",  '!'},
        {"empty",        std::string("\0!", 2),     4,   "",     '!'},
        {"size one",     std::string("abc\0!", 5),  1,   "",     '!'},
        {"no NUL",       "abc",                     8,   "abc",  -1},
        {"empty file",   "",                        8,   "",     -1},
        {"300 chars",    long_text + '\0' + '!',    256, nullptr, '!'},
    };

    for (const string_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        fs_file fh = coreio_open_bytes("in.bin", c.file);
        ASSERT_NE(fh, nullptr);

        char buf[300];
        // The filler makes a write beyond size visible at buf[c.size]. The array is larger than
        // the largest size, 256, so that index exists in all cases.
        memset(buf, '#', sizeof (buf));
        get_string(fh, buf, c.size);

        std::string want = c.kept ? c.kept : long_text.substr(0, 255);
        EXPECT_EQ(std::string(buf), want);
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
        EXPECT_EQ(fs_getc(fh), c.next);
        fs_close(fh);
    }
}

// With size 0 there is no room even for the terminator, so the buffer must stay as it was while
// the position still moves past the NUL.
TEST_F(Binary, GetStringOfSizeZeroStoresNothingButConsumes)
{
    fs_file fh = coreio_open_bytes("in.bin", std::string("abc\0!", 5));
    ASSERT_NE(fh, nullptr);

    char buf[1] = {'#'};
    get_string(fh, buf, 0);

    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(fs_getc(fh), '!');
    fs_close(fh);
}

TEST_F(Binary, PutStringEndsWithOneNul)
{
    EXPECT_EQ(written([](fs_file fh) { EXPECT_EQ(put_string(fh, ""), 1); }),
              std::string("\0", 1));
    EXPECT_EQ(written([](fs_file fh) { EXPECT_EQ(put_string(fh, "snd/coin.ogg"), 1); }),
              std::string("snd/coin.ogg\0", 13));
}

TEST_F(Binary, PutFunctionsReportAFailedWrite)
{
    // A handle opened for reading takes no bytes.
    fs_file fh = coreio_open_bytes("in.bin", "data");
    ASSERT_NE(fh, nullptr);

    int i = 1;
    float f = 1.0f;
    short s = 1;

    EXPECT_EQ(put_index(fh, &i), 0);
    EXPECT_EQ(put_float(fh, &f), 0);
    EXPECT_EQ(put_short(fh, &s), 0);
    EXPECT_EQ(put_array(fh, &f, 1), 0);
    EXPECT_EQ(put_string(fh, "abc"), 0);
    // An empty string still has its NUL to write, so it must report the failure too.
    EXPECT_EQ(put_string(fh, ""), 0);
    fs_close(fh);

    // The refused writes must also leave the file as it was.
    EXPECT_EQ(coreio_get_bytes("in.bin"), "data");
}
