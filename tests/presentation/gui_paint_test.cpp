// Painting: backgrounds by focus and highlight, counters and clocks drawn
// glyph by glyph, pulses, the GL state painting gives back, and a sample
// screen written as a picture.

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/gui.h"
#include "presentation/image.h"
#include "presentation/video.h"
#include "gui_fixture.h"

// Window-space boxes of what one paint drew, in drawing order: first the
// background triangles, then per glyph or text its shadow and its text.
struct painted
{
    // The background's vertices come first and the text lists after them, so one vertex count is
    // enough to split the two.
    std::vector<std::vector<float>> v;  // vertices, x y z each
};

// Runs a single gui_paint of the tree under id and keeps its vertices. Two captures of the same
// widget can be compared directly, which is how the cases below tell what a new value or a pulse
// changes.
static painted paint_capture(int id)
{
    render_feedback f = render_capture([id] { gui_paint(id); });

    return painted{ f.vertices };
}

struct span { float x0, y0, x1, y1; };

// Bounding box in x and y of the vertices from up to but not including to; z is ignored and a to
// past the end is cut back. An empty range leaves the box inside out, with x0 = 1e9 above x1 =
// -1e9.
static span span_of(const std::vector<std::vector<float>> &v, size_t from, size_t to)
{
    span s = { 1e9f, 1e9f, -1e9f, -1e9f };

    for (size_t i = from; i < to && i < v.size(); i++)
    {
        s.x0 = std::min(s.x0, v[i][0]);
        s.y0 = std::min(s.y0, v[i][1]);
        s.x1 = std::max(s.x1, v[i][0]);
        s.y1 = std::max(s.y1, v[i][1]);
    }
    return s;
}

// A glyph or text list is two quads, each fed back as two triangles: the
// shadow, then the text.
#define QUAD_VERTICES 6
// Twelve vertices per glyph or text: 2 quads of 6.
#define LIST_VERTICES (2 * QUAD_VERTICES)

// The text quads that follow the background of a widget, one span each.
static std::vector<span> text_spans(const painted &p, size_t background)
{
    std::vector<span> out;

    // Each step skips the shadow's six vertices and measures the next six. With a background of 30
    // and 54 vertices in all, the spans cover 36 to 41 and 48 to 53. background has to be the
    // count for this same widget without its text, or shadows and texts get mixed up.
    for (size_t i = background; i + LIST_VERTICES <= p.v.size(); i += LIST_VERTICES)
        out.push_back(span_of(p.v, i + QUAD_VERTICES, i + LIST_VERTICES));
    // The loop drops an incomplete list at the end without a word, so a remainder is reported
    // here.
    EXPECT_EQ((p.v.size() - background) % LIST_VERTICES, 0u);
    return out;
}

TEST(GuiPaint, PaintingGivesBackTheDefaultState)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    // Checked before any widget exists, so that a difference found after painting comes from the
    // widgets and not from opening the window.
    ASSERT_EQ(render_state_diff(), "");

    int root = gui_vstack(0);
    gui_label(root, "Title", GUI_FONT_LARGE, GUI_CORNER_ALL, NULL, NULL);
    int row = gui_harray(root);
    gui_state(row, "Off", GUI_FONT_SMALL, 1, 0);
    gui_start(row, "On", GUI_FONT_SMALL, 2, 1);
    gui_image(root, "png/part.png", 32, 32);
    gui_count(root, 123, GUI_FONT_SMALL, GUI_CORNER_ALL);
    gui_clock(root, 8345, GUI_FONT_MEDIUM, GUI_CORNER_TOP);
    gui_filler(root);
    gui_space(root);
    gui_layout(root, 0, 0);
    // Gives the row a scale other than 1, so the paint below also has to undo whatever an enlarged
    // widget changes.
    gui_pulse(row, 1.5f);

    GLfloat proj0[16], proj1[16], colour[4];
    // The projection is compared element by element and without tolerance, so it has to come back
    // exactly as it was.
    glGetFloatv(GL_PROJECTION_MATRIX, proj0);

    gui_paint(root);

    EXPECT_EQ(render_state_diff(), "");
    glGetFloatv(GL_PROJECTION_MATRIX, proj1);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(proj0[i], proj1[i]) << i;
    // The current colour has to end as opaque white, although the widgets above are drawn in other
    // colours.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(colour[i], 1.0f) << i;
}

TEST(GuiPaint, WithoutTheFontTextsAreInvisibleAndBackgroundsStay)
{
    gui_free();                     // what an earlier case left, fonts and all
    // gui_open_window would pass the data directory and so find the font; NULL in its place is
    // what makes gui_init report the failure captured here.
    ASSERT_TRUE(render_open(800, 600, NULL));
    testing::internal::CaptureStderr();
    gui_init();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not load font"), std::string::npos);

    int root  = gui_vstack(0);
    int title = gui_label(root, "Title", GUI_FONT_LARGE, GUI_CORNER_ALL, NULL, NULL);
    int play  = gui_start(root, "Play", GUI_FONT_MEDIUM, 1, 0);
    int count = gui_count(root, 42, GUI_FONT_SMALL, GUI_CORNER_ALL);
    int clock = gui_clock(root, 8345, GUI_FONT_SMALL, GUI_CORNER_ALL);
    int lines = gui_multi(root, "a\\b", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    gui_layout(root, 0, 0);
    gui_set_label(title, "More");

    // gui_multi returns the container of its lines, not a label, so its newest child stands for
    // the lines in this check.
    for (int id : { title, play, count, clock, gui_peek(lines)->car })
    {
        EXPECT_EQ(gui_peek(id)->text_img, 0u);
        EXPECT_EQ(gui_peek(id)->text_obj, 0u);
        // With no text a label is as wide as its two corners: at 800 x 600 the radius is 10, so 2
        // x 10 = 20. No child is wider, so the column does not stretch them either.
        EXPECT_EQ(gui_box_of(id).w, 20);
        EXPECT_NE(gui_peek(id)->rect_obj, 0u);
    }

    // The digits draw nothing either: painting blank counters and clocks
    // feeds back as much as painting these.
    painted shown = paint_capture(root);
    EXPECT_FALSE(shown.v.empty());
    // -1 blanks a counter and a clock. Their boxes stay as laid out, so equal captures mean that
    // 42 and 8345 added no vertices.
    gui_set_count(count, -1);
    gui_set_clock(clock, -1);
    EXPECT_EQ(paint_capture(root).v, shown.v);
    EXPECT_EQ(render_state_diff(), "");
    gui_free();
}

TEST(GuiPaint, BackgroundShowsFocusAndHighlight)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    // Background colours over the clear colour (0, 0, 0.1), blended by alpha.
    struct { const char *what; float rgba[4]; } states[] = {
        { "plain",                   { 0.1f, 0.1f, 0.1f, 0.5f } },
        { "focused",                 { 0.5f, 0.5f, 0.5f, 0.8f } },
        { "highlighted",             { 1.0f, 0.7f, 0.3f, 0.5f } },
        { "focused and highlighted", { 1.0f, 0.7f, 0.3f, 0.8f } },
    };
    // state indexes the table above: for a button it is 1 for the focus plus 2 for a nonzero
    // value, so value 7 with focus gives 3. A label stays at 0 whatever it is given.
    struct { bool button; bool focus; int value; int state; } cases[] = {
        { false, false, 0, 0 },
        { false, true,  1, 0 },         // a label shows neither
        { true,  false, 0, 0 },
        { true,  true,  0, 1 },
        { true,  false, 1, 2 },
        { true,  true,  7, 3 },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(states[c.state].what);
        int id = c.button ? gui_state(0, "Button", GUI_FONT_MEDIUM, 1, c.value)
                          : gui_label(0, "Label", GUI_FONT_MEDIUM, GUI_CORNER_ALL, NULL, NULL);
        // gui_label takes no value, so the case's value goes in through this call.
        if (!c.button)
            gui_set_count(id, c.value);
        gui_layout(id, 0, 0);
        // Set after the layout, which can itself move the focus to a selectable widget under the
        // pointer. 0 takes the focus away from every widget.
        gui_focus(c.focus ? id : 0);

        // The backgrounds are translucent, so what an earlier pass drew would shine through and
        // spoil the expected mix.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gui_paint(id);

        // Left of the text, halfway up.
        gui_box b = gui_box_of(id);
        render_rgb got = render_pixel(b.x + 2, b.y + b.h / 2);
        const float *s = states[c.state].rgba;
        float clear[3] = { 0.0f, 0.0f, 0.1f };
        int want[3];
        // Usual alpha blending, scaled to 0 to 255. Focused: red is 255 x (0.5 x 0.8) = 102, and
        // blue is 255 x (0.5 x 0.8 + 0.1 x 0.2) = 107.1, rounded to 107.
        for (int i = 0; i < 3; i++)
            want[i] = (int) lroundf(255.0f * (s[i] * s[3] + clear[i] * (1.0f - s[3])));

        EXPECT_NEAR(got.r, want[0], 3);
        EXPECT_NEAR(got.g, want[1], 3);
        EXPECT_NEAR(got.b, want[2], 3);

        // Outside the widget only the clear colour.
        render_rgb out = render_pixel(b.x - 3, b.y + b.h / 2);
        // Even the plain background leaves a red of about 13, so a red of 0 shows that no
        // background reaches this far. The clear blue is 0.1 x 255 = 25.5, hence the tolerance of
        // 1.
        EXPECT_EQ(out.r, 0);
        EXPECT_NEAR(out.b, 25, 1);
        gui_delete(id);
    }
}

// Only the cell is focused and has a value; the button's own value is 0. The button must still
// look focused and highlighted, while the label, which is not selectable, stays plain.
TEST(GuiPaint, SelectableContainerLendsItsStateToSelectableChildren)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    int cell = gui_vstack(0);
    int lbl  = gui_label(cell, "Label", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    int btn  = gui_state(cell, "Button", GUI_FONT_SMALL, 3, 0);
    gui_active(cell, 9, 1);
    gui_layout(cell, 0, 0);
    gui_focus(cell);

    glClear(GL_COLOR_BUFFER_BIT);
    gui_paint(cell);

    gui_box bl = gui_box_of(lbl), bb = gui_box_of(btn);
    render_rgb on  = render_pixel(bb.x + 2, bb.y + bb.h / 2);
    render_rgb off = render_pixel(bl.x + 2, bl.y + bl.h / 2);

    // Red of the highlight colour at the focused alpha: 255 x 1.0 x 0.8 = 204. The plain label
    // gives 255 x 0.1 x 0.5 = 12.75, about 13.
    EXPECT_NEAR(on.r, 204, 3);          // focused and highlighted, from the cell
    EXPECT_NEAR(off.r, 13, 3);          // plain
}

TEST(GuiPaint, CountersDrawOneGlyphPerDigitCentred)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    int id = gui_count(0, 1000, GUI_FONT_MEDIUM, GUI_CORNER_ALL);
    gui_layout(id, 0, 0);

    // A negative count draws no digits, so this capture holds the background alone, and its size
    // tells where the glyphs of later captures begin.
    gui_set_count(id, -1);
    size_t background = paint_capture(id).v.size();
    ASSERT_GT(background, 0u);

    // The box was laid out for the four digits of 1000 and is not laid out again, so 65535 has to
    // be centred on it as well. Zero still shows one digit.
    struct { int n; size_t glyphs; } cases[] = { { -1, 0 }, { -99, 0 }, { 0, 1 }, { 7, 1 },
                                                 { 1000, 4 }, { 65535, 5 } };
    gui_box b = gui_box_of(id);
    float centre = (float) (b.x + b.w / 2);

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.n);
        gui_set_count(id, c.n);
        painted p = paint_capture(id);
        std::vector<span> glyphs = text_spans(p, background);

        ASSERT_EQ(glyphs.size(), c.glyphs);
        if (glyphs.empty())
            continue;

        // Drawn from the last digit leftwards, together centred.
        for (size_t i = 1; i < glyphs.size(); i++)
            EXPECT_LT(glyphs[i].x0, glyphs[i - 1].x0);
        // The last span is the leftmost digit and the first span the rightmost, so this is the
        // middle between the number's outer edges.
        float mid = 0.5f * (glyphs.back().x0 + glyphs.front().x1);
        EXPECT_NEAR(mid, centre, 3.0f);
    }
}

TEST(GuiPaint, ClockShowsMinutesSecondsAndHalfSizeHundredths)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    int id = gui_clock(0, 59999, GUI_FONT_MEDIUM, GUI_CORNER_TOP);
    gui_layout(id, 0, 0);

    gui_set_clock(id, -1);
    size_t background = paint_capture(id).v.size();

    // Times are in hundredths of a second: 8345 is 83.45 s, or 1 minute 23.45 s. That makes five
    // digits and the colon, six glyphs; from 60000 (600 s) the minutes take a second digit.
    struct { int t; size_t glyphs; } cases[] = {
        { 8345, 6 },                    // 1:23 45
        { 0, 6 },                       // 0:00 00
        { 59999, 6 },                   // 9:59 99
        { 60000, 7 },                   // 10:00 00
        { 599999, 7 },                  // 99:59 99
        { -1, 0 },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.t);
        gui_set_clock(id, c.t);
        std::vector<span> g = text_spans(paint_capture(id), background);

        ASSERT_EQ(g.size(), c.glyphs);
        if (g.empty())
            continue;

        // Unlike a counter, a clock is drawn from left to right, so the last two spans are the
        // hundredths and the one before them is the final digit of the seconds.
        for (size_t i = 1; i < g.size(); i++)
            EXPECT_GT(g[i].x0, g[i - 1].x0) << "glyph " << i;

        // The hundredths are half as tall as the seconds.
        float full = g[g.size() - 3].y1 - g[g.size() - 3].y0;
        for (size_t i = g.size() - 2; i < g.size(); i++)
            EXPECT_NEAR(g[i].y1 - g[i].y0, 0.5f * full, 1.0f);
    }

    // Below ten minutes the clock starts further right than from ten on.
    gui_set_clock(id, 59999);
    float short_start = text_spans(paint_capture(id), background).front().x0;
    gui_set_clock(id, 60000);
    float long_start = text_spans(paint_capture(id), background).front().x0;
    EXPECT_LT(long_start, short_start);
}

TEST(GuiPaint, ClockPastItsLongestTimeShowsTheLongest)
{
    ASSERT_TRUE(gui_open_window(800, 600));
    int id = gui_clock(0, 0, GUI_FONT_SMALL, GUI_CORNER_ALL);
    gui_layout(id, 0, 0);

    gui_set_clock(id, 599999);
    painted longest = paint_capture(id);

    // 110 minutes, a day, and the largest value: each shows 99:59.99.
    for (int t : { 660000, 8640000, 2147483647 })
    {
        gui_set_clock(id, t);
        EXPECT_EQ(paint_capture(id).v, longest.v) << t;
        // The limit applies to the drawing alone: the widget keeps the full time it was given.
        EXPECT_EQ(gui_value(id), t);
    }
}

TEST(GuiPaint, PulseEnlargesTheTextNotTheBackground)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    int id = gui_label(0, "Pulse", GUI_FONT_MEDIUM, GUI_CORNER_ALL, NULL, NULL);
    gui_layout(id, 0, 0);

    painted rest = paint_capture(id);
    gui_pulse(id, 2.0f);
    painted big = paint_capture(id);

    ASSERT_EQ(rest.v.size(), big.v.size());
    // A label has a single text list and it comes last, so the background is all but the final
    // twelve vertices and no blank capture is needed.
    size_t background = rest.v.size() - LIST_VERTICES;
    for (size_t i = 0; i < background; i++)
        EXPECT_EQ(rest.v[i], big.v[i]) << i;

    span a = text_spans(rest, background)[0];
    span b = text_spans(big, background)[0];
    EXPECT_NEAR(b.x1 - b.x0, 2.0f * (a.x1 - a.x0), 1.0f);
    EXPECT_NEAR(b.y1 - b.y0, 2.0f * (a.y1 - a.y0), 1.0f);
    // x0 + x1 is twice the centre, so the tolerance of 3 lets the centre move by 1.5 pixels.
    EXPECT_NEAR(b.x0 + b.x1, a.x0 + a.x1, 3.0f);

    // A pulsing container enlarges the texts inside it about its centre.
    int col = gui_vstack(0);
    int top = gui_label(col, "Top", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    gui_label(col, "Bottom", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    gui_layout(col, 0, 0);
    gui_pulse(col, 1.5f);
    painted grown = paint_capture(col);
    // Two labels, so the last two lists are their texts. Children are chained newest first, which
    // puts "Bottom" at index 0 and "Top" at index 1.
    std::vector<span> texts = text_spans(grown, grown.v.size() - 2 * LIST_VERTICES);
    gui_box ct = gui_box_of(top), cc = gui_box_of(col);
    float cy = (float) cc.y + 0.5f * (float) cc.h;
    float ty = (float) (ct.y + ct.h / 2);

    // The top label's text sits at its centre moved away from the column's.
    float drawn = 0.5f * (texts[1].y0 + texts[1].y1);
    // Scaling about the column's centre stretches distances from it: a label centred 10 pixels
    // above that centre has its text drawn 15 above it.
    EXPECT_NEAR(drawn - cy, 1.5f * (ty - cy), 2.0f);
}

TEST(GuiPaint, PulsesDecayOneUnitPerSecond)
{
    // Pulses and timers change just the scale in the widget table, so no window is needed. The ids
    // are the vstack, its space, the hstack and the space inside that.
    gui_open_bare(800, 600);
    std::vector<int> ids = gui_build("vstack(space hstack(space))");
    const float dt = 1.0f / 90.0f;

    gui_pulse(ids[0], 2.0f);
    gui_pulse(ids[3], 1.2f);
    gui_pulse(ids[1], 0.5f);

    gui_timer(ids[0], dt);
    EXPECT_EQ(gui_peek(ids[1])->scale, 1.0f);       // below 1: back at once
    EXPECT_NEAR(gui_peek(ids[3])->scale, 1.2f - dt, 1e-6f);

    // With the call above this makes 45 steps of 1/90 s, half a second: 2.0 falls to 1.5, while
    // 1.2 runs out after 18 steps and must then stay at exactly 1.
    for (int i = 1; i < 45; i++)
        gui_timer(ids[0], dt);
    EXPECT_NEAR(gui_peek(ids[0])->scale, 1.5f, 1e-4f);
    EXPECT_EQ(gui_peek(ids[3])->scale, 1.0f);       // 1.2 lasts 0.2 s

    for (int i = 0; i < 45; i++)
        gui_timer(ids[0], dt);
    EXPECT_EQ(gui_peek(ids[0])->scale, 1.0f);

    // A timer on a subtree leaves the rest alone.
    gui_pulse(ids[0], 1.5f);
    gui_pulse(ids[3], 1.5f);
    // The timer reaches the hstack and its child but not the vstack above. 1.5 - 0.25 is exact in
    // binary, so the results can be compared without tolerance.
    gui_timer(ids[2], 0.25f);
    EXPECT_EQ(gui_peek(ids[0])->scale, 1.5f);
    EXPECT_EQ(gui_peek(ids[3])->scale, 1.25f);
}

// A title screen and the heads-up display's clock and coin panel, painted
// over the clear colour and saved as gui-sample.png in the build folder.
TEST(GuiPaint, SampleScreenPicture)
{
    ASSERT_TRUE(gui_open_window(800, 600));

    int root = gui_vstack(0);
    int title = gui_label(root, "Tiltorama", GUI_FONT_LARGE, GUI_CORNER_ALL, gui_yel, gui_grn);
    gui_space(root);
    gui_multi(root, "Tilt the floor\\to roll the ball\\into the goal", GUI_FONT_SMALL,
              GUI_CORNER_ALL, gui_wht, gui_wht);
    gui_space(root);
    int row = gui_harray(root);
    gui_state(row, "Exit", GUI_FONT_SMALL, 4, 0);
    gui_state(row, "Help", GUI_FONT_SMALL, 3, 0);
    gui_state(row, "Options", GUI_FONT_SMALL, 2, 1);
    int play = gui_start(row, "Play", GUI_FONT_SMALL, 1, 0);
    gui_space(root);
    int pics = gui_hstack(root);
    gui_image(pics, "png/part.png", 64, 64);
    gui_filler(pics);
    int name = gui_label(pics, "A rather long player name", GUI_FONT_SMALL, GUI_CORNER_ALL,
                         NULL, NULL);
    gui_filler(pics);
    gui_layout(root, 0, 0);
    // The layout has already fixed the label's width for the shorter name. The way to cut is set
    // before the longer text arrives, so that it applies to that text.
    gui_set_trunc(name, GUI_TRUNC_TAIL);
    gui_set_label(name, "A rather long player name that does not fit");
    gui_pulse(title, 1.2f);
    gui_focus(play);

    // The clock and the panel are roots of their own, so each is laid out and painted separately:
    // the clock at the bottom centre, the panel in the bottom right corner.
    int clock = gui_clock(0, 8345, GUI_FONT_MEDIUM, GUI_CORNER_TOP);
    gui_layout(clock, 0, -1);

    int panel = gui_hstack(0);
    int labels = gui_vstack(panel);
    gui_label(labels, "Coins", GUI_FONT_SMALL, GUI_CORNER_NONE, gui_wht, gui_wht);
    gui_label(labels, "Goal", GUI_FONT_SMALL, GUI_CORNER_NONE, gui_wht, gui_wht);
    int numbers = gui_vstack(panel);
    // Counters are created with the widest number they should have room for and get their real
    // value after the layout, so the panel is sized for 100 although it shows 17.
    int coins = gui_count(numbers, 100, GUI_FONT_SMALL, GUI_CORNER_TOP_LEFT);
    int goal = gui_count(numbers, 10, GUI_FONT_SMALL, GUI_CORNER_NONE);
    gui_layout(panel, 1, -1);
    gui_set_count(coins, 17);
    gui_set_count(goal, 0);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gui_paint(root);
    gui_paint(clock);
    gui_paint(panel);
    EXPECT_EQ(render_state_diff(), "");
    SDL_GL_SwapBuffers();

    // The picture's name is relative to the write directory, so this has to succeed before the
    // picture is saved.
    ASSERT_TRUE(fs_set_write_dir(TEST_BINARY_DIR));
    EXPECT_EQ(image_snap("gui-sample.png"), 1);
}
