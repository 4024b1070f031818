#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "core/solid.h"
#include "layout.h"
#include "solc.h"

// A zigzag of planks between square landings, as level source: from the
// start pad ahead, `turn` (+1 right, -1 left) across, ahead again to the
// goal pad. Planks are `len` long and `width` wide; `extra` adds lines.
static std::string zigzag(float len, float width, int turn, const std::string &extra = "")
{
    char s[1024];
    const float w = width / 2;
    const float z1 = -2 - len, z2 = z1 - 2;
    const float x1 = turn * 1.0f, x2 = turn * (1 + len), x3 = turn * (3 + len);

    snprintf(s, sizeof (s),
             "box -2 -1 -2  2 0 2\n"
             "box %g -0.3 %g  %g 0 -2\n"
             "box -1 -1 %g  1 0 %g\n"
             "box %g -0.3 %g  %g 0 %g\n"
             "box %g -1 %g  %g 0 %g\n"
             "box %g -0.3 %g  %g 0 %g\n"
             "box %g -1 %g  %g 0 %g\n"
             "ball 0 0.25 1\n",
             -w, z1, w,
             z2, z1,
             std::min(x1, x2), z1 - 1 - w, std::max(x1, x2), z1 - 1 + w,
             std::min(x2, x3), z2, std::max(x2, x3), z1,
             x2 + turn * 1 - w, z2 - len, x2 + turn * 1 + w, z2,
             x2 + turn * 1 - 2, z2 - len - 4, x2 + turn * 1 + 2, z2 - len);
    return s + extra;
}

static layout_plan plan_of(const std::string &src)
{
    sol_file    f = {};
    layout_plan p;
    char        err[SOLC_ERROR_MAX];

    EXPECT_EQ(solc_compile(&f, src.c_str(), "layout.lvs", err), 1) << err << "\n" << src;
    EXPECT_EQ(layout_plan_of(&f, &p), 1);
    sol_free(&f);
    return p;
}

// A copy at another scale with narrower planks, or mirrored, is the same
// layout, and so is one with a decoration more; planks of other proportions,
// or decks where the planks were, make another.
TEST(Layout, LikenessSeesCopiesAtAnyScaleAndTellsOtherLayouts)
{
    const layout_plan original = plan_of(zigzag(6, 0.8f, 1));
    const struct
    {
        const char *what;
        std::string src;
        bool        same;
    } cases[] = {
        { "itself",                       zigzag(6, 0.8f, 1),  true },
        { "longer and narrower planks",   zigzag(8, 0.6f, 1),  true },
        { "mirrored",                     zigzag(6, 0.8f, -1), true },
        { "a nocoll decoration more",     zigzag(6, 0.8f, 1, "cylinder 5 1 -5  0.2 2 nocoll\n"), true },
        { "planks a third as long",       zigzag(2, 0.8f, 1),  false },
        { "every plank a wide deck",      zigzag(6, 4.0f, 1),  false },
    };

    for (const auto &c : cases)
    {
        const layout_plan other = plan_of(c.src);
        const float       k = layout_likeness(&original, &other, 0.03f);

        EXPECT_EQ(k >= 0.8f, c.same) << c.what << ": likeness " << k;
        EXPECT_FLOAT_EQ(layout_likeness(&other, &original, 0.03f), k) << c.what;
    }
}

// The layout turned a quarter round in the plan is the same layout.
TEST(Layout, LikenessSeesTheLayoutTurnedAQuarter)
{
    std::string src = zigzag(6, 0.8f, 1), turned;

    // A quarter turn about the vertical takes x, z to z, -x.
    for (size_t at = 0; at < src.size();)
    {
        const size_t end = src.find('\n', at);
        const std::string line = src.substr(at, end - at);
        float v[6];

        if (sscanf(line.c_str(), "box %f %f %f %f %f %f", v, v + 1, v + 2, v + 3, v + 4, v + 5) == 6)
        {
            char s[160];

            snprintf(s, sizeof (s), "box %g %g %g  %g %g %g\n", v[2], v[1], -v[3], v[5], v[4], -v[0]);
            turned += s;
        }
        else
            turned += "ball 1 0.25 0\n";
        at = end + 1;
    }

    const layout_plan a = plan_of(src), b = plan_of(turned);

    EXPECT_GE(layout_likeness(&a, &b, 0.03f), 0.8f);
}

// Moving bodies count where they start; a level without a ball or without
// a solid the ball can touch has no layout.
TEST(Layout, PlanCountsBodiesAtTheirStartAndNeedsABallAndASolid)
{
    const layout_plan fixed = plan_of("box -1 -1 -1  1 0 1\nbox -1 -1 -9  1 0 -7\n"
                                      "box -0.5 -0.4 -6  0.5 0 -2\nball 0 0.25 0\n");
    const layout_plan moving = plan_of("box -1 -1 -1  1 0 1\nbox -1 -1 -9  1 0 -7\n"
                                       "path p 0 0 0 next=q\npath q 0 0 -3 next=p\n"
                                       "body path=p\n  box -0.5 -0.4 -6  0.5 0 -2\nend\n"
                                       "ball 0 0.25 0\n");

    EXPECT_FLOAT_EQ(layout_likeness(&fixed, &moving, 0.03f), 1.0f);

    for (const char *src : { "model\nbox -1 -1 -1  1 0 1\n", "box -1 -1 -1  1 0 1 nocoll\nball 0 1 0\n" })
    {
        sol_file    f = {};
        layout_plan p;
        char        err[SOLC_ERROR_MAX];

        ASSERT_EQ(solc_compile(&f, src, "layout.lvs", err), 1) << err;
        EXPECT_EQ(layout_plan_of(&f, &p), 0) << src;
        sol_free(&f);
    }
}
