/*
 * Checks the file layer on top of PhysicsFS: reading, writing and seeking through handles, the
 * search order of folders and archives, directory listings, renames, and saves that go through a
 * temporary file. Tests of reading put files and archives on the host, mount the folders and then
 * read through the fs_ calls; tests of writing go the other way and look at the host afterwards.
 * Archives have to exist before mounting, while plain files may be added to a mounted folder
 * later. Return values differ from call to call, with 0 meaning success for some and failure for
 * others, so many checks are there to fix them.
 */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/common.h"
#include "core/fs.h"
#include "support/corefs_files.h"
#include "support/disk_full.h"

// Each case runs in a process of its own, so every fixture starts PhysicsFS
// afresh with a scratch data folder on the search path and a scratch user
// folder as the write directory.
class Fs : public ::testing::Test
{
protected:
    // Two separate folders: data is mounted for reading, and user is searched as well as being the
    // write directory.
    std::string data, user;

    void SetUp() override
    {
        // Mounting is left to the tests, so that they can place archives first or look at the
        // state without a write directory.
        ASSERT_TRUE(fs_init("test"));
        data = scratch_dir();
        user = scratch_dir();
    }

    void mount_both()
    {
        // The folder mounted last is searched first, so data goes in before user to let the user's
        // files win. Swapping the two would reverse the search order. A failed ASSERT in here
        // leaves this helper but not the test that called it.
        fs_add_path_with_archives(data.c_str());
        ASSERT_TRUE(fs_set_write_dir(user.c_str()));
        fs_add_path_with_archives(user.c_str());
    }

    // Loads a file as a string of its exact size, zero bytes included. A null result becomes
    // "<null>", which stands for a missing file and for an empty one, since fs_load gives null for
    // both.
    std::string read_all(const char *path)
    {
        int   size = 0;
        char *buf  = (char *) fs_load(path, &size);
        std::string text = buf ? std::string(buf, size) : "<null>";

        // The buffer belongs to the caller and comes from malloc; free accepts null too.
        free(buf);
        return text;
    }
};

TEST_F(Fs, GetsSplitsLinesDropsCarriageReturnsAndEndsWithNull)
{
    std::string line300(300, 'x');
    // Marks the last character that fits: a buffer of 256 holds 255 characters and the closing
    // zero, so the first piece ends at index 254.
    line300[254] = 'y';
    write_host_file(data + "/t.txt", line300 + "\n" + "dos\r\n" + "\r\r\n" + "tail");
    mount_both();

    fs_file fh = fs_open("t.txt", "r");
    ASSERT_NE(fh, nullptr);

    char buf[256];
    ASSERT_EQ(fs_gets(buf, 256, fh), buf);
    EXPECT_EQ(strlen(buf), 255u);
    EXPECT_EQ(buf[254], 'y');
    ASSERT_NE(fs_gets(buf, 256, fh), nullptr);
    // The rest of the long line: 300 - 255 = 45 characters and the newline. Nothing is lost where
    // the line was split.
    EXPECT_EQ(std::string(buf), std::string(45, 'x') + "\n");

    // A buffer of one byte has room just for the closing zero. The call succeeds and takes nothing
    // from the file, as the complete "dos" line after it shows.
    EXPECT_EQ(fs_gets(buf, 1, fh), buf);
    EXPECT_STREQ(buf, "");

    ASSERT_NE(fs_gets(buf, 256, fh), nullptr);
    EXPECT_STREQ(buf, "dos\n");
    ASSERT_NE(fs_gets(buf, 256, fh), nullptr);
    EXPECT_STREQ(buf, "\n");
    // A last line without a newline still counts as a line. The end is already known after it, and
    // the next call gives null.
    ASSERT_NE(fs_gets(buf, 256, fh), nullptr);
    EXPECT_STREQ(buf, "tail");
    EXPECT_NE(fs_eof(fh), 0);
    EXPECT_EQ(fs_gets(buf, 256, fh), nullptr);
    EXPECT_EQ(fs_getc(fh), -1);

    fs_close(fh);
}

TEST_F(Fs, ByteAndObjectReadsFollowStdio)
{
    // The literal is in two parts because a hex escape would otherwise swallow the letters after
    // it. The length is given since the first byte is zero.
    write_host_file(data + "/b.bin", std::string("\x00\xff" "abcdefg", 9));
    mount_both();

    fs_file fh = fs_open("b.bin", "r");
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(fs_length(fh), 9);
    EXPECT_EQ(fs_getc(fh), 0);
    // Byte 255 comes back as 255, so it cannot be mistaken for the -1 that marks the end.
    EXPECT_EQ(fs_getc(fh), 255);
    EXPECT_EQ(fs_tell(fh), 2);

    char buf[8];
    // Results count objects, not bytes: two objects of two bytes give 2.
    EXPECT_EQ(fs_read(buf, 2, 2, fh), 2);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(fs_read(buf, 2, 4, fh), 1);       // three bytes left: one whole object
    // The odd byte left by the read before is used up as well: 9 - 2 - 4 = 3 bytes, of which one
    // object took two, and now nothing remains.
    EXPECT_EQ(fs_read(buf, 1, 1, fh), 0);
    EXPECT_NE(fs_eof(fh), 0);
    EXPECT_EQ(fs_getc(fh), -1);
    fs_close(fh);
}

TEST_F(Fs, SeekReportsFailureHonestlyAndKeepsThePosition)
{
    // The letters run in a cycle of 26, so the byte read after a seek shows where the handle
    // really stands.
    std::string body;
    for (int i = 0; i < 20000; i++)
        body += (char) ('a' + i % 26);
    write_host_file(data + "/host.bin", body);
    write_zip(data + "/pack.zip", { { "zipped.bin", body, ZIP_STORED } });
    mount_both();

    // The same steps must give the same results for a file in a folder and for one in an archive.
    for (const char *name : { "host.bin", "zipped.bin" })
    {
        SCOPED_TRACE(name);
        fs_file fh = fs_open(name, "r");
        ASSERT_NE(fh, nullptr);

        // Success is 1 here, unlike fseek, where it is 0.
        EXPECT_EQ(fs_seek(fh, 100, 0), 1);
        EXPECT_EQ(fs_tell(fh), 100);
        EXPECT_EQ(fs_getc(fh), body[100]);
        EXPECT_EQ(fs_seek(fh, 10, 1), 1);
        // The seek to 100 and the one-byte read led to 101, and 10 more make 111.
        EXPECT_EQ(fs_tell(fh), 111);
        EXPECT_EQ(fs_seek(fh, -1, 2), 1);
        EXPECT_EQ(fs_getc(fh), body.back());
        EXPECT_EQ(fs_seek(fh, 300, 5), 1);      // unknown whence: the start
        // The offset of 300 is dropped together with the unknown whence.
        EXPECT_EQ(fs_tell(fh), 0);

        EXPECT_EQ(fs_seek(fh, 50, 0), 1);
        EXPECT_EQ(fs_getc(fh), body[50]);
        // From 51 this would lead to -49. It is refused, and the next read goes on at 51.
        EXPECT_EQ(fs_seek(fh, -100, 1), 0);     // before the start
        EXPECT_EQ(fs_tell(fh), 51);
        EXPECT_EQ(fs_getc(fh), body[51]);
        fs_close(fh);
    }

    // Past the end: an archive member cannot go there, and stays put.
    fs_file fh = fs_open("zipped.bin", "r");
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(fs_getc(fh), body[0]);
    EXPECT_EQ(fs_seek(fh, 30000, 0), 0);
    EXPECT_EQ(fs_tell(fh), 1);
    EXPECT_EQ(fs_getc(fh), body[1]);
    fs_close(fh);
}

// A pipe has no position to count from and none to go to: every seek
// fails with 0, whatever the whence, and reading goes on where it was.
TEST_F(Fs, SeekOnAHandleWithoutAPositionFails)
{
    struct seek_case { int offset, whence; };
    // Even seeks that would not move, such as offset 0 from the current position, must fail here,
    // and so must an unknown whence, which on an ordinary file succeeds.
    const seek_case cases[] = { { 4, 0 }, { 0, 0 }, { 2, 1 }, { 0, 1 }, { -1, 2 }, { 0, 7 } };

    const int w = make_host_pipe(data + "/pipe", "abcdefgh");
    ASSERT_GE(w, 0);
    mount_both();

    fs_file fh = fs_open("pipe", "r");
    // The writing end stays open until the reader exists. With no end open a pipe loses its
    // contents, and opening it for reading would wait for a writer.
    close(w);
    ASSERT_NE(fh, nullptr);
    EXPECT_LT(fs_tell(fh), 0);
    EXPECT_EQ(fs_getc(fh), 'a');

    for (const seek_case &c : cases)
        EXPECT_EQ(fs_seek(fh, c.offset, c.whence), 0) << c.offset << " " << c.whence;

    // One byte was read before the six seeks, so 'b' shows that none of them used up or skipped
    // any data.
    EXPECT_EQ(fs_getc(fh), 'b');
    fs_close(fh);
}

TEST_F(Fs, LoadGivesTheWholeFileOrNull)
{
    write_host_file(data + "/empty", "");
    write_host_file(data + "/full", std::string("ab\0cd", 5));
    mount_both();

    // An odd starting value tells the two null results apart: a missing file leaves size alone, an
    // empty one sets it to 0.
    int   size = 1234;
    void *buf  = fs_load("missing", &size);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(size, 1234);

    buf = fs_load("empty", &size);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(size, 0);

    EXPECT_EQ(read_all("full"), std::string("ab\0cd", 5));
}

TEST_F(Fs, WritingGoesToTheWriteDirectoryOnly)
{
    // Runs before mount_both on purpose, to see a write refused while no write directory is set.
    fs_file fh = fs_open("x.txt", "w");
    EXPECT_EQ(fh, nullptr);                     // no write directory yet
    EXPECT_NE(fs_error(), nullptr);

    mount_both();
    EXPECT_STREQ(fs_get_write_dir(), user.c_str());

    ASSERT_NE(fh = fs_open("x.txt", "w"), nullptr);
    EXPECT_EQ(fs_putc('A', fh), 'A');
    // Only the low byte is written and returned, as with putc: 0x1C1 becomes 0xC1.
    EXPECT_EQ(fs_putc(0x1C1, fh), 0xC1);
    // Success is 0, and no newline is added, so "defg" follows "bc" directly in the file.
    EXPECT_EQ(fs_puts("bc", fh), 0);
    EXPECT_EQ(fs_write("defg", 2, 2, fh), 2);
    EXPECT_NE(fs_flush(fh), 0);
    EXPECT_EQ(fs_close(fh), 1);

    // Here "w+" appends: the "!" ends up after the earlier text, whereas fopen would empty the
    // file. Plain "a" is refused below.
    ASSERT_NE(fh = fs_open("x.txt", "w+"), nullptr);
    EXPECT_EQ(fs_printf(fh, "%s", "!"), 1);
    fs_close(fh);

    EXPECT_EQ(read_host_file(user + "/x.txt"), "A\xc1" "bcdefg!");
    EXPECT_EQ(read_all("x.txt"), "A\xc1" "bcdefg!");

    EXPECT_EQ(fs_open("x.txt", "a"), nullptr);
    EXPECT_EQ(fs_open("../escape.txt", "w"), nullptr);
    EXPECT_EQ(fs_open("sub\\escape.txt", "w"), nullptr);
    EXPECT_FALSE(host_file_exists(user + "/../escape.txt"));

    // Non-zero means removed, and the second call gives 0 because the file is gone.
    EXPECT_NE(fs_remove("x.txt"), 0);
    EXPECT_FALSE(host_file_exists(user + "/x.txt"));
    EXPECT_EQ(fs_remove("x.txt"), 0);
}

TEST_F(Fs, PrintfWritesNewlinesAndCountsCharacters)
{
    mount_both();

    fs_file fh = fs_open("p.txt", "w");
    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(fs_printf(fh, "a\nb"), 3);
    EXPECT_EQ(fs_printf(fh, "\n\n"), 2);
    // 25 padded columns, a blank, three digits and a newline make 30.
    EXPECT_EQ(fs_printf(fh, "%-25s %d\n", "width", 800), 30);
    // "%c" with 0 writes a real zero byte and counts it, so the output length cannot come from
    // strlen.
    EXPECT_EQ(fs_printf(fh, "%c|", 0), 2);
    // Longer than a typical formatting buffer; it must arrive uncut.
    std::string big(20000, 'z');
    EXPECT_EQ(fs_printf(fh, "%s", big.c_str()), 20000);
    fs_close(fh);

    EXPECT_EQ(read_host_file(user + "/p.txt"),
              std::string("a\nb\n\nwidth                     800\n") + std::string("\0|", 2) + big);
}

TEST_F(Fs, MkdirMakesParentsAndAcceptsAnExistingDirectory)
{
    mount_both();

    EXPECT_NE(fs_mkdir("Replays"), 0);
    // An existing folder counts as success, so callers need not look first.
    EXPECT_NE(fs_mkdir("Replays"), 0);
    // Screenshots does not exist yet and is made on the way.
    EXPECT_NE(fs_mkdir("Screenshots/shot-easy"), 0);
    EXPECT_TRUE(host_file_exists(user + "/Screenshots/shot-easy"));
    EXPECT_NE(fs_exists("Screenshots"), 0);
}

// Search order: user directory, user archives (descending names), data
// directory, data archives (descending names).
TEST_F(Fs, SearchPathPutsDirectoriesBeforeTheirArchivesAndUserBeforeData)
{
    // Each name reaches one layer further down. "f" is in every layer, "e" in one user archive
    // only, "g" in the data folder and its archives, and "h" in the data archives alone, where
    // b.zip must win over a.zip.
    write_zip(data + "/a.zip", { { "f", "data-a", ZIP_STORED }, { "g", "data-a", ZIP_STORED },
                                 { "h", "data-a", ZIP_STORED }, { "only-a", "a", ZIP_DEFLATED } });
    write_zip(data + "/b.zip", { { "f", "data-b", ZIP_STORED }, { "g", "data-b", ZIP_STORED },
                                 { "h", "data-b", ZIP_STORED } });
    // The capital extension is not taken as an archive, so "upper" must not be found.
    write_zip(data + "/c.ZIP", { { "f", "upper", ZIP_STORED }, { "upper", "upper", ZIP_STORED } });
    write_host_file(data + "/f", "data-dir");
    write_host_file(data + "/g", "data-dir");
    write_zip(user + "/01.zip", { { "f", "user-01", ZIP_STORED }, { "e", "user-01", ZIP_STORED } });
    write_zip(user + "/02.zip", { { "f", "user-02", ZIP_STORED } });
    write_host_file(user + "/f", "user-dir");
    mount_both();

    EXPECT_EQ(read_all("f"), "user-dir");
    EXPECT_EQ(read_all("e"), "user-01");
    EXPECT_EQ(read_all("g"), "data-dir");
    EXPECT_EQ(read_all("h"), "data-b");
    EXPECT_EQ(read_all("only-a"), "a");
    EXPECT_EQ(fs_exists("upper"), 0);

    // With the user's own copy gone, the next layer answers at once without a new mount: 02.zip
    // before 01.zip.
    remove((user + "/f").c_str());
    EXPECT_EQ(read_all("f"), "user-02");
}

TEST_F(Fs, WriteDirectoryMustBeADirectoryAndAFileThereIsLeftAlone)
{
    write_host_file(user + "/file", "keep me");

    // Besides giving 0, the refused call must leave the file's contents as they were and no write
    // directory set.
    EXPECT_EQ(fs_set_write_dir((user + "/file").c_str()), 0);
    EXPECT_EQ(read_host_file(user + "/file"), "keep me");
    EXPECT_EQ(fs_get_write_dir(), nullptr);
}

TEST_F(Fs, MountingAMissingDirectoryFailsAndChangesNothing)
{
    EXPECT_EQ(fs_add_path_with_archives((data + "/missing").c_str()), 0);
    EXPECT_EQ(fs_add_path((data + "/missing").c_str()), 0);
    EXPECT_EQ(fs_set_write_dir((data + "/missing").c_str()), 0);
    EXPECT_EQ(fs_get_write_dir(), nullptr);
}

TEST_F(Fs, BrokenArchivesAreSkippedAndTheRestStillMounts)
{
    std::string whole;
    write_zip(data + "/good.zip", { { "inside", "fine", ZIP_STORED } });
    whole = read_host_file(data + "/good.zip");
    // A ZIP file keeps its directory at the end, so the first half alone cannot be opened as an
    // archive.
    write_host_file(data + "/cut.zip", whole.substr(0, whole.size() / 2));
    write_host_file(data + "/junk.zip", "this is no archive");
    write_host_file(data + "/empty.zip", "");
    write_host_file(data + "/plain", "plain");

    // Each archive that does not mount is named, in the order of mounting.
    testing::internal::CaptureStderr();
    // The result speaks for the folder: it is non-zero although three of its archives fail.
    EXPECT_NE(fs_add_path_with_archives(data.c_str()), 0);
    // The names come in ascending order. As later mounts are searched first, this is what makes
    // the highest name win in the search order test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failure to mount archive '" + data + "/cut.zip'\n"
              "Failure to mount archive '" + data + "/empty.zip'\n"
              "Failure to mount archive '" + data + "/junk.zip'\n");
    EXPECT_EQ(read_all("inside"), "fine");
    EXPECT_EQ(read_all("plain"), "plain");
}

// A damaged deflate member reads nothing for ever without reaching its end
// in PhysicsFS; every reader must still come to a stop.
TEST_F(Fs, CorruptArchiveMemberEndsEveryReader)
{
    write_zip(data + "/bad.zip", { { "bad.txt", std::string(5000, 'q') + "\nline\n", ZIP_CORRUPT },
                                   { "good.txt", "one\ntwo\n", ZIP_DEFLATED } });
    mount_both();

    fs_file fh = fs_open("bad.txt", "r");
    ASSERT_NE(fh, nullptr);
    {
        char  buf[256];
        char *line;
        int   size = 77;

        EXPECT_EQ(fs_getc(fh), -1);
        // Callers loop until the end is reported, so a failed read has to set it, or they would
        // spin for ever.
        EXPECT_NE(fs_eof(fh), 0);
        EXPECT_EQ(fs_gets(buf, sizeof (buf), fh), nullptr);
        EXPECT_EQ(read_line(&line, fh), 0);
        EXPECT_LE(fs_read(buf, 1, sizeof (buf), fh), 0);

        // A seek clears the stop, and the next read stops again.
        fs_seek(fh, 0, 0);
        EXPECT_EQ(read_line(&line, fh), 0);
        fs_close(fh);

        // The whole load fails; no partly filled buffer comes back.
        EXPECT_EQ(fs_load("bad.txt", &size), nullptr);
    }

    // Damage stays with its own member: the other file in the same archive reads normally.
    fs_file ok = fs_open("good.txt", "r");
    ASSERT_NE(ok, nullptr);
    char *line;
    ASSERT_EQ(read_line(&line, ok), 1);
    EXPECT_STREQ(line, "one");
    // Each line from read_line is a buffer of its own, to be freed by the caller.
    free(line);
    ASSERT_EQ(read_line(&line, ok), 1);
    EXPECT_STREQ(line, "two");
    free(line);
    EXPECT_EQ(read_line(&line, ok), 0);
    fs_close(ok);
}

static std::vector<std::string> paths_of(array *items)
{
    // Copies the paths in list order, so the result stays valid after fs_dir_free.
    std::vector<std::string> paths;

    for (int i = 0; i < array_len(items); i++)
        paths.push_back(((dir_item *) array_get(items, i))->path);
    return paths;
}

static int keep_tlr(dir_item *item)
{
    // The path includes the folder, as in "Replays/a.tlr". The length is checked first so that
    // stepping back four characters stays inside the string.
    size_t n = strlen(item->path);

    // Set for every item, kept or not, so the test can see that what a filter stores here survives
    // into the list. It points at a literal, so nothing may free it.
    item->data = (void *) "seen";
    return n > 4 && strcmp(item->path + n - 4, ".tlr") == 0;
}

TEST_F(Fs, DirScanMergesTheTreeSortedWithoutRepeats)
{
    // Both folders hold Replays and a b.tlr inside it, so each name would appear twice without
    // merging.
    make_host_dir(data + "/Replays");
    make_host_dir(user + "/Replays");
    write_host_file(data + "/Replays/b.tlr", "");
    write_host_file(data + "/Replays/a.txt", "");
    write_host_file(user + "/Replays/b.tlr", "");
    write_host_file(user + "/Replays/c.tlr", "");
    write_host_file(user + "/tiltoramarc", "");
    write_zip(data + "/z.zip", { { "Replays/a.tlr", "", ZIP_STORED } });
    mount_both();

    array *root = fs_dir_scan("", NULL);
    ASSERT_NE(root, nullptr);
    // Capitals sort before small letters. The mounted archive is also listed as the plain file it
    // is.
    EXPECT_EQ(paths_of(root), (std::vector<std::string> { "Replays", "tiltoramarc", "z.zip" }));
    fs_dir_free(root);

    array *replays = fs_dir_scan("Replays", keep_tlr);
    ASSERT_NE(replays, nullptr);
    // a.tlr comes from the archive and b.tlr appears once, while a.txt is turned away by the
    // filter.
    EXPECT_EQ(paths_of(replays),
              (std::vector<std::string> { "Replays/a.tlr", "Replays/b.tlr", "Replays/c.tlr" }));
    for (int i = 0; i < array_len(replays); i++)
        EXPECT_STREQ((const char *) ((dir_item *) array_get(replays, i))->data, "seen");
    fs_dir_free(replays);

    // A missing folder and a plain file both give null, not an empty list.
    EXPECT_EQ(fs_dir_scan("Missing", NULL), nullptr);
    EXPECT_EQ(fs_dir_scan("tiltoramarc", NULL), nullptr);
}

struct rename_case
{
    const char *from;
    const char *to;
};

TEST_F(Fs, RenameRefusesNamesThatLeaveTheWriteDirectory)
{
    mount_both();
    make_host_dir(user + "/Replays");
    write_host_file(user + "/Replays/Last.tlr", "replay");

    // Both names are checked: a ".." part, an absolute path, a backslash, a drive letter, an empty
    // name and null are all refused.
    const rename_case refused[] = {
        { "Replays/Last.tlr", "../Last.tlr" },
        { "Replays/Last.tlr", "Replays/../../Last.tlr" },
        { "Replays/Last.tlr", ".." },
        { "Replays/Last.tlr", "/tmp/Last.tlr" },
        { "Replays/Last.tlr", "Replays\\..\\..\\Last.tlr" },
        { "Replays/Last.tlr", "C:Last.tlr" },
        { "Replays/Last.tlr", "" },
        { "Replays/Last.tlr", NULL },
        { "../Replays/Last.tlr", "Replays/x.tlr" },
        { "/etc/passwd", "Replays/x.tlr" },
    };
    for (const rename_case &c : refused)
    {
        // A null target is replaced in the message, because a null char pointer must not be sent
        // to a stream.
        EXPECT_EQ(fs_rename(c.from, c.to), -1) << c.from << " -> " << (c.to ? c.to : "(null)");
        EXPECT_EQ(read_host_file(user + "/Replays/Last.tlr"), "replay");
    }

    // Dots within a name are fine; only a path part that is exactly ".." leads out. Success is 0
    // here, as with the C rename.
    EXPECT_EQ(fs_rename("Replays/Last.tlr", "Replays/..best...tlr"), 0);
    EXPECT_EQ(read_host_file(user + "/Replays/..best...tlr"), "replay");
    EXPECT_NE(fs_rename("Replays/missing.tlr", "Replays/other.tlr"), 0);
}

TEST_F(Fs, RenameWithoutWriteDirectoryChangesNothing)
{
    write_host_file(data + "/a", "a");
    // The folder is on the search path, so "a" can be read, but that gives no right to rename it.
    fs_add_path(data.c_str());

    EXPECT_EQ(fs_rename("a", "b"), -1);
    EXPECT_TRUE(host_file_exists(data + "/a"));
    EXPECT_FALSE(host_file_exists(data + "/b"));
}

TEST_F(Fs, CommitReplacesTheTargetOnlyWhenComplete)
{
    mount_both();
    write_host_file(user + "/tiltoramarc", "old");

    // Abandoned: the old file stays, the temporary file goes.
    fs_file fh = fs_open_temp("tiltoramarc");
    ASSERT_NE(fh, nullptr);
    fs_puts("half", fh);
    EXPECT_EQ(read_host_file(user + "/tiltoramarc"), "old");
    // fs_close gives 1 yet drops the new text. Only fs_commit puts the temporary file in the
    // target's place, so a forgotten commit loses the save without an error.
    EXPECT_EQ(fs_close(fh), 1);
    EXPECT_EQ(read_host_file(user + "/tiltoramarc"), "old");
    EXPECT_FALSE(host_file_exists(user + "/tiltoramarc.tmp"));

    // Committed: the new text replaces the old at once.
    ASSERT_NE(fh = fs_open_temp("tiltoramarc"), nullptr);
    fs_printf(fh, "new %d\n", 1);
    EXPECT_EQ(fs_commit(fh), 1);
    EXPECT_EQ(read_host_file(user + "/tiltoramarc"), "new 1\n");
    EXPECT_FALSE(host_file_exists(user + "/tiltoramarc.tmp"));

    // Into a new folder path that exists.
    fs_mkdir("Scores");
    ASSERT_NE(fh = fs_open_temp("Scores/easy.txt"), nullptr);
    fs_puts("scores", fh);
    EXPECT_EQ(fs_commit(fh), 1);
    EXPECT_EQ(read_host_file(user + "/Scores/easy.txt"), "scores");

    // A rename that cannot happen (a non-empty folder in the way) fails
    // cleanly and leaves the folder alone.
    make_host_dir(user + "/busy/inner");
    ASSERT_NE(fh = fs_open_temp("busy"), nullptr);
    fs_puts("x", fh);
    EXPECT_EQ(fs_commit(fh), 0);
    EXPECT_TRUE(host_file_exists(user + "/busy/inner"));
    EXPECT_FALSE(host_file_exists(user + "/busy.tmp"));

    // Temporary files follow the same naming rules as the other writes.
    EXPECT_EQ(fs_open_temp("../outside"), nullptr);
    EXPECT_EQ(fs_open_temp("/abs"), nullptr);
}

// A save that the disk cuts short fails whole: the old file stays, the
// temporary one goes, the file is let go of, and once there is room again
// the next save succeeds. The cases cut a write that goes straight to the
// disk, the last flush of buffered bytes, and the first byte.
TEST_F(Fs, CommitOnAFullDiskFailsAndLetsGoOfTheFile)
{
    // size is the number of bytes written and room the number the disk will take, which is smaller
    // in each case.
    struct { size_t size; rlim_t room; } cases[] = {
        { 20000, 10000 },
        {   100,    50 },
        {    10,     0 },
    };
    mount_both();

    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + " bytes on a disk with room for " +
                     std::to_string(c.room));
        write_host_file(user + "/tiltoramarc", "old");
        const std::string text(c.size, 'n');
        // Counted before the handle opens, so a descriptor left behind by the failed commit shows
        // in the comparison below.
        const int fds = open_descriptors();

        {
            // Holds for this block only. Space returns when the object goes out of scope, which
            // the second save depends on.
            disk_full full(c.room);
            fs_file fh = fs_open_temp("tiltoramarc");

            ASSERT_NE(fh, nullptr);
            // The result is not checked, since a short text may just sit in the buffer and seem to
            // succeed. The failure has to show at the commit.
            fs_write(text.data(), 1, (int) text.size(), fh);
            EXPECT_EQ(fs_commit(fh), 0);
        }
        EXPECT_EQ(open_descriptors(), fds);
        EXPECT_EQ(read_host_file(user + "/tiltoramarc"), "old");
        EXPECT_FALSE(host_file_exists(user + "/tiltoramarc.tmp"));

        fs_file fh = fs_open_temp("tiltoramarc");
        ASSERT_NE(fh, nullptr);
        fs_write(text.data(), 1, (int) text.size(), fh);
        EXPECT_EQ(fs_commit(fh), 1);
        EXPECT_EQ(read_host_file(user + "/tiltoramarc"), text);
    }
}

// A plain write handle closed on a full disk says so, and is gone all the
// same: closing it again is no business of the caller's.
TEST_F(Fs, CloseOnAFullDiskFailsAndLetsGoOfTheFile)
{
    mount_both();
    const int fds = open_descriptors();

    {
        disk_full full(50);
        fs_file fh = fs_open("shot.png", "w");

        ASSERT_NE(fh, nullptr);
        // The 100 bytes fit the buffer, so this reports success with 0. The lack of space shows
        // only when fs_close flushes them and gives 0, which for that call means failure.
        EXPECT_EQ(fs_puts(std::string(100, 'p').c_str(), fh), 0);
        EXPECT_EQ(fs_close(fh), 0);
    }
    EXPECT_EQ(open_descriptors(), fds);

    fs_file fh = fs_open("small", "w");
    ASSERT_NE(fh, nullptr);
    fs_puts("whole", fh);
    EXPECT_EQ(fs_close(fh), 1);
    EXPECT_EQ(read_host_file(user + "/small"), "whole");
}

TEST_F(Fs, BaseDirectoryEndsWithTheSeparator)
{
    const char *base = fs_base_dir();

    ASSERT_NE(base, nullptr);
    // Must come before the last check, because the length minus one would wrap round for an empty
    // string.
    ASSERT_GT(strlen(base), 0u);
    // Callers can therefore append a file name directly, without adding a slash.
    EXPECT_EQ(base[strlen(base) - 1], '/');
}
