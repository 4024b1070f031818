// The widget table and layout without a window: allocation, deleting,
// sizes and places of containers, fillers and spaces. The window is 800 x
// 600 unless a case says otherwise, so the corner radius is 10 and a space
// measures 20 x 20.

#include <gtest/gtest.h>

#include "presentation/gui.h"
#include "gui_fixture.h"

TEST(GuiTable, MissingFontLeavesTableUsableAndSaysSo)
{
    std::string err = gui_open_bare(800, 600);

    EXPECT_EQ(err,
              "Font 'ttf/DejaVuSans-Bold.ttf' doesn't exist, trying default font.\n"
              "Could not load font 'ttf/DejaVuSans-Bold.ttf'.\n");

    int w = -1, h = -1;
    gui_measure("text", GUI_FONT_SMALL, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // No font: labels and counters are there, only empty.
    int col = gui_varray(0);
    int lbl = gui_label(col, "invisible", GUI_FONT_LARGE, GUI_CORNER_ALL, NULL, NULL);
    int cnt = gui_count(col, 1234, GUI_FONT_SMALL, GUI_CORNER_ALL);
    ASSERT_NE(lbl, 0);
    ASSERT_NE(cnt, 0);
    EXPECT_EQ(gui_peek(lbl)->text_img, 0u);
    EXPECT_EQ(gui_peek(lbl)->w, 0);
    EXPECT_EQ(gui_peek(cnt)->w, 0);
}

TEST(GuiTable, The256thAllocationIsRefusedAndIdsComeBackLowestFirst)
{
    gui_open_bare(800, 600);

    std::vector<int> ids;
    for (int i = 0; i < GUI_MAX_WIDGETS - 1; i++)
        ids.push_back(gui_space(0));
    for (int i = 0; i < GUI_MAX_WIDGETS - 1; i++)
        ASSERT_EQ(ids[i], i + 1);

    testing::internal::CaptureStderr();
    int full = gui_harray(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(full, 0);
    EXPECT_EQ(err, "Out of widget IDs\n");

    // A tree made of ids 40, 7 and 100 (after freeing them) comes back as
    // 7, 40, 100 once it is deleted.
    gui_delete(40);
    gui_delete(7);
    gui_delete(100);
    int root = gui_vstack(0);
    int a    = gui_space(root);
    int b    = gui_space(root);
    EXPECT_EQ(root, 7);
    EXPECT_EQ(a, 40);
    EXPECT_EQ(b, 100);

    gui_delete(root);
    EXPECT_EQ(gui_filler(0), 7);
    EXPECT_EQ(gui_filler(0), 40);
    EXPECT_EQ(gui_filler(0), 100);
}

TEST(GuiTable, NewWidgetsStartFromTheDefaults)
{
    gui_open_bare(800, 600);

    int root = gui_hstack(0);
    int old  = gui_space(root);
    int nw   = gui_space(root);
    const widget_rec *w = gui_peek(nw);

    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->type, GUI_SPACE);
    EXPECT_EQ(w->token, 0);
    EXPECT_EQ(w->value, 0);
    EXPECT_EQ(w->rect, GUI_CORNER_ALL);
    EXPECT_EQ(w->color0, gui_wht);
    EXPECT_EQ(w->color1, gui_wht);
    EXPECT_EQ(w->scale, 1.0f);
    EXPECT_EQ(w->trunc, GUI_TRUNC_NONE);

    // Newest first in the parent's chain.
    EXPECT_EQ(gui_peek(root)->car, nw);
    EXPECT_EQ(w->cdr, old);
    EXPECT_EQ(gui_peek(old)->cdr, 0);
}

TEST(GuiTable, DeletingTakesChildrenAndLaterSiblingsAndUnlinksThem)
{
    gui_open_bare(800, 600);

    std::vector<int> ids = gui_build("vstack(hstack(space space) space hstack(space))");
    int root   = ids[0];
    int first  = ids[1];                // oldest: the end of the root's chain
    int middle = ids[4];
    int last   = ids[5];

    // The chain runs last, middle, first: deleting the middle one takes the
    // first too, and the last no longer leads to them.
    gui_delete(middle);
    EXPECT_EQ(gui_peek(middle), nullptr);
    EXPECT_EQ(gui_peek(first), nullptr);
    EXPECT_EQ(gui_peek(ids[2]), nullptr);
    EXPECT_EQ(gui_peek(ids[3]), nullptr);
    ASSERT_NE(gui_peek(last), nullptr);
    EXPECT_EQ(gui_peek(last)->cdr, 0);
    EXPECT_EQ(gui_peek(root)->car, last);

    // The freed ids may go to another tree without joining this one.
    int other = gui_vstack(0);
    gui_space(other);
    gui_layout(root, 0, 0);
    EXPECT_EQ(gui_box_of(root).h, 20);

    gui_delete(root);
    for (int id : { root, last, ids[6] })
        EXPECT_EQ(gui_peek(id), nullptr);
    ASSERT_NE(gui_peek(other), nullptr);
}

TEST(GuiTable, EveryEntryPointIgnoresNoWidgetAndFreedWidgets)
{
    gui_open_bare(800, 600);

    int gone = gui_space(0);
    gui_delete(gone);

    for (int id : { 0, gone, -3, GUI_MAX_WIDGETS, 100000 })
    {
        SCOPED_TRACE(id);

        EXPECT_EQ(gui_layout(id, 0, 0), 0);
        gui_set_image(id, "png/part.png");
        gui_set_label(id, "text");
        gui_set_trunc(id, GUI_TRUNC_TAIL);
        gui_set_color(id, gui_grn, gui_blu);
        gui_set_multi(id, "a\\b");
        gui_set_count(id, 5);
        gui_set_clock(id, 500);
        gui_pulse(id, 2.0f);
        gui_timer(id, 0.1f);
        gui_paint(id);
        gui_active(id, 7, 1);
        gui_toggle(id);
        gui_focus(id);
        gui_dump(id, 0);
        gui_delete(id);

        EXPECT_EQ(gui_token(id), 0);
        EXPECT_EQ(gui_value(id), 0);
        EXPECT_EQ(gui_search(id, 10, 10), 0);
        EXPECT_EQ(gui_stick_L(id, 0), 0);
        EXPECT_EQ(gui_click(), 0);
        EXPECT_EQ(gui_peek(id), nullptr);

        // A constructor with such a parent makes nothing.
        EXPECT_EQ(gui_space(id == 0 ? -1 : id), 0);
    }

    // Nothing above brought the freed entry back or touched entry 0.
    EXPECT_EQ(gui_peek(0), nullptr);
    int fresh = gui_space(0);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(gui_token(fresh), 0);
    EXPECT_EQ(gui_value(fresh), 0);
    EXPECT_EQ(gui_peek(fresh)->type, GUI_SPACE);
}

struct layout_case
{
    const char *tree;
    int xd, yd;
    std::vector<gui_box> want;          // every widget in creation order
    int W = 800, H = 600;
};

TEST(GuiLayout, TreesGetTheirRectangles)
{
    const layout_case cases[] = {
        // A space is 2r square; placement by xd and yd.
        { "space", -1, -1, { { 0, 0, 20, 20 } } },
        { "space",  0,  0, { { 390, 290, 20, 20 } } },
        { "space",  1,  1, { { 780, 580, 20, 20 } } },
        { "space", -1,  1, { { 0, 580, 20, 20 } } },
        { "space",  1, -1, { { 780, 0, 20, 20 } } },
        // Centring truncates.
        { "space",  0,  0, { { 390, 290, 20, 20 } }, 801, 601 },
        // The newest child of a row is leftmost, of a column lowest.
        { "harray(space space space)", -1, -1,
          { { 0, 0, 60, 20 }, { 40, 0, 20, 20 }, { 20, 0, 20, 20 }, { 0, 0, 20, 20 } } },
        { "varray(space space)", -1, -1,
          { { 0, 0, 20, 40 }, { 0, 20, 20, 20 }, { 0, 0, 20, 20 } } },
        { "hstack(space space)", -1, -1,
          { { 0, 0, 40, 20 }, { 20, 0, 20, 20 }, { 0, 0, 20, 20 } } },
        { "vstack(space space)", -1, -1,
          { { 0, 0, 20, 40 }, { 0, 20, 20, 20 }, { 0, 0, 20, 20 } } },
        // A row wider than it needs shares its width by truncating division:
        // columns 0-32, 33-65 and 66-99.
        { "varray(harray(space space space) harray(space space space space space))", -1, -1,
          { { 0, 0, 100, 40 },
            { 0, 20, 100, 20 }, { 66, 20, 34, 20 }, { 33, 20, 33, 20 }, { 0, 20, 33, 20 },
            { 0, 0, 100, 20 }, { 80, 0, 20, 20 }, { 60, 0, 20, 20 }, { 40, 0, 20, 20 },
            { 20, 0, 20, 20 }, { 0, 0, 20, 20 } } },
        // An array's cells are as large as its largest child.
        { "harray(space hstack(space space))", -1, -1,
          { { 0, 0, 80, 20 }, { 40, 0, 40, 20 }, { 0, 0, 40, 20 }, { 20, 0, 20, 20 },
            { 0, 0, 20, 20 } } },
        // Fillers share what the other children leave: (100 - 20) / 3 each.
        { "varray(hstack(filler filler filler space) harray(space space space space space))",
          -1, -1,
          { { 0, 0, 100, 40 },
            { 0, 20, 100, 20 }, { 72, 20, 26, 20 }, { 46, 20, 26, 20 }, { 20, 20, 26, 20 },
            { 0, 20, 20, 20 },
            { 0, 0, 100, 20 }, { 80, 0, 20, 20 }, { 60, 0, 20, 20 }, { 40, 0, 20, 20 },
            { 20, 0, 20, 20 }, { 0, 0, 20, 20 } } },
        // In a column the fillers share the height.
        { "hstack(vstack(filler space filler) varray(space space space))", -1, -1,
          { { 0, 0, 40, 60 },
            { 20, 0, 20, 60 }, { 20, 40, 20, 20 }, { 20, 20, 20, 20 }, { 20, 0, 20, 20 },
            { 0, 0, 20, 60 }, { 0, 40, 20, 20 }, { 0, 20, 20, 20 }, { 0, 0, 20, 20 } } },
        // A stack's children get its full height or width.
        { "vstack(space hstack(space space))", -1, -1,
          { { 0, 0, 40, 40 }, { 0, 20, 40, 20 }, { 0, 0, 40, 20 }, { 20, 0, 20, 20 },
            { 0, 0, 20, 20 } } },
        // Empty containers and lone fillers take no room.
        { "harray", 0, 0, { { 400, 300, 0, 0 } } },
        { "hstack(filler)", -1, -1, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "varray(vstack harray)", -1, -1, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        // A space is 2r square for every radius, 0 included.
        { "space", -1, -1, { { 0, 0, 24, 24 } }, 1024, 768 },
        { "hstack(space filler space)", -1, -1,
          { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }, 59, 40 },
    };

    for (const layout_case &c : cases)
    {
        SCOPED_TRACE(std::string(c.tree) + " on " + std::to_string(c.W) + "x" +
                     std::to_string(c.H));
        gui_open_bare(c.W, c.H);

        std::vector<int> ids = gui_build(c.tree);
        ASSERT_EQ(ids.size(), c.want.size());

        // Laying a tree out again gives the same rectangles.
        for (int pass = 0; pass < 2; pass++)
        {
            SCOPED_TRACE(pass == 0 ? "first layout" : "second layout");
            gui_layout(ids[0], c.xd, c.yd);
            for (size_t i = 0; i < ids.size(); i++)
                EXPECT_EQ(gui_box_of(ids[i]), c.want[i]) << "widget " << i;
        }
        gui_free();
    }
}

TEST(GuiLayout, DeepTreeOfEveryContainerSettlesAfterOneLayout)
{
    gui_open_bare(1024, 768);

    std::vector<int> ids = gui_build(
        "vstack(harray(space hstack(filler space)) filler "
        "varray(hstack(space space) vstack(space filler space)) space)");

    gui_layout(ids[0], 0, 0);
    std::vector<gui_box> first;
    for (int id : ids)
        first.push_back(gui_box_of(id));

    for (int pass = 0; pass < 3; pass++)
    {
        gui_layout(ids[0], 0, 0);
        for (size_t i = 0; i < ids.size(); i++)
            EXPECT_EQ(gui_box_of(ids[i]), first[i]) << "widget " << i << " pass " << pass;
    }

    // Every child lies inside its parent.
    for (int id : ids)
        for (int c = gui_peek(id)->car; c; c = gui_peek(c)->cdr)
        {
            gui_box p = gui_box_of(id), b = gui_box_of(c);
            EXPECT_GE(b.x, p.x);
            EXPECT_GE(b.y, p.y);
            EXPECT_LE(b.x + b.w, p.x + p.w);
            EXPECT_LE(b.y + b.h, p.y + p.h);
        }
}
