// Fonts, label texts, multi-line labels and the digit glyphs, with the
// game's font over a real window.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/gui.h"
#include "presentation/video.h"
#include "gui_fixture.h"

// The same face that the window's fonts are checked against, opened here directly through SDL_ttf
// so the expected sizes do not come from the gui's own measuring.
#define FONT_FILE TEST_DATA_DIR "/ttf/DejaVuSans-Bold.ttf"

// Both sizes start at 0, so a measure that writes nothing reads as an empty text; the tests
// without a usable font expect exactly that 0.
static int text_width(const char *text, int size)
{
    int w = 0, h = 0;

    gui_measure(text, size, &w, &h);
    return w;
}

static int text_height(const char *text, int size)
{
    int w = 0, h = 0;

    gui_measure(text, size, &w, &h);
    return h;
}

// The radius as layout sees it: half the side of a lone space.
static int layout_radius(void)
{
    int id = gui_space(0);

    gui_layout(id, 0, 0);
    // A space with no content is laid out as a square of side 2r, so a width of 20 gives a radius
    // of 10. The width has to be read before the widget is deleted.
    int r = gui_peek(id)->w / 2;
    gui_delete(id);
    return r;
}

TEST(GuiText, FontsAndRadiusFollowTheWindowSize)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    // The expected numbers fit the window height divided by 26, 13 and 7 for the fonts and by 60
    // for the radius, rounded down: a height of 768 gives 29, 59, 109 and 12.
    struct { int W, H; int points[3]; int radius; } cases[] = {
        { 800,  600, { 23, 46, 85 },  10 },
        { 1024, 768, { 29, 59, 109 }, 12 },
        { 640,  480, { 18, 36, 68 },  8 },
    };
    const char *sample = "Tiltorama 1:23";

    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        // The fonts and the radius are set up by gui_init from the current window, so the old ones
        // are freed before the mode changes and the new ones made after it.
        gui_free();
        ASSERT_TRUE(video_mode(0, c.W, c.H));
        gui_init();

        EXPECT_EQ(layout_radius(), c.radius);
        for (int size = 0; size < 3; size++)
        {
            TTF_Font *font = TTF_OpenFont(FONT_FILE, c.points[size]);
            int w = 0, h = 0;

            // The reference font is needed by the next call, so a missing file has to end the test
            // here.
            ASSERT_NE(font, nullptr);
            TTF_SizeUTF8(font, sample, &w, &h);
            TTF_CloseFont(font);

            EXPECT_EQ(text_width(sample, size), w) << "size " << size;
            EXPECT_EQ(text_height(sample, size), h) << "size " << size;
        }
    }
    gui_free();
}

TEST(GuiText, LabelsMeasureTheirTextPlusTheRadius)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    // The radius of a 600 pixel high window, as in the first case of the size test above.
    const int r = 10;

    struct { const char *text; int size; } cases[] = {
        { "Play", GUI_FONT_MEDIUM },
        { "Level Set With A Long Name", GUI_FONT_SMALL },
        { "9", GUI_FONT_LARGE },            // narrower than tall: square first
        { ".", GUI_FONT_SMALL },
        { "", GUI_FONT_LARGE },             // nothing to show: 2r square
        { NULL, GUI_FONT_MEDIUM },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        int tw = 0, th = 0;

        // A null or empty text is not measured; the expected width and height stay 0, and the
        // label should then have no texture either.
        if (c.text && c.text[0])
            gui_measure(c.text, c.size, &tw, &th);

        int id = gui_label(0, c.text, c.size, GUI_CORNER_ALL, NULL, NULL);
        ASSERT_NE(id, 0);
        EXPECT_EQ(gui_peek(id)->text_w, tw);
        EXPECT_EQ(gui_peek(id)->text_h, th);
        EXPECT_EQ(gui_peek(id)->color0, gui_yel);
        EXPECT_EQ(gui_peek(id)->color1, gui_red);
        EXPECT_EQ(gui_peek(id)->text_img != 0, tw > 0);

        gui_layout(id, 0, 0);
        // A text narrower than tall is widened to its height before the radius is added, so a 40
        // by 90 glyph gets a 100 by 100 box. With no text both sums are 10 and the minimum of 2r
        // makes them 20.
        int w = (tw > 0 && tw < th) ? th : tw;
        EXPECT_EQ(gui_peek(id)->w, std::max(w + r, 2 * r));
        EXPECT_EQ(gui_peek(id)->h, std::max(th + r, 2 * r));
        // Widening the box must not touch the text's own width, which still describes the picture
        // drawn inside it.
        EXPECT_EQ(gui_peek(id)->text_w, tw);
        gui_delete(id);
    }
}

TEST(GuiText, ButtonsAreSelectableAndStartTakesTheFocus)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    int row = gui_harray(0);
    int a   = gui_state(row, "Back", GUI_FONT_SMALL, GUI_BACK, 0);
    int b   = gui_start(row, "Next", GUI_FONT_SMALL, GUI_NEXT, 1);

    // The whole type is compared, so the select bit has to be there and no other flag may come
    // with it.
    EXPECT_EQ(gui_peek(a)->type, GUI_BUTTON | GUI_SELECT);
    EXPECT_EQ(gui_peek(a)->color0, gui_wht);
    EXPECT_EQ(gui_peek(a)->color1, gui_wht);
    // Nothing has been clicked or focused by hand: the only thing that can have made the second
    // button current is its creation with gui_start.
    EXPECT_EQ(gui_click(), b);
    EXPECT_EQ(gui_token(b), GUI_NEXT);
    EXPECT_EQ(gui_value(b), 1);
}

// A label laid out for one text, then given another: what it shows is the
// longest piece that fits in its width less the radius.
TEST(GuiText, SetLabelCutsAtEachSize)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    const int r = 10;
    // The two accented letters take two bytes each in UTF-8, so a cut made at a byte position
    // could split one of them.
    const std::string text = "An Unusually Long Level Set Title \xC3\x89t\xC3\xA9 2024";

    for (int size = 0; size < 3; size++)
        for (int trunc : { GUI_TRUNC_NONE, GUI_TRUNC_HEAD, GUI_TRUNC_TAIL })
        {
            SCOPED_TRACE("size " + std::to_string(size) + " mode " + std::to_string(trunc));
            int id = gui_label(0, "Medium title", size, GUI_CORNER_ALL, NULL, NULL);
            // The layout fixes the width from the first title. Later texts are cut to that width,
            // so it has to run before the truncation mode and the new texts are set.
            gui_layout(id, 0, 0);
            gui_set_trunc(id, trunc);

            int w = gui_peek(id)->w;
            // The room left for text. A title 150 wide gives a box of 160 and so leaves 150 again,
            // the width of the title itself.
            int m = w - r;
            gui_box before = gui_box_of(id);

            // A text that fits is shown whole.
            gui_set_label(id, "Short");
            EXPECT_EQ(gui_peek(id)->text_w, text_width("Short", size));

            gui_set_label(id, text.c_str());

            // The longest fitting piece, found one character at a time.
            std::string want = text;
            // Dropping from the front, i moves right until the rest fits behind the dots. At i
            // equal to the length only the dots are left, and they stay as the answer even when
            // they do not fit.
            if (trunc == GUI_TRUNC_HEAD)
                for (size_t i = 0; i <= text.size(); i++)
                {
                    // Bytes of the form 10xxxxxx continue a character, so no cut may start there:
                    // 0xC3 masks to 0xC0 and is a legal place, 0x89 masks to 0x80 and is skipped.
                    if (i < text.size() && ((unsigned char) text[i] & 0xC0) == 0x80)
                        continue;
                    want = "..." + text.substr(i);
                    if (text_width(want.c_str(), size) <= m)
                        break;
                }
            // Dropping from the end, i moves left from the full length. The index is unsigned and
            // could not go below 0, so the loop has no condition and ends through the break at 0
            // at the latest.
            if (trunc == GUI_TRUNC_TAIL)
                for (size_t i = text.size(); ; i--)
                {
                    if (i < text.size() && ((unsigned char) text[i] & 0xC0) == 0x80)
                        continue;
                    want = text.substr(0, i) + "...";
                    if (i == 0 || text_width(want.c_str(), size) <= m)
                        break;
                }

            EXPECT_EQ(gui_peek(id)->text_w, text_width(want.c_str(), size)) << want;
            // Without truncation the text is kept whole and runs past the whole box, not just past
            // the room inside it.
            if (trunc != GUI_TRUNC_NONE)
                EXPECT_LE(gui_peek(id)->text_w, m);
            else
                EXPECT_GT(gui_peek(id)->text_w, w);
            // A new text changes what the label shows, never the place or size that the layout
            // gave it.
            EXPECT_EQ(gui_box_of(id), before);
            EXPECT_NE(gui_peek(id)->text_img, 0u);
            gui_delete(id);
        }
}

TEST(GuiText, TooNarrowLabelShowsOnlyDots)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    for (int trunc : { GUI_TRUNC_HEAD, GUI_TRUNC_TAIL })
        for (const char *text : { "W", "\xE2\x82\xAC", "Wide text" })
        {
            // An empty label is laid out at the minimum of 20, which leaves 10 for text. One
            // letter, one three-byte character and several letters must all end as the bare dots.
            int id = gui_label(0, "", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
            gui_layout(id, 0, 0);
            gui_set_trunc(id, trunc);
            gui_set_label(id, text);
            EXPECT_EQ(gui_peek(id)->text_w, text_width("...", GUI_FONT_SMALL)) << text;
            gui_delete(id);
        }
}

TEST(GuiText, NullOrEmptyTextClearsTheLabel)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    int id = gui_label(0, "Something", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    gui_layout(id, 0, 0);

    // The cast gives both list elements the same type; a plain NULL next to a string would leave
    // the type of the list undeducible.
    for (const char *text : { (const char *) NULL, "" })
    {
        // Puts a text back first, so that each round starts from a label that has something to
        // clear.
        gui_set_label(id, "Again");
        gui_set_label(id, text);
        EXPECT_EQ(gui_peek(id)->text_img, 0u);
        EXPECT_EQ(gui_peek(id)->text_obj, 0u);
        EXPECT_EQ(gui_peek(id)->text_w, 0);
    }

    // Other kinds keep what they are.
    int count = gui_count(0, 5, GUI_FONT_SMALL, GUI_CORNER_ALL);
    gui_set_label(count, "text");
    EXPECT_EQ(gui_peek(count)->text_img, 0u);
}

TEST(GuiText, MultiLineLabelsStackFirstLineOnTop)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    // One backslash in the text, written as two in the source, separates the lines.
    int col = gui_multi(0, "First line\\Second\\Third one", GUI_FONT_SMALL, GUI_CORNER_ALL,
                        gui_grn, gui_blu);
    ASSERT_NE(col, 0);
    gui_layout(col, 0, 0);
    EXPECT_EQ(gui_peek(col)->type, GUI_VARRAY);

    // The chain runs from the newest (lowest) label up.
    std::vector<int> labels;
    for (int c = gui_peek(col)->car; c; c = gui_peek(c)->cdr)
        labels.push_back(c);
    ASSERT_EQ(labels.size(), 3u);
    int third = labels[0], second = labels[1], first = labels[2];

    // The y axis points up, so the upper of two labels has the larger y.
    EXPECT_GT(gui_box_of(first).y, gui_box_of(second).y);
    EXPECT_GT(gui_box_of(second).y, gui_box_of(third).y);
    // The rounded corners of the whole block are shared out: the first line takes the top ones,
    // the last line the bottom ones and the line between has none.
    EXPECT_EQ(gui_peek(first)->rect, GUI_CORNER_TOP);
    EXPECT_EQ(gui_peek(second)->rect, GUI_CORNER_NONE);
    EXPECT_EQ(gui_peek(third)->rect, GUI_CORNER_BOTTOM);
    EXPECT_EQ(gui_peek(first)->text_w, text_width("First line", GUI_FONT_SMALL));
    EXPECT_EQ(gui_peek(third)->text_w, text_width("Third one", GUI_FONT_SMALL));
    EXPECT_EQ(gui_peek(second)->color0, gui_grn);
    EXPECT_EQ(gui_peek(second)->color1, gui_blu);

    // Two new lines go to the bottom two labels; the top one keeps its text.
    gui_set_multi(col, "Upper\\Lower");
    EXPECT_EQ(gui_peek(first)->text_w, text_width("First line", GUI_FONT_SMALL));
    EXPECT_EQ(gui_peek(second)->text_w, text_width("Upper", GUI_FONT_SMALL));
    EXPECT_EQ(gui_peek(third)->text_w, text_width("Lower", GUI_FONT_SMALL));

    // Four lines on three labels: the first line is dropped.
    gui_set_multi(col, "Dropped\\A\\B\\C");
    EXPECT_EQ(gui_peek(first)->text_w, text_width("A", GUI_FONT_SMALL));
    EXPECT_EQ(gui_peek(third)->text_w, text_width("C", GUI_FONT_SMALL));

    // An empty text changes nothing.
    gui_set_multi(col, "");
    EXPECT_EQ(gui_peek(third)->text_w, text_width("C", GUI_FONT_SMALL));
}

TEST(GuiText, MultiLineCornersAndLineCount)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    // With several lines the first label keeps the bits of the mask that are in 5 and the last
    // those in 10, so mask 3 splits into 1 and 2. A single line keeps the mask as it is. Ten lines
    // make eight labels, the eighth closing the block with the bottom corners. An empty text makes
    // a column without labels, which is still a valid widget.
    struct { const char *text; int rect; std::vector<int> masks; } cases[] = {
        { "Alone", 15, { 15 } },
        { "Alone", 6,  { 6 } },
        { "Top\\Bottom", 15, { 5, 10 } },
        { "Top\\Bottom", 3, { 1, 2 } },
        { "1\\2\\3\\4\\5\\6\\7\\8\\9\\10", 15, { 5, 0, 0, 0, 0, 0, 0, 10 } },
        { "", 15, { } },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.text);
        int col = gui_multi(0, c.text, GUI_FONT_SMALL, c.rect, NULL, NULL);
        ASSERT_NE(col, 0);

        std::vector<int> masks;
        // The chain starts at the lowest label, so inserting at the front turns it into top to
        // bottom order, the order of the table.
        for (int k = gui_peek(col)->car; k; k = gui_peek(k)->cdr)
            masks.insert(masks.begin(), gui_peek(k)->rect);
        EXPECT_EQ(masks, c.masks);
        gui_delete(col);
    }

    EXPECT_EQ(gui_multi(0, NULL, GUI_FONT_SMALL, 15, NULL, NULL), 0);
    // The next widget gets id 1: every column deleted above gave back its slots, labels included,
    // and the null text took none.
    EXPECT_EQ(gui_space(0), 1);
}

TEST(GuiText, SetColorRebuildsOnlyOnChange)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    int id = gui_label(0, "Colours", GUI_FONT_SMALL, GUI_CORNER_ALL, gui_grn, gui_blu);
    gui_layout(id, 0, 0);
    GLuint list = gui_peek(id)->text_obj;
    ASSERT_NE(list, 0u);

    // The same colours again must keep the display list, so repeating the call costs no rebuild.
    gui_set_color(id, gui_grn, gui_blu);
    EXPECT_EQ(gui_peek(id)->text_obj, list);

    // Null colours are the label defaults.
    gui_set_color(id, NULL, NULL);
    EXPECT_EQ(gui_peek(id)->color0, gui_yel);
    EXPECT_EQ(gui_peek(id)->color1, gui_red);
    // GL may hand out the name of a deleted list again, so the new name is not compared with the
    // old one; it only has to name a live list.
    EXPECT_NE(gui_peek(id)->text_obj, 0u);
    EXPECT_TRUE(glIsList(gui_peek(id)->text_obj));
    EXPECT_EQ(gui_peek(id)->text_w, text_width("Colours", GUI_FONT_SMALL));
}

TEST(GuiText, CountersAndClocksMeasureTheZeroGlyph)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    for (int size = 0; size < 3; size++)
    {
        int zw = text_width("0", size), zh = text_height("0", size);

        // A counter is as wide as its digits drawn with the zero glyph. The sign takes no room, so
        // -42 counts 2, and the value 0 counts none. The smallest int is written as a subtraction
        // because 2147483648 does not fit an int, and for the same reason it cannot simply be
        // negated to count its digits.
        struct { int n; int digits; } counts[] = {
            { 0, 0 }, { 7, 1 }, { 1000, 4 }, { -42, 2 }, { 2147483647, 10 },
            { -2147483647 - 1, 10 },
        };
        for (const auto &c : counts)
        {
            int id = gui_count(0, c.n, size, GUI_CORNER_ALL);
            EXPECT_EQ(gui_peek(id)->w, zw * c.digits) << c.n;
            EXPECT_EQ(gui_peek(id)->h, zh);
            EXPECT_EQ(gui_value(id), c.n);
            gui_delete(id);
        }

        // The clock is measured in zero glyphs as well, six of them for this time.
        int clock = gui_clock(0, 59999, size, GUI_CORNER_TOP);
        EXPECT_EQ(gui_peek(clock)->w, 6 * zw);
        EXPECT_EQ(gui_peek(clock)->h, zh);
        EXPECT_EQ(gui_peek(clock)->color0, gui_yel);
        EXPECT_EQ(gui_peek(clock)->color1, gui_red);
        gui_delete(clock);
    }

    // A counter of 0 still measures at least 2r once laid out.
    int zero = gui_count(0, 0, GUI_FONT_SMALL, GUI_CORNER_ALL);
    gui_layout(zero, 0, 0);
    EXPECT_EQ(gui_peek(zero)->w, 20);
}

TEST(GuiText, ImagesKeepTheirSizeAndSwapPictures)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    int id = gui_image(0, "png/part.png", 64, 32);
    ASSERT_NE(id, 0);
    EXPECT_NE(gui_peek(id)->text_img, 0u);
    gui_layout(id, 0, 0);
    gui_box box = gui_box_of(id);
    // Like a text, a picture gets the radius added once to each side: 64 by 32 becomes 74 by 42.
    EXPECT_EQ(box.w, 64 + 10);
    EXPECT_EQ(box.h, 32 + 10);

    // A picture that cannot be loaded leaves the widget without a texture, not with the old one,
    // and a later good picture fills it again. The box is compared after both swaps.
    gui_set_image(id, "no/such/picture.png");
    EXPECT_EQ(gui_peek(id)->text_img, 0u);
    gui_set_image(id, "png/shadow.png");
    EXPECT_NE(gui_peek(id)->text_img, 0u);
    EXPECT_EQ(gui_box_of(id), box);
}

TEST(GuiText, FreeAndInitAgainGiveAnEmptyTable)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    int row = gui_harray(0);
    gui_start(row, "One", GUI_FONT_SMALL, 1, 0);
    gui_layout(row, 0, 0);

    gui_free();
    // After the free the old id finds no record, the focus is gone and, with the fonts closed, a
    // text measures 0. These calls must all work between gui_free and gui_init.
    EXPECT_EQ(gui_peek(row), nullptr);
    EXPECT_EQ(gui_click(), 0);
    EXPECT_EQ(text_width("One", GUI_FONT_SMALL), 0);

    gui_init();
    // Ids start again from 1, so none of the earlier widgets survived.
    EXPECT_EQ(gui_space(0), 1);
    EXPECT_GT(text_width("One", GUI_FONT_SMALL), 0);
}

// A font file that is there but is no font leaves every text of the game
// invisible: the player is told which file it was. A text still measures
// and lays out, as nothing.
TEST(GuiText, DamagedFontIsReportedAndTextsMeasureNothing)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    std::string dir = render_scratch() + "/damaged-font";
    std::filesystem::create_directories(dir + "/ttf");
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before gui_init looks for it.
    std::ofstream(dir + "/ttf/DejaVuSans-Bold.ttf") << std::string(4000, 'x');
    ASSERT_TRUE(fs_add_path(dir.c_str()));

    // Fonts are only opened by gui_init, so the working ones have to be dropped for the damaged
    // file to be seen.
    gui_free();
    testing::internal::CaptureStderr();
    gui_init();
    std::string err = testing::internal::GetCapturedStderr();
    // Taken out again at once, so that the gui_init at the end of the test finds the real font.
    fs_remove_path(dir.c_str());

    // Searching backwards from position 0 can only match at the start, so this tests a prefix; the
    // reason after the colon is left open.
    EXPECT_EQ(err.rfind("Failure to open font 'ttf/DejaVuSans-Bold.ttf': ", 0), 0u) << err;
    // There are three font sizes but one file, and the player should read of it once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(text_width("One", GUI_FONT_SMALL), 0);

    int id = gui_label(0, "One", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    ASSERT_NE(id, 0);
    gui_layout(id, 0, 0);
    EXPECT_EQ(gui_peek(id)->text_img, 0u);
    gui_delete(id);

    // A failed start must not stick: another free and init with the real font in reach brings the
    // texts back.
    gui_free();
    gui_init();
    EXPECT_GT(text_width("One", GUI_FONT_SMALL), 0);
    gui_free();
}
