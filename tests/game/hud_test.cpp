// The heads-up display in a real window: its trees where the display puts
// them, the values of the client and the progress logic, the clock's tick
// and tock sounds of a countdown, the pulses of the clock and the counters,
// and the camera-mode label that shows for two seconds.

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "client_harness.h"
#include "core/config.h"
#include "core/fs.h"
#include "game/game_client.h"
#include "game/game_server.h"
#include "game/hud.h"
#include "game/progress.h"
#include "game/set.h"
#include "ogg_write.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "presentation/image.h"
#include "support/audio_clips.h"
#include "support/corefs_files.h"
#include "support/render_gl.h"

static const int W = 640, H = 480;

// Sound fixtures: a short loud tick, a short quiet tock.
static const float TICK_AMP = 0.6f, TOCK_AMP = 0.2f;

enum heard { NOTHING, TICK, TOCK };

class Hud : public ::testing::Test
{
protected:
    std::string sounds;

    void SetUp() override
    {
        ASSERT_TRUE(render_open(W, H, TEST_DATA_DIR));
        ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));

        // In front of the data's own sounds.
        sounds = scratch_dir();
        make_host_dir(sounds + "/snd");
        sound(sounds + "/snd/tick.ogg", TICK_AMP);
        sound(sounds + "/snd/tock.ogg", TOCK_AMP);
        ASSERT_TRUE(fs_add_path(sounds.c_str()));
        audio_dummy_device();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        audio_init();
        SDL_PauseAudio(1);
        audio_volume(10, 10);

        // "goal.sol": two coins open the goal, a limit of 60 s.
        write_host_file(render_scratch() + "/set-h.txt", "H\nD\nh\nh.png\n\ngoal.sol\n");
        const int n = set_init();
        int i = 0;
        while (i < n && strcmp(set_id(i), "h") != 0)
            i++;
        ASSERT_LT(i, n);
        set_goto(i);

        gui_init();
        hud_init();
        game_client_install();
        game_client_gl(0);
    }

    void TearDown() override
    {
        progress_stop();
        hud_free();
        gui_free();
        game_client_free();
        game_client_gl(1);
        game_server_free();
        audio_free();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        set_quit();
    }

    void start(int mode)
    {
        progress_init(mode);
        ASSERT_EQ(progress_play(0), 1);
    }

    static void sound(const std::string &path, float amp)
    {
        std::vector<float> s(600);
        for (size_t i = 0; i < s.size(); i++)
            s[i] = amp * (float) sin(2.0 * M_PI * 1000.0 * (double) i / 44100.0);
        ASSERT_TRUE(ogg_write(path.c_str(), s.data(), (long) s.size(), 1, 0.5f, 1));
    }

    // What the mixer plays next, mixed until the fixtures have ended.
    static heard listen(void)
    {
        std::vector<short> out(2048 * 2);
        int peak = 0;

        for (int k = 0; k < 4; k++)
        {
            audio_step(NULL, (Uint8 *) out.data(), (int) out.size() * 2);
            for (short v : out)
                peak = std::max(peak, abs((int) v));
        }

        if (peak > 0.45 * 32767) return TICK;
        if (peak > 0.1 * 32767)  return TOCK;
        EXPECT_EQ(peak, 0) << "a sound that is neither tick nor tock";
        return NOTHING;
    }

    // The client's clock (hundredths) and coins, as an update brings them.
    static void show(int clock, int coins)
    {
        queue_cmd(CMD_TIMER, {wf(((float) clock + 0.5f) / 100.0f)});
        queue_cmd(CMD_COINS, {wi(coins)});
        game_client_step(NULL);
        progress_step();
    }

    // The live widgets of a type, in table order.
    static std::vector<const widget_rec *> widgets(int type)
    {
        std::vector<const widget_rec *> v;
        for (int id = 1; id < GUI_MAX_WIDGETS; id++)
            if (gui_peek(id) && (gui_peek(id)->type & ~GUI_SELECT) == type)
                v.push_back(gui_peek(id));
        return v;
    }

    static const widget_rec *clock(void)
    {
        std::vector<const widget_rec *> v = widgets(GUI_CLOCK);
        EXPECT_EQ(v.size(), 1u);
        return v.empty() ? nullptr : v[0];
    }

    // A counter by where the display puts it: right or left half, upper
    // or lower row of its panel, or the frame counter at the top.
    static const widget_rec *counter(bool right, bool upper, bool top = false)
    {
        std::vector<const widget_rec *> v;
        for (const widget_rec *w : widgets(GUI_COUNT))
            if ((w->x + w->w / 2 > W / 2) == right && (w->y > H / 2) == top)
                v.push_back(w);
        if (top)
            return v.size() == 1 ? v[0] : nullptr;
        EXPECT_EQ(v.size(), 2u);
        if (v.size() != 2)
            return nullptr;
        return (v[0]->y > v[1]->y) == upper ? v[0] : v[1];
    }
    static const widget_rec *coins(void) { return counter(true, true); }
    static const widget_rec *goal(void)  { return counter(true, false); }
    static const widget_rec *balls(void) { return counter(false, true); }
    static const widget_rec *score(void) { return counter(false, false); }
};

TEST_F(Hud, TreesSitAtTheEdgesOfTheWindow)
{
    const widget_rec *c = clock();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->y, 0);
    EXPECT_NEAR(c->x + c->w / 2, W / 2, 1);
    EXPECT_EQ(c->rect, GUI_CORNER_TOP);

    ASSERT_NE(coins(), nullptr);
    EXPECT_EQ(goal()->y, 0);
    EXPECT_GT(coins()->y, goal()->y);
    EXPECT_EQ(coins()->rect, GUI_CORNER_TOP_LEFT);
    EXPECT_EQ(balls()->rect, GUI_CORNER_TOP_RIGHT);
    EXPECT_EQ(score()->x, balls()->x);

    // Labels stand right of the coin counters and left of the ball counters.
    int right_labels = 0, left_labels = 0;
    for (const widget_rec *w : widgets(GUI_LABEL))
    {
        if (w->y > H / 2)
            continue;
        if (w->x > coins()->x + coins()->w - 1) right_labels++;
        if (w->x + w->w <= balls()->x + 1)      left_labels++;
    }
    EXPECT_EQ(right_labels, 2);
    EXPECT_EQ(left_labels, 2);

    const widget_rec *fps = counter(false, true, true);
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->x, 0);
    EXPECT_EQ(fps->y + fps->h, H);
}

struct tick_case
{
    const char *what;
    int   from, to;             // hundredths
    heard sound;
    float pulse;                // the clock's scale afterwards
};

TEST_F(Hud, CountdownTicksEachSecondOfItsLastTenAndTocksTheHalvesOfItsLastFive)
{
    const tick_case cases[] = {
        {"10.05 to 9.99",  1005, 999,  TICK,    1.5f},
        {"4.51 to 4.49",   451,  449,  TOCK,    1.25f},
        {"4.01 to 3.99",   401,  399,  TICK,    1.5f},
        {"10.50 to 10.49", 1050, 1049, NOTHING, 1.0f},
        {"5.01 to 4.99",   501,  499,  TICK,    1.5f},
        {"4.99 to 4.50",   499,  450,  NOTHING, 1.0f},
        {"counting up",    999,  1001, NOTHING, 1.0f},
        {"counting up across 9", 899, 901, NOTHING, 1.0f},
    };
    start(MODE_NORMAL);

    for (const tick_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        show(c.from, 0);
        hud_update(0);
        hud_timer(0.0f);
        EXPECT_EQ(listen(), NOTHING);
        EXPECT_EQ(clock()->value, c.from);

        show(c.to, 0);
        hud_update(1);
        EXPECT_EQ(clock()->value, c.to);
        EXPECT_EQ(clock()->scale, c.pulse);
        EXPECT_EQ(listen(), c.sound);
    }

    // Entering a screen shows the numbers without a sound.
    show(1005, 0);
    hud_update(0);
    show(950, 0);
    hud_update(0);
    EXPECT_EQ(listen(), NOTHING);
    EXPECT_EQ(clock()->value, 950);
}

TEST_F(Hud, ClockCountingUpStopsAtTheLastTimeItsDigitsShow)
{
    start(MODE_NORMAL);
    show(700000, 0);
    hud_update(1);
    EXPECT_EQ(clock()->value, 599999);
}

struct coin_case
{
    const char *what;
    int   from, to;
    float coin_pulse, goal_pulse;
    int   goal;                 // coins still needed afterwards
};

TEST_F(Hud, GainedCoinsPulseTheCountersByHowManyCame)
{
    const coin_case cases[] = {
        {"one coin",       0, 1,  1.25f, 1.25f, 1},
        {"five coins",     1, 6,  1.5f,  1.0f,  0},
        {"ten coins",      6, 16, 2.0f,  1.0f,  0},
        {"a loss",         16, 12, 1.0f, 1.0f,  0},
    };
    start(MODE_NORMAL);

    for (const coin_case &c : cases)
    {
        SCOPED_TRACE(c.what);
        show(3000, c.from);
        hud_update(0);
        hud_timer(0.0f);

        show(3000, c.to);
        hud_update(1);
        EXPECT_EQ(coins()->value, c.to);
        EXPECT_EQ(goal()->value, c.goal);
        EXPECT_EQ(coins()->scale, c.coin_pulse);
        if (c.goal > 0)
        {
            EXPECT_EQ(goal()->scale, c.goal_pulse);
        }
        hud_timer(10.0f);
    }
}

TEST_F(Hud, GoalCounterPulsesWhenTheGoalOpens)
{
    start(MODE_NORMAL);
    show(3000, 0);
    hud_update(0);
    EXPECT_EQ(goal()->value, 2);

    // Both coins at once: the goal opens; the coin rule would give 1.25.
    show(2990, 2);
    hud_update(1);
    EXPECT_EQ(goal()->value, 0);
    EXPECT_EQ(goal()->scale, 2.0f);
    EXPECT_EQ(coins()->scale, 1.25f);
    EXPECT_EQ(game_server_goal(), 1);
}

TEST_F(Hud, LeftPanelFollowsTheGameInChallengeModeOnly)
{
    start(MODE_NORMAL);
    show(3000, 4);
    hud_update(0);
    EXPECT_EQ(balls()->value, 10);              // as built, untouched
    EXPECT_EQ(score()->value, 1000);

    progress_stop();
    start(MODE_CHALLENGE);
    show(3000, 4);
    hud_update(1);
    EXPECT_EQ(balls()->value, 2);
    EXPECT_EQ(score()->value, 0);
    EXPECT_LE(balls()->scale, 1.0f);            // no pulse
}

// Whether anything is painted in the window's top-right corner, where the
// camera-mode label stands.
static bool top_right_painted(void)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hud_view_paint();

    for (int y = H - 20; y < H; y++)
        for (int x = W - 60; x < W; x++)
        {
            render_rgb c = render_pixel(x, y);
            if (c.r + c.g + c.b > 0)
                return true;
        }
    return false;
}

TEST_F(Hud, CameraModeNameShowsForTwoSeconds)
{
    EXPECT_FALSE(top_right_painted());

    hud_view_pulse(CAMERA_MANUAL);
    const widget_rec *label = nullptr;
    for (const widget_rec *w : widgets(GUI_LABEL))
        if (w->y + w->h == H)
            label = w;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x + label->w, W);
    EXPECT_EQ(label->scale, 1.2f);

    int manual_w, manual_h, top_w, top_h;
    gui_measure("Manual", GUI_FONT_SMALL, &manual_w, &manual_h);
    gui_measure("Top-Down", GUI_FONT_SMALL, &top_w, &top_h);
    EXPECT_EQ(label->text_w, manual_w);
    EXPECT_GE(label->w, top_w);                 // sized for the longest name

    for (int n = 0; n < 170; n++)
        hud_view_timer(1.0f / 90.0f);
    EXPECT_TRUE(top_right_painted());
    for (int n = 0; n < 20; n++)
        hud_view_timer(1.0f / 90.0f);
    EXPECT_FALSE(top_right_painted());
}

// The display of a Challenge game in the last seconds of its clock, with
// the frame counter, saved as hud-sample.png in the build folder.
TEST_F(Hud, SamplePicture)
{
    config_set_d(CONFIG_FPS, 1);
    start(MODE_CHALLENGE);
    show(812, 1);
    hud_update(0);
    hud_view_pulse(CAMERA_LAZY);
    hud_timer(1.0f / 90.0f);                    // the counters grow back from entry

    glClearColor(0.2f, 0.3f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hud_paint();
    EXPECT_EQ(render_state_diff(), "");
    SDL_GL_SwapBuffers();

    progress_stop();
    ASSERT_TRUE(fs_set_write_dir(TEST_BINARY_DIR));
    EXPECT_EQ(image_snap("hud-sample.png"), 1);
}
