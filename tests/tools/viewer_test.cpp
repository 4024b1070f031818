// The viewer's scene on small fixture levels: mirrors show the reflected
// scene only where they are, the ball's shadow falls below the ball only,
// and the viewer program writes a picture of any fixture level.

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/video.h"
#include "support/render_gl.h"
#include "viewer_scene.h"

static const int W = 320, H = 240;

// A shadow of our own ahead of the data's: black, opaque in the middle,
// fading to nothing well inside its edges.
static void store_shadow(void)
{
    const int n = 32;
    std::vector<unsigned char> px(n * n * 4, 0);

    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
        {
            float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
            float a = 1.0f - sqrtf(dx * dx + dy * dy) / 0.4f;
            px[(y * n + x) * 4 + 3] = (unsigned char) (a > 0 ? 255 * a : 0);
        }
    ASSERT_EQ(0, fs_mkdir("png") ? 0 : 1);
    ASSERT_EQ(1, render_store_png("png/shadow.png", n, n, px));
}

class Viewer : public ::testing::Test
{
protected:
    viewer_scene scene;
    bool loaded = false;

    void SetUp() override
    {
        ASSERT_TRUE(render_open(W, H, TEST_DATA_DIR));
        store_shadow();
        // No ball model: the shadow and mirrors are what is looked at.
        config_set_s(CONFIG_BALL_FILE, "none/none");
        viewer_objects_init();
    }
    void TearDown() override
    {
        if (loaded)
            viewer_free(&scene);
        viewer_objects_free();
    }
    void load(const render_level &L)
    {
        ASSERT_EQ(1, render_store(L, "fixture.sol"));
        ASSERT_EQ(1, viewer_load(&scene, "fixture.sol", NULL));
        loaded = true;
    }
    void draw(void)
    {
        viewer_draw(&scene, 0);
        ASSERT_EQ("", render_state_diff());
    }
    // Pixels whose colour is mostly red.
    int red_pixels(void)
    {
        std::vector<unsigned char> px(W * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        render_read_drawn();
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());

        int n = 0;
        for (int i = 0; i < W * H; i++)
            if (px[3 * i] > 60 && px[3 * i] > 2 * px[3 * i + 1] && px[3 * i] > 2 * px[3 * i + 2])
                n++;
        return n;
    }
};

// A red wall standing on a mirror floor, seen from in front and above.
static render_level mirror_level(void)
{
    render_level L;
    int mirror = render_mtrl(L, 0, 0, 0.3f, 0.5f, MTRL_REFLECTIVE);
    int red    = render_mtrl(L, 1, 0, 0, 1, MTRL_OPAQUE);
    int b = render_body(L);

    render_floor(L, b, mirror, -6, -6, 6, 6, 0);

    const float wall[4][3] = { { -1, 0.5f, 0 }, { 1, 0.5f, 0 }, { 1, 1.5f, 0 }, { -1, 1.5f, 0 } };
    const float n[3] = { 0, 0, 1 };
    render_quad(L, b, red, wall, n);

    L.wv.push_back(sol_view{ { 0, 2, 6 }, { 0, 0.5f, 0 } });
    return L;
}

TEST_F(Viewer, MirrorShowsTheReflectedWall)
{
    load(mirror_level());

    config_set_d(CONFIG_REFLECTION, 0);
    draw();
    int plain = red_pixels();

    config_set_d(CONFIG_REFLECTION, 1);
    draw();
    int mirrored = red_pixels();

    EXPECT_GT(plain, 500);
    EXPECT_GT(mirrored, plain * 3 / 2);
}

TEST_F(Viewer, ReflectionStaysOnTheMirror)
{
    // The same wall over a floor that is no mirror.
    render_level L = mirror_level();
    L.mv[0].fl = MTRL_OPAQUE;
    load(L);

    config_set_d(CONFIG_REFLECTION, 0);
    draw();
    int plain = red_pixels();

    config_set_d(CONFIG_REFLECTION, 1);
    draw();
    EXPECT_EQ(plain, red_pixels());
}

// A grey floor, a ball above it at (0, 0.25, 0), seen from straight above.
static render_level shadow_level(float floor_y)
{
    render_level L;
    int grey = render_mtrl(L, 0.5f, 0.5f, 0.5f, 1, MTRL_OPAQUE);
    render_floor(L, render_body(L), grey, -4, -4, 4, 4, floor_y);

    sol_ball ball;
    memset(&ball, 0, sizeof (ball));
    ball.p[1] = 0.25f;
    ball.r = 0.25f;
    L.uv.push_back(ball);
    L.wv.push_back(sol_view{ { 0, 5, 0.01f }, { 0, 0, 0 } });
    return L;
}

static int grey_at(int x, int y)
{
    return render_pixel(x, y).g;
}

TEST_F(Viewer, ShadowDarkensTheFloorUnderTheBallOnly)
{
    load(shadow_level(0));

    config_set_d(CONFIG_SHADOW, 0);
    draw();
    int lit = grey_at(W / 2, H / 2);
    int far_off = grey_at(W / 8, H / 8);
    EXPECT_NEAR(128, lit, 2);

    config_set_d(CONFIG_SHADOW, 1);
    draw();
    EXPECT_LT(grey_at(W / 2, H / 2), lit - 40);
    EXPECT_EQ(far_off, grey_at(W / 8, H / 8));
}

TEST_F(Viewer, ShadowFallsAboveTheBallOnlyWithOptionThree)
{
    // A floor above the ball's centre.
    load(shadow_level(1));

    config_set_d(CONFIG_SHADOW, 0);
    draw();
    int lit = grey_at(W / 2, H / 2);

    config_set_d(CONFIG_SHADOW, 1);
    draw();
    EXPECT_EQ(lit, grey_at(W / 2, H / 2));

    config_set_d(CONFIG_SHADOW, 3);
    draw();
    EXPECT_LT(grey_at(W / 2, H / 2), lit - 40);
}

TEST_F(Viewer, BeamsItemsAndBillboardsDrawAndGiveTheStateBack)
{
    render_level L = shadow_level(0);
    int m = render_mtrl(L, 1, 1, 1, 1, MTRL_TRANSPARENT);
    render_bill(L, m, 1, 1).p[1] = 1;
    L.zv.push_back(sol_goal{ { 2, 0, 0 }, 0.5f });
    L.jv.push_back(sol_jump{ { -2, 0, 0 }, { 0, 0, 0 }, 0.5f });
    sol_swch x;
    memset(&x, 0, sizeof (x));
    x.p[2] = 2;
    x.r = 0.5f;
    x.f = 3;                        // a state no file should hold
    L.xv.push_back(x);
    L.hv.push_back(sol_item{ { 0, 0.5f, -2 }, ITEM_COIN, 5 });
    L.hv.push_back(sol_item{ { 1, 0.5f, -2 }, ITEM_GROW, 0 });
    load(L);

    draw();
}

// The viewer program run on every fixture level of the build, and on one
// of this test's own.
static int run_viewer(const std::string &level, const std::string &png)
{
    std::string cmd = std::string("'") + TEST_BINARY_DIR "/tools/viewer/tiltorama-viewer' --size 160x120 '"
                    + level + "' '" + png + "' 2>&1";
    return system(cmd.c_str());
}

static bool is_png_of(const std::string &path, unsigned w, unsigned h)
{
    FILE *fp = fopen(path.c_str(), "rb");
    unsigned char head[24];
    bool ok = fp && fread(head, 1, 24, fp) == 24 && memcmp(head + 1, "PNG", 3) == 0 &&
              ((unsigned) head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]) == w &&
              ((unsigned) head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]) == h;
    if (fp)
        fclose(fp);
    return ok;
}

TEST_F(Viewer, ProgramDrawsEveryFixtureLevelToAPicture)
{
    ASSERT_EQ(1, render_store(mirror_level(), "mirror.sol"));

    std::vector<std::string> levels = { render_scratch() + "/mirror.sol" };
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(TEST_FIXTURE_DIR, ec))
        if (e.path().extension() == ".sol")
            levels.push_back(e.path().string());

    for (const std::string &level : levels)
    {
        std::string png = render_scratch() + "/" +
                          std::filesystem::path(level).stem().string() + ".png";

        EXPECT_EQ(0, run_viewer(level, png)) << level;
        EXPECT_TRUE(is_png_of(png, 160, 120)) << level;
    }

    EXPECT_NE(0, run_viewer(render_scratch() + "/missing.sol", render_scratch() + "/x.png"));
}
