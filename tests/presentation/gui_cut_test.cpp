// Cutting label texts and splitting multi-line texts, without fonts: a
// stand-in width gives every character 10 pixels and a dot 3, so "..." is
// 9 pixels wide.

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "presentation/gui.h"

static int fake_width(const char *text, void *data)
{
    int *calls = (int *) data;
    int  w = 0;

    if (calls)
        (*calls)++;
    for (const char *p = text; *p; p++)
        if (*p == '.')
            w += 3;
        else if (((unsigned char) *p & 0xC0) != 0x80)
            w += 10;
    return w;
}

static std::string cut(const char *text, int trunc, int m)
{
    char *s = gui_cut_text(text, trunc, m, fake_width, NULL);
    std::string out = s ? s : "(null)";

    free(s);
    return out;
}

TEST(GuiCut, TextsAreCutToTheWidthByMode)
{
    struct { const char *text; int trunc; int m; const char *want; } cases[] = {
        // A text that fits is shown whole whatever the mode.
        { "abc",    GUI_TRUNC_NONE, 30, "abc" },
        { "abc",    GUI_TRUNC_HEAD, 30, "abc" },
        { "abc",    GUI_TRUNC_TAIL, 30, "abc" },
        { "",       GUI_TRUNC_TAIL, 0,  "" },
        { "",       GUI_TRUNC_HEAD, -5, "" },       // nothing to cut
        { NULL,     GUI_TRUNC_HEAD, 10, "" },
        // Too wide: no cut, the start or the end goes.
        { "abcdef", GUI_TRUNC_NONE, 30, "abcdef" },
        { "abcdef", GUI_TRUNC_HEAD, 30, "...ef" },
        { "abcdef", GUI_TRUNC_TAIL, 30, "ab..." },
        { "abcdef", GUI_TRUNC_HEAD, 59, "...bcdef" },
        { "abcdef", GUI_TRUNC_TAIL, 58, "abcd..." },
        { "abcdef", GUI_TRUNC_TAIL, 59, "abcde..." },
        // A mode that is none of the three cuts nothing.
        { "abcdef", 7,              30, "abcdef" },
        // Room for the dots alone, or not even for them.
        { "abcdef", GUI_TRUNC_HEAD, 9,  "..." },
        { "abcdef", GUI_TRUNC_TAIL, 9,  "..." },
        { "abcdef", GUI_TRUNC_HEAD, -5, "..." },
        { "abcdef", GUI_TRUNC_TAIL, 0,  "..." },
        // One character that does not fit becomes the dots in both modes.
        { "W",      GUI_TRUNC_HEAD, 5,  "..." },
        { "W",      GUI_TRUNC_TAIL, 5,  "..." },
        { "\xE2\x82\xAC", GUI_TRUNC_TAIL, 5, "..." },
        // Cuts fall between characters of two, three and four bytes.
        { "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", GUI_TRUNC_HEAD, 30, "...\xC3\xA9\xC3\xA9" },
        { "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", GUI_TRUNC_TAIL, 30, "\xC3\xA9\xC3\xA9..." },
        { "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c", GUI_TRUNC_HEAD, 39, "...b\xF0\x9F\x98\x80" "c" },
        { "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c", GUI_TRUNC_TAIL, 39, "a\xE2\x82\xAC" "b..." },
        // Stray continuation bytes stay with the character before them.
        { "\x80\x80xyz", GUI_TRUNC_TAIL, 29, "\x80\x80xy..." },
        { "xy\xC3\xA9\x80z", GUI_TRUNC_HEAD, 29, "...\xC3\xA9\x80z" },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " mode " +
                     std::to_string(c.trunc) + " width " + std::to_string(c.m));
        EXPECT_EQ(cut(c.text, c.trunc, c.m), c.want);
    }
}

// Every cut keeps the longest part that fits: one more character would not.
TEST(GuiCut, CutKeepsTheLongestPartThatFits)
{
    const std::string text = "Lev\xC3\xA9l \xE2\x82\xAC set with a rather long name \xF0\x9F\x98\x80!";
    int full = fake_width(text.c_str(), NULL);

    for (int trunc : { GUI_TRUNC_HEAD, GUI_TRUNC_TAIL })
        for (int m = -1; m <= full; m++)
        {
            SCOPED_TRACE("mode " + std::to_string(trunc) + " width " + std::to_string(m));
            std::string got = cut(text.c_str(), trunc, m);

            if (m >= full)
            {
                EXPECT_EQ(got, text);
                continue;
            }

            std::string kept = trunc == GUI_TRUNC_HEAD ? got.substr(3) : got.substr(0, got.size() - 3);
            ASSERT_EQ(trunc == GUI_TRUNC_HEAD ? got.substr(0, 3) : got.substr(got.size() - 3), "...");

            // Only the dots: not even one character fits beside them.
            if (kept.empty())
            {
                EXPECT_LT(m, 9 + 10);
                continue;
            }
            EXPECT_LE(fake_width(got.c_str(), NULL), m);

            // The kept part is a whole-character piece of the text's start
            // or end, and one more character would not fit.
            std::string longer;
            if (trunc == GUI_TRUNC_HEAD)
            {
                size_t at = text.size() - kept.size();

                ASSERT_EQ(text.substr(at), kept);
                EXPECT_NE((unsigned char) text[at] & 0xC0, 0x80);
                do
                    at--;
                while (at > 0 && ((unsigned char) text[at] & 0xC0) == 0x80);
                longer = "..." + text.substr(at);
            }
            else
            {
                size_t at = kept.size();

                ASSERT_EQ(text.substr(0, at), kept);
                EXPECT_NE((unsigned char) text[at] & 0xC0, 0x80);
                do
                    at++;
                while (at < text.size() && ((unsigned char) text[at] & 0xC0) == 0x80);
                longer = text.substr(0, at) + "...";
            }
            EXPECT_GT(fake_width(longer.c_str(), NULL), m) << longer;
        }
}

TEST(GuiCut, SearchMeasuresAboutLogTwiceTheLength)
{
    std::string text(1000, 'x');
    int calls = 0;
    char *s = gui_cut_text(text.c_str(), GUI_TRUNC_TAIL, 100, fake_width, &calls);

    EXPECT_STREQ(s, "xxxxxxxxx...");
    EXPECT_LE(calls, 12);
    free(s);
}

TEST(GuiCut, LinesSplitAtBackslashes)
{
    struct { const char *text; std::vector<std::string> want; } cases[] = {
        { "one\\two\\three", { "one", "two", "three" } },
        { "single",          { "single" } },
        { "trailing\\",      { "trailing" } },
        { "a\\\\b",          { "a", "", "b" } },
        { "\\",              { "" } },
        { "\\x",             { "", "x" } },
        { "",                { } },
        { NULL,              { } },
        { "1\\2\\3\\4\\5\\6\\7\\8\\9\\10", { "1", "2", "3", "4", "5", "6", "7", "8" } },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        char lines[GUI_MAX_LINES][GUI_LINE_SIZE];
        int n = gui_split_lines(c.text, lines);

        ASSERT_EQ(n, (int) c.want.size());
        for (int i = 0; i < n; i++)
            EXPECT_EQ(lines[i], c.want[i]) << "line " << i;
    }
}

TEST(GuiCut, LongLinesAreCutBetweenCharacters)
{
    struct { std::string piece; size_t want; } cases[] = {
        { std::string(300, 'x'), 255 },
        { std::string(255, 'x'), 255 },
        // 127 two-byte characters fill 254 bytes; the 128th does not fit.
        { [] { std::string s; for (int i = 0; i < 200; i++) s += "\xC3\xA9"; return s; }(), 254 },
        // A four-byte character that would end at byte 256 is left out.
        { std::string(253, 'x') + "\xF0\x9F\x98\x80" + "tail", 253 },
        { std::string(252, 'x') + "\xF0\x9F\x98\x80" + "tail", 252 },
        // A run of stray continuation bytes is no character: cut where the
        // buffer ends.
        { std::string(100, 'x') + std::string(200, '\x80'), 255 },
    };

    for (const auto &c : cases)
    {
        char lines[GUI_MAX_LINES][GUI_LINE_SIZE];
        std::string text = "short\\" + c.piece + "\\end";

        ASSERT_EQ(gui_split_lines(text.c_str(), lines), 3);
        EXPECT_STREQ(lines[0], "short");
        EXPECT_EQ(strlen(lines[1]), c.want);
        EXPECT_EQ(c.piece.compare(0, c.want, lines[1]), 0);
        EXPECT_STREQ(lines[2], "end");
    }
}
