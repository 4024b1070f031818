/*
 * Compiles short level sources held in strings and checks the records that come out, or the exact
 * message when a source is wrong. A typical test passes its text to compile, asserts the counts,
 * reads the records and ends with sol_free. A lump's corners, sides and triangles are reached in
 * two steps: an offset into f.iv gives an index, and that index selects the record. Two helpers,
 * expect_sound_lumps and expect_partition, check rules that hold for whole levels or trees, while
 * other checks compare with numbers that follow from the source text.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/solid.h"
#include "solc.h"

// Compiles a source held in the test; fails the test with the builder's
// message when it does not compile.
static bool compile(sol_file *f, const std::string &src)
{
    char err[SOLC_ERROR_MAX];
    int  ok = solc_compile(f, src.c_str(), "test.lvs", err);

    EXPECT_EQ(ok, 1) << err;
    // Callers wrap this result in ASSERT_TRUE, which stops the test before it reads records that a
    // failed compile did not fill.
    return ok == 1;
}

// With a normal of length 1, dot(normal, point) minus the plane's distance is the signed distance
// of the point from the plane, above 0 on the outside. The checks of lumps and of the tree below
// rest on this.
static float dot(const float *a, const float *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Every lump of the level is a closed convex solid: its corners lie inside
// or on all of its planes and on at least three of them, its corners,
// edges and faces satisfy Euler's formula, and each triangle is wound
// counter-clockwise seen from outside, along the normals of its corners.
static void expect_sound_lumps(const sol_file *f)
{
    for (int l = 0; l < f->lc; l++)
    {
        const sol_lump *lp = f->lv + l;

        for (int i = 0; i < lp->vc; i++)
        {
            const float *p = f->vv[f->iv[lp->v0 + i]].p;
            int on = 0;

            for (int j = 0; j < lp->sc; j++)
            {
                const sol_side *sp = f->sv + f->iv[lp->s0 + j];
                float d = dot(sp->n, p) - sp->d;

                // The tolerance of 1e-4 absorbs float rounding; the same width decides whether the
                // corner counts as lying on the plane.
                EXPECT_LE(d, 1e-4f) << "lump " << l << " corner " << i;
                if (std::fabs(d) < 1e-4f)
                    on++;
            }
            // Three planes are the fewest that fix a point. Where more faces meet, as at the tip
            // of a pyramid, the count is higher, so this is a lower bound.
            EXPECT_GE(on, 3) << "lump " << l << " corner " << i;
        }

        // A box gives 8 - 12 + 6 = 2. A plane that is listed but forms no face, or an edge counted
        // twice, would upset the sum.
        EXPECT_EQ(lp->vc - lp->ec + lp->sc, 2) << "lump " << l;

        for (int i = 0; i < lp->gc; i++)
        {
            const sol_geom *g = f->gv + f->iv[lp->g0 + i];
            const float *a = f->vv[g->vi].p, *b = f->vv[g->vj].p, *c = f->vv[g->vk].p;
            float u[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
            float v[3] = { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
            // The cross product of two edges points out of the solid when the corners run
            // counter-clockwise. Its length is twice the triangle's area, so a triangle without
            // area gives 0 and fails the strict comparison below.
            float n[3] = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };

            // Each corner has its own normal, and on a round surface these lean away from the flat
            // triangle. The test therefore asks only that they point to the same side, not that
            // they are parallel.
            for (int s : { g->si, g->sj, g->sk })
            {
                EXPECT_GT(dot(n, f->sv[s].n), 0.0f) << "lump " << l << " triangle " << i;
                EXPECT_NEAR(dot(f->sv[s].n, f->sv[s].n), 1.0f, 1e-4f);
            }
        }
    }
}

TEST(Solc, BoxBecomesAClosedSolidWithTrueCorners)
{
    sol_file f;

    ASSERT_TRUE(compile(&f, "box 0 0 0  2 1 3\nball 1 1.25 1\n"));
    ASSERT_EQ(f.lc, 1);
    EXPECT_EQ(f.lv[0].vc, 8);
    EXPECT_EQ(f.lv[0].ec, 12);
    EXPECT_EQ(f.lv[0].sc, 6);
    // Two triangles for each of the six rectangular faces.
    EXPECT_EQ(f.lv[0].gc, 12);
    // No option was given, so no flag is set; a box with nocoll gets L_DETAIL, as
    // FacesTakeTheirOwnMaterials checks.
    EXPECT_EQ(f.lv[0].fl, 0);
    expect_sound_lumps(&f);

    // The default material is the renderer's default.
    ASSERT_EQ(f.mc, 1);
    EXPECT_EQ(f.mv[0].fl, MTRL_OPAQUE);
    EXPECT_FLOAT_EQ(f.mv[0].d[0], 0.8f);
    sol_free(&f);
}

TEST(Solc, ShorthandSolidsAreClosed)
{
    // Each row gives the expected corners, edges and sides. A cylinder with n sides has 2n
    // corners, 3n edges and n + 2 sides, so 8 gives 16, 24 and 10. The sphere has 4 x 8 = 32
    // sides, and its 0 for corners means that corners and edges are not compared. The cube with a
    // seventh plane still has 6 sides, because that plane passes beyond the corner (1, 1, 1) and
    // cuts nothing off.
    struct { const char *src; int v, e, s; } cases[] = {
        { "wedge 0 0 0  4 1 2  rise=+x",               6,  9, 5 },
        { "wedge 0 0 0  4 1 2  rise=-z",               6,  9, 5 },
        { "ramp 0 0 0  4 2 2  rise=-x low=0.5",        8, 12, 6 },
        { "cylinder 0 0 0  1 2  sides=8",             16, 24, 10 },
        { "cylinder 0 0 0  1 2  sides=6 axis=z",      12, 18, 8 },
        { "sphere 0 0 0  1  rings=4 segments=8",       0,  0, 32 },
        { "solid\n plane 1 0 0 1\n plane -1 0 0 1\n plane 0 1 0 1\n plane 0 -1 0 1\n"
          " plane 0 0 1 1\n plane 0 0 -1 1\n plane 1 1 1 5\nend", 8, 12, 6 },
        { "solid\n plane 0 -1 0 0\n plane 1 1 0 1\n plane -1 1 0 1\n plane 0 1 1 1\n"
          " plane 0 1 -1 1\nend", 5, 8, 5 },
    };

    for (auto &c : cases)
    {
        sol_file f;

        // The sources end without a newline, so the added ball line brings its own. Without a ball
        // the level would be refused.
        ASSERT_TRUE(compile(&f, std::string(c.src) + "\nball 0 5 0\n")) << c.src;
        ASSERT_EQ(f.lc, 1) << c.src;
        if (c.v)
        {
            EXPECT_EQ(f.lv[0].vc, c.v) << c.src;
            EXPECT_EQ(f.lv[0].ec, c.e) << c.src;
        }
        EXPECT_EQ(f.lv[0].sc, c.s) << c.src;
        expect_sound_lumps(&f);
        sol_free(&f);
    }
}

TEST(Solc, RampTopRisesTowardsItsRiseSide)
{
    sol_file f;

    ASSERT_TRUE(compile(&f, "ramp 0 0 0  4 2 1  rise=+x low=1\nball 0 5 0\n"));

    // The top side passes through (0, 1) and (4, 2) in x and y.
    const sol_side *top = NULL;
    // Only the top has a normal that points clearly upwards: the upright walls have 0 in y and the
    // bottom has -1.
    for (int j = 0; j < f.lv[0].sc; j++)
        if (f.sv[f.iv[f.lv[0].s0 + j]].n[1] > 0.5f)
            top = f.sv + f.iv[f.lv[0].s0 + j];
    ASSERT_NE(top, nullptr);
    // A top that rises towards +x leans its normal back towards -x. Here it climbs 1 over a length
    // of 4, which gives a normal of about (-0.24, 0.97, 0).
    EXPECT_LT(top->n[0], 0.0f);
    const float a[3] = { 0, 1, 0.5f }, b[3] = { 4, 2, 0.5f };
    EXPECT_NEAR(dot(top->n, a), top->d, 1e-5f);
    EXPECT_NEAR(dot(top->n, b), top->d, 1e-5f);
    sol_free(&f);
}

TEST(Solc, FacesTakeTheirOwnMaterials)
{
    sol_file f;

    ASSERT_TRUE(compile(&f,
        "material grass\n diffuse 0 1 0\nend\n"
        "material rock\n diffuse 0.5 0.5 0.5 1\n flags opaque decal\n texture mtrl/rock\n"
        " specular 1 1 1\n shininess 20\nend\n"
        "box 0 0 0 1 1 1 material=rock top=grass nocoll\n"
        "ball 0 2 0\n"));

    // Materials are numbered in the order of their definition: grass is 0 and rock is 1.
    ASSERT_EQ(f.mc, 2);
    EXPECT_STREQ(f.mv[1].f, "mtrl/rock");
    EXPECT_EQ(f.mv[1].fl, MTRL_OPAQUE | MTRL_DECAL);
    EXPECT_FLOAT_EQ(f.mv[1].h[0], 20.0f);
    EXPECT_EQ(f.lv[0].fl, L_DETAIL);

    for (int i = 0; i < f.lv[0].gc; i++)
    {
        const sol_geom *g = f.gv + f.iv[f.lv[0].g0 + i];
        // top= wins over material= for the upward face alone, so its two triangles use grass and
        // the other ten use rock.
        EXPECT_EQ(g->mi, f.sv[g->si].n[1] > 0.5f ? 0 : 1);
    }
    sol_free(&f);
}

TEST(Solc, VertexZeroIsTheLowestPoint)
{
    sol_file f;

    // The lowest box stands second in the source, so a builder that simply kept the source's order
    // would not pass.
    ASSERT_TRUE(compile(&f, "box 0 0 0 4 1 4\nbox 5 -3 0 6 -2 1\nbox 0 2 0 1 3 1\nball 0 2 0\n"));
    for (int i = 0; i < f.vc; i++)
        EXPECT_GE(f.vv[i].p[1], f.vv[0].p[1]);
    EXPECT_EQ(f.vv[0].p[1], -3.0f);
    sol_free(&f);

    // A platform that travels lower than every fixed solid sets the height.
    ASSERT_TRUE(compile(&f, "box 0 0 0 4 1 4\nloop down\n 0 0 0\n 0 -5 0\nend\n"
                            "body path=down\n box 5 0 0 6 0.5 1\nend\nball 0 2 0\n"));
    // The platform's underside is at y 0 and its loop goes down by 5, so the lowest height reached
    // is -5, although no solid has a corner there in the source.
    EXPECT_EQ(f.vv[0].p[1], -5.0f);
    // Vertex 0 is then an extra point that only marks the height. A lump that listed it among its
    // corners would be stretched down to it.
    for (int l = 0; l < f.lc; l++)
        for (int i = 0; i < f.lv[l].vc; i++)
            EXPECT_NE(f.iv[f.lv[l].v0 + i], 0);
    sol_free(&f);
}

TEST(Solc, MovingBodyFollowsItsLoop)
{
    sol_file f;

    // The options on the loop line are defaults for its positions, and the second position
    // overrides both. The loop fills path entries 0 and 1, parked becomes entry 2, and lift.1
    // means the loop's second position, counted from 0.
    ASSERT_TRUE(compile(&f,
        "box -5 -1 -5 5 0 5\n"
        "loop lift time=2 smooth=1\n"
        "  0 0 0\n"
        "  0 3 0 time=4 smooth=0\n"
        "end\n"
        "path parked 1 2 3 time=0.5 move=0\n"
        "body path=lift.1\n box 0 0 0 1 0.5 1\n box 2 0 0 3 0.5 1\nend\n"
        "box 6 -1 -5 8 0 5\n"
        "solid\n plane 1 0 0 10\n plane -1 0 0 -9\n plane 0 1 0 0\n plane 0 -1 0 1\n"
        " plane 0 0 1 5\n plane 0 0 -1 5\nend\n"
        "ball 0 0.5 0\n"));

    ASSERT_EQ(f.pc, 3);
    // The two positions lead to each other and so close the loop; parked names no next node and
    // leads to itself, entry 2.
    EXPECT_EQ(f.pv[0].pi, 1);
    EXPECT_EQ(f.pv[1].pi, 0);
    EXPECT_FLOAT_EQ(f.pv[0].t, 2.0f);
    EXPECT_FLOAT_EQ(f.pv[1].t, 4.0f);
    EXPECT_EQ(f.pv[0].s, 1);
    EXPECT_EQ(f.pv[1].s, 0);
    EXPECT_EQ(f.pv[1].f, 1);
    EXPECT_FLOAT_EQ(f.pv[1].p[1], 3.0f);
    EXPECT_EQ(f.pv[2].pi, 2);
    EXPECT_EQ(f.pv[2].f, 0);

    ASSERT_EQ(f.bc, 2);
    // Solids outside any body block belong to body 0, which follows no path and so holds -1.
    EXPECT_EQ(f.bv[0].pi, -1);
    EXPECT_EQ(f.bv[1].pi, 1);
    EXPECT_EQ(f.bv[1].lc, 2);
    EXPECT_EQ(f.bv[0].lc, 3) << "solids after a body's block belong to the world";
    // The lumps of one body form one unbroken run. In the source the platform's boxes stand
    // between the world's solids, so the builder has to regroup them: the world takes lumps 0 to 2
    // and the platform 3 and 4.
    EXPECT_EQ(f.bv[0].l0 + f.bv[0].lc, f.bv[1].l0);
    sol_free(&f);
}

TEST(Solc, ZonesItemsAndDictionaryReachTheRecord)
{
    sol_file f;

    // The coins are worth 5 + 1 + 1 = 7, which covers the goal of 6; a goal above the total would
    // be refused. The gate is declared with move=0 to agree with its switch, which is off.
    ASSERT_TRUE(compile(&f,
        "key message Hello\\there   # a comment\n"
        "key song \"bgm/track #1.ogg\"\n"
        "key goal 6\n"
        "key time_hs 1000 2000\n"
        "material sky\n flags transparent\nend\n"
        "box -5 -1 -5 5 0 5\n"
        "coin 1 0.25 1 value=5\ncoin 2 0.25 1\ncoin 3 0.25 1\n"
        "grow 0 0.25 2\nshrink 0 0.25 3\n"
        "goal 4 0 4 radius=0.5\n"
        "jump -4 0 -4 to=4,0,-4\n"
        "loop gate move=0\n 0 0 0\n 0 2 0\nend\n"
        "body path=gate\n box -1 0 -1 1 1 1\nend\n"
        "switch 2 0 2 path=gate timer=3 invisible\n"
        "billboard 0 5 0 material=sky width=2,0,0.5 height=1,0,0 ry=0,90,0 time=1 dist=300 flags=1\n"
        "ball 0 0.25 0 radius=0.3\n"
        "view 0 3 6 at=0,0,0\nview 0 6 0 at=0,0,1\n"));

    ASSERT_EQ(f.dc, 4);
    EXPECT_STREQ(f.av + f.dv[0].ai, "message");
    // A backslash in a level source is an ordinary character; it is doubled here only for C++. The
    // comment after the value and the blanks before it are dropped.
    EXPECT_STREQ(f.av + f.dv[0].aj, "Hello\\there");
    // Inside quotes a # belongs to the text and starts no comment.
    EXPECT_STREQ(f.av + f.dv[1].aj, "bgm/track #1.ogg");
    // Several words without quotes stay together as one value.
    EXPECT_STREQ(f.av + f.dv[3].aj, "1000 2000");

    ASSERT_EQ(f.hc, 5);
    EXPECT_EQ(f.hv[0].t, ITEM_COIN);
    EXPECT_EQ(f.hv[0].n, 5);
    // A coin without value= counts as 1.
    EXPECT_EQ(f.hv[1].n, 1);
    EXPECT_EQ(f.hv[3].t, ITEM_GROW);
    EXPECT_EQ(f.hv[4].t, ITEM_SHRINK);

    ASSERT_EQ(f.zc, 1);
    EXPECT_FLOAT_EQ(f.zv[0].r, 0.5f);
    ASSERT_EQ(f.jc, 1);
    EXPECT_FLOAT_EQ(f.jv[0].q[0], 4.0f);
    // The jump gives no radius, so this is the default.
    EXPECT_FLOAT_EQ(f.jv[0].r, 0.5f);

    ASSERT_EQ(f.xc, 1);
    EXPECT_EQ(f.xv[0].pi, 0);
    EXPECT_FLOAT_EQ(f.xv[0].t0, 3.0f);
    EXPECT_FLOAT_EQ(f.xv[0].t, 3.0f);       // not running
    // Without state= a switch starts off.
    EXPECT_EQ(f.xv[0].f0, 0);
    EXPECT_EQ(f.xv[0].f, 0);
    EXPECT_EQ(f.xv[0].i, 1);

    ASSERT_EQ(f.rc, 1);
    EXPECT_EQ(f.rv[0].mi, 0);
    EXPECT_EQ(f.rv[0].fl, 1);
    EXPECT_FLOAT_EQ(f.rv[0].w[2], 0.5f);
    EXPECT_FLOAT_EQ(f.rv[0].ry[1], 90.0f);
    EXPECT_FLOAT_EQ(f.rv[0].d, 300.0f);

    ASSERT_EQ(f.uc, 1);
    EXPECT_FLOAT_EQ(f.uv[0].r, 0.3f);
    ASSERT_EQ(f.wc, 2);
    EXPECT_FLOAT_EQ(f.wv[1].q[2], 1.0f);
    sol_free(&f);
}

// The collision test's descent (ball at rest at p with radius r): the
// lumps it would test.
static void descend(const sol_file *f, int n, const float *p, float r, std::vector<int> *seen)
{
    const sol_node *np = f->nv + n;
    const sol_side *sp = f->sv + np->si;
    // A child is entered when the ball reaches its side of the plane. With r 0.25, a distance of
    // 0.1 enters both children, since 0.35 >= 0 and -0.15 <= 0, while a distance of 1 enters only
    // ni.
    float d = dot(sp->n, p) - sp->d;

    // A node's own lumps are taken whatever the distance is, since they need not lie on one side
    // of its plane.
    for (int i = 0; i < np->lc; i++)
        seen->push_back(np->l0 + i);
    // A negative index means that there is no child, which ends the recursion.
    if (np->ni >= 0 && d + r >= 0)
        descend(f, np->ni, p, r, seen);
    if (np->nj >= 0 && d - r <= 0)
        descend(f, np->nj, p, r, seen);
}

// The lumps of node n's subtree, checked to lie on their side of every
// splitting plane above them.
static void expect_partition(const sol_file *f, int n, std::vector<std::pair<int, int>> &path,
                             int depth, int *max_depth, int *count)
{
    // The path lists the nodes above this one, with +1 where the walk went into ni and -1 for nj.
    // An entry is pushed before a child is visited and popped afterwards, so that one child's
    // entry does not reach its sibling. The node itself is not in the path, so its own lumps are
    // not held against its own plane.
    const sol_node *np = f->nv + n;

    *max_depth = std::max(*max_depth, depth);
    *count += np->lc;

    for (int l = np->l0; l < np->l0 + np->lc; l++)
        for (auto &c : path)
        {
            const sol_side *sp = f->sv + f->nv[c.first].si;
            const sol_lump *lp = f->lv + l;

            for (int i = 0; i < lp->vc; i++)
            {
                // There is no tolerance here: a corner exactly on the plane passes for either
                // side, but one that crosses it by the smallest step fails.
                float d = dot(sp->n, f->vv[f->iv[lp->v0 + i]].p) - sp->d;
                if (c.second > 0)
                    EXPECT_GE(d, 0.0f);
                else
                    EXPECT_LE(d, 0.0f);
            }
        }

    if (np->ni >= 0)
    {
        path.push_back({ n, +1 });
        expect_partition(f, np->ni, path, depth + 1, max_depth, count);
        path.pop_back();
    }
    if (np->nj >= 0)
    {
        path.push_back({ n, -1 });
        expect_partition(f, np->nj, path, depth + 1, max_depth, count);
        path.pop_back();
    }
}

TEST(Solc, TreeLetsABallTestOnlyNearbyLumps)
{
    std::string src = "ball 0.5 1.5 0.5\n";
    sol_file    f;

    // A floor of 40 x 40 tiles with a post on every fourth.
    for (int x = 0; x < 40; x++)
        for (int z = 0; z < 40; z++)
        {
            // The tiles are unit cubes set edge to edge, with their tops at y 1.
            src += "box " + std::to_string(x) + " 0 " + std::to_string(z) + " " +
                   std::to_string(x + 1) + " 1 " + std::to_string(z + 1) + "\n";
            // The post stands on its tile and is half as wide. The decimals are joined to the
            // whole number as text, so for x = 4 it runs from 4.25 to 4.75.
            if (x % 4 == 0 && z % 4 == 0)
                src += "box " + std::to_string(x) + ".25 1 " + std::to_string(z) + ".25 " +
                       std::to_string(x) + ".75 3 " + std::to_string(z) + ".75\n";
        }

    ASSERT_TRUE(compile(&f, src));
    // 1600 tiles and 10 x 10 = 100 posts.
    ASSERT_EQ(f.lc, 1700);
    ASSERT_EQ(f.bc, 1);

    std::vector<std::pair<int, int>> path;
    int depth = 0, count = 0;
    expect_partition(&f, f.bv[0].ni, path, 1, &depth, &count);
    // The sum over the whole tree must give the number of lumps; one left out or one held twice
    // would change it.
    EXPECT_EQ(count, f.lc);
    // Halving 1700 lumps down to single ones takes about 11 levels, so 24 leaves room for uneven
    // splits but not for a tree that degrades into a long chain.
    EXPECT_LE(depth, 24);

    for (float x : { 0.5f, 13.3f, 39.9f })
        for (float z : { 0.5f, 20.0f, 38.7f })
        {
            // The tiles' tops are at y 1 and the radius is 0.25, so the ball rests on the floor.
            // The points include the first tile, the boundary between two tiles at z 20 and a
            // place near the far edge.
            const float p[3] = { x, 1.25f, z };
            std::vector<int> seen;

            descend(&f, f.bv[0].ni, p, 0.25f, &seen);
            // A tree that divides the floor badly would still find the right lumps, but far more
            // than 16 of the 1700.
            EXPECT_LE(seen.size(), 16u) << x << " " << z;
        }
    sol_free(&f);
}

TEST(Solc, ModelsNeedNoBall)
{
    sol_file f;

    // The model statement lifts the demand for a ball, which any other source must meet.
    ASSERT_TRUE(compile(&f, "model\nkey pendulum 1\nkey alphatest 0.5\nsphere 0 0 0 1\n"));
    EXPECT_EQ(f.uc, 0);
    EXPECT_EQ(f.dc, 2);
    sol_free(&f);
}

// The autopilot's route lines leave the level exactly as it would be
// without them, whatever they say.
TEST(Solc, RouteLinesAreSkipped)
{
    const std::string level = "box -2 -1 -2  2 0 2\ncoin 1 0.25 0\nball 0 0.25 0\n";
    sol_file a, b;

    ASSERT_TRUE(compile(&a, level));
    // The route lines stand before, between and after the level's own, and one has a word that no
    // statement knows. Inside a body block a route line is still an error, as the table of wrong
    // sources below shows.
    ASSERT_TRUE(compile(&b, "route camera manual\n" + level + "route go 1 0 speed=2\nroute frobnicate \"x\"\n"));
    EXPECT_EQ(a.lc, b.lc);
    EXPECT_EQ(a.hc, b.hc);
    EXPECT_EQ(a.uc, b.uc);
    EXPECT_EQ(a.dc, b.dc);
    EXPECT_EQ(a.ac, b.ac);
    sol_free(&a);
    sol_free(&b);
}

TEST(Solc, WrongSourcesGiveFileLineAndMessage)
{
    const char *box = "box 0 0 0 1 1 1\n";
    // The whole message is compared, with its line number. A mistake within a line is reported on
    // that line, a solid that does not close on the line that opens it, and a block with too
    // little in it on its end line. Where a source holds two mistakes the order of the checks
    // shows: state=2 is reported although path a is not defined either, so a line's own values are
    // checked before its names are looked up.
    struct { std::string src; const char *err; } cases[] = {
        { box, "test.lvs:1: the level has no ball" },
        { std::string(box) + "ball 0 1 0\nfrobnicate 1 2\n", "test.lvs:3: unknown statement 'frobnicate'" },
        { "ball 0 1 0 radius=0\n", "test.lvs:1: the radius must be above 0" },
        { "ball 0 1\n", "test.lvs:1: 'ball' takes 3 numbers, not 2" },
        { "ball 0 1 x\n", "test.lvs:1: 'ball' does not understand 'x'" },
        { "ball 0 1 0 size=2\n", "test.lvs:1: 'ball' takes no option 'size'" },
        { "ball 0 1 0\nbox 0 0 0 1 1 1 material=stone\n", "test.lvs:2: no material named 'stone'" },
        { "ball 0 1 0\nbox 1 0 0 0 1 1\n", "test.lvs:2: the second corner must lie above the first in x, y and z" },
        { "ball 0 1 0\nsolid\n plane 1 0 0 1\n plane -1 0 0 1\n plane 0 1 0 1\n plane 0 -1 0 1\nend\n",
          "test.lvs:2: the solid is not closed on every side" },
        { "ball 0 1 0\nsolid\n plane 1 0 0 1\n plane -1 0 0 -2\n plane 0 1 0 1\n plane 0 -1 0 1\n"
          " plane 0 0 1 1\n plane 0 0 -1 1\nend\n", "test.lvs:2: the solid is empty" },
        { "ball 0 1 0\nsolid\n plane 1 0 0 1\nend\n", "test.lvs:4: a solid needs at least four planes" },
        { "ball 0 1 0\nsolid\n box 0 0 0 1 1 1\nend\n", "test.lvs:3: a solid holds only planes, not 'box'" },
        { "ball 0 1 0\nbody\n ball 0 0 0\nend\n", "test.lvs:3: a body holds only solids, not 'ball'" },
        { "ball 0 1 0\nbody\nend\n", "test.lvs:3: a body needs at least one solid" },
        { "ball 0 1 0\nbody\n route go 1 1\nend\n", "test.lvs:3: a body holds only solids, not 'route'" },
        { "ball 0 1 0\nbody\n box 0 0 0 1 1 1\n", "test.lvs:3: the last block has no 'end'" },
        { "ball 0 1 0\nend\n", "test.lvs:2: 'end' without a block to end" },
        { "ball 0 1 0\nmaterial a\n glow 1\nend\n", "test.lvs:3: a material has no property 'glow'" },
        { "ball 0 1 0\nmaterial a\n diffuse 2 0 0\nend\n", "test.lvs:3: '2' is not a colour value from 0 to 1" },
        { "ball 0 1 0\nmaterial a\n flags shiny\nend\n", "test.lvs:3: no material flag 'shiny'" },
        { "ball 0 1 0\nmaterial a\nend\nmaterial a\nend\n", "test.lvs:4: material 'a' is defined twice" },
        { "ball 0 1 0\nmaterial a\n texture " + std::string(64, 't') + "\nend\n",
          "test.lvs:3: the texture name is longer than 63 bytes" },
        { "ball 0 1 0\npath a 0 0 0 next=b\n", "test.lvs:2: path 'a' leads to 'b', which is not defined" },
        { "ball 0 1 0\npath a 0 0 0 time=0\n", "test.lvs:2: the travel time must be above 0" },
        { "ball 0 1 0\npath a 0 0 0\npath a 1 0 0\n", "test.lvs:3: path 'a' is defined twice (first on line 2)" },
        { "ball 0 1 0\nloop a\nend\n", "test.lvs:3: loop 'a' has no positions" },
        { "ball 0 1 0\nbody path=nowhere\n box 0 0 0 1 1 1\nend\n",
          "test.lvs:2: the body follows path 'nowhere', which is not defined" },
        { "ball 0 1 0\nswitch 0 0 0\n", "test.lvs:2: a switch needs path=, the first node of the loop it drives" },
        { "ball 0 1 0\nswitch 0 0 0 path=p\n", "test.lvs:2: the switch drives path 'p', which is not defined" },
        { "ball 0 1 0\npath a 0 0 0 next=b move=0\npath b 0 1 0 next=c move=0\npath c 0 2 0 next=b move=0\n"
          "switch 0 0 0 path=a\n", "test.lvs:5: the path of the switch does not loop back to 'a'" },
        { "ball 0 1 0\nloop a\n 0 0 0\n 0 1 0 move=0\nend\nswitch 0 0 0 path=a state=1\n",
          "test.lvs:6: the switch is on but path 'a.1' of its loop stands still" },
        { "ball 0 1 0\nloop a\n 0 0 0\nend\nswitch 0 0 0 path=a timer=2\n",
          "test.lvs:5: the switch is off but path 'a' of its loop moves" },
        { "ball 0 1 0\nloop a move=0\n 0 0 0\nend\nswitch 0 0 0 path=a timer=-1\n",
          "test.lvs:5: a switch's timer may not be negative" },
        { "ball 0 1 0\nswitch 0 0 0 path=a state=2\n", "test.lvs:2: state must be 0 or 1" },
        { "ball 0 1 0\njump 0 0 0\n", "test.lvs:2: a jump needs to=X,Y,Z, its destination" },
        { "ball 0 1 0\njump 0 0 0 to=1,2\n", "test.lvs:2: to=1,2 is not 3 numbers separated by commas" },
        { "ball 0 1 0\ncoin 0 0 0 value=0\n", "test.lvs:2: a coin's value must be 1 or more" },
        { "ball 0 1 0\ncoin 0 0 0 value=2\nkey goal 3\n", "test.lvs:3: the goal asks for 3 coins but the level holds 2" },
        { "ball 0 1 0\nkey speed 3\n", "test.lvs:2: no key 'speed' is read by the game" },
        { "ball 0 1 0\nkey time soon\n", "test.lvs:2: key 'time' takes a whole number of 0 or more" },
        { "ball 0 1 0\nkey time_hs 1\n", "test.lvs:2: key 'time_hs' takes two or three whole numbers" },
        { "ball 0 1 0\nkey bonus 2\n", "test.lvs:2: key 'bonus' takes 0 or 1" },
        { "ball 0 1 0\nkey message \"unfinished\n", "test.lvs:2: a quoted text has no closing quote" },
        { "ball 0 1 0\nbillboard 0 0 0 flags=4\n", "test.lvs:2: a billboard's flags are 1, 2 and 8" },
        { "ball 0 1 0\nramp 0 0 0 1 1 1 rise=+x\n", "test.lvs:2: a ramp needs low=, the height of its low end" },
        { "ball 0 1 0\nwedge 0 0 0 1 1 1 rise=up\n", "test.lvs:2: rise= must be +x, -x, +z or -z" },
        { "ball 0 1 0\nbox 0 0 0 1 1 1e9\n", "test.lvs:2: 'box' does not understand '1e9'" },
        { "", "test.lvs:1: the level has no ball" },
    };

    for (auto &c : cases)
    {
        sol_file f;
        char     err[SOLC_ERROR_MAX];

        EXPECT_EQ(solc_compile(&f, c.src.c_str(), "test.lvs", err), 0) << c.src;
        EXPECT_STREQ(err, c.err) << c.src;

        static const sol_file zero = {};
        // A failed compile must hand back an all-zero record. The variable is not initialised
        // above, so the compile has to clear it by itself, and comparing the whole record notices
        // even one count or pointer left behind.
        EXPECT_EQ(memcmp(&f, &zero, sizeof (f)), 0) << c.src;
    }
}

TEST(Solc, MissingSourceFileIsReported)
{
    sol_file f;
    char     err[SOLC_ERROR_MAX];

    EXPECT_EQ(solc_compile_file(&f, "/nonexistent/level.lvs", err), 0);
    EXPECT_EQ(strncmp(err, "/nonexistent/level.lvs:0: cannot be read", 40), 0) << err;
}
