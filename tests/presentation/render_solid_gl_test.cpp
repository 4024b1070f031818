// Level records as GL objects: which lists a body gets, the default
// material state around every list and pass, material switches at 8-bit
// precision, and billboards, in a real window.

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <string.h>

#include "core/fs.h"
#include "presentation/geom.h"
#include "presentation/image.h"
#include "presentation/solid_gl.h"
#include "presentation/video.h"
#include "support/render_gl.h"

// The record is zeroed before each test and freed after it, so a test may load a level or stop
// halfway and TearDown still has something well formed to free.
class SolidGl : public ::testing::Test
{
protected:
    sol_file level;

    void SetUp() override
    {
        // This has to come before the window is opened. Googletest runs TearDown even after a
        // fatal failure here, and sol_free_gl would then read indeterminate counts and list names.
        memset(&level, 0, sizeof (level));
        ASSERT_TRUE(render_open(256, 256, NULL));
    }
    void TearDown() override
    {
        sol_free_gl(&level);
    }
};

// A window-filling picture stored as a texture file of the scratch folder.
static void make_texture_file(const char *name, float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    video_swap();
    ASSERT_EQ(1, image_snap(name));
    // The clear colour is context state that outlives this helper, so the dark blue of a freshly
    // opened window is put back for whatever is drawn next.
    glClearColor(0, 0, 0.1f, 0);
}

TEST_F(SolidGl, BodiesGetTheListsOfTheirMaterialClasses)
{
    // Each body holds one floor of one material, so its lists show the effect of a single set of
    // flags and nothing from a neighbour.
    render_level L;
    int trans = render_mtrl(L, 1, 0, 0, 0.5f, MTRL_TRANSPARENT);
    int both  = render_mtrl(L, 0, 1, 0, 1, MTRL_OPAQUE | MTRL_REFLECTIVE);
    int decal = render_mtrl(L, 0, 0, 1, 1, MTRL_REFLECTIVE | MTRL_DECAL);

    int b0 = render_body(L), b1 = render_body(L), b2 = render_body(L);
    render_floor(L, b0, trans, 0, 0, 1, 1, 0);
    render_floor(L, b1, both,  0, 0, 1, 1, 0);
    render_floor(L, b2, decal, 0, 0, 1, 1, 0);
    ASSERT_EQ(1, render_store(L, "classes.sol"));

    // The last argument asks for shadow lists. With 0 there, even an opaque body gets none, as
    // NoShadowListsUnlessAsked checks.
    ASSERT_EQ(1, sol_load_gl(&level, "classes.sol", 1, 1));
    ASSERT_EQ(3, level.bc);

    const sol_body *bv = level.bv;

    // GL never hands out 0 as a list name, so 0 in a record means that the body has no such list.
    // The others are checked with glIsList, because a non-zero number alone would not prove that a
    // list exists.
    EXPECT_EQ(0u, bv[0].opaque_list);
    EXPECT_TRUE(glIsList(bv[0].trans_list));
    EXPECT_EQ(0u, bv[0].refl_list);
    EXPECT_EQ(0u, bv[0].shadow_list);

    EXPECT_TRUE(glIsList(bv[1].opaque_list));
    EXPECT_EQ(0u, bv[1].trans_list);
    EXPECT_TRUE(glIsList(bv[1].refl_list));
    EXPECT_TRUE(glIsList(bv[1].shadow_list));

    // A reflective decal goes into no list at all.
    EXPECT_EQ(0u, bv[2].opaque_list);
    EXPECT_EQ(0u, bv[2].trans_list);
    EXPECT_EQ(0u, bv[2].refl_list);

    // The level counts as reflective although two of its three bodies have no reflective list.
    EXPECT_EQ(1, sol_reflective(&level));
    EXPECT_EQ("", render_state_diff());
}

TEST_F(SolidGl, OpaqueAndReflectiveMaterialIsTwiceInTheShadowList)
{
    render_level L;
    int both = render_mtrl(L, 0, 1, 0, 1, MTRL_OPAQUE | MTRL_REFLECTIVE);
    int b = render_body(L);
    render_floor(L, b, both, -1, -1, 1, 1, 0);
    ASSERT_EQ(1, render_store(L, "twice.sol"));
    ASSERT_EQ(1, sol_load_gl(&level, "twice.sol", 1, 1));

    // A quarter turn about x carries +y to +z, so a horizontal floor faces the viewer, and the box
    // of 4 units holds all of it. Polygons that are culled or clipped away never reach the
    // feedback buffer, and the counts below would then be too small.
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(90, 1, 0, 0);

    // The floor comes back as two triangles. The shadow list takes the face once for the opaque
    // class and once for the reflective one, hence 2 + 2 = 4.
    EXPECT_EQ(2, render_capture([&] { glCallList(level.bv[0].opaque_list); }).polygons);
    EXPECT_EQ(2, render_capture([&] { glCallList(level.bv[0].refl_list); }).polygons);
    EXPECT_EQ(4, render_capture([&] { glCallList(level.bv[0].shadow_list); }).polygons);
}

TEST_F(SolidGl, NoShadowListsUnlessAsked)
{
    render_level L;
    int m = render_mtrl(L, 0, 1, 0, 1, MTRL_OPAQUE);
    render_floor(L, render_body(L), m, 0, 0, 1, 1, 0);
    ASSERT_EQ(1, render_store(L, "plain.sol"));

    // The opaque floor would be in a shadow list if one were asked for, so the 0 at the end is
    // what keeps the name at 0 below.
    ASSERT_EQ(1, sol_load_gl(&level, "plain.sol", 1, 0));
    EXPECT_TRUE(glIsList(level.bv[0].opaque_list));
    EXPECT_EQ(0u, level.bv[0].shadow_list);
    EXPECT_EQ(0, sol_reflective(&level));
}

// The colour of a texture's first texel.
static std::vector<int> texel(GLuint tex)
{
    GLint w = 0, h = 0;

    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    // glGetTexImage returns the whole level, so the buffer follows the size GL reports and not the
    // size of the file. Four bytes per texel also keep each row a multiple of four, so the default
    // pack alignment adds no padding.
    std::vector<unsigned char> px((size_t) w * h * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Back to the default binding, because the caller compares the GL state with the defaults
    // afterwards.
    glBindTexture(GL_TEXTURE_2D, 0);
    return { px[0], px[1], px[2] };
}

TEST_F(SolidGl, TextureFallsBackToJpegOnlyWithoutPng)
{
    // The colour tells which file was read: blue can only come from a JPEG and green only from the
    // PNG. The JPEG pixels have three bytes each, the PNG pixels four, which is why the two loops
    // step differently.
    std::vector<unsigned char> blue(8 * 8 * 3), green(8 * 8 * 4);
    for (size_t i = 0; i < blue.size(); i += 3)
        blue[i + 2] = 255;
    for (size_t i = 0; i < green.size(); i += 4)
        green[i + 1] = green[i + 3] = 255;

    ASSERT_EQ(1, render_store_jpg("only.jpg", 8, 8, blue));
    ASSERT_EQ(1, render_store_jpg("both.jpg", 8, 8, blue));
    ASSERT_EQ(1, render_store_png("both.png", 8, 8, green));

    render_level L;
    int b = render_body(L);
    for (const char *name : { "only", "both", "neither" })
        render_floor(L, b, render_mtrl(L, 1, 1, 1, 1, MTRL_OPAQUE, name), 0, 0, 1, 1, 0);
    ASSERT_EQ(1, render_store(L, "textures.sol"));
    ASSERT_EQ(1, sol_load_gl(&level, "textures.sol", 1, 0));

    // Materials keep the order in which they were added, so indexes 0, 1 and 2 are "only", "both"
    // and "neither".
    ASSERT_NE(0u, level.mv[0].tex);
    std::vector<int> only = texel(level.mv[0].tex);
    // JPEG is lossy, so blue gets a margin of about ten steps out of 255. The PNG colour further
    // down has to match exactly.
    EXPECT_LT(only[0], 10);
    EXPECT_GT(only[2], 245);

    ASSERT_NE(0u, level.mv[1].tex);
    EXPECT_EQ((std::vector<int>{ 0, 255, 0 }), texel(level.mv[1].tex));

    // A picture found in neither format does not fail the load; the material just stays without a
    // texture.
    EXPECT_EQ(0u, level.mv[2].tex);
    EXPECT_EQ("", render_state_diff());
}

TEST_F(SolidGl, MissingFileMakesNoObject)
{
    // A failed load has to leave a record that can still be freed, with no bodies counted in it,
    // since TearDown runs on it as after a success.
    EXPECT_EQ(0, sol_load_gl(&level, "none.sol", 1, 1));
    EXPECT_EQ(0, level.bc);
    // Nothing took a list name: the first free one is still 1.
    GLuint probe = glGenLists(1);
    EXPECT_EQ(1u, probe);
    glDeleteLists(probe, 1);
    EXPECT_EQ("", render_state_diff());
}

// Every kind of material state in one level, drawn every way there is.
class SolidGlPasses : public SolidGl
{
protected:
    void SetUp() override
    {
        // The base SetUp goes first because the picture is drawn in its window, and the picture is
        // stored before the level that names it is loaded.
        SolidGl::SetUp();
        make_texture_file("red.png", 1, 0, 0);

        render_level L;
        // The position in this table matters: it picks the body, the texture and the numbers of
        // each kind, and later tests address materials 1 and 5 by index. New kinds belong at the
        // end, and the list count expected below has to be worked out again.
        const int kinds[] = {
            MTRL_OPAQUE,
            MTRL_OPAQUE | MTRL_ENVIRONMENT,
            MTRL_OPAQUE | MTRL_ADDITIVE,
            MTRL_OPAQUE | MTRL_TWO_SIDED,
            MTRL_OPAQUE | MTRL_DECAL,
            MTRL_OPAQUE | MTRL_CLAMP,
            MTRL_TRANSPARENT,
            MTRL_TRANSPARENT | MTRL_DECAL | MTRL_ADDITIVE,
            MTRL_TRANSPARENT | MTRL_TWO_SIDED | MTRL_ENVIRONMENT,
            MTRL_REFLECTIVE,
            MTRL_OPAQUE | MTRL_REFLECTIVE | MTRL_DECAL,
        };
        // Even kinds go to the first body and odd ones to the second, so both bodies mix opaque
        // and transparent materials and their lists have to switch state between faces.
        int b[2] = { render_body(L), render_body(L) };
        int i = 0;

        for (int fl : kinds)
        {
            // The colour varies with i as well as the flags, so going from one material to the
            // next in a list has values to change and to restore.
            int m = render_mtrl(L, 0.1f * i, 0.5f, 0.3f, 0.7f, fl, i % 2 ? "red" : "");
            L.mv[m].h[0] = (float) i;
            L.mv[m].s[0] = 0.05f * i;
            render_floor(L, b[i % 2], m, i, 0, i + 1, 1, 0.1f * i);
            sol_billboard &r = render_bill(L, m, 1, 1);
            r.p[0] = (float) i;
            // Eleven kinds give values from 0 to 1000 in steps of 100, all within the range 0 to
            // 1024 that the "back" pass asks for, so no kind is left out there.
            r.d = 100.0f * i;
            r.fl = i % 3;
            i++;
        }
        L.pv.push_back(sol_path{ { 0, 0, 0 }, 1.0f, 1, 1, 1 });
        L.pv.push_back(sol_path{ { 1, 1, 0 }, 1.0f, 0, 1, 0 });
        L.bv[1].pi = 0;
        L.bv[1].t  = 0.5f;
        ASSERT_EQ(1, render_store(L, "kinds.sol"));
        ASSERT_EQ(1, sol_load_gl(&level, "kinds.sol", 1, 1));
        // This is the baseline for the tests below: a state left over from loading would otherwise
        // be blamed on the first list or pass they try.
        ASSERT_EQ("", render_state_diff());
    }
};

TEST_F(SolidGlPasses, EveryListLeavesTheDefaultMaterialState)
{
    int called = 0;

    for (int i = 0; i < level.bc; i++)
    {
        const sol_body *bp = level.bv + i;
        // Each list is called by itself and checked before the next one, so a stray state can
        // neither be hidden by a later list nor blamed on it.
        for (GLuint list : { bp->opaque_list, bp->trans_list, bp->refl_list, bp->shadow_list })
            if (list)
            {
                glCallList(list);
                EXPECT_EQ("", render_state_diff()) << "body " << i << " list " << list;
                called++;
            }
    }
    // Body 0 has three lists: opaque, transparent and shadow. Its only reflective kind, number 10,
    // is also a decal and so gets no reflective list. Body 1 has all four, with kind 9 in the
    // reflective one, which makes 3 + 4 = 7. The count also keeps the loop from passing because no
    // list was there.
    EXPECT_EQ(7, called);
}

TEST_F(SolidGlPasses, EveryPassLeavesTheDefaultMaterialState)
{
    float M[16];
    const float ball[3] = { 0.5f, 1.0f, 0.5f };

    // Read once before the passes; only "bill" uses it, while "bill unturned" covers the call with
    // NULL.
    glGetFloatv(GL_MODELVIEW_MATRIX, M);

    // Lambdas that capture nothing convert to plain function pointers, so passes with different
    // parameters fit one table. Each leaves the argument it does not need unnamed.
    struct { const char *name; void (*draw)(const sol_file *, const float *); } passes[] = {
        { "draw",          [](const sol_file *f, const float *) { sol_draw(f, 0, 1); } },
        { "draw no test",  [](const sol_file *f, const float *) { sol_draw(f, 0, 0); } },
        { "draw mask",     [](const sol_file *f, const float *) { sol_draw(f, 1, 1); } },
        { "refl",          [](const sol_file *f, const float *) { sol_refl(f); } },
        { "bill",          [](const sol_file *f, const float *m) { sol_bill(f, m, 1.5f); } },
        { "bill unturned", [](const sol_file *f, const float *) { sol_bill(f, NULL, 0.0f); } },
        { "back",          [](const sol_file *f, const float *) { sol_back(f, 0, 1024, 3.0f); } },
    };

    for (const auto &p : passes)
    {
        p.draw(&level, M);
        EXPECT_EQ("", render_state_diff()) << p.name;
    }

    // The shadow pass is not in the table because it needs a bracket: shad_init, then
    // shad_draw_set with the ball, then the drawing, then shad_draw_clr. The state is checked
    // after shad_draw_clr, so the bracket as a whole has to restore the defaults.
    shad_init();
    shad_draw_set(ball, 0.25f);
    sol_shad(&level);
    shad_draw_clr();
    EXPECT_EQ("", render_state_diff()) << "shadow";
    shad_free();
}

TEST_F(SolidGlPasses, RepeatingMaterialsRepeatTheirTextureAndClampedOnesClamp)
{
    const sol_mtrl *repeat = level.mv + 1;   // MTRL_ENVIRONMENT, "red"
    const sol_mtrl *clamp  = level.mv + 5;   // MTRL_CLAMP, "red"
    GLint s = 0, t = 0;

    ASSERT_NE(0u, repeat->tex);
    ASSERT_NE(0u, clamp->tex);
    // Both materials use the same picture, yet the wrap mode is stored in the texture object. If
    // they shared one object, whichever was set up last would decide for both.
    ASSERT_NE(repeat->tex, clamp->tex);
    EXPECT_EQ(0u, level.mv[0].tex);

    // Wrap modes can only be queried for the bound texture, so each one is bound in turn and
    // texture 0 is bound again at the end.
    glBindTexture(GL_TEXTURE_2D, repeat->tex);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ(GL_REPEAT, s);
    EXPECT_EQ(GL_REPEAT, t);

    glBindTexture(GL_TEXTURE_2D, clamp->tex);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ(GL_CLAMP, s);
    EXPECT_EQ(GL_CLAMP, t);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(SolidGlPasses, FreeingDeletesEverythingAndTwiceIsHarmless)
{
    std::vector<GLuint> lists, textures;

    // The names are copied out first because freeing resets the counts that lead to them.
    for (int i = 0; i < level.bc; i++)
        for (GLuint l : { level.bv[i].opaque_list, level.bv[i].trans_list,
                          level.bv[i].refl_list, level.bv[i].shadow_list })
            lists.push_back(l);
    for (int i = 0; i < level.mc; i++)
        if (level.mv[i].tex)
            textures.push_back(level.mv[i].tex);

    sol_free_gl(&level);
    EXPECT_EQ(0, level.bc);
    EXPECT_EQ(0, level.mc);
    // The copies include 0 for lists that a body does not have. glIsList(0) is false too, so they
    // pass without being filtered out.
    for (GLuint l : lists)
        EXPECT_FALSE(glIsList(l));
    for (GLuint t : textures)
        EXPECT_FALSE(glIsTexture(t));

    // A name handed out again afterwards survives a second free.
    GLuint other = glGenLists(1);
    glNewList(other, GL_COMPILE);
    glEndList();
    // GL may give a freed name to the next caller. If the first free had left old names in the
    // record, this call would delete the new list.
    sol_free_gl(&level);
    EXPECT_TRUE(glIsList(other));
}

// Material switches compare colours at 8-bit precision. The GL value is set
// to a sentinel first: a switch that sends nothing leaves it there.
struct step_case { float from, to; bool sent; };

// The fixture's window is needed even though nothing is drawn, because material calls and their
// queries work on a current context.
class MaterialStep : public SolidGl, public ::testing::WithParamInterface<step_case> {};

TEST_P(MaterialStep, SendsAColourOnlyWhenItsStepChanges)
{
    const step_case &c = GetParam();
    const float sentinel[4] = { 0.25f, 0.75f, 0.5f, 1.0f };
    sol_mtrl a = default_mtrl, b = default_mtrl;

    // The two records differ in one component of two colours, and at different positions. A
    // comparison that looks only at the first component, or at only one of the colours, would fail
    // here.
    a.a[1] = c.from;
    b.a[1] = c.to;
    a.e[2] = c.from;
    b.e[2] = c.to;

    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT,  sentinel);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, sentinel);
    // The switch returns the material now in force, ready to be the third argument of the next
    // switch.
    EXPECT_EQ(&b, sol_draw_mtrl(NULL, &b, &a));

    float amb[4], emi[4];
    // A query takes GL_FRONT or GL_BACK but not both at once, so one colour is read from each
    // face.
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, amb);
    glGetMaterialfv(GL_BACK,  GL_EMISSION, emi);

    // What arrives is the full float value; the 8-bit step decides only whether it is sent.
    EXPECT_FLOAT_EQ(c.sent ? c.to : sentinel[1], amb[1]);
    EXPECT_FLOAT_EQ(c.sent ? c.to : sentinel[2], emi[2]);
}

// The step is the component times 255 with the fraction cut off. 51 and 51.9 are both step 51,
// while 51.999 and 52.001 are 51 and 52. 0.003 gives 0.765 and stays in step 0, where rounding
// would have sent it. 256/255 is step 256, one above full, so values over 1 are not clamped before
// they are compared.
INSTANTIATE_TEST_SUITE_P(SolidGl, MaterialStep, ::testing::Values(
    step_case{ 51.0f / 255, 51.9f / 255, false },
    step_case{ 51.999f / 255, 52.001f / 255, true },
    step_case{ 0.2f, 0.2f, false },
    step_case{ 0.0f, 0.003f, false },
    step_case{ 0.0f, 1.0f, true },
    step_case{ 1.0f, 256.0f / 255, true }),
    [](const ::testing::TestParamInfo<step_case> &info) { return "case" + std::to_string(info.index); });

TEST_F(SolidGl, StateCheckSeesEveryStrayState)
{
    // Many tests trust an empty answer from render_state_diff, so this one shows that the answer
    // is not always empty: an enabled capability, a material colour and a blend function are each
    // set, noticed and put back.
    EXPECT_EQ("", render_state_diff());

    glEnable(GL_POLYGON_OFFSET_FILL);
    EXPECT_NE("", render_state_diff());
    glDisable(GL_POLYGON_OFFSET_FILL);

    const float grey[4] = { 0.5f, 0.5f, 0.5f, 1 };
    // Only the back face is changed, so a check that reads just the front one would miss it.
    glMaterialfv(GL_BACK, GL_AMBIENT, grey);
    EXPECT_NE("", render_state_diff());
    glMaterialfv(GL_BACK, GL_AMBIENT, default_mtrl.a);

    glBlendFunc(GL_ONE, GL_ONE);
    EXPECT_NE("", render_state_diff());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    EXPECT_EQ("", render_state_diff());
}

TEST_F(SolidGl, MaterialSwitchTurnsEachFlagOnAndOffAgain)
{
    sol_mtrl m = default_mtrl;

    // The four flags act on separate parts of the state, so they can be turned on together and
    // each still be checked by itself.
    m.fl = MTRL_ENVIRONMENT | MTRL_ADDITIVE | MTRL_TWO_SIDED | MTRL_DECAL;
    sol_draw_mtrl(NULL, &m, &default_mtrl);

    GLint src = 0, dst = 0, two = 0, mode = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two);
    // Texture generation has two coordinates; the mode is read for S and the enable bit for T, so
    // both are touched by the test.
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(GL_ONE, src);
    EXPECT_EQ(GL_ONE, dst);
    EXPECT_EQ(1, two);
    EXPECT_EQ(GL_SPHERE_MAP, mode);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    // Two-sided means more than two-sided lighting: back faces would still be dropped if culling
    // stayed on.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));

    float factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    // Negative offsets pull a decal towards the viewer, so it wins the depth test against the
    // surface it lies on.
    EXPECT_EQ(-1.0f, factor);
    EXPECT_EQ(-2.0f, units);

    // The same two materials in exchanged order have to undo everything the first switch did.
    sol_draw_mtrl(NULL, &default_mtrl, &m);
    EXPECT_EQ("", render_state_diff());
}

// Billboards of a record made in memory, so that values no loader would
// pass can be tried too.
class Billboards : public SolidGl
{
protected:
    sol_mtrl      mtrl[1];
    sol_billboard bill[4];
    // This record points into the arrays of the fixture, so it is never given to sol_free_gl.
    // TearDown frees only the inherited level, which stays zeroed here.
    sol_file      f;

    void SetUp() override
    {
        SolidGl::SetUp();
        memset(&f, 0, sizeof (f));
        // Zero is a usable start for the fields a test does not set: in particular it makes
        // material index 0, the one material there is.
        memset(bill, 0, sizeof (bill));
        mtrl[0] = default_mtrl;
        f.mv = mtrl;
        f.mc = 1;
        f.rv = bill;
        // One billboard of the four is in use, so a polygon count speaks for that one alone.
        f.rc = 1;
        bill[0].w[0] = 2;
        bill[0].h[0] = 1;

        glMatrixMode(GL_PROJECTION);
        // The box reaches 600 units each way, beyond the distances used here, so a count of 0
        // means that nothing was drawn and not that it was clipped.
        glOrtho(-600, 600, -600, 600, -600, 600);
        glMatrixMode(GL_MODELVIEW);
    }
    int drawn_back(float n, float far, float t)
    {
        // A billboard that is drawn counts as two polygons and one that is skipped as none.
        return render_capture([&] { sol_back(&f, n, far, t); }).polygons;
    }
    int drawn_scene(float t)
    {
        return render_capture([&] { sol_bill(&f, NULL, t); }).polygons;
    }
};

TEST_F(Billboards, BackgroundBillboardAtTwoHundredFiftySixIsInTheFarBand)
{
    // A band includes its near end and excludes its far end. 256 therefore belongs to 256..512 and
    // not to 0..256, and adjoining bands draw it once between them.
    bill[0].d = 256;
    EXPECT_EQ(2, drawn_back(256, 512, 0));
    EXPECT_EQ(0, drawn_back(0, 256, 0));
}

TEST_F(Billboards, BackgroundBillboardOfNoSizeIsNotDrawnButASceneOneIs)
{
    bill[0].d = 10;

    for (float w : { 0.0f, -1.0f })
    {
        // The background pass skips a width of zero or less. The scene pass makes no such test and
        // still sends the quad.
        bill[0].w[0] = w;
        EXPECT_EQ(0, drawn_back(0, 256, 0)) << w;
        EXPECT_EQ(2, drawn_scene(0)) << w;
    }
}

TEST_F(Billboards, BackgroundBillboardWithoutTimeScaleNeverAnimates)
{
    bill[0].d = 10;
    bill[0].w[1] = -1;              // shrinks to nothing after two seconds...
    bill[0].t = 0;                  // ...if it were animated

    // Without a period the animation time stays 0 and the width stays 2. If the clock counted, the
    // width at 5 s would be 2 - 5 = -3 and the billboard would be gone.
    for (float t : { 0.0f, 5.0f, 100.0f })
        EXPECT_EQ(2, drawn_back(0, 256, t)) << t;

    // A period of 8 s runs T from -4 to +4: at 2.5 s T is -1.5 and the
    // width 3.5; at 6.5 s T is 2.5 and the width -0.5.
    bill[0].t = 8;
    EXPECT_EQ(2, drawn_back(0, 256, 2.5f));
    EXPECT_EQ(0, drawn_back(0, 256, 6.5f));
}

TEST_F(Billboards, MaterialIndexOutsideTheLevelDrawsNothing)
{
    bill[0].d = 10;
    // With one material only index 0 is valid. These are just below it, just past the end, and so
    // far out that an unchecked read would leave the array by a wide margin.
    for (int mi : { -1, 1, 1 << 30 })
    {
        bill[0].mi = mi;
        EXPECT_EQ(0, drawn_back(0, 256, 0));
        EXPECT_EQ(0, drawn_scene(0));
    }
    // Skipping a billboard must also leave no half-made material switch behind.
    EXPECT_EQ("", render_state_diff());
}

TEST_F(Billboards, UprightBackgroundBillboardStandsOnItsAnchor)
{
    bill[0].d = 100;
    bill[0].fl = 1;
    bill[0].h[0] = 50;

    render_feedback fb = render_capture([&] { sol_back(&f, 0, 256, 0); });
    ASSERT_EQ(2, fb.polygons);

    // Window y of the anchor: the centre row, the quad entirely above it.
    float lo = 1e9f, hi = -1e9f;
    for (const auto &v : fb.vertices)
    {
        lo = std::min(lo, v[1]);
        hi = std::max(hi, v[1]);
    }
    // The view spans 1200 units over 256 pixels, so the anchor at height 0 lands on row 128 and a
    // height of 50 covers 10.67 rows, up to 138.67. A quad centred on its anchor would instead
    // start near 122.67.
    EXPECT_NEAR(128.0f, lo, 0.5f);
    EXPECT_NEAR(128.0f + 50.0f * 256 / 1200, hi, 0.5f);
}
