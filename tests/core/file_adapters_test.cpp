/*
 * Tests the callbacks that let libpng, libjpeg and SDL read and write through fs_file handles.
 * Files are prepared in or read back from a scratch directory on the host, while the adapters
 * reach the same files by bare name through the virtual file system. The PNG and JPEG libraries
 * report fatal errors by a jump, so the helpers set a setjmp point first and then clean up on one
 * path shared by success and failure.
 */
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include <png.h>
#include <jpeglib.h>
#include <jerror.h>

#include "core/fs.h"
#include "core/fs_jpg.h"
#include "core/fs_png.h"
#include "core/fs_rwops.h"
#include "support/image_fixtures.h"

struct FileAdapters : public ::testing::Test
{
    // An empty result means the scratch directory could not be set up, and the assertion then
    // keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(image_scratch_open().empty()); }
    void TearDown() override { image_scratch_close(); }
};

// The byte at offset k is k % 251, so a value read back tells where it came from. With 251 instead
// of 256 the pattern does not line up with power-of-two buffer sizes.
static std::vector<unsigned char> counting_bytes(size_t n)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (unsigned char) (i % 251);
    return v;
}

// Reads n bytes through the PNG callback; false when libpng's error fired.
static bool png_read_through(fs_file fh, unsigned char *buf, size_t n)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    // Set after setjmp and read after a possible longjmp; without volatile its value could be
    // indeterminate then.
    volatile bool ok = false;

    if (setjmp(png_jmpbuf(png)) == 0)
    {
        // Stores fh as libpng's I/O pointer, which is how the callback called directly on the next
        // line finds its file.
        png_set_read_fn(png, fh, fs_png_read);
        fs_png_read(png, buf, n);
        ok = true;
    }
    png_destroy_read_struct(&png, NULL, NULL);
    return ok;
}

TEST_F(FileAdapters, PngReadDeliversTheBytesAskedFor)
{
    ASSERT_TRUE(write_file(image_scratch_path("ten"), counting_bytes(10)));
    fs_file fh = fs_open("ten", "r");
    ASSERT_NE(fh, nullptr);

    unsigned char buf[4];
    fs_seek(fh, 3, 0);
    EXPECT_TRUE(png_read_through(fh, buf, 4));
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(buf[3], 6);
    fs_close(fh);
}

TEST_F(FileAdapters, PngShortReadIsPaddedWithZerosAndRaisesAnError)
{
    ASSERT_TRUE(write_file(image_scratch_path("ten"), counting_bytes(10)));
    fs_file fh = fs_open("ten", "r");
    ASSERT_NE(fh, nullptr);

    unsigned char buf[8];
    // A fill that is neither zero nor file data proves that the zeros expected below were written
    // by the callback.
    memset(buf, 0xAA, sizeof buf);
    // Three of the ten bytes remain after offset 7, so the request for eight falls five short.
    fs_seek(fh, 7, 0);
    EXPECT_FALSE(png_read_through(fh, buf, 8));

    const unsigned char want[8] = { 7, 8, 9, 0, 0, 0, 0, 0 };
    EXPECT_EQ(memcmp(buf, want, 8), 0);
    fs_close(fh);
}

TEST_F(FileAdapters, PngWriteAndFlushReachTheFile)
{
    fs_file fh = fs_open("out.bin", "w");
    ASSERT_NE(fh, nullptr);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    std::vector<unsigned char> bytes = counting_bytes(300);
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, fh, fs_png_write, fs_png_flush);
        fs_png_write(png, bytes.data(), bytes.size());
        fs_png_flush(png);
    }
    png_destroy_write_struct(&png, NULL);

    // Flushed data is on the host before the file is closed.
    EXPECT_EQ(read_file(image_scratch_path("out.bin")), bytes);
    EXPECT_EQ(fs_close(fh), 1);
}

// Records libjpeg's messages instead of printing them or ending the test.
struct jpg_probe
{
    // Must stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
    // pointer to the whole probe.
    jpeg_error_mgr pub;
    jmp_buf        jump;
    int            error;           // message code of the fatal error, 0 for none
    int            warning;         // code of the first warning, 0 for none
};

static void probe_error_exit(j_common_ptr cinfo)
{
    jpg_probe *p = (jpg_probe *) cinfo->err;
    p->error = p->pub.msg_code;
    // libjpeg requires that error_exit never returns, so control goes back to the setjmp in
    // jpg_decode.
    longjmp(p->jump, 1);
}

static void probe_emit(j_common_ptr cinfo, int level)
{
    jpg_probe *p = (jpg_probe *) cinfo->err;
    // Negative levels are warnings, others are trace messages. Keeping the first code stops later
    // warnings from hiding the original cause.
    if (level < 0 && p->warning == 0)
        p->warning = p->pub.msg_code;
}

// Decodes a JPEG of the scratch directory; returns the lines decoded.
static int jpg_decode(const char *name, jpg_probe *probe, std::vector<unsigned char> *pixels)
{
    jpeg_decompress_struct cinfo;
    // Counted between setjmp and a possible longjmp, so it must be volatile to keep its value.
    volatile int lines = 0;
    fs_file fh = fs_open(name, "r");

    if (!fh)
        return -1;
    memset(probe, 0, sizeof *probe);
    // The error manager has to be in place before the decompressor is created, since creation
    // itself can raise an error. The probe is cleared first because clearing it later would wipe
    // these handlers.
    cinfo.err = jpeg_std_error(&probe->pub);
    probe->pub.error_exit = probe_error_exit;
    probe->pub.emit_message = probe_emit;

    if (setjmp(probe->jump) == 0)
    {
        jpeg_create_decompress(&cinfo);
        fs_jpg_src(&cinfo, fh);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // The output size is settled once jpeg_start_decompress has run, so the buffer is sized
        // here. After an earlier failure the vector stays as the caller passed it.
        pixels->assign((size_t) cinfo.output_width * cinfo.output_height * cinfo.output_components, 0);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW row = pixels->data() + (size_t) cinfo.output_scanline
                * cinfo.output_width * cinfo.output_components;
            jpeg_read_scanlines(&cinfo, &row, 1);
            lines = lines + 1;
        }
        jpeg_finish_decompress(&cinfo);
    }
    // Reached by normal completion and by the error jump alike. After a fatal error the result is
    // the number of lines finished before it, and -1 is kept for a file that did not open.
    jpeg_destroy_decompress(&cinfo);
    fs_close(fh);
    return lines;
}

// Row r has the value r * 4 throughout, so row 4 is 16 and row 7 is 28. Up to 64 rows fit in a
// byte, the last being 252.
static std::vector<unsigned char> gray_gradient(int w, int h)
{
    std::vector<unsigned char> v((size_t) w * h);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
            v[(size_t) r * w + c] = (unsigned char) (r * 4);
    return v;
}

TEST_F(FileAdapters, EmptyJpegFailsOnItsFirstRefill)
{
    ASSERT_TRUE(write_file(image_scratch_path("empty.jpg"), {}));
    jpg_probe probe;
    std::vector<unsigned char> pixels;

    EXPECT_EQ(jpg_decode("empty.jpg", &probe, &pixels), 0);
    EXPECT_EQ(probe.error, JERR_INPUT_EMPTY);
}

TEST_F(FileAdapters, CutJpegWarnsAndDecodesToItsEnd)
{
    // Noise in the right half keeps most of the file in the scan data.
    std::vector<unsigned char> gray = gray_gradient(64, 64);
    for (size_t i = 0; i < gray.size(); i++)
        if (i % 64 >= 32)
            gray[i] = (unsigned char) ((i * 7919) % 256);
    std::vector<unsigned char> whole = jpg_fixture_bytes(64, 64, 1, gray, 100);
    // Two thirds of the file is kept, which puts the cut inside the scan data, well past the
    // headers.
    std::vector<unsigned char> half(whole.begin(), whole.begin() + whole.size() * 2 / 3);
    ASSERT_TRUE(write_file(image_scratch_path("cut.jpg"), half));

    jpg_probe probe;
    std::vector<unsigned char> pixels;

    // All 64 lines are still delivered: running out of input is a warning here, not a fatal error,
    // unlike for the empty file.
    ASSERT_EQ(jpg_decode("cut.jpg", &probe, &pixels), 64);
    EXPECT_EQ(probe.error, 0);
    EXPECT_EQ(probe.warning, JWRN_JPEG_EOF);
    // The lines before the cut are the picture's own.
    EXPECT_NEAR(pixels[0], 0, 3);
    // Index 64 * 4 is the first pixel of row 4, drawn as 16; the tolerance of 3 allows for lossy
    // coding.
    EXPECT_NEAR(pixels[64 * 4], 16, 3);
}

TEST_F(FileAdapters, JpegSkipRefillsPastTheBuffer)
{
    ASSERT_TRUE(write_file(image_scratch_path("count"), counting_bytes(10000)));
    fs_file fh = fs_open("count", "r");
    ASSERT_NE(fh, nullptr);

    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    fs_jpg_src(&cinfo, fh);
    // Normally jpeg_read_header makes this call. The data is no JPEG, so the source is started by
    // hand and its callbacks are driven directly.
    cinfo.src->init_source(&cinfo);
    cinfo.src->skip_input_data(&cinfo, 5000);

    // Offset 5000 holds 5000 - 19 * 251 = 231. The buffer starts empty, so the skip had to fetch a
    // block of 8192 bytes, of which 3192 are left.
    EXPECT_EQ(*cinfo.src->next_input_byte, 5000 % 251);
    EXPECT_EQ(cinfo.src->bytes_in_buffer, (size_t) (8192 - 5000));
    jpeg_destroy_decompress(&cinfo);
    fs_close(fh);
}

TEST_F(FileAdapters, JpegWithALongCommentDecodes)
{
    // A comment longer than the source buffer is skipped by refilling.
    std::vector<unsigned char> jpg = jpg_fixture_bytes(8, 8, 1, gray_gradient(8, 8), 100);
    // FF FE opens a comment segment. Its length 0x2712 is 10002, which counts the two length bytes
    // themselves as well as the 10000 bytes of text.
    std::vector<unsigned char> com = { 0xFF, 0xFE, 0x27, 0x12 };   // 10002 bytes of comment
    com.resize(4 + 10000, 'x');
    // The segment goes right after the two-byte start marker, which must stay first in the file.
    jpg.insert(jpg.begin() + 2, com.begin(), com.end());
    ASSERT_TRUE(write_file(image_scratch_path("comment.jpg"), jpg));

    jpg_probe probe;
    std::vector<unsigned char> pixels;
    ASSERT_EQ(jpg_decode("comment.jpg", &probe, &pixels), 8);
    EXPECT_EQ(probe.error, 0);
    EXPECT_EQ(probe.warning, 0);
    EXPECT_NEAR(pixels[8 * 7], 28, 3);
}

TEST_F(FileAdapters, SdlStreamReadsSeeksAndCloses)
{
    ASSERT_TRUE(write_file(image_scratch_path("count"), counting_bytes(100)));
    SDL_RWops *rw = fs_rwops_open("count", "r");
    ASSERT_NE(rw, nullptr);

    unsigned char buf[4];
    EXPECT_EQ(SDL_RWseek(rw, 10, SEEK_SET), 10);
    // Counts are in objects: two of 2 bytes move the position from 10 to 14.
    EXPECT_EQ(SDL_RWread(rw, buf, 2, 2), 2);
    EXPECT_EQ(buf[0], 10);
    EXPECT_EQ(SDL_RWtell(rw), 14);
    EXPECT_EQ(SDL_RWseek(rw, -4, SEEK_END), 96);
    // From 96, going back 100 would land at -4, so the seek is refused with -1.
    EXPECT_EQ(SDL_RWseek(rw, -100, SEEK_CUR), -1);
    EXPECT_EQ(SDL_RWclose(rw), 0);
}

TEST_F(FileAdapters, SdlStreamWritesIntoTheWriteDirectory)
{
    SDL_RWops *rw = fs_rwops_open("made", "w");
    ASSERT_NE(rw, nullptr);
    EXPECT_EQ(SDL_RWwrite(rw, "abcdef", 3, 2), 2);
    EXPECT_EQ(SDL_RWclose(rw), 0);

    std::vector<unsigned char> want = { 'a', 'b', 'c', 'd', 'e', 'f' };
    EXPECT_EQ(read_file(image_scratch_path("made")), want);
}

TEST_F(FileAdapters, SdlStreamOfAMissingFileIsNull)
{
    EXPECT_EQ(fs_rwops_open("missing", "r"), nullptr);
}
