// The shared scene objects in a real window: background sphere, screen
// fade, shadow projection, beams, particles drawn, item and ball models.

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include <set>
#include <tuple>

#include "core/config.h"
#include "presentation/back.h"
#include "presentation/ball.h"
#include "presentation/geom.h"
#include "presentation/item.h"
#include "presentation/part.h"
#include "presentation/solid_gl.h"
#include "support/render_gl.h"

// Draws shared scene objects in a 256 by 256 window and checks them in two ways: feedback vertices
// are mapped back to object coordinates to test shape, and pixels are read back to test colour.
// The window tests build on the Objects fixture, whose SetUp must have opened the context before
// any init or draw call. Many of them end by asking render_state_diff for an empty string, so a
// draw that leaks GL state fails. The item colour and ball option tests need no window and call
// plain functions on hand-made data.
static const float identity[16] = {
    1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1,
};

class Objects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(render_open(256, 256, TEST_DATA_DIR));
    }

    // An orthographic view of [-s, s] on every axis, so that feedback
    // coordinates turn back into object coordinates.
    float view = 1;
    // Records s so that object() can undo the projection, and leaves an identity modelview
    // current. Transforms made afterwards are not undone by object().
    void ortho(float s)
    {
        view = s;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-s, s, -s, s, -s, s);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Feedback yields x and y in pixels and depth from 0 to 1. Depth grows away from the viewer,
    // hence the minus sign. With a view of 4, x = 192 gives (1.5 - 1) * 4 = 2, and a depth of 0.25
    // gives z = 2.
    std::tuple<float, float, float> object(const std::vector<float> &v) const
    {
        return std::make_tuple((v[0] / 256 * 2 - 1) * view,
                               (v[1] / 256 * 2 - 1) * view,
                               -(v[2] * 2 - 1) * view);
    }
    // Distinct object positions, rounded to a thousandth of the view.
    std::set<std::tuple<long, long, long>> distinct(const render_feedback &fb) const
    {
        // Triangles that share a corner report it once each, with small rounding differences.
        // Rounding merges these copies: with a view of 4 one step is 0.004 units.
        std::set<std::tuple<long, long, long>> out;
        for (const auto &v : fb.vertices)
        {
            auto [x, y, z] = object(v);
            out.insert(std::make_tuple(lroundf(x * 1000 / view), lroundf(y * 1000 / view),
                                       lroundf(z * 1000 / view)));
        }
        return out;
    }
};

// Beams: open cylinders of radius 1 and their height, 8 or 32 segments.
struct beam_case { const char *name; int detail; void (*init)(int); void (*draw)(void); float height; };

class Beams : public Objects, public ::testing::WithParamInterface<beam_case> {};

TEST_P(Beams, AreOpenCylindersOfTheirDetail)
{
    const beam_case &c = GetParam();
    int n = c.detail ? 32 : 8;

    c.init(c.detail);
    // The view must hold the tallest beam, of height 3. Geometry outside it would be clipped
    // before feedback, which adds and moves vertices.
    ortho(4);

    render_feedback fb = render_capture([&] { c.draw(); });

    // Each segment is one quad, reported as two triangles, and the two rims hold n vertices each.
    // Detail 0 gives 16 polygons and 16 positions, detail 1 gives 64 of both. End caps would raise
    // the polygon count.
    EXPECT_EQ(2 * n, fb.polygons);
    EXPECT_EQ((size_t) 2 * n, distinct(fb).size());

    for (const auto &v : fb.vertices)
    {
        auto [x, y, z] = object(v);
        EXPECT_NEAR(1.0f, sqrtf(x * x + z * z), 0.01f);
        EXPECT_TRUE(fabsf(y) < 0.01f || fabsf(y - c.height) < 0.01f) << y;
    }
}

// These wrappers give draw functions with different parameters one signature, so that beam_case
// can hold them as plain pointers.
static void draw_goal(void)  { goal_draw(); }
static void draw_jump0(void) { jump_draw(0); }
static void draw_jump1(void) { jump_draw(1); }
static void draw_swch(void)  { swch_draw(1, 0); }

INSTANTIATE_TEST_SUITE_P(Objects, Beams, ::testing::Values(
    beam_case{ "GoalLow",   0, goal_init, draw_goal,  3 },
    beam_case{ "GoalHigh",  1, goal_init, draw_goal,  3 },
    beam_case{ "JumpLow",   0, jump_init, draw_jump0, 2 },
    beam_case{ "JumpHigh",  1, jump_init, draw_jump1, 2 },
    beam_case{ "SwitchLow", 0, swch_init, draw_swch,  2 },
    beam_case{ "SwitchHigh",1, swch_init, draw_swch,  2 }),
    [](const ::testing::TestParamInfo<beam_case> &info) { return std::string(info.param.name); });

// Colour near the bottom of a switch beam seen from the side, on black.
static render_rgb switch_colour(int f, int e)
{
    // On black, the pixel read back is the beam's colour scaled by its alpha. Lighting and texture
    // are off so that nothing else scales it, and all switches and the current colour are put back
    // so that each call starts alike.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    swch_draw(f, e);
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    // A view of 4 gives 32 pixels per unit, so the beam's bottom at y = -2 is row 64. Row 68 has
    // its centre 4.5 pixels, or 0.14 units, above that.
    return render_pixel(128, 128 - 128 * 2 / 4 + 4);
}

TEST_F(Objects, SwitchBeamShowsStateAndBallInsideWhateverTheValues)
{
    swch_init(1);
    ortho(4);
    // ortho() loads an identity modelview, so this shift has to follow it. It holds for all the
    // draws below.
    glTranslatef(0, -2, 0);

    // A zero f gives red and a non-zero one green, while e lifts the alpha at the bottom from 0.5
    // to 0.8. The expected channel values are about 119 and 190.
    render_rgb faint_red = switch_colour(0, 0);
    render_rgb red       = switch_colour(0, 1);
    render_rgb faint     = switch_colour(1, 0);
    render_rgb green     = switch_colour(1, 1);

    // The sample lies 0.14 units up the beam of height 2: the alpha there
    // is 0.93 of the bottom colour's.
    EXPECT_NEAR(0.5 * 0.93 * 255, faint_red.r, 3);
    EXPECT_EQ(0, faint_red.g);
    EXPECT_NEAR(0.8 * 0.93 * 255, red.r, 3);
    EXPECT_NEAR(0.5 * 0.93 * 255, faint.g, 3);
    EXPECT_EQ(0, faint.r);
    EXPECT_NEAR(0.8 * 0.93 * 255, green.g, 3);

    // States from a file or a command may be any integer.
    render_rgb odd = switch_colour(7, -3);
    // 7 and -3 must count simply as non-zero, giving exactly the colour of (1, 1).
    EXPECT_EQ(green.g, odd.g);
    EXPECT_EQ(green.r, odd.r);
    swch_free();
}

// Item and ball are left out because the test below frees them without having initialised them.
static void free_shared(void)
{
    mark_free();
    flag_free();
    back_free();
    swch_free();
    jump_free();
    goal_free();
    shad_free();
    part_free();
}

TEST_F(Objects, FreeingObjectsTwiceNeverDeletesAnotherModulesObjects)
{
    part_init(3, 2);
    shad_init();
    goal_init(0);
    jump_init(0);
    swch_init(0);
    back_init("back/gui.png", 0);
    mark_init(0);
    flag_init(0);

    // This returns the modules' list and texture names to GL, which may hand them out again.
    free_shared();

    // New objects may now be given the freed names.
    GLuint lists = glGenLists(16);
    for (GLuint i = 0; i < 16; i++)
    {
        glNewList(lists + i, GL_COMPILE);
        glEndList();
    }
    GLuint textures[4];
    glGenTextures(4, textures);
    // glGenTextures only reserves names, and glIsTexture stays false until a name is first bound.
    // The three bytes of the string fill the single RGB pixel.
    for (GLuint t : textures)
    {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, "abc");
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    // A module that still remembered an old name would now delete one of the new lists or
    // textures. Freeing must therefore also forget the name.
    free_shared();
    item_free();
    ball_free();

    for (GLuint i = 0; i < 16; i++)
        EXPECT_TRUE(glIsList(lists + i)) << lists + i;
    for (GLuint t : textures)
        EXPECT_TRUE(glIsTexture(t)) << t;
    EXPECT_EQ("", render_state_diff());
}

TEST_F(Objects, JumpBeamFreedWithoutInitKeepsListOne)
{
    // The checks below rest on the names being 1 and 2, so the test stops if the context hands out
    // others.
    GLuint one = glGenLists(2);
    ASSERT_EQ(1u, one);
    glNewList(1, GL_COMPILE);
    glEndList();
    glNewList(2, GL_COMPILE);
    glEndList();

    // Without a prior init these modules own no list, so freeing them must leave both names
    // intact.
    jump_free();
    goal_free();
    swch_free();
    EXPECT_TRUE(glIsList(1));
    EXPECT_TRUE(glIsList(2));
}

class Sphere : public Objects, public ::testing::WithParamInterface<int> {};

TEST_P(Sphere, HasItsBandsAndSlicesOnARadiusOf256WithThePoleUp)
{
    int b = GetParam();
    // n counts the slices around the sphere and m the bands from pole to pole: 16 by 8 or 32 by
    // 16.
    int n = b ? 32 : 16, m = b ? 16 : 8;

    back_init(NULL, b);
    // The view must exceed the radius of 256, or clipping would cut the sphere and spoil the
    // vertex count.
    ortho(300);

    render_feedback fb = render_capture([&] { back_draw(0); });
    EXPECT_EQ("", render_state_diff());

    // Every band but the two at the poles yields two triangles per slice.
    EXPECT_GE(fb.polygons, 2 * n * (m - 2));
    EXPECT_LE(fb.polygons, 2 * n * m);
    // m bands have m - 1 rings of n vertices between them, plus the two poles: 7 * 16 + 2 = 114
    // for b = 0, and 15 * 32 + 2 = 482 for b = 1.
    EXPECT_EQ((size_t) (m - 1) * n + 2, distinct(fb).size());

    float top = -1e9f;
    for (const auto &v : fb.vertices)
    {
        auto [x, y, z] = object(v);
        EXPECT_NEAR(256.0f, sqrtf(x * x + y * y + z * z), 1.0f);
        top = std::max(top, y);
    }
    EXPECT_NEAR(256.0f, top, 1.0f);
    back_free();
}

INSTANTIATE_TEST_SUITE_P(Objects, Sphere, ::testing::Values(0, 1));

TEST_F(Objects, SecondBackgroundReplacesTheFirst)
{
    back_init(NULL, 0);
    // No back_free comes before this call, so it has to release the first sphere itself. The
    // single free that follows can only account for the second.
    back_init("back/gui.png", 1);
    back_free();

    // Neither sphere's list is left behind.
    for (GLuint l = 1; l < 8; l++)
        EXPECT_FALSE(glIsList(l)) << l;
    // A free with nothing left to release must be harmless.
    back_free();
    EXPECT_EQ("", render_state_diff());
}

// Depth is cleared together with colour, so that earlier drawing cannot hide what comes next.
static void fill(float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST_F(Objects, FadeDarkensByItsOpacityAndNothingAtZero)
{
    // Zero and negative opacities must both leave the background as it was: 0.8 * 255 = 204 and
    // 0.4 * 255 = 102.
    for (float k : { 0.0f, -1.0f })
    {
        fill(0.8f, 0.4f, 0.2f);
        fade_draw(k);
        render_rgb c = render_pixel(10, 10);
        EXPECT_EQ(204, c.r) << k;
        EXPECT_EQ(102, c.g) << k;
        EXPECT_EQ("", render_state_diff()) << k;
    }

    // Half opacity halves each channel: 204, 102 and 51 become 102, 51 and 25.5. The tolerance
    // takes up blending round-off.
    fill(0.8f, 0.4f, 0.2f);
    fade_draw(0.5f);
    render_rgb half = render_pixel(200, 30);
    EXPECT_NEAR(102, half.r, 2);
    EXPECT_NEAR(51, half.g, 2);
    EXPECT_NEAR(25, half.b, 2);
    EXPECT_EQ("", render_state_diff());

    fill(1, 1, 1);
    fade_draw(1.0f);
    // The corner pixel also shows that the fade reaches the edge of the window.
    render_rgb black = render_pixel(255, 255);
    EXPECT_EQ(0, black.r + black.g + black.b);

    // The materials keep their values after the colour-material quad.
    EXPECT_EQ("", render_state_diff());
}

TEST_F(Objects, ShadowProjectionCentresTheTextureUnderTheBall)
{
    const float p[3] = { 1.0f, 5.0f, 2.0f };
    float T[16];

    shad_init();
    shad_draw_set(p, 0.25f);

    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, T);
    glMatrixMode(GL_MODELVIEW);

    // k = 1: the texture coordinate of (x, z) is (0.5 + x - 1, 0.5 + z - 2).
    const float want[16] = { 1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  -0.5f, -1.5f, 0, 1 };
    // GL stores matrices by column, so elements 12 and 13 hold the shift: 0.5 - 1 = -0.5 and 0.5 -
    // 2 = -1.5. The point (1, 2) right under the ball thus lands on 0.5, 0.5, the texture's
    // centre. The ball's height of 5 plays no part.
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(want[i], T[i]) << i;
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE3));

    // Clearing has to undo both effects of the set call, the texture matrix and the clip plane, or
    // later objects would be drawn with them.
    shad_draw_clr();
    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, T);
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(identity[i], T[i]) << i;
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE3));
    EXPECT_EQ("", render_state_diff());
    shad_free();
}

TEST_F(Objects, ShadowOptionThreeLeavesClipPlaneThreeAlone)
{
    const float p[3] = { 0, 0, 0 };

    config_set_d(CONFIG_SHADOW, 3);

    // Both starting states are tried, since a plane that is merely forced off, or forced on, would
    // pass one of them.
    for (bool on : { false, true })
    {
        if (on) glEnable(GL_CLIP_PLANE3); else glDisable(GL_CLIP_PLANE3);
        shad_draw_set(p, 1);
        EXPECT_EQ(on, (bool) glIsEnabled(GL_CLIP_PLANE3));
        shad_draw_clr();
        EXPECT_EQ(on, (bool) glIsEnabled(GL_CLIP_PLANE3));
    }
    glDisable(GL_CLIP_PLANE3);
    EXPECT_EQ("", render_state_diff());
}

TEST_F(Objects, ParticlesDrawnLeaveNoTextureBound)
{
    const float p[3] = { 0, 0, 0 }, c[3] = { 1, 0, 0 };

    part_init(3, 2);
    // The burst gives part_draw_coin live particles to draw.
    part_burst(p, c);

    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    {
        part_draw_coin(identity, 0.5f);
        part_draw_goal(identity, 1.0f, 0.0f, 0.5f);
        part_draw_jump(identity, 1.0f, 0.5f);
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_COLOR_MATERIAL);

    // Starting from -1 keeps a query that writes nothing from passing as "no texture bound".
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
    part_free();
}

TEST_F(Objects, GoalRingWithAlphaZeroIsInvisible)
{
    part_init(3, 2);
    ortho(4);
    fill(0, 0, 0);

    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    // With the depth test off, only the alpha of zero can keep the ring from showing.
    glDisable(GL_DEPTH_TEST);
    part_draw_goal(identity, 1.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_COLOR_MATERIAL);

    // A row takes 768 bytes, a multiple of four, so GL's default row alignment adds no padding and
    // the buffer fits exactly.
    std::vector<unsigned char> px(256 * 256 * 3);
    glReadPixels(0, 0, 256, 256, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    // ASSERT stops at the first lit byte instead of reporting up to 196608 of them.
    for (unsigned char v : px)
        ASSERT_EQ(0, v);
    part_free();
}

// Item colours by type and value.
struct colour_case { int t, n; float r, g, b; };

class ItemColour : public ::testing::TestWithParam<colour_case> {};

TEST_P(ItemColour, FollowsTypeAndValue)
{
    const colour_case &c = GetParam();
    sol_item item = { { 0, 0, 0 }, c.t, c.n };
    // No real colour is -1, so these values show whether item_color wrote anything. Coins worth 0
    // or -7 must leave them in place.
    float rgb[3] = { -1, -1, -1 };

    EXPECT_EQ(&item, item_color(&item, rgb));
    EXPECT_EQ(c.r, rgb[0]);
    EXPECT_EQ(c.g, rgb[1]);
    EXPECT_EQ(c.b, rgb[2]);
}

// The values 4 and 5, and 9 and 10, sit on either side of the steps from yellow to red and from
// red to blue. Other types ignore the value, and an unknown type such as 99 comes out white.
INSTANTIATE_TEST_SUITE_P(Objects, ItemColour, ::testing::Values(
    colour_case{ ITEM_COIN,    1,   1.0f, 1.0f,  0.2f },
    colour_case{ ITEM_COIN,    4,   1.0f, 1.0f,  0.2f },
    colour_case{ ITEM_COIN,    5,   1.0f, 0.2f,  0.2f },
    colour_case{ ITEM_COIN,    9,   1.0f, 0.2f,  0.2f },
    colour_case{ ITEM_COIN,   10,   0.2f, 0.2f,  1.0f },
    colour_case{ ITEM_COIN,   50,   0.2f, 0.2f,  1.0f },
    colour_case{ ITEM_COIN,    0,  -1.0f, -1.0f, -1.0f },
    colour_case{ ITEM_COIN,   -7,  -1.0f, -1.0f, -1.0f },
    colour_case{ ITEM_GROW,    0,   0.0f, 0.51f, 0.8f },
    colour_case{ ITEM_SHRINK,  3,   1.0f, 0.76f, 0.0f },
    colour_case{ ITEM_NONE,    1,   1.0f, 1.0f,  1.0f },
    colour_case{ 99,           1,   1.0f, 1.0f,  1.0f }),
    [](const ::testing::TestParamInfo<colour_case> &info) { return "case" + std::to_string(info.index); });

// A flat white square facing the viewer, as a model file.
static void store_square(const char *name, int fl = MTRL_OPAQUE, float x0 = -1, float x1 = 1)
{
    render_level L;
    int m = render_mtrl(L, 0, 0, 0, 1, fl);
    L.mv[m].d[0] = L.mv[m].d[1] = L.mv[m].d[2] = 1;
    L.mv[m].a[0] = L.mv[m].a[1] = L.mv[m].a[2] = 1;
    // The corners run counterclockwise as seen from positive z, matching the normal, so back-face
    // culling keeps the square.
    const float p[4][3] = { { x0, -1, 0 }, { x1, -1, 0 }, { x1, 1, 0 }, { x0, 1, 0 } };
    const float n[3] = { 0, 0, 1 };
    render_quad(L, render_body(L), m, p, n);
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but goes on.
    ASSERT_EQ(1, render_store(L, name));
}

// Ambient light only, full by default: a surface shows its ambient
// reflectance times k.
static void light_ambient(float k = 1)
{
    const float light[4] = { k, k, k, 1 };
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, light);
}

TEST_F(Objects, ItemsKeepTheirOwnTintsAndTheBatchRestoresTheState)
{
    ASSERT_EQ(1, fs_mkdir("item/coin"));
    store_square("item/coin/coin.sol");
    item_init();
    ortho(4);
    // The shipped coin adds a glint of its own colour over its face: half
    // the light keeps the sum below saturation.
    light_ambient(0.55f);

    sol_item yellow = { { -2, 0, 0 }, ITEM_COIN, 1 };
    sol_item blue   = { { 2, 0, 0 },  ITEM_COIN, 10 };
    sol_item bad    = { { 0, 0, 0 },  42, 1 };

    fill(0, 0, 0);
    // The batch is opened once and each item_draw picks its own tint within it. Blue after yellow
    // shows that a tint does not stick, and the unknown type 42 comes last to show that it upsets
    // nothing.
    item_push(ITEM_COIN);
    for (const sol_item *hp : { &yellow, &blue, &bad })
    {
        glPushMatrix();
        glTranslatef(hp->p[0], hp->p[1], hp->p[2]);
        item_draw(hp);
        glPopMatrix();
    }
    item_pull();

    // A view of 4 gives 32 pixels per unit, so the coins at x = -2 and 2 lie 64 pixels either side
    // of the centre.
    render_rgb y = render_pixel(128 - 64, 128);
    render_rgb b = render_pixel(128 + 64, 128);
    // The shipped coin is found before the square, and its grey textures
    // scale every channel alike: each coin keeps the proportions of its tint.
    EXPECT_GT(y.r, 200); EXPECT_EQ(y.r, y.g); EXPECT_NEAR(y.r * 0.2, y.b, 2);
    EXPECT_GT(b.b, 200); EXPECT_EQ(b.r, b.g); EXPECT_NEAR(b.b * 0.2, b.r, 2);

    // The current colour must be white again after item_pull, or the next object drawn could take
    // on the last tint.
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(1.0f, c[0]); EXPECT_EQ(1.0f, c[1]); EXPECT_EQ(1.0f, c[2]);
    // This is GL's default ambient light, brought back before the state is compared.
    const float dark[4] = { 0.2f, 0.2f, 0.2f, 1 };
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, dark);
    EXPECT_EQ("", render_state_diff());
    item_free();
    item_free();
}

// Ball options read from a layer's dictionary.
struct opts_case
{
    std::vector<std::pair<std::string, std::string>> dict;
    int flags;
    float alpha;
};

class BallOpts : public ::testing::TestWithParam<opts_case> {};

TEST_P(BallOpts, ComeFromTheDictionaryInFileOrder)
{
    const opts_case &c = GetParam();
    sol_file f = {};

    level_set_dict(&f, c.dict);

    float alpha = 1.0f;
    EXPECT_EQ(c.flags, ball_opts(&f, &alpha));
    EXPECT_EQ(c.alpha, alpha);
    sol_free(&f);
}

// Depth testing is on unless the dictionary says "0", so its flag appears in all cases but one.
// Any non-zero number switches an option on, as "2" does here, and a later entry overrides an
// earlier one. Keys match by exact case, and an option's name found as a value counts for nothing.
INSTANTIATE_TEST_SUITE_P(Objects, BallOpts, ::testing::Values(
    opts_case{ {}, F_DEPTHTEST, 1.0f },
    opts_case{ { { "alphatest", "0.5" } }, F_DEPTHTEST, 0.5f },
    opts_case{ { { "depthtest", "0" } }, 0, 1.0f },
    opts_case{ { { "pendulum", "1" }, { "depthmask", "2" } }, F_PENDULUM | F_DEPTHMASK | F_DEPTHTEST, 1.0f },
    opts_case{ { { "drawclip", "1" }, { "drawback", "1" } }, F_DRAWCLIP | F_DRAWBACK | F_DEPTHTEST, 1.0f },
    opts_case{ { { "drawback", "1" }, { "drawback", "0" } }, F_DEPTHTEST, 1.0f },
    opts_case{ { { "message", "drawclip" }, { "Pendulum", "1" } }, F_DEPTHTEST, 1.0f }),
    [](const ::testing::TestParamInfo<opts_case> &info) { return "case" + std::to_string(info.index); });

TEST(BallOptsBounds, OffsetsOutsideTheTextAreaAreSkipped)
{
    // The octal escape takes three digits, so the text is "pendulum", a zero byte, "1" and the
    // closing zero: 11 bytes, with the value at offset 9. The first entry's value lies past the
    // end and the second's key before the start, so only the third is usable.
    char av[] = "pendulum\0001";
    sol_dict dv[3] = { { 0, 40 }, { -5, 9 }, { 0, 9 } };
    // The file merely borrows the local arrays, so no sol_free follows.
    sol_file f;

    memset(&f, 0, sizeof (f));
    f.av = av;
    f.ac = 11;
    f.dv = dv;
    f.dc = 3;

    float alpha = 1.0f;
    EXPECT_EQ(F_PENDULUM | F_DEPTHTEST, ball_opts(&f, &alpha));
}

class Ball : public Objects
{
protected:
    // The base set-up comes first because the calls after it need the context. Each test then
    // stores its layers before ball_init, which looks for them under this base name with "-solid",
    // "-inner" or "-outer" added.
    void SetUp() override
    {
        Objects::SetUp();
        ASSERT_EQ(1, fs_mkdir("ball/test"));
        config_set_s(CONFIG_BALL_FILE, "ball/test/test");
        ortho(2);
        light_ambient();
        fill(0, 0, 0);
    }
    // This also runs after tests that have already freed the ball, so a repeated ball_free must do
    // no harm.
    void TearDown() override
    {
        ball_free();
    }
};

TEST_F(Ball, OnlyASolidLayerDrawsTurnedWithTheBall)
{
    // Half a square, on the right of the ball's own x axis.
    store_square("ball/test/test-solid.sol", MTRL_OPAQUE, 0, 1);
    ball_init();

    // A half turn about the y axis maps (x, y, z) to (-x, y, -z), so the square from x = 0 to 1
    // ends up between -1 and 0. The two pixels read below lie at x = 0.5 and -0.5.
    const float half_turn[16] = { -1, 0, 0, 0,  0, 1, 0, 0,  0, 0, -1, 0,  0, 0, 0, 1 };

    // The turn shows the viewer the square's back, which culling would remove.
    glDisable(GL_CULL_FACE);
    ball_draw(half_turn, identity, identity, 0);
    glEnable(GL_CULL_FACE);

    EXPECT_EQ(0,   render_pixel(128 + 32, 128).r);
    EXPECT_EQ(255, render_pixel(128 - 32, 128).r);
    EXPECT_EQ("", render_state_diff());
}

TEST_F(Ball, EveryLayerWithEveryOptionGivesTheStateBack)
{
    render_level L;
    int m = render_mtrl(L, 1, 0, 0, 0.5f, MTRL_TRANSPARENT | MTRL_TWO_SIDED);
    render_floor(L, render_body(L), m, -1, -1, 1, 1, 0);
    render_bill(L, m, 1, 1);

    // Only the dictionary changes between the three stores. All layers share the same geometry, so
    // each combination of options meets both a surface and a billboard.
    L.dict = { { "drawclip", "1" }, { "drawback", "1" }, { "alphatest", "0.5" },
               { "depthtest", "0" }, { "pendulum", "1" } };
    ASSERT_EQ(1, render_store(L, "ball/test/test-outer.sol"));
    L.dict = { { "drawback", "1" }, { "depthmask", "1" } };
    ASSERT_EQ(1, render_store(L, "ball/test/test-solid.sol"));
    L.dict = { { "drawclip", "1" }, { "alphatest", "0.25" } };
    ASSERT_EQ(1, render_store(L, "ball/test/test-inner.sol"));

    ball_init();
    ball_draw(identity, identity, identity, 1.0f);

    EXPECT_EQ("", render_state_diff());
    // A clip plane left on would cut later objects, and a changed cull mode would show their backs
    // instead of their fronts.
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE2));
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(GL_BACK, cull);

    ball_free();
    ball_free();
}

// An outer layer holding only a billboard at the ball's centre, behind a
// grey wall nearer to the viewer. Billboards are drawn unlit: white.
static render_rgb billboard_behind_wall(const char *depthtest)
{
    render_level L;
    render_bill(L, render_mtrl(L, 1, 0, 0, 1, MTRL_OPAQUE), 1, 1);
    L.dict = { { "depthtest", depthtest } };
    EXPECT_EQ(1, render_store(L, "ball/test/test-outer.sol"));
    ball_init();

    glDisable(GL_LIGHTING);
    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GL_QUADS);
    // The view looks along negative z, so the wall at z = 1 is nearer than the billboard at 0. It
    // is drawn first to have its depth in the buffer.
    glVertex3f(-1, -1, 1); glVertex3f(1, -1, 1); glVertex3f(1, 1, 1); glVertex3f(-1, 1, 1);
    glEnd();
    glColor3f(1, 1, 1);
    glEnable(GL_LIGHTING);

    ball_draw(identity, identity, identity, 0);
    render_rgb c = render_pixel(128, 128);
    // Freeing here lets the next call load the file it stores under the same name.
    ball_free();
    return c;
}

TEST_F(Ball, OuterBillboardsWithoutDepthTestShowThroughWhatIsNearer)
{
    glDisable(GL_TEXTURE_2D);
    render_rgb hidden = billboard_behind_wall("1");
    // The first wall and its depth must go, or they would affect the second picture.
    fill(0, 0, 0);
    render_rgb shown = billboard_behind_wall("0");
    glEnable(GL_TEXTURE_2D);

    // With the depth test the grey wall stays, 0.5 * 255 rounded to 128. Without it the white
    // billboard covers the wall.
    EXPECT_EQ(128, hidden.r);
    EXPECT_EQ(255, shown.r);
    EXPECT_EQ(255, shown.g);
    EXPECT_EQ("", render_state_diff());
}

TEST_F(Ball, MissingBallDrawsNothing)
{
    // No layer is stored in this test, so loading and drawing must both cope with an absent ball.
    ball_init();
    ball_draw(identity, identity, identity, 0);
    EXPECT_EQ(0, render_pixel(128, 128).r);
    EXPECT_EQ("", render_state_diff());
}
