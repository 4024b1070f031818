#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/solid.h"
#include "solc.h"
#include "solc_geom.h"

// How the builder shades solids: flat faces with their plane's normal,
// round surfaces with a normal per corner.

static bool compile(sol_file *f, const std::string &src)
{
    char err[SOLC_ERROR_MAX];
    int  ok = solc_compile(f, (src + "\nball 0 20 0\n").c_str(), "test.lvs", err);

    EXPECT_EQ(ok, 1) << err;
    return ok == 1;
}

static float dot3(const float *a, const float *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Calls fn(vertex, side) for every corner of every triangle of lump 0.
template <class F> static void each_corner(const sol_file &f, F fn)
{
    const sol_lump &l = f.lv[0];
    for (int i = 0; i < l.gc; i++)
    {
        const sol_geom &g = f.gv[f.iv[l.g0 + i]];
        fn(g, g.vi, g.si);
        fn(g, g.vj, g.sj);
        fn(g, g.vk, g.sk);
    }
}

TEST(SolcShading, FlatSolidsKeepOneNormalPerFace)
{
    const char *cases[] = {
        "box 0 0 0  2 1 3",
        "wedge 0 0 0  4 1 2  rise=+x",
        "ramp 0 0 0  4 2 2  rise=-x low=0.5",
        "cylinder 0 0 0  1 2  sides=12 flat",
        "sphere 0 0 0  1  rings=6 segments=12 flat",
        "solid\n plane 0 -1 0 0\n plane 1 1 0 1\n plane -1 1 0 1\n plane 0 1 1 1\n plane 0 1 -1 1\nend",
    };
    for (const char *src : cases)
    {
        sol_file f;
        ASSERT_TRUE(compile(&f, src)) << src;
        each_corner(f, [&](const sol_geom &g, int, int s) {
            EXPECT_EQ(s, g.si) << src;
            // The triangle's side is one of the lump's own planes.
            bool own = false;
            for (int j = 0; j < f.lv[0].sc; j++)
                own = own || f.iv[f.lv[0].s0 + j] == s;
            EXPECT_TRUE(own) << src;
        });
        sol_free(&f);
    }
}

// A sphere's corners take the direction from its centre; a cylinder's side
// corners the direction from its axis, its caps the axis itself.
TEST(SolcShading, RoundSurfacesShadeWithTheirTrueNormals)
{
    const struct { const char *src; float c[3]; int axis; } cases[] = {
        { "sphere 1 2 3  2  rings=8 segments=16", { 1, 2, 3 }, -1 },
        { "sphere 0 0 0  1  rings=12 segments=24", { 0, 0, 0 }, -1 },
        { "cylinder 1 2 3  0.5 2  sides=16", { 1, 2, 3 }, 1 },
        { "cylinder 0 0 0  0.15 0.03  axis=z sides=24", { 0, 0, 0 }, 2 },
        { "cylinder 0 1 0  1 4  axis=x sides=10", { 0, 1, 0 }, 0 },
    };
    for (const auto &c : cases)
    {
        sol_file f;
        ASSERT_TRUE(compile(&f, c.src)) << c.src;
        int caps = 0;
        each_corner(f, [&](const sol_geom &, int v, int s) {
            const float *p = f.vv[v].p, *n = f.sv[s].n;
            float r[3] = { p[0] - c.c[0], p[1] - c.c[1], p[2] - c.c[2] };
            if (c.axis >= 0)
            {
                if (std::fabs(n[c.axis]) > 0.99f)
                {
                    caps++;             // a cap: flat, along the axis
                    return;
                }
                r[c.axis] = 0;
            }
            float len = std::sqrt(dot3(r, r));
            EXPECT_GT(dot3(n, r) / len, std::cos(6.0f * (float) M_PI / 180)) << c.src;
        });
        EXPECT_EQ(caps > 0, c.axis >= 0) << c.src;
        sol_free(&f);
    }
}

// On a round surface neighbouring triangles agree on the normal at a corner
// they share, so that no seam shows; where a cap meets a cylinder's side
// the edge stays sharp.
TEST(SolcShading, ACornerHasOneNormalOnItsRoundSurface)
{
    for (const char *src : { "sphere 0 0 0  1  rings=8 segments=16", "cylinder 0 0 0  1 2  sides=16" })
    {
        sol_file f;
        ASSERT_TRUE(compile(&f, src)) << src;
        std::map<int, std::vector<int>> sides;          // per vertex, the sides its corners use
        each_corner(f, [&](const sol_geom &, int v, int s) { sides[v].push_back(s); });

        for (const auto &e : sides)
        {
            std::map<int, int> round, flat;
            for (int s : e.second)
                (std::fabs(f.sv[s].n[1]) > 0.999f && std::string(src).find("cylinder") == 0
                 ? flat : round)[s]++;
            EXPECT_LE(round.size(), 1u) << src << " vertex " << e.first;
            EXPECT_LE(flat.size(), 1u) << src << " vertex " << e.first;
        }
        sol_free(&f);
    }
}

// In a solid, the planes of one smoothing group shade as one surface: the
// two halves of a rounded roof meet with the same normal along their ridge.
TEST(SolcShading, PlanesOfOneGroupShadeTogether)
{
    sol_file f;
    ASSERT_TRUE(compile(&f, "solid\n"
                            " plane -1 0 0 1\n plane 1 0 0 1\n plane 0 0 -1 1\n plane 0 0 1 1\n"
                            " plane 0 -1 0 0\n"
                            " plane -0.3 1 0 1 smooth=1\n plane 0.3 1 0 1 smooth=1\nend"));
    int ridge = 0;
    each_corner(f, [&](const sol_geom &g, int v, int s) {
        const float *p = f.vv[v].p, *n = f.sv[s].n;
        bool roof = f.sv[g.si].n[1] > 0.5f || n[1] > 0.5f;
        if (!roof)
        {
            EXPECT_EQ(s, g.si);                         // the walls stay flat
            return;
        }
        if (std::fabs(p[0]) < 1e-5f)
        {
            EXPECT_NEAR(n[1], 1.0f, 1e-5f);             // the ridge: straight up
            ridge++;
        }
        else
            EXPECT_GT(std::fabs(n[0]), 0.2f);           // the eaves: the roof's own slope
    });
    EXPECT_GE(ridge, 4);                                // both halves reach both ends
    sol_free(&f);

    char err[SOLC_ERROR_MAX];
    EXPECT_EQ(solc_compile(&f, "solid\n plane 0 1 0 1 smooth=-1\nend\nball 0 2 0\n", "t.lvs", err), 0);
    EXPECT_STREQ(err, "t.lvs:2: smooth= is a smoothing group, 0 or more");
}

// Corner normals weigh each face by its angle at the corner: at a cube's
// corner three right angles meet, so its normal is the diagonal.
TEST(SolcShading, CornerNormalsWeighFacesByTheirAngles)
{
    std::vector<geom_plane> planes;
    for (int a = 0; a < 3; a++)
        for (int sgn = -1; sgn <= 1; sgn += 2)
        {
            geom_plane p = { { 0, 0, 0 }, 1, 1 };
            p.n[a] = sgn;
            planes.push_back(p);
        }
    geom_solid s;
    const char *why = "";
    ASSERT_EQ(geom_make_solid(planes, &s, &why), 1) << why;

    std::vector<std::vector<float>> normals;
    geom_corner_normals(planes, s, &normals);
    ASSERT_EQ(normals.size(), s.f.size());
    for (size_t i = 0; i < s.f.size(); i++)
        for (size_t k = 0; k < s.f[i].v.size(); k++)
        {
            const float *p = &s.p[3 * s.f[i].v[k]], *n = &normals[i][3 * k];
            for (int j = 0; j < 3; j++)
                EXPECT_NEAR(n[j], p[j] / std::sqrt(3.0f), 1e-5f);
        }
}
