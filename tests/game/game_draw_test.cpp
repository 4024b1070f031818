// The scene drawn from the client's state, in a real window: a small grey
// floor seen from straight above, a green cube standing in for the ball at
// its centre, the ball's shadow around it, a coin beside it, the white
// background sphere beyond. Colours are read back from the frame.

#include <GL/gl.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "client_harness.h"
#include "core/config.h"
#include "core/fs.h"
#include "game/game_draw.h"
#include "presentation/back.h"
#include "presentation/ball.h"
#include "presentation/geom.h"
#include "presentation/item.h"
#include "presentation/part.h"
#include "presentation/video.h"
#include "support/render_gl.h"

static const int W = 320, H = 240;

// Straight above the origin, 5 units up, screen up along -z: one level
// unit is about 51 pixels.
static const float EYE = 5.0f;
static const int   UNIT = 51;

// A shadow of our own: black, of the opacity given out to 0.4 of the
// picture's half width from its middle, clear beyond. Around a ball of
// radius 0.25 it covers the floor out to 0.4 units.
static void store_shadow(unsigned char alpha = 255)
{
    const int n = 32;
    std::vector<unsigned char> px(n * n * 4, 0);

    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
        {
            const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
            px[(y * n + x) * 4 + 3] = (sqrtf(dx * dx + dy * dy) < 0.4f) ? alpha : 0;
        }
    ASSERT_TRUE(fs_mkdir("png"));
    ASSERT_EQ(1, render_store_png("png/shadow.png", n, n, px));
}

// A cube of half size h in the colour given, as a model file.
static void store_cube(const char *dir, const char *name, float h, float r, float g, float b)
{
    render_level L;
    const int m = render_mtrl(L, r, g, b, 1, MTRL_OPAQUE);
    const int body = render_body(L);
    const float n[6][3] = { { 0, 1, 0 }, { 0, -1, 0 }, { 1, 0, 0 }, { -1, 0, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };

    for (const auto &f : n)
    {
        // Two axes across the face, u x v = n.
        float u[3] = { f[1], f[2], f[0] };
        float v[3] = { f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0] };
        float p[4][3];

        for (int k = 0; k < 4; k++)
        {
            const float su = (k == 1 || k == 2) ? 1.0f : -1.0f;
            const float sv = (k >= 2) ? 1.0f : -1.0f;
            for (int i = 0; i < 3; i++)
                p[k][i] = h * (f[i] + su * u[i] + sv * v[i]);
        }
        render_quad(L, body, m, p, f);
    }
    ASSERT_TRUE(fs_mkdir(dir));
    ASSERT_EQ(1, render_store(L, name));
}

// A grey floor from -2 to 2 at y = 0, the ball resting on it at the origin,
// a coin worth 5 at (1, 0.25, 0).
static void store_level(void)
{
    render_level L;
    const int grey = render_mtrl(L, 0.5f, 0.5f, 0.5f, 1, MTRL_OPAQUE);

    render_floor(L, render_body(L), grey, -2, -2, 2, 2, 0);

    sol_ball ball;
    memset(&ball, 0, sizeof (ball));
    ball.p[1] = 0.25f;
    ball.r = 0.25f;
    ball.e[0][0] = ball.e[1][1] = ball.e[2][2] = 1.0f;
    ball.E[0][0] = ball.E[1][1] = ball.E[2][2] = 1.0f;
    L.uv.push_back(ball);
    L.hv.push_back(sol_item{ { 1, 0.25f, 0 }, ITEM_COIN, 5 });

    ASSERT_EQ(1, render_store(L, "draw.sol"));
}

class Draw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Nothing of the data directory: every picture and model is ours.
        ASSERT_TRUE(render_open(W, H, nullptr));
        store_shadow();
        // The ball: a green cube (scaled by the ball's radius). The coin: a
        // black cube, seen only in the tint its value gives it.
        store_cube("ball/cube", "ball/cube/cube-solid.sol", 1.0f, 0, 1, 0);
        store_cube("item/coin", "item/coin/coin.sol", 0.15f, 0, 0, 0);
        store_level();
        config_set_s(CONFIG_BALL_FILE, "ball/cube/cube");
        config_set_d(CONFIG_WIDTH, W);
        config_set_d(CONFIG_HEIGHT, H);

        game_draw_objects_init();

        game_client_gl(1);
        ASSERT_EQ(1, game_client_init("draw.sol"));
        look_down();
        game_kill_fade();
    }
    void TearDown() override
    {
        game_client_free();
        game_draw_objects_free();
    }
    static void look_down(void)
    {
        queue_cmd(CMD_VIEW_POSITION, { wf(0), wf(EYE), wf(0) });
        queue_cmd(CMD_VIEW_CENTER, { wf(0), wf(0), wf(0) });
        queue_cmd(CMD_VIEW_BASIS, { wf(1), wf(0), wf(0), wf(0), wf(0), wf(-1) });
        game_client_step(nullptr);
    }
    // Clears to blue, draws, and checks that the GL state was given back.
    static void draw(int pose)
    {
        glClearColor(0, 0, 1, 1);
        video_clear();
        game_draw(pose, 0.0f);
        EXPECT_EQ("", render_state_diff());
    }
    // The pixel dx, dy level units (+x right, +z down the screen) from the
    // middle.
    static render_rgb at(float dx, float dz)
    {
        return render_pixel(W / 2 + (int) lroundf(dx * UNIT), H / 2 - (int) lroundf(dz * UNIT));
    }
};

static bool is_green(render_rgb c) { return c.g > 200 && c.r < 60 && c.b < 60; }
static bool is_grey(render_rgb c)  { return abs(c.r - 128) < 8 && abs(c.g - 128) < 8 && abs(c.b - 128) < 8; }
static bool is_blue(render_rgb c)  { return c.b > 200 && c.r < 30 && c.g < 30; }
static bool is_white(render_rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }
static bool is_black(render_rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }

static std::string rgb(render_rgb c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

// One letter for a colour read back: G the green ball, K the black shadow,
// . the grey floor, R the coin tinted red by its value, W the white
// background, B the clear colour, ? anything else.
static char seen(render_rgb c)
{
    if (is_green(c)) return 'G';
    if (is_black(c)) return 'K';
    if (is_grey(c))  return '.';
    if (is_white(c)) return 'W';
    if (is_blue(c))  return 'B';
    if (c.r > 100 && c.r > 2 * c.g && c.r > 2 * c.b) return 'R';
    return '?';
}

struct pose_case
{
    const char *what;
    int pose;
    int shadow;                     // the shadow setting
    const char *want;               // at the five places below
};

static const pose_case pose_cases[] = {
    { "the whole scene",                               POSE_NONE,  1, "GK.RW" },
    { "the level alone: no ball, shadow or coin",       POSE_LEVEL, 1, "....W" },
    { "the ball and shadow alone: no floor, no sky",   POSE_BALL,  1, "GKBBB" },
    { "no shadow with the setting off",                 POSE_NONE,  0, "G..RW" },
};

// Each pose at five places: the ball's middle, its shadow beside it, the
// bare floor, the coin, and beyond the floor's edge.
TEST_F(Draw, EachPoseShowsWhatItShould)
{
    const float places[5][2] = { { 0, 0 }, { 0.33f, 0 }, { 0.6f, 0.6f }, { 1, 0 }, { 2.8f, 2.2f } };

    for (const pose_case &k : pose_cases)
    {
        config_set_d(CONFIG_SHADOW, k.shadow);
        draw(k.pose);

        std::string got;
        for (const auto &p : places)
            got += seen(at(p[0], p[1]));
        EXPECT_EQ(got, k.want) << k.what;
    }
}

// The fade darkens the whole frame; a new level starts black.
TEST_F(Draw, FadeDarkensTheWholeFrame)
{
    ASSERT_EQ(1, game_client_init("draw.sol"));
    look_down();
    draw(POSE_NONE);
    EXPECT_TRUE(is_black(at(0.6f, 0.6f)))   << rgb(at(0.6f, 0.6f));
    EXPECT_TRUE(is_black(at(2.8f, 2.2f)))   << rgb(at(2.8f, 2.2f));

    // Half way: half as bright.
    game_step_fade(0.25f);
    draw(POSE_NONE);
    EXPECT_NEAR(at(0.6f, 0.6f).g, 64, 3);
    EXPECT_NEAR(at(2.8f, 2.2f).g, 128, 3);
}

// Without a level nothing at all is drawn, not even the fade.
TEST_F(Draw, NoLevelDrawsNothing)
{
    game_client_free();
    game_fade(1.0f);

    draw(POSE_NONE);
    for (float d : { 0.0f, 0.33f, 1.0f, 2.8f })
        EXPECT_TRUE(is_blue(at(d, d * 0.7f))) << d << ": " << rgb(at(d, d * 0.7f));
}

// A level whose balls were cleared shows no ball and no shadow.
TEST_F(Draw, LevelWithoutBallDrawsNoBallAndNoShadow)
{
    queue_cmd(CMD_CLEAR_BALLS);
    game_client_step(nullptr);

    for (int pose : { POSE_NONE, POSE_BALL })
    {
        draw(pose);
        EXPECT_FALSE(is_green(at(0, 0)))    << pose << ": " << rgb(at(0, 0));
        EXPECT_FALSE(is_black(at(0.33f, 0))) << pose << ": " << rgb(at(0.33f, 0));
    }
}

// Half-way through a jump the view narrows to its least: the ball fills
// the frame. A field of view of 0 would show nothing at all.
TEST_F(Draw, MidJumpViewNarrowsOntoTheBall)
{
    queue_cmd(CMD_UPDATES_PER_SECOND, { wi(90) });
    queue_cmd(CMD_END_OF_UPDATE);
    queue_cmd(CMD_JUMP_ENTER);
    game_client_step(nullptr);

    float t = 0.0f;
    while (t < 0.5f)
    {
        queue_cmd(CMD_END_OF_UPDATE);
        game_client_step(nullptr);
        t += 1.0f / 90.0f;
    }
    ASSERT_EQ(game_client_get()->jump_dt, 0.5f);

    draw(POSE_NONE);
    EXPECT_TRUE(is_green(at(0, 0)))  << rgb(at(0, 0));
    EXPECT_TRUE(is_green(render_pixel(2, 2))) << rgb(render_pixel(2, 2));
    EXPECT_TRUE(is_green(render_pixel(W - 3, H - 3))) << rgb(render_pixel(W - 3, H - 3));
}

// The floor turns by the tilt about the ball, which stays where it is.
// Gravity turned 60 degrees about z pulls towards +x, so the floor is
// drawn lowered on that side: seen from above its +x edge comes in from 2
// units to about 0.74, its -x edge goes out to about 1.5.
TEST_F(Draw, TiltTurnsTheFloorDownhillAboutTheBall)
{
    draw(POSE_NONE);
    EXPECT_TRUE(is_grey(at(+1.0f, 0.6f))) << rgb(at(+1.0f, 0.6f));
    EXPECT_TRUE(is_grey(at(-1.0f, 0.6f))) << rgb(at(-1.0f, 0.6f));

    queue_cmd(CMD_TILT_AXES, { wf(1), wf(0), wf(0), wf(0), wf(0), wf(1) });
    queue_cmd(CMD_TILT_ANGLES, { wf(0), wf(60) });
    game_client_step(nullptr);

    draw(POSE_NONE);
    EXPECT_TRUE(is_green(at(0, 0)))        << rgb(at(0, 0));
    EXPECT_TRUE(is_white(at(+1.0f, 0.6f))) << rgb(at(+1.0f, 0.6f));
    EXPECT_TRUE(is_grey(at(+0.5f, 0.6f)))  << rgb(at(+0.5f, 0.6f));
    EXPECT_TRUE(is_grey(at(-1.4f, 0.6f)))  << rgb(at(-1.4f, 0.6f));
}

// Whatever the stream said, drawing it gives the GL state back.
TEST_F(Draw, HostileStateDrawsWithoutHarm)
{
    queue_cmd(CMD_VIEW_POSITION, { wf(NAN), wf(INFINITY), wf(0) });
    queue_cmd(CMD_BALL_RADIUS, { wf(NAN) });
    queue_cmd(CMD_TILT_ANGLES, { wf(INFINITY), wf(NAN) });
    queue_cmd(CMD_MAKE_ITEM, { wf(0), wf(0), wf(0), wi(77), wi(1) });
    queue_cmd(CMD_GOAL_OPEN);
    queue_cmd(CMD_JUMP_ENTER);
    game_client_step(nullptr);

    for (int pose : { POSE_NONE, POSE_LEVEL, POSE_BALL, 7, -1 })
        draw(pose);
}

// The shadow on slopes, drawn as a player's SDL draws it: into the window
// library's own framebuffer. The floor rises by the case's slope through
// the foot of the ball, which rests on it at the origin, and its uphill
// side rises above the ball's centre; seen from straight above. The
// shadow darkens to half, once, whatever it falls on: the grey floor, and
// on the right a white decal on the floor.
struct slope_case
{
    const char *what;
    float dx, dz;                   // rise of the floor per unit along +x and along -z
};

static const slope_case slope_cases[] = {
    { "flat",                      0.0f,  0.0f  },
    { "a gentle ramp up along -z", 0.0f,  0.25f },
    { "a ramp up along -z",        0.0f,  0.45f },
    { "a ramp up along +x",        0.45f, 0.0f  },
    { "a steep diagonal ramp",    -0.5f,  0.6f  },
};

class SlopeDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *was = getenv("SDL12COMPAT_OPENGL_SCALING");
        had_scaling = was != nullptr;
        if (was)
            scaling = was;
        setenv("SDL12COMPAT_OPENGL_SCALING", "1", 1);

        ASSERT_TRUE(render_open(W, H, nullptr));
        store_shadow(128);
        // A cube of half the ball's size leaves the shadow in view round it.
        store_cube("ball/cube", "ball/cube/cube-solid.sol", 0.5f, 0, 1, 0);
        config_set_s(CONFIG_BALL_FILE, "ball/cube/cube");
        config_set_d(CONFIG_WIDTH, W);
        config_set_d(CONFIG_HEIGHT, H);
        config_set_d(CONFIG_SHADOW, 1);
        game_draw_objects_init();
        game_client_gl(1);
    }
    void TearDown() override
    {
        game_client_free();
        game_draw_objects_free();
        if (had_scaling)
            setenv("SDL12COMPAT_OPENGL_SCALING", scaling.c_str(), 1);
        else
            unsetenv("SDL12COMPAT_OPENGL_SCALING");
    }
    bool had_scaling = false;
    std::string scaling;
};

// The floor y = h + dx x - dz z from x0 to x1 and z -2 to 2, touching the
// ball of radius 0.25 at the origin from below.
static void slope_quad(render_level &L, int mi, const slope_case &k, float x0, float x1)
{
    const float l = sqrtf(1 + k.dx * k.dx + k.dz * k.dz);
    const float h = -0.25f * l;
    auto y = [&](float x, float z) { return h + k.dx * x - k.dz * z; };
    const float p[4][3] = {
        { x0, y(x0, +2), +2 }, { x1, y(x1, +2), +2 }, { x1, y(x1, -2), -2 }, { x0, y(x0, -2), -2 },
    };
    const float n[3] = { -k.dx / l, 1 / l, k.dz / l };

    render_quad(L, 0, mi, p, n);
}

static void store_slope(const slope_case &k)
{
    render_level L;
    const int grey  = render_mtrl(L, 0.5f, 0.5f, 0.5f, 1, MTRL_OPAQUE);
    const int decal = render_mtrl(L, 1, 1, 1, 1, MTRL_OPAQUE | MTRL_DECAL);

    render_body(L);
    slope_quad(L, grey, k, -2, 2);
    slope_quad(L, decal, k, 0, 2);

    sol_ball ball;
    memset(&ball, 0, sizeof (ball));
    ball.r = 0.25f;
    ball.e[0][0] = ball.e[1][1] = ball.e[2][2] = 1.0f;
    ball.E[0][0] = ball.E[1][1] = ball.E[2][2] = 1.0f;
    L.uv.push_back(ball);

    ASSERT_EQ(1, render_store(L, "slope.sol"));
}

// Every pixel of a ring between the cube and the shadow's soft rim is
// half as bright as the surface under it. Striped shadows leave bands of
// the ring at full brightness; a shadow laid twice makes it darker.
TEST_F(SlopeDraw, ShadowLiesWholeOnAnySlope)
{
    for (const slope_case &k : slope_cases)
    {
        store_slope(k);
        ASSERT_EQ(1, game_client_init("slope.sol"));
        queue_cmd(CMD_VIEW_POSITION, { wf(0), wf(EYE), wf(0) });
        queue_cmd(CMD_VIEW_CENTER, { wf(0), wf(0), wf(0) });
        queue_cmd(CMD_VIEW_BASIS, { wf(1), wf(0), wf(0), wf(0), wf(0), wf(-1) });
        game_client_step(nullptr);
        game_kill_fade();

        glClearColor(0, 0, 1, 1);
        video_clear();
        game_draw(POSE_NONE, 0.0f);
        EXPECT_EQ("", render_state_diff()) << k.what;

        int wrong[2] = { 0, 0 }, all[2] = { 0, 0 };
        for (int y = -UNIT; y <= UNIT; y++)
            for (int x = -UNIT; x <= UNIT; x++)
            {
                const float d = sqrtf((float) (x * x + y * y)) / UNIT;
                if (d < 0.2f || d > 0.33f || abs(x) < 2)
                    continue;
                const int on_decal = x > 0;
                const int want = on_decal ? 128 : 64;
                const render_rgb c = render_pixel(W / 2 + x, H / 2 + y);
                all[on_decal]++;
                if (abs(c.r - want) > 4 || abs(c.g - want) > 4 || abs(c.b - want) > 4)
                    wrong[on_decal]++;
            }
        EXPECT_EQ(0, wrong[0]) << k.what << ": " << wrong[0] << " of " << all[0]
                               << " pixels of the shadow on the floor are wrong";
        EXPECT_EQ(0, wrong[1]) << k.what << ": " << wrong[1] << " of " << all[1]
                               << " pixels of the shadow on the decal are wrong";
        game_client_free();
    }
}
