/*
 * Checks the shared helpers for paths, strings, random numbers, times, line reading and host
 * files, mostly by comparing results with tables of expected values. The path and date results are
 * compared in place and not freed, whereas joined, copied and read lines belong to the caller and
 * are freed here. The time tests change the time zone of the whole process, so each of them sets
 * the zone it needs first. Only the line tests need the file system, which their fixture sets up
 * over a scratch directory.
 */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/common.h"
#include "core/fs.h"
#include "support/corefs_files.h"

// Shared by the two path tests. The directory test leaves suffix NULL because dir_name takes no
// suffix.
struct path_case
{
    const char *path;
    const char *suffix;
    const char *result;
};

TEST(Common, DirNameKeepsTheDirectoryPart)
{
    // A path without a separator gives ".", so the result can still be joined with a file name.
    // The root keeps its slash, while a trailing slash elsewhere is dropped.
    const path_case cases[] = {
        { "Replays/Last.tlr", NULL, "Replays" },
        { "a/b/c", NULL, "a/b" },
        { "file.txt", NULL, "." },
        { "", NULL, "." },
        { "/", NULL, "/" },
        { "/file", NULL, "/" },
        { "dir/", NULL, "dir" },
    };
    for (const path_case &c : cases)
        EXPECT_STREQ(dir_name(c.path), c.result) << c.path;
}

TEST(Common, BaseNameKeepsTheFileNameAndCutsAMatchingSuffix)
{
    const path_case cases[] = {
        { "ball/basic-ball/basic-ball", NULL, "basic-ball" },
        { "Replays/Last.tlr", ".tlr", "Last" },
        { "Last.tlr", ".tlr", "Last" },
        { ".tlr", ".tlr", "" },
        { "tlr", ".tlr", "tlr" },
        { "Last.TLR", ".tlr", "Last.TLR" },
        { "dir/", NULL, "" },
    };
    for (const path_case &c : cases)
        EXPECT_STREQ(base_name(c.path, c.suffix), c.result) << c.path;

    EXPECT_EQ(base_name(NULL, ".tlr"), nullptr);
}

TEST(Common, PathFunctionsCutOverlongPathsAtTheirBuffers)
{
    std::string longer(1000, 'x');
    // The separator stands at position 100, well before any cut, so the directory part survives
    // whole although the path has 1101 characters.
    std::string nested = std::string(100, 'd') + "/" + longer;

    EXPECT_EQ(strlen(base_name(longer.c_str(), NULL)), 255u);
    EXPECT_EQ(std::string(dir_name(nested.c_str())), std::string(100, 'd'));
    EXPECT_STREQ(dir_name(longer.c_str()), ".");
    EXPECT_EQ(strlen(path_resolve("a/b", longer.c_str())), 511u);
}

TEST(Common, PathResolveTakesRelativePathsFromTheBaseDirectory)
{
    EXPECT_STREQ(path_resolve("map/set.txt", "level.sol"), "map/level.sol");
    // A base without a directory counts as being in ".", which is why the result starts with "./".
    // An absolute second path ignores the base altogether.
    EXPECT_STREQ(path_resolve("set.txt", "level.sol"), "./level.sol");
    EXPECT_STREQ(path_resolve("map/set.txt", "/abs/level.sol"), "/abs/level.sol");
    EXPECT_EQ(path_is_abs("/x"), 1);
    EXPECT_EQ(path_is_abs("x/"), 0);
    EXPECT_EQ(path_is_sep('/'), 1);
    EXPECT_EQ(path_is_sep('\\'), 0);
}

TEST(Common, StripNewlineRemovesEveryTrailingLineEnd)
{
    // These are arrays and not literals so that the text can be changed in place. Only line ends
    // at the tail go; the one inside the second text stays.
    char a[] = "text\n\n\r";
    char b[] = "a\rb\n";
    char c[] = "\n";

    EXPECT_STREQ(strip_newline(a), "text");
    EXPECT_STREQ(strip_newline(b), "a\rb");
    EXPECT_STREQ(strip_newline(c), "");
}

TEST(Common, StringsAreCopiedAndJoinedOnTheHeap)
{
    // The argument list ends at a null pointer. The cast matters because a bare NULL may be passed
    // as an integer to a variable argument list. An empty text in the middle adds nothing and does
    // not end the list.
    char *one  = concat_string("only", (char *) NULL);
    char *many = concat_string("Replays", "/", "", "Last", ".tlr", (char *) NULL);
    char *copy = dupe_string("text");

    EXPECT_STREQ(one, "only");
    EXPECT_STREQ(many, "Replays/Last.tlr");
    EXPECT_STREQ(copy, "text");
    EXPECT_EQ(dupe_string(NULL), nullptr);

    free(one);
    free(many);
    free(copy);
}

TEST(Common, TruncStringMarksATextThatDidNotFit)
{
    char dst[8];

    EXPECT_STREQ(trunc_string("short", dst, sizeof (dst)), "short");
    EXPECT_STREQ(trunc_string("1234567", dst, sizeof (dst)), "1234567");
    // Eight characters need nine bytes. The result fills the eight available with four characters,
    // three dots and the terminating zero.
    EXPECT_STREQ(trunc_string("12345678", dst, sizeof (dst)), "1234...");
}

TEST(Common, RandBetweenStaysWithinItsBounds)
{
    std::set<int> seen;

    // A fixed seed makes the run repeatable. In 1000 draws each of the three values has to turn
    // up, which shows that both bounds are included.
    srand(7);
    for (int i = 0; i < 1000; i++)
    {
        EXPECT_EQ(rand_between(0, 0), 0);
        int r = rand_between(3, 5);
        EXPECT_GE(r, 3);
        EXPECT_LE(r, 5);
        seen.insert(r);
    }
    EXPECT_EQ(seen, (std::set<int> { 3, 4, 5 }));

    for (int i = 0; i < 1000; i++)
    {
        // The lowest int is written as a subtraction because 2147483648 does not fit an int. This
        // range holds 2^32 values, more than an int can count, and since any int lies within it
        // there is nothing to check but that the call returns.
        int r = rand_between(-2147483647 - 1, 2147483647);
        (void) r;
        EXPECT_EQ(rand_between(9, 9), 9);
    }
}

static void set_zone(const char *tz)
{
    setenv("TZ", tz, 1);
    // Makes the C library take up the changed variable; functions such as localtime_r need not
    // look at it again by themselves.
    tzset();
}

// Times around month and year ends, where the local and the UTC date fall in
// different months in zones east and west of Greenwich.
TEST(Common, MakeTimeFromUtcIsRightInEveryZone)
{
    const char  *zones[] = { "UTC", "Europe/Berlin", "America/Los_Angeles",
                             "Asia/Tokyo", "Pacific/Kiritimati", "Pacific/Pago_Pago",
                             "Australia/Adelaide" };
    // Among them are 2024-07-01 00:30:00 and 23:59:59, both sides of New Year 2024, the leap days
    // of 2000 and 2020, and the largest 32-bit time. The first is still 30 June in Los Angeles.
    const time_t times[] = { 0, 1719793800, 1719878400 - 1, 1704067199, 1704067200,
                             951782400, 1583020799, 2147483647 };

    for (const char *zone : zones)
    {
        set_zone(zone);

        for (time_t t : times)
        {
            struct tm utc;

            ASSERT_NE(gmtime_r(&t, &utc), nullptr);
            EXPECT_EQ(make_time_from_utc(&utc), t) << zone << " " << (long long) t;
        }
    }

    // Filled by hand, so the weekday and the daylight saving flag stay 0, although Berlin has
    // summer time in July. The result must not depend on either. Years count from 1900 and months
    // from 0, so 6 is July.
    struct tm berlin = {};
    set_zone("Europe/Berlin");
    berlin.tm_year = 2024 - 1900;
    berlin.tm_mon  = 6;
    berlin.tm_mday = 1;
    berlin.tm_min  = 30;
    EXPECT_EQ(make_time_from_utc(&berlin), 1719793800);
}

TEST(Common, DateToStrShowsLocalTime)
{
    set_zone("UTC");
    EXPECT_STREQ(date_to_str(1719793800), "2024-07-01 00:30:00");
    EXPECT_EQ(strlen(date_to_str(0)), 19u);

    set_zone("Asia/Tokyo");
    EXPECT_STREQ(date_to_str(1719793800), "2024-07-01 09:30:00");

    // A year that does not fit the text gives the empty text, not garbage.
    set_zone("UTC");
    // This time lies beyond the year 9999, so the text would need 20 characters where the usual
    // form has 19.
    EXPECT_STREQ(date_to_str((time_t) 400000000000LL), "");
}

class ReadLine : public ::testing::Test
{
protected:
    std::string dir;

    void SetUp() override
    {
        ASSERT_TRUE(fs_init("test"));
        dir = scratch_dir();
        ASSERT_TRUE(fs_add_path(dir.c_str()));
    }
};

TEST_F(ReadLine, ReturnsWholeLinesOfAnyLengthWithoutLineEnds)
{
    std::string longest(600, 'a');
    // The marks at position 255 and at the very end reveal characters lost or doubled there, which
    // a line of equal letters would hide.
    longest[255] = 'b';
    longest[599] = 'z';

    write_host_file(dir + "/lines.txt",
                    longest + "\n" + "\n" + "dos\r\n" + std::string(255, 'c') + "\n" + "last");

    fs_file fh = fs_open("lines.txt", "r");
    ASSERT_NE(fh, nullptr);

    const std::string expect[] = { longest, "", "dos", std::string(255, 'c'), "last" };
    char *line;

    for (const std::string &e : expect)
    {
        // Each line is a heap string that the caller frees. The final "last" has no line end and
        // still counts as a line.
        ASSERT_EQ(read_line(&line, fh), 1);
        EXPECT_EQ(std::string(line), e);
        free(line);
    }
    EXPECT_EQ(read_line(&line, fh), 0);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(read_line(&line, fh), 0);

    fs_close(fh);
}

TEST_F(ReadLine, EndsOnAnEmptyFile)
{
    write_host_file(dir + "/empty.txt", "");

    fs_file fh = fs_open("empty.txt", "r");
    // A non-null start value shows that read_line itself sets the pointer to null at the end of
    // the file.
    char   *line = (char *) "stale";

    ASSERT_NE(fh, nullptr);
    EXPECT_EQ(read_line(&line, fh), 0);
    EXPECT_EQ(line, nullptr);
    fs_close(fh);
}

TEST(Common, HostFileHelpersRenameAndCopy)
{
    std::string dir = scratch_dir();
    std::string a = dir + "/a", b = dir + "/b", c = dir + "/c";

    write_host_file(a, std::string(1000, 'q') + "end");
    EXPECT_EQ(file_exists(a.c_str()), 1);
    EXPECT_EQ(file_exists(b.c_str()), 0);

    EXPECT_EQ(file_rename(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(file_exists(a.c_str()), 0);
    // The source is gone after the first rename, so the second has to report failure.
    EXPECT_NE(file_rename(a.c_str(), b.c_str()), 0);

    FILE *from = fopen(b.c_str(), "rb");
    FILE *to   = fopen(c.c_str(), "wb");
    ASSERT_TRUE(from && to);
    file_copy(from, to);
    // The caller owns both streams. The target must be closed before the check, or buffered bytes
    // could be missing from the file.
    fclose(from);
    fclose(to);
    EXPECT_EQ(read_host_file(c), std::string(1000, 'q') + "end");
}
