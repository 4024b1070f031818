#include <string>

#include <gtest/gtest.h>

#include "core/config.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "gui_fixture.h"
#include "image_window.h"

// Test screens write what reaches them into one log.
static std::string log_;

static void note(const std::string &s)
{
    log_ += s + ";";
}

// The 7 differs from the 0 that SetUp stores, so the log shows whether a handler got the id from
// enter or a stale one.
static int   a_enter(void) { note("a.enter"); return 7; }
static void  a_leave(int id) { note("a.leave " + std::to_string(id)); }
static void  a_paint(int id, float t) { note("a.paint " + std::to_string(id) + " " + std::to_string((int) t)); }
// Times 90 and rounded, a step of 1/90 s is logged as 1, which keeps float digits out of the
// expected strings.
static void  a_timer(int id, float dt) { note("a.timer " + std::to_string(id) + " " + std::to_string((int) (dt * 90 + 0.5f))); }
static void  a_point(int id, int x, int y, int dx, int dy)
{
    note("a.point " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(dx) + " " + std::to_string(dy));
}
static void  a_stick(int id, int axis, int v) { note("a.stick " + std::to_string(id) + " " + std::to_string(axis) + " " + std::to_string(v)); }
static void  a_angle(int id, int x, int z) { note("a.angle " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(z)); }
// The handlers that return a value return 0, because a missing handler yields 1 and the two cases
// must be told apart.
static int   a_click(int b, int d) { note("a.click " + std::to_string(b) + " " + std::to_string(d)); return 0; }
static int   a_keybd(int k, int d) { note("a.keybd " + std::to_string(k) + " " + std::to_string(d)); return 0; }
static int   a_buttn(int b, int d) { note("a.buttn " + std::to_string(b) + " " + std::to_string(d)); return 0; }

static screen_state st_a = { a_enter, a_leave, a_paint, a_timer, a_point, a_stick, a_angle,
                             a_click, a_keybd, a_buttn, 0 };

// A screen with no handlers at all, like the null screen.
static screen_state st_bare = { NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0 };

// A screen that diverts to another while it is being entered.
static int  d_enter(void) { note("d.enter"); goto_state(&st_a); return 3; }
static void d_leave(int id) { note("d.leave " + std::to_string(id)); }
static screen_state st_divert = { d_enter, d_leave, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0 };

static const float DT = 1.0f / 90.0f;

struct State : public ::testing::Test
{
    void SetUp() override
    {
        log_.clear();
        // Ids stay in these static records from one test to the next, so they are cleared by hand.
        st_a.gui = st_bare.gui = st_divert.gui = 0;
        config_init();
        init_state(NULL);
    }
};

TEST_F(State, NoScreenIgnoresEverythingAndGoesOn)
{
    st_timer(DT);
    st_paint(0);
    st_point(1, 2, 3, 4);
    st_stick(0, 5);
    st_angle(1, 1);
    // With no screen to ask, the answer is 1, the value for going on; a 0 could only come from a
    // handler.
    EXPECT_EQ(st_click(1, 1), 1);
    EXPECT_EQ(st_keybd(27, 1), 1);
    EXPECT_EQ(st_buttn(0, 1), 1);
    EXPECT_EQ(curr_state(), nullptr);
    EXPECT_EQ(log_, "");
}

TEST_F(State, InitMakesCurrentWithoutEntering)
{
    EXPECT_EQ(init_state(&st_a), &st_a);
    EXPECT_EQ(curr_state(), &st_a);
    EXPECT_EQ(log_, "");

    // The first switch leaves it with the id it holds.
    st_a.gui = 0;
    // The screen was made current without being entered, so the id it is left with is the 0 stored
    // just above and not 7.
    EXPECT_EQ(goto_state(&st_bare), 1);
    EXPECT_EQ(log_, "a.leave 0;");
}

TEST_F(State, GotoLeavesTheOldScreenAndEntersTheNew)
{
    goto_state(&st_a);
    EXPECT_EQ(st_a.gui, 7);
    EXPECT_EQ(curr_state(), &st_a);
    goto_state(&st_bare);
    // Nothing is logged before the first enter, since there was no screen to leave.
    EXPECT_EQ(log_, "a.enter;a.leave 7;");
    EXPECT_EQ(curr_state(), &st_bare);
}

TEST_F(State, EventsReachTheCurrentScreenWithItsId)
{
    goto_state(&st_a);
    log_.clear();
    st_point(10, 20, -1, 2);
    st_stick(1, -32767);
    st_angle(-3, 4);
    EXPECT_EQ(st_click(1, 1), 0);
    EXPECT_EQ(st_keybd(97, 0), 0);
    EXPECT_EQ(st_buttn(4, 1), 0);
    // Click, key and button handlers get no id; the pointer, stick and angle handlers get it as
    // their first argument.
    EXPECT_EQ(log_, "a.point 7 10 20 -1 2;a.stick 7 1 -32767;a.angle 7 -3 4;"
                    "a.click 1 1;a.keybd 97 0;a.buttn 4 1;");
}

TEST_F(State, MissingHandlersGoOn)
{
    goto_state(&st_bare);
    EXPECT_EQ(st_click(1, 1), 1);
    EXPECT_EQ(st_keybd(27, 1), 1);
    EXPECT_EQ(st_buttn(0, 1), 1);
    st_point(1, 1, 1, 1);
    st_stick(0, 1);
    st_angle(0, 0);
    EXPECT_EQ(log_, "");
}

TEST_F(State, TimerWaitsForTheFirstPaint)
{
    ASSERT_TRUE(image_window_open(64, 64));
    goto_state(&st_a);
    log_.clear();

    // These two ticks are dropped altogether: the handler is not called and the time is not made
    // up for after the paint.
    st_timer(DT);
    st_timer(DT);
    EXPECT_EQ(time_state(), 0.0f);
    EXPECT_EQ(log_, "");

    st_paint(2.0f);
    st_timer(DT);
    st_timer(DT);
    EXPECT_EQ(log_, "a.paint 7 2;a.timer 7 1;a.timer 7 1;");
    EXPECT_FLOAT_EQ(time_state(), 2 * DT);
    image_window_close();
}

TEST_F(State, ReenteringRestartsTheClock)
{
    goto_state(&st_a);
    st_paint(0);                    // with no window the paint itself draws nothing
    st_timer(DT);
    ASSERT_GT(time_state(), 0.0f);
    log_.clear();

    goto_state(&st_a);
    EXPECT_EQ(log_, "a.leave 7;a.enter;");
    EXPECT_EQ(time_state(), 0.0f);
    // Entering again also brings back the wait for a first paint, so this tick does not count.
    st_timer(DT);
    EXPECT_EQ(time_state(), 0.0f);
}

TEST_F(State, ScreenWithoutPaintStillStartsItsClock)
{
    ASSERT_TRUE(image_window_open(64, 64));
    goto_state(&st_bare);

    // A frame of red stays: nothing is cleared for a screen without paint.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    st_paint(0);
    GLubyte px[3];
    render_read_drawn();
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);

    st_timer(DT);
    st_timer(DT);
    EXPECT_FLOAT_EQ(time_state(), 2 * DT);
    image_window_close();
}

static int cleared_paints;
static void count_paint(int, float)
{
    // Each pass starts from a cleared buffer: draw into it and count.
    GLubyte px[3];
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    // The usual clear colour has no red, so 0 means that the buffer was just cleared. The function
    // then fills it with red, and a second pass counts only if it was cleared again.
    if (px[0] == 0)
        cleared_paints++;
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The next clear must produce no red again, or the following pass would not be counted.
    glClearColor(0, 0, 0.1f, 0);
}

TEST_F(State, PaintClearsAndPaintsOnceOrTwiceInStereo)
{
    ASSERT_TRUE(image_window_open(64, 64));
    render_read_drawn();
    screen_state st_count = { NULL, NULL, count_paint, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0 };
    goto_state(&st_count);

    const struct { int stereo; int paints; } cases[] = { { 0, 1 }, { 1, 2 } };
    for (const auto &c : cases)
    {
        cleared_paints = 0;
        config_set_d(CONFIG_STEREO, c.stereo);
        st_paint(0);
        gl_clear_errors();          // this window has no right buffer to select
        glDrawBuffer(GL_BACK);
        EXPECT_EQ(cleared_paints, c.paints) << c.stereo;
    }
    image_window_close();
}

// The diverting enter ends first: the id it returned is its record's, and
// its leave deletes that tree before the other screen is entered.
TEST_F(State, EnterThatDivertsLeavesTheOtherScreenCurrent)
{
    goto_state(&st_divert);
    EXPECT_EQ(curr_state(), &st_a);
    EXPECT_EQ(st_a.gui, 7);
    EXPECT_EQ(log_, "d.enter;d.leave 3;a.enter;");
}

TEST_F(State, LeftScreenForgetsItsId)
{
    // A later enter that diverts before building anything then leaves it
    // with no id instead of one that may name another screen's widget.
    goto_state(&st_a);
    goto_state(&st_bare);
    EXPECT_EQ(st_a.gui, 0);
}

// Screens of two selectable places in a row, tokens 1 and 2, that open on
// token 1 and focus what the pointer moves over.
static int row_enter(void)
{
    int id = gui_harray(0);

    gui_active(gui_space(id), 2, 0);
    gui_active(gui_space(id), 1, 0);
    gui_focus(gui_peek(id)->car);
    gui_layout(id, 0, 0);
    return id;
}

static void row_point(int id, int x, int y, int, int)
{
    gui_point(id, x, y);
}

static screen_state st_row1 = { row_enter, gui_delete, NULL, NULL, row_point, NULL, NULL, NULL, NULL, NULL, 0 };
static screen_state st_row2 = { row_enter, gui_delete, NULL, NULL, row_point, NULL, NULL, NULL, NULL, NULL, 0 };

// Where the second place of the current screen lies.
static void second_place(int *x, int *y)
{
    int id = curr_state()->gui;
    int jd = gui_peek(gui_peek(id)->car)->cdr;

    ASSERT_EQ(gui_token(jd), 2);
    gui_centre(jd, x, y);
}

// A screen's first focus is its own, whatever lies where the pointer was on
// the screen before; the screen's own pointer position lasts while it is
// built again, also across a screen that takes no pointer, until the
// pointer moves where no screen takes it.
TEST_F(State, FirstFocusIsTheScreensOwnUnlessItsOwnPointerRestsElsewhere)
{
    int x = 0, y = 0;

    gui_open_bare(800, 600);
    goto_state(&st_row1);
    EXPECT_EQ(gui_focused_token(), 1);
    second_place(&x, &y);
    st_point(x, y, 0, 0);
    EXPECT_EQ(gui_focused_token(), 2);

    const struct { screen_state *through; bool moved; screen_state *to; int token; } steps[] = {
        { NULL,     false, &st_row2, 1 },   // another screen: its own focus
        { NULL,     true,  &st_row2, 2 },   // pointed there, then built again
        { &st_bare, false, &st_row2, 2 },   // through a screen without a pointer
        { &st_bare, true,  &st_row2, 1 },   // the pointer moved meanwhile
        { NULL,     true,  &st_row1, 1 },
    };

    for (const auto &s : steps)
    {
        SCOPED_TRACE(&s - steps);
        if (s.through)
        {
            goto_state(s.through);
            if (s.moved)
                st_point(x, y, 0, 0);
        }
        else if (s.moved)
            st_point(x, y, 0, 0);

        goto_state(s.to);
        EXPECT_EQ(gui_focused_token(), s.token);
    }
    goto_state(NULL);
}
