/*
 * Checks the text dump that the gui prints to standard output when an environment variable is set.
 * The tests build a small widget tree, capture the output of one change at a time and compare its
 * last complete block with lines worked out from the widget records. The fixture opens a 200 by
 * 100 window for each test and clears the variable afterwards, so no test inherits it.
 */
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "gui_fixture.h"
#include "presentation/gui.h"

// The lines of the last block the trace printed.
static std::vector<std::string> last_block(const std::string &out)
{
    std::istringstream in(out);
    std::vector<std::string> block, lines;
    std::string line;

    while (std::getline(in, line))
    {
        // A new header drops what was collected before, and a block counts only once its end line
        // arrives, so an unfinished one is never returned. The end line has a dash after "gui" and
        // does not match the header.
        if (line.rfind("gui ", 0) == 0)
            lines.clear();
        lines.push_back(line);
        if (line == "gui-end")
            block = lines;
    }
    return block;
}

// The trace line of widget id, as a test reads it from the top left.
static std::string line_of(int id, int H, const char *text)
{
    const widget_rec *w = gui_peek(id);
    std::ostringstream s;

    // Widgets are stored with y pointing up; the trace counts from the top. In a window 100 high,
    // y 70 and height 20 give 10.
    s << "widget " << (w->type & GUI_SELECT) << " " << w->x << " " << H - w->y - w->h
      << " " << w->w << " " << w->h << " " << text;
    return s.str();
}

class GuiTrace : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(gui_open_window(200, 100)); }
    void TearDown() override
    {
        unsetenv("TILTORAMA_GUI_TRACE");
        gui_free();
        SDL_Quit();
    }
};

TEST_F(GuiTrace, PrintsNothingWithoutTheVariable)
{
    testing::internal::CaptureStdout();
    int root = gui_vstack(0);
    gui_state(root, "Go", GUI_FONT_SMALL, 1, 0);
    gui_layout(root, 0, 0);
    gui_delete(root);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Texts, clickable widgets and their rectangles from the top left, again
// after a new text, and nothing once the tree is gone.
TEST_F(GuiTrace, EachChangePrintsTheTextsAndRectanglesOfTheTable)
{
    setenv("TILTORAMA_GUI_TRACE", "1", 1);

    int root  = gui_vstack(0);
    int title = gui_label(root, "Title", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    int row   = gui_harray(root);
    int go    = gui_state(row, "Go", GUI_FONT_SMALL, 1, 0);
    int image = gui_image(row, "none.png", 20, 10);
    gui_active(image, 2, 0);
    gui_space(root);

    testing::internal::CaptureStdout();
    gui_layout(root, -1, 1);
    std::vector<std::string> block = last_block(testing::internal::GetCapturedStdout());

    // The arrays and the space have no line. The image shows no text, so its line ends in a space.
    const std::vector<std::string> want = {
        "gui 200 100",
        line_of(title, 100, "Title"),
        line_of(go, 100, "Go"),
        line_of(image, 100, ""),
        "gui-end",
    };
    EXPECT_EQ(block, want);
    EXPECT_EQ(gui_peek(title)->y + gui_peek(title)->h, 100) << "the tree stands at the top";
    EXPECT_EQ(block[1].substr(0, 13), "widget 0 0 0 ");

    testing::internal::CaptureStdout();
    gui_set_label(go, "Stop");
    block = last_block(testing::internal::GetCapturedStdout());
    // Makes sure that the index below exists.
    ASSERT_EQ(block.size(), want.size());
    EXPECT_EQ(block[2], line_of(go, 100, "Stop"));

    testing::internal::CaptureStdout();
    gui_delete(root);
    block = last_block(testing::internal::GetCapturedStdout());
    EXPECT_EQ(block, (std::vector<std::string>{ "gui 200 100", "gui-end" }));
}
