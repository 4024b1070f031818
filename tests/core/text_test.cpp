/*
 * Checks the UTF-8 text helpers and the caret-prefix handling of translated strings. Most tests
 * walk a table of cases, naming the current one with SCOPED_TRACE so that a failure shows which
 * row broke. Tests that write into a buffer surround the text with guard bytes and compare those
 * afterwards, so a write outside the text's own space fails even when the string itself looks
 * right.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/lang.h"
#include "core/text.h"

struct add_case
{
    const char  *name;
    const char  *before;
    unsigned int c;
    int          size;      // buffer size in bytes
    // Bytes appended, not characters. It is all or nothing: 0xE9 after "ab" needs 2 + 2 + 1 = 5
    // bytes with the terminator, so size 4 gives 0 and leaves the text alone.
    int          added;
    const char  *after;
};

TEST(Text, AddCharEncodesUtf8WhenItFits)
{
    const add_case cases[] = {
        {"ascii",            "ab", 'c',      4,  1, "abc"},
        {"ascii no room",    "abc", 'd',     4,  0, "abc"},
        {"two bytes no room", "ab", 0xE9,    4,  0, "ab"},
        {"two bytes",        "ab", 0xE9,     5,  2, "ab\xC3\xA9"},
        {"largest two",      "",   0x7FF,    3,  2, "\xDF\xBF"},
        {"three bytes",      "",   0x20AC,   4,  3, "\xE2\x82\xAC"},
        {"three no room",    "",   0x20AC,   3,  0, ""},
        {"four bytes",       "",   0x1F600,  5,  4, "\xF0\x9F\x98\x80"},
        {"four no room",     "x",  0x1F600,  5,  0, "x"},
        {"no buffer",        "",   'a',      0,  0, ""},
    };

    for (const add_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        char buf[16];
        memset(buf, '#', sizeof (buf));
        strcpy(buf, c.before);

        EXPECT_EQ(text_add_char(c.c, buf, c.size), c.added);
        EXPECT_STREQ(buf, c.after);
        // With size 0 the terminator from strcpy already sits at buf[0], so there is no guard byte
        // to compare.
        if (c.size > 0)
        {
            EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
        }
    }
}

struct del_case
{
    const char *name;
    const char *before;
    // Characters removed, not bytes: dropping the two bytes of \xC3\xA9 counts as 1. A text of
    // continuation bytes alone gives 0, yet still ends up empty.
    int         removed;
    const char *after;
};

TEST(Text, DelCharRemovesTheLastWholeCharacter)
{
    const del_case cases[] = {
        {"empty",              "",                 0, ""},
        {"ascii",              "ab",               1, "a"},
        {"two-byte last",      "a\xC3\xA9",        1, "a"},
        {"four-byte last",     "a\xF0\x9F\x98\x80", 1, "a"},
        {"single multibyte",   "\xE2\x82\xAC",     1, ""},
        {"continuation only",  "\x80\x80\x80",     0, ""},
        {"stray continuation", "a\x80",            1, ""},
    };

    for (const del_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A guard byte in front shows a walk back past the text's start.
        char buf[16] = {'\x80'};
        strcpy(buf + 1, c.before);

        EXPECT_EQ(text_del_char(buf + 1), c.removed);
        EXPECT_STREQ(buf + 1, c.after);
        // The guard is itself a continuation byte, so it would not stop a backward walk; a
        // terminator written there changes it.
        EXPECT_EQ(buf[0], '\x80');
    }
}

TEST(Text, LengthCountsCharactersNotBytes)
{
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length("abc"), 3);
    // One, two, three and four byte characters: 10 bytes, 4 characters.
    EXPECT_EQ(text_length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4);
}

TEST(Text, BlankIsOnlySpacesAndTabs)
{
    const struct { const char *text; int blank; } cases[] = {
        {"", 1}, {" ", 1}, {" \t  ", 1}, {"a", 0}, {"  a ", 0}, {"\xC3\xA9", 0}, {"\n", 0},
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_is_blank(c.text), c.blank);
    }
}

struct copy_case
{
    const char *name;
    const char *src;
    int         size;       // destination size in bytes
    const char *dst;
};

// Copying stops at the first character that does not fit, even if a later one would: in "four-byte
// straddles" the 'z' is not copied after "a".
TEST(Text, CopyCutsBeforeTheFirstCharacterThatDoesNotFit)
{
    const copy_case cases[] = {
        {"fits",                 "abc",                  4, "abc"},
        {"ascii cut",            "abcdef",               4, "abc"},
        {"two-byte straddles",   "ab\xC3\xA9",           4, "ab"},
        {"two-byte fits",        "ab\xC3\xA9",           5, "ab\xC3\xA9"},
        {"four-byte straddles",  "a\xF0\x9F\x98\x80z",   5, "a"},
        {"only a wide char",     "\xE2\x82\xAC",          3, ""},
        {"one byte of room",     "abc",                  1, ""},
    };

    for (const copy_case &c : cases)
    {
        SCOPED_TRACE(c.name);
        char buf[16];
        memset(buf, '#', sizeof (buf));

        EXPECT_EQ(text_copy(buf, c.src, c.size), buf);
        EXPECT_STREQ(buf, c.dst);
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer";
    }
}

TEST(Lang, ContextPrefixIsDroppedUpToTheLastCaret)
{
    EXPECT_STREQ(sgettext("menu^Play"), "Play");
    EXPECT_STREQ(sgettext("a^b^Help"), "Help");
    EXPECT_STREQ(sgettext("Play"), "Play");
    EXPECT_STREQ(sgettext("menu^"), "");

    const char *text = "menu^Play";
    // Compares pointers, not contents: the same string comes back, prefix included.
    EXPECT_EQ(get_local_text(text), text);
}
