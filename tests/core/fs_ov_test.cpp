/*
 * Tests the four callbacks that let vorbisfile read an Ogg stream from an fs_file. The first tests
 * call them directly on a ten-byte file whose digits equal their offsets. The later ones pass them
 * to vorbisfile, comparing the decoded sound with a decode of the same host file and checking who
 * closes the handle on success and on refusal.
 */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "core/fs.h"
#include "core/fs_ov.h"
#include "support/scratch.h"

// The initialiser is positional, so the order must be that of ov_callbacks: read, seek, close,
// tell.
static const ov_callbacks callbacks = { fs_ov_read, fs_ov_seek, fs_ov_close, fs_ov_tell };

class FsOv : public ::testing::Test
{
protected:
    std::string dir;

    void SetUp() override
    {
        dir = scratch_case_dir();
        FILE *fp = fopen((dir + "/ten.bin").c_str(), "wb");
        ASSERT_TRUE(fp);
        fputs("0123456789", fp);
        fclose(fp);

        ASSERT_TRUE(fs_init("test_core"));
        ASSERT_TRUE(fs_add_path(dir.c_str()));
        // The second search path supplies snd/coin.ogg; the first one holds just the ten-byte
        // file.
        ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
    }

    void TearDown() override
    {
        fs_quit();
    }
};

TEST_F(FsOv, ReadCountsWholeObjectsAndZeroAtTheEnd)
{
    fs_file fh = fs_open("ten.bin", "r");
    ASSERT_TRUE(fh);
    char buf[16] = { 0 };

    // Two objects of 4 bytes take offsets 0 to 7. The next read asks for 16 single bytes and gets
    // the 2 that remain, and the one after that gets 0.
    EXPECT_EQ(fs_ov_read(buf, 4, 2, fh), 2u);
    EXPECT_EQ(std::string(buf, 8), "01234567");
    EXPECT_EQ(fs_ov_tell(fh), 8);
    EXPECT_EQ(fs_ov_read(buf, 1, 16, fh), 2u);
    EXPECT_EQ(fs_ov_read(buf, 1, 16, fh), 0u);
    EXPECT_EQ(fs_ov_close(fh), 0);
}

// vorbisfile takes every result of its seek callback but -1 as a move.
TEST_F(FsOv, SeekGivesZeroOnSuccessAndMinusOneOnFailure)
{
    fs_file fh = fs_open("ten.bin", "r");
    ASSERT_TRUE(fh);

    // The rows run in order on one handle, so each relative seek starts where the previous row
    // ended: 3, then 3 + 2 = 5, then 10 - 1 = 9. A negative position in the last column means that
    // it is not checked.
    struct { ogg_int64_t offset; int whence; int result; long at; } cases[] = {
        { 3,                   SEEK_SET, 0, 3  },
        { 2,                   SEEK_CUR, 0, 5  },
        { -1,                  SEEK_END, 0, 9  },
        { 0,                   SEEK_CUR, 0, 9  },
        { (1LL << 32) + 4,     SEEK_SET, 0, 4  },   // only the low 32 bits count
        { -20,                 SEEK_CUR, -1, -2 },
        { -1,                  SEEK_SET, -1, -2 },
    };
    for (auto &c : cases)
    {
        EXPECT_EQ(fs_ov_seek(fh, c.offset, c.whence), c.result) << c.offset << " " << c.whence;
        if (c.at >= 0)
        {
            EXPECT_EQ(fs_ov_tell(fh), c.at) << c.offset << " " << c.whence;
        }
    }
    fs_close(fh);
}

// The mixer's way of opening a stream: through the virtual file system,
// decoding exactly what vorbisfile decodes from the host file, and closing
// the file when the stream is cleared.
TEST_F(FsOv, VorbisfileDecodesThroughTheCallbacksAndRewinds)
{
    const std::string host = std::string(TEST_DATA_DIR) + "/snd/coin.ogg";
    std::vector<char> want, got, again;
    char buf[4096];
    int  bit;
    long n;

    OggVorbis_File ref;
    // The reference decode uses stdio on the host file and the same ov_read settings as below:
    // little-endian, 16-bit, signed.
    ASSERT_EQ(ov_fopen(host.c_str(), &ref), 0);
    while ((n = ov_read(&ref, buf, sizeof (buf), 0, 2, 1, &bit)) > 0)
        want.insert(want.end(), buf, buf + n);
    ov_clear(&ref);
    ASSERT_FALSE(want.empty());

    fs_file fh = fs_open("snd/coin.ogg", "r");
    ASSERT_TRUE(fh);
    OggVorbis_File vf;
    ASSERT_EQ(ov_open_callbacks(fh, &vf, NULL, 0, callbacks), 0);
    EXPECT_TRUE(ov_seekable(&vf));

    while ((n = ov_read(&vf, buf, sizeof (buf), 0, 2, 1, &bit)) > 0)
        got.insert(got.end(), buf, buf + n);
    // Decoding again from raw offset 0 shows that the seek callback really rewinds the file.
    ASSERT_EQ(ov_raw_seek(&vf, 0), 0);
    while ((n = ov_read(&vf, buf, sizeof (buf), 0, 2, 1, &bit)) > 0)
        again.insert(again.end(), buf, buf + n);
    // This calls the close callback, so fh must not be closed again.
    ov_clear(&vf);

    EXPECT_EQ(got, want);
    EXPECT_EQ(again, want);
}

TEST_F(FsOv, AFileThatIsNoOggStreamIsRefusedAndLeftOpen)
{
    fs_file fh = fs_open("ten.bin", "r");
    ASSERT_TRUE(fh);
    OggVorbis_File vf;

    EXPECT_NE(ov_open_callbacks(fh, &vf, NULL, 0, callbacks), 0);
    // When opening fails, vorbisfile leaves the handle to the caller, so closing it here still
    // succeeds.
    EXPECT_EQ(fs_close(fh), 1);
}
