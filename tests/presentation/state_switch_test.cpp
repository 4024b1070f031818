// Switches asked for inside handlers, made once the dispatch is over, and
// the modal screens that return through the stack.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/config.h"
#include "presentation/state.h"

namespace {

enum { ENTER, LEAVE, TIMER, POINT, STICK, ANGLE, CLICK, KEYBD, BUTTN, EVENTS };

const char *const event_names[EVENTS] = {
    "enter", "leave", "timer", "point", "stick", "angle", "click", "keybd", "buttn",
};

// Screens a, b and c, modal screens m and n, and v to pass through.
enum { A, B, C, M, N, V, SCREENS };

const char *const screen_names[SCREENS] = { "a", "b", "c", "m", "n", "v" };

// What reaches the screens is written down in one log; a test gives any
// handler something more to do, after the log entry.
std::string log_;
std::function<void()> hook[SCREENS][EVENTS];

void note(const std::string &s)
{
    log_ += s + ";";
}

template <int S> void reach(int e)
{
    note(std::string(screen_names[S]) + "." + event_names[e]);
    if (hook[S][e])
        hook[S][e]();
}

template <int S> int  on_enter(void)                   { reach<S>(ENTER); return 10 + S; }
template <int S> void on_leave(int)                    { reach<S>(LEAVE); }
template <int S> void on_timer(int, float)             { reach<S>(TIMER); }
template <int S> void on_point(int, int, int, int, int) { reach<S>(POINT); }
template <int S> void on_stick(int, int, int)          { reach<S>(STICK); }
template <int S> void on_angle(int, int, int)          { reach<S>(ANGLE); }
template <int S> int  on_click(int, int)               { reach<S>(CLICK); return 1; }
template <int S> int  on_keybd(int, int)               { reach<S>(KEYBD); return 1; }
template <int S> int  on_buttn(int, int)               { reach<S>(BUTTN); return 1; }

// No paint handler: a paint only lets the timer run, without a window.
template <int S> screen_state probe(void)
{
    return { on_enter<S>, on_leave<S>, nullptr, on_timer<S>, on_point<S>, on_stick<S>,
             on_angle<S>, on_click<S>, on_keybd<S>, on_buttn<S>, 0 };
}

screen_state screens[SCREENS] = {
    probe<A>(), probe<B>(), probe<C>(), probe<M>(), probe<N>(), probe<V>(),
};

screen_state *const st_a = &screens[A];
screen_state *const st_b = &screens[B];
screen_state *const st_c = &screens[C];
screen_state *const st_m = &screens[M];
screen_state *const st_n = &screens[N];
screen_state *const st_v = &screens[V];

const float DT = 1.0f / 90.0f;

// Each dispatch as the main loop makes it, to the handler of event e.
void dispatch(int e)
{
    switch (e)
    {
    case TIMER: st_timer(DT); break;
    case POINT: st_point(1, 2, 3, 4); break;
    case STICK: st_stick(0, 100); break;
    case ANGLE: st_angle(1, 2); break;
    case CLICK: st_click(1, 1); break;
    case KEYBD: st_keybd(97, 1); break;
    case BUTTN: st_buttn(0, 1); break;
    default: break;
    }
}

class StateSwitch : public testing::Test
{
protected:
    void SetUp() override
    {
        config_init();
        for (auto &h : hook)
            for (auto &f : h)
                f = nullptr;
        for (auto &s : screens)
            s.gui = 0;
        init_state(nullptr);
        goto_state(st_a);
        st_paint(0.0f);
        log_.clear();
    }

    void TearDown() override
    {
        for (auto &h : hook)
            for (auto &f : h)
                f = nullptr;
        init_state(nullptr);
    }
};

TEST_F(StateSwitch, SwitchAskedInAHandlerIsMadeOnceTheHandlerHasReturned)
{
    for (int e : { TIMER, POINT, STICK, ANGLE, CLICK, KEYBD, BUTTN })
    {
        SCOPED_TRACE(event_names[e]);
        goto_state(st_a);
        st_paint(0.0f);
        log_.clear();

        hook[A][e] = [] {
            goto_state(st_b);
            note(curr_state() == st_a ? "still a" : "switched");
        };
        dispatch(e);
        hook[A][e] = nullptr;

        EXPECT_EQ(log_, std::string("a.") + event_names[e] + ";still a;a.leave;b.enter;");
        EXPECT_EQ(curr_state(), st_b);
        EXPECT_EQ(st_b->gui, 10 + B);
    }
}

TEST_F(StateSwitch, SwitchAskedInALeaveOrAnEnterFollowsIt)
{
    hook[A][LEAVE] = [] { goto_state(st_c); note("asked c"); };
    goto_state(st_b);
    EXPECT_EQ(log_, "a.leave;asked c;b.enter;b.leave;c.enter;");
    EXPECT_EQ(curr_state(), st_c);
}

TEST_F(StateSwitch, TwoSwitchesAskedInOneDispatchAreOne)
{
    hook[A][BUTTN] = [] {
        goto_state(st_b);
        goto_state(st_c);
    };
    st_buttn(0, 1);
    EXPECT_EQ(log_, "a.buttn;a.leave;c.enter;");
    EXPECT_EQ(curr_state(), st_c);
}

// A click passed on as a button, as the menus pass a left click: the
// switch the button asks for waits for the click too.
TEST_F(StateSwitch, DispatchInsideAHandlerLeavesTheSwitchToTheOuterOne)
{
    hook[A][BUTTN] = [] { goto_state(st_b); };
    hook[A][CLICK] = [] {
        st_buttn(0, 1);
        note(curr_state() == st_a ? "still a" : "switched");
    };
    EXPECT_EQ(st_click(1, 1), 1);
    EXPECT_EQ(log_, "a.click;a.buttn;still a;a.leave;b.enter;");
}

// The rest of a frame's timer steps reach no screen: the new one has not
// been painted yet, and the old one is gone.
TEST_F(StateSwitch, TimerStepsAfterASwitchWaitForTheNextPaint)
{
    hook[A][TIMER] = [] { goto_state(st_b); };
    st_timer(DT);
    st_timer(DT);
    st_timer(DT);
    EXPECT_EQ(log_, "a.timer;a.leave;b.enter;");
    EXPECT_EQ(time_state(), 0.0f);

    st_paint(0.0f);
    st_timer(DT);
    EXPECT_EQ(log_, "a.timer;a.leave;b.enter;b.timer;");
}

// Two enters that divert to each other give up after a few switches
// instead of hanging the game.
TEST_F(StateSwitch, EntersThatDivertToEachOtherDoNotHang)
{
    hook[B][ENTER] = [] { goto_state(st_c); };
    hook[C][ENTER] = [] { goto_state(st_b); };
    goto_state(st_b);
    EXPECT_LT(log_.size(), 400u);
    EXPECT_TRUE(curr_state() == st_b || curr_state() == st_c);
    hook[B][ENTER] = hook[C][ENTER] = nullptr;
    goto_state(st_a);
    EXPECT_EQ(curr_state(), st_a);
}

// Modal screens

TEST_F(StateSwitch, ModalScreenReturnsWhereItsPusherSaid)
{
    const struct { int ok; screen_state *to; } cases[] = { { 1, st_b }, { 0, st_a } };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.ok);
        goto_state(st_a);
        log_.clear();

        EXPECT_EQ(push_state(st_m, st_b, st_a), 1);
        EXPECT_EQ(curr_state(), st_m);
        EXPECT_EQ(pop_state(c.ok), 1);
        EXPECT_EQ(curr_state(), c.to);
        EXPECT_EQ(log_, std::string("a.leave;m.enter;m.leave;") + (c.ok ? "b" : "a") + ".enter;");

        // Nothing is open any more.
        EXPECT_EQ(pop_state(1), 0);
        EXPECT_EQ(curr_state(), c.to);
    }
}

// The screen under a modal one learns in its leave that it will come
// back, and in its enter that it came back, and from where; a screen built
// again hears of itself, and a plain switch tells nothing.
TEST_F(StateSwitch, ResumeTellsTheScreensOfAModalSwitch)
{
    std::string seen;

    auto tell = [&seen](const char *what) {
        screen_state *r = resume_state();
        seen += std::string(what) + "=" + (r ? screen_names[r - screens] : "-") + ";";
    };
    hook[A][LEAVE] = [&tell] { tell("a.leave"); };
    hook[A][ENTER] = [&tell] { tell("a.enter"); };
    hook[M][ENTER] = [&tell] { tell("m.enter"); };
    hook[M][LEAVE] = [&tell] { tell("m.leave"); };

    push_state(st_m, st_a, st_a);
    pop_state(0);
    goto_state(st_a);
    goto_state(st_b);
    goto_state(st_a);

    EXPECT_EQ(seen, "a.leave=m;m.enter=m;m.leave=m;a.enter=m;"  // over a and back
                    "a.leave=a;a.enter=a;"                      // built again
                    "a.leave=-;a.enter=-;");                    // left and entered anew
    EXPECT_EQ(resume_state(), nullptr);
}

TEST_F(StateSwitch, ScreenOpenAlreadyIsNotPushedAgain)
{
    ASSERT_EQ(push_state(st_m, st_a, st_a), 1);
    log_.clear();

    EXPECT_EQ(push_state(st_m, st_m, st_m), 0);     // current
    EXPECT_EQ(log_, "");
    ASSERT_EQ(push_state(st_n, st_m, st_m), 1);
    EXPECT_EQ(push_state(st_m, st_n, st_n), 0);     // open below
    EXPECT_EQ(curr_state(), st_n);

    // Each returns to the one below.
    EXPECT_EQ(pop_state(0), 1);
    EXPECT_EQ(curr_state(), st_m);
    EXPECT_EQ(pop_state(0), 1);
    EXPECT_EQ(curr_state(), st_a);
    EXPECT_EQ(push_state(nullptr, st_a, st_a), 0);
}

TEST_F(StateSwitch, StackHoldsAFewModalScreens)
{
    screen_state extra[STATE_STACK_MAX + 1] = {};

    for (int i = 0; i < STATE_STACK_MAX; i++)
        EXPECT_EQ(push_state(&extra[i], st_a, st_a), 1) << i;
    EXPECT_EQ(push_state(&extra[STATE_STACK_MAX], st_a, st_a), 0);
    EXPECT_EQ(curr_state(), &extra[STATE_STACK_MAX - 1]);
}

// A switch elsewhere closes every modal screen: pop_state has nothing
// left to return to, and each may open again. Built again, a modal screen
// stays open.
TEST_F(StateSwitch, SwitchElsewhereClosesTheModalScreens)
{
    push_state(st_m, st_b, st_a);
    goto_state(st_m);
    EXPECT_EQ(pop_state(1), 1);
    EXPECT_EQ(curr_state(), st_b);

    push_state(st_m, st_b, st_a);
    push_state(st_n, st_m, st_m);
    goto_state(st_c);
    log_.clear();
    EXPECT_EQ(pop_state(1), 0);
    EXPECT_EQ(curr_state(), st_c);
    EXPECT_EQ(log_, "");

    EXPECT_EQ(push_state(st_n, st_c, st_c), 1);
    EXPECT_EQ(push_state(st_m, st_n, st_n), 1);
    EXPECT_EQ(pop_state(0), 1);
    EXPECT_EQ(pop_state(0), 1);
    EXPECT_EQ(curr_state(), st_c);
}

// Two modal screens closed in one dispatch (a question over an entry,
// answered Yes) make one switch, to where the lower one leads.
TEST_F(StateSwitch, PopsInOneDispatchCloseBothModalScreensWithOneSwitch)
{
    push_state(st_m, st_b, st_a);
    push_state(st_n, st_m, st_m);
    hook[N][BUTTN] = [] {
        EXPECT_EQ(pop_state(1), 1);
        EXPECT_EQ(pop_state(1), 1);
    };
    log_.clear();
    st_buttn(0, 1);

    EXPECT_EQ(log_, "n.buttn;n.leave;b.enter;");
    EXPECT_EQ(curr_state(), st_b);
    EXPECT_EQ(resume_state(), st_m);
}

// A modal screen pushed by an enter, before anything was built (a
// warning in front of a playback): the screen that pushed it is left at
// once and comes back through it.
TEST_F(StateSwitch, ModalScreenPushedByAnEnterOpensBeforeTheEnteredScreenIsStepped)
{
    hook[B][ENTER] = [] {
        if (resume_state() != st_m)
            push_state(st_m, st_b, st_c);
    };
    goto_state(st_b);
    EXPECT_EQ(curr_state(), st_m);
    EXPECT_EQ(log_, "a.leave;b.enter;b.leave;m.enter;");

    st_paint(0.0f);
    log_.clear();
    st_timer(DT);
    EXPECT_EQ(pop_state(1), 1);
    EXPECT_EQ(log_, "m.timer;m.leave;b.enter;");
    EXPECT_EQ(curr_state(), st_b);
}

// A restart

int change_result;

int change(void)
{
    note(std::string("change on ") + screen_names[curr_state() - screens]);
    return change_result;
}

TEST_F(StateSwitch, RestartPassesThroughTheOtherScreenAndComesBack)
{
    const struct { int ok; const char *log; screen_state *at; } cases[] = {
        { 1, "a.buttn;a.leave;v.enter;change on v;v.leave;a.enter;", st_a },
        { 0, "a.buttn;a.leave;v.enter;change on v;", st_v },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.ok);
        goto_state(st_a);
        log_.clear();
        change_result = c.ok;

        hook[A][BUTTN] = [] { EXPECT_EQ(restart_state(st_v, change), 1); };
        EXPECT_EQ(st_buttn(0, 1), c.ok);
        hook[A][BUTTN] = nullptr;

        EXPECT_EQ(log_, c.log);
        EXPECT_EQ(curr_state(), c.at);
    }
}

// Modal screens stay open across a restart of the screen on top.
TEST_F(StateSwitch, RestartKeepsTheModalScreensOpen)
{
    push_state(st_m, st_b, st_a);
    change_result = 1;
    EXPECT_EQ(restart_state(st_v, change), 1);
    EXPECT_EQ(curr_state(), st_m);
    EXPECT_EQ(pop_state(0), 1);
    EXPECT_EQ(curr_state(), st_a);
}

} // namespace
