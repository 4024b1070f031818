// Focus and navigation without a window: selectable spaces stand in for
// buttons. The window is 800 x 600, so every cell is 20 x 20 pixels.

#include <gtest/gtest.h>

#include "presentation/gui.h"
#include "gui_fixture.h"

#define FULL  32767
#define SMALL 1

// Two rows of three cells laid out in the bottom-left corner; tokens are
// creation indices. Top row (y 20): 4 3 2 from left to right; bottom row
// (y 0): 8 7 6.
static const char *GRID = "varray(harray(select select select) harray(select select select))";

static int token_of(int id)
{
    return id ? gui_token(id) : -1;
}

TEST(GuiFocus, PointerFocusesTheSelectableWidgetUnderIt)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build(GRID);
    int root = ids[0];

    // The last position starts at (0, 0): layout focuses the bottom-left cell.
    EXPECT_EQ(token_of(gui_layout(root, -1, -1)), 8);

    struct step { int x, y; int result; int focus; } steps[] = {
        { 25, 25,  3,  3 },             // onto another cell
        { 30, 35, -1,  3 },             // inside the focused cell: no change
        { 500, 500, -1, 3 },            // over nothing: the focus stays
        { 59, 0,   6,  6 },             // right and bottom edges belong to the cell
        { 60, 0,  -1,  6 },             // one past the right edge is outside
        { 0, 39,   4,  4 },
        { 0, 40,  -1,  4 },
    };
    for (const step &s : steps)
    {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        EXPECT_EQ(token_of(gui_point(root, s.x, s.y)), s.result);
        EXPECT_EQ(gui_focused_token(), s.focus);
    }

    // (-1, -1) stands for the last position, here (0, 40): outside.
    gui_focus(ids[7]);
    EXPECT_EQ(gui_point(root, -1, -1), 0);
    gui_point(root, 45, 5);
    gui_focus(ids[2]);
    EXPECT_EQ(token_of(gui_point(root, -1, -1)), 6);
}

TEST(GuiFocus, StickMovesOncePerPushAndWrapsAtTheEdges)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build(GRID);
    gui_layout(ids[0], -1, -1);
    gui_focus(ids[4]);                  // top left

    struct step { int x, y; int result; int focus; const char *why; } steps[] = {
        { -FULL, 0,  2,  2, "left from the left end wraps to the right end" },
        { -FULL, 0, -1,  2, "held: no second move" },
        { 0, 0,     -1,  2, "zero does not re-arm" },
        { -FULL, 0, -1,  2, "still held" },
        { -SMALL, 0, -1, 2, "a small value re-arms" },
        { -FULL, 0,  3,  3, "one step left" },
        { SMALL, 0, -1,  3, "" },
        { FULL, 0,   2,  2, "one step right" },
        { SMALL, 0, -1,  2, "" },
        { FULL, 0,   4,  4, "right from the right end wraps to the left end" },
        { 0, FULL,   8,  8, "down" },
        { 0, SMALL, -1,  8, "" },
        { 0, FULL,   4,  4, "down from the bottom wraps to the top" },
        { 0, -SMALL, -1, 4, "" },
        { 0, -FULL,  8,  8, "up from the top wraps to the bottom" },
        { 0, -SMALL, -1, 8, "" },
        { 0, -FULL,  4,  4, "up" },
        { 16383, 0, -1,  4, "the threshold itself only arms" },
        { 16384, 0,  3,  3, "one past it moves" },
    };
    for (const step &s : steps)
    {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y) + ": " + s.why);
        EXPECT_EQ(token_of(gui_stick(ids[0], s.x, s.y)), s.result);
        EXPECT_EQ(gui_focused_token(), s.focus);
    }
}

TEST(GuiFocus, VerticalPushDecidesAloneAndAxesKeepTheirOwnArming)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build(GRID);
    gui_layout(ids[0], -1, -1);
    gui_focus(ids[3]);                  // top middle

    // Both axes pushed: the vertical move wins, and both axes are spent.
    EXPECT_EQ(token_of(gui_stick(ids[0], FULL, FULL)), 7);
    EXPECT_EQ(gui_stick(ids[0], FULL, 0), 0);
    EXPECT_EQ(gui_stick(ids[0], 0, FULL), 0);

    // Re-arming one axis leaves the other held.
    gui_stick(ids[0], SMALL, 0);
    EXPECT_EQ(gui_stick(ids[0], 0, -FULL), 0);
    EXPECT_EQ(token_of(gui_stick(ids[0], -FULL, 0)), 8);
}

TEST(GuiFocus, StuckAxesWaitForTheStickToComeBack)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build(GRID);
    gui_layout(ids[0], -1, -1);
    gui_focus(ids[4]);

    gui_stuck();
    EXPECT_EQ(gui_stick(ids[0], FULL, 0), 0);
    EXPECT_EQ(gui_stick(ids[0], 0, FULL), 0);
    EXPECT_EQ(gui_focused_token(), 4);

    gui_stick(ids[0], 0, -SMALL);
    EXPECT_EQ(gui_stick(ids[0], FULL, 0), 0);
    EXPECT_EQ(token_of(gui_stick(ids[0], 0, FULL)), 8);
}

// A new table, as the null screen makes one for every new GL context,
// starts empty but keeps where the pointer was and which axes are armed:
// the screen built on it focuses what lies under the pointer.
TEST(GuiFocus, PointerAndStickOutliveTheTable)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build(GRID);
    gui_layout(ids[0], -1, -1);
    EXPECT_EQ(token_of(gui_point(ids[0], 25, 25)), 3);
    gui_stuck();

    gui_free();
    testing::internal::CaptureStderr();
    gui_init();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gui_peek(ids[0]), nullptr);
    EXPECT_EQ(gui_click(), 0);

    ids = gui_build(GRID);
    EXPECT_EQ(token_of(gui_layout(ids[0], -1, -1)), 3);
    EXPECT_EQ(gui_stick(ids[0], FULL, 0), 0);
    EXPECT_EQ(gui_focused_token(), 3);
}

TEST(GuiFocus, LoneButtonAndNoButtonGiveNoMove)
{
    gui_open_bare(800, 600);

    std::vector<int> one = gui_build("harray(select)");
    gui_layout(one[0], 0, 0);
    gui_focus(one[1]);
    for (int x : { -FULL, FULL })
    {
        EXPECT_EQ(gui_stick(one[0], x, 0), 0);
        EXPECT_EQ(gui_click(), one[1]);
        gui_stick(one[0], SMALL, 0);
    }

    std::vector<int> none = gui_build("hstack(space space)");
    gui_layout(none[0], 0, 0);
    gui_focus(0);
    EXPECT_EQ(gui_stick(none[0], FULL, 0), 0);
    EXPECT_EQ(gui_stick(none[0], 0, FULL), 0);
    EXPECT_EQ(gui_click(), 0);
}

TEST(GuiFocus, WithoutFocusAPushFindsTheFarEnd)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build("hstack(select select select)");
    gui_layout(ids[0], 0, 0);
    gui_focus(0);

    // Nothing lies left of no widget: the wrap walks right to the end.
    EXPECT_EQ(token_of(gui_stick(ids[0], -FULL, 0)), 1);
}

TEST(GuiFocus, NearerButtonBeatsBetterAlignedFartherOne)
{
    gui_open_bare(800, 600);

    // From left to right: c (20 x 40), b (20 x 20, at the bottom), then a
    // column of a2 (bottom) under a1 (top). c's top edge lines up with a1's.
    std::vector<int> ids = gui_build("hstack(vstack(select select) vstack(select) select)");
    int a1 = ids[2], b = ids[5], c = ids[6];
    gui_layout(ids[0], -1, -1);
    ASSERT_EQ(gui_box_of(c), (gui_box{ 0, 0, 20, 40 }));
    ASSERT_EQ(gui_box_of(b), (gui_box{ 20, 0, 20, 20 }));
    ASSERT_EQ(gui_box_of(a1), (gui_box{ 40, 20, 20, 20 }));

    EXPECT_EQ(gui_stick_R(ids[0], c), b);
    EXPECT_EQ(gui_stick_R(ids[0], b), ids[3]);   // a2: as near, level with b
    EXPECT_EQ(gui_stick_U(ids[0], b), a1);
    EXPECT_EQ(gui_stick_U(ids[0], ids[3]), a1);
    EXPECT_EQ(gui_stick_D(ids[0], a1), ids[3]);

    // Candidates are weighed in chain order: c comes first and is level
    // with a1, so the nearer b, worse aligned, cannot replace it.
    EXPECT_EQ(gui_stick_L(ids[0], a1), c);
}

TEST(GuiFocus, WrapOverWidgetsOfNoSizeEnds)
{
    // With a radius of 0 spaces have no size; two of them laid out one
    // pixel right of the third send each step right back to the other.
    gui_open_bare(2, 59);
    std::vector<int> ids = gui_build("hstack(select select select)");
    gui_layout(ids[0], -1, -1);
    gui_layout(ids[1], 0, -1);
    gui_layout(ids[2], 0, -1);
    ASSERT_EQ(gui_box_of(ids[1]), (gui_box{ 1, 0, 0, 0 }));
    ASSERT_EQ(gui_box_of(ids[3]), (gui_box{ 0, 0, 0, 0 }));
    gui_focus(ids[3]);

    int moved = gui_stick(ids[0], -FULL, 0);
    EXPECT_TRUE(moved == ids[1] || moved == ids[2]);
}

TEST(GuiFocus, DeletedWidgetNeitherKeepsTheFocusNorAnswers)
{
    gui_open_bare(800, 600);

    std::vector<int> ids = gui_build("harray(select select)");
    gui_active(ids[1], 41, 1);
    gui_layout(ids[0], 0, 0);
    gui_focus(ids[1]);
    ASSERT_EQ(gui_token(gui_click()), 41);

    gui_delete(ids[0]);
    EXPECT_EQ(gui_click(), 0);
    EXPECT_EQ(gui_token(ids[1]), 0);
    EXPECT_EQ(gui_value(ids[1]), 0);

    // The id comes back as a plain space: neither focused nor selectable.
    std::vector<int> next = gui_build("hstack(space space)");
    ASSERT_EQ(next[1], ids[1]);
    gui_layout(next[0], 0, 0);
    EXPECT_EQ(gui_click(), 0);
    EXPECT_EQ(gui_peek(next[1])->type, GUI_SPACE);
    EXPECT_EQ(gui_token(next[1]), 0);

    // A stick push does not act from the old focus either.
    EXPECT_EQ(gui_stick(next[0], FULL, 0), 0);
}

TEST(GuiFocus, ActiveToggleTokenAndValue)
{
    gui_open_bare(800, 600);
    int cell = gui_vstack(0);

    EXPECT_EQ(gui_peek(cell)->type & GUI_SELECT, 0);
    gui_active(cell, 12, 0);
    EXPECT_EQ(gui_peek(cell)->type, GUI_VSTACK | GUI_SELECT);
    EXPECT_EQ(gui_token(cell), 12);

    for (int from : { 0, 1, 5, -2 })
    {
        gui_active(cell, 12, from);
        gui_toggle(cell);
        EXPECT_EQ(gui_value(cell), from ? 0 : 1) << from;
    }
}

TEST(GuiFocus, SelectableContainerIsFoundWholeNotItsChildren)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build("harray(vstack(space select) vstack(space space))");
    gui_active(ids[1], 70, 0);
    gui_layout(ids[0], -1, -1);

    // The first vstack is on the right (x 20 to 39).
    EXPECT_EQ(gui_search(ids[0], 25, 5), ids[1]);
    EXPECT_EQ(gui_search(ids[0], 5, 5), 0);
    EXPECT_EQ(gui_stick_R(ids[0], ids[4]), ids[1]);
}

TEST(GuiFocus, DumpPrintsTheTreeByKind)
{
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build("vstack(harray(space) filler)");

    testing::internal::CaptureStdout();
    gui_dump(ids[0], 0);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out,
              "0001 vstack\n"
              "    0004 filler\n"
              "    0002 harray\n"
              "        0003 ?\n");
}
