// The shipped item models as the game lights them: coins read as yellow,
// red and blue, bright enough to be seen, with a glint.

#include <gtest/gtest.h>
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "core/config.h"
#include "support/render_gl.h"
#include "viewer_scene.h"

static const int W = 360, H = 160;

struct coin_look
{
    int   pixels;                   // pixels the coin covers
    float mean[3];                  // their mean colour
    int   brightest;                // the brightest of them, R + G + B
};

// What the camera sees of the coin in the picture's columns x0 to x1
// against the black background.
static coin_look look_at(const std::vector<unsigned char> &px, int x0, int x1)
{
    coin_look c = { 0, { 0, 0, 0 }, 0 };
    for (int y = 0; y < H; y++)
        for (int x = x0; x < x1; x++)
        {
            const unsigned char *p = &px[(y * W + x) * 3];
            int sum = p[0] + p[1] + p[2];
            if (sum < 30)
                continue;
            c.pixels++;
            for (int k = 0; k < 3; k++)
                c.mean[k] += p[k];
            c.brightest = std::max(c.brightest, sum);
        }
    for (float &m : c.mean)
        m /= std::max(c.pixels, 1);
    return c;
}

TEST(ItemModels, CoinsReadAsYellowRedAndBlueWithAGlint)
{
    ASSERT_TRUE(render_open(W, H, TEST_DATA_DIR));
    config_set_s(CONFIG_BALL_FILE, "none/none");
    config_set_d(CONFIG_SHADOW, 0);
    viewer_objects_init();

    // Three coins in a row before a camera at their height, nothing else;
    // each is seen in a third of the picture.
    render_level L;
    for (int i = 0; i < 3; i++)
        L.hv.push_back(sol_item{ { -0.7f + 0.7f * i, 1.0f, 0.0f }, ITEM_COIN, (int[]) { 1, 5, 10 }[i] });
    L.uv.push_back(sol_ball{});
    L.uv[0].r = 0.25f;
    L.uv[0].p[1] = -5.0f;
    L.wv.push_back(sol_view{ { 0, 1.25f, 1.0f }, { 0, 1.0f, 0 } });
    ASSERT_EQ(1, render_store(L, "coins.sol"));
    ASSERT_EQ(1, render_store_png("black.png", 2, 2, std::vector<unsigned char>(16, 0)));

    viewer_scene s;
    ASSERT_EQ(1, viewer_load(&s, "coins.sol", "black.png"));

    // Facing the camera, then turned by an eighth of a turn.
    for (float t : { 0.0f, 0.125f })
    {
        SCOPED_TRACE(t);
        viewer_draw(&s, t);
        std::vector<unsigned char> px(W * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        render_read_drawn();
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());

        coin_look yellow = look_at(px, 0, W / 3);
        coin_look red    = look_at(px, W / 3, 2 * W / 3);
        coin_look blue   = look_at(px, 2 * W / 3, W);

        for (const coin_look *c : { &yellow, &red, &blue })
        {
            EXPECT_GT(c->pixels, 800);
            float mean = (c->mean[0] + c->mean[1] + c->mean[2]) / 3;
            EXPECT_GT(c->brightest, 3 * mean + 150) << "a glint";
        }
        EXPECT_GT(yellow.mean[0], 150);
        EXPECT_GT(yellow.mean[1], 150);
        EXPECT_LT(yellow.mean[2], 0.6f * yellow.mean[0]);
        EXPECT_GT(red.mean[0], 150);
        EXPECT_LT(red.mean[1], 0.55f * red.mean[0]);
        EXPECT_GT(blue.mean[2], 150);
        EXPECT_LT(blue.mean[0], 0.55f * blue.mean[2]);
    }

    viewer_free(&s);
    viewer_objects_free();
}
