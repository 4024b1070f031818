/*
 * Checks built level files in three ways: a loaded file must store back to its own bytes, its
 * records must hold what the level is meant to show, and its ball or platform must move as
 * expected once the physics is stepped. Each test opens the scratch directory and then adds the
 * folder it reads from, so that the relative names can be found by the game's loader. A sol_file
 * is filled by a load and released with sol_free before the next load reuses it.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "core/solid.h"
#include "core/solid_phys.h"
#include "support/level_records.h"

// The fixture levels, the levels and the models that the build makes with solc load
// with the game's loader and store back to the very same bytes.

static const char *fixtures[] = {
    "flat.sol", "slope.sol", "dropoff.sol", "moving.sol", "switch.sol", "jump.sol",
    "items.sol", "goal.sol",
};

// The names are relative to TEST_DATA_DIR, because one string serves both the game's loader and
// the direct read of the file's bytes.
static const char *data_levels[] = {
    "item/coin/coin.sol", "item/grow/grow.sol", "item/shrink/shrink.sol",
    "ball/basic-ball/basic-ball-solid.sol",
    "ball/glass-ball/glass-ball-inner.sol", "ball/glass-ball/glass-ball-solid.sol",
    "ball/glass-ball/glass-ball-outer.sol",
    "ball/metal-ball/metal-ball-solid.sol", "ball/stone-ball/stone-ball-solid.sol",
    "map-demo/demo.sol", "map-medium/title.sol",
};

// Stores the loaded level as again.sol in the scratch directory and compares that copy with the
// file under root. A failed ASSERT leaves only this helper, so the caller's loop still goes on to
// the next name.
static void expect_round_trip(const char *dir, const char *root, const char *name)
{
    sol_file f = {};

    ASSERT_EQ(sol_load_only_file(&f, name), 1) << name;
    ASSERT_EQ(sol_stor(&f, "again.sol"), 1) << name;
    sol_free(&f);

    std::string a = level_read_bytes(root, name);
    std::string b = level_read_bytes(dir, "again.sol");
    // Two empty strings would compare equal, so without this line a pair of reads that both gave
    // nothing would pass.
    EXPECT_FALSE(a.empty()) << name;
    // Comparing inside EXPECT_TRUE makes a mismatch print the level's name instead of two long
    // runs of binary data.
    EXPECT_TRUE(a == b) << name;
}

TEST(SolcFixtures, FixturesLoadAndStoreBackTheSameBytes)
{
    const char *dir = level_scratch_dir();

    ASSERT_NE(dir, nullptr);
    ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));

    for (const char *name : fixtures)
        expect_round_trip(dir, TEST_FIXTURE_DIR, name);
}

TEST(SolcFixtures, DataLevelsAndModelsLoadAndStoreBackTheSameBytes)
{
    const char *dir = level_scratch_dir();

    ASSERT_NE(dir, nullptr);
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));

    for (const char *name : data_levels)
        expect_round_trip(dir, TEST_DATA_DIR, name);
}

// Turns a null lookup into an empty string, since a std::string may not be built from null. A
// missing key and an empty value therefore look the same to the callers.
static std::string dict_value(const sol_file *f, const char *key)
{
    const char *v = sol_dict_get(f, key);

    return v ? v : "";
}

TEST(SolcFixtures, FixturesHoldWhatTheirNamesSay)
{
    ASSERT_NE(level_scratch_dir(), nullptr);
    ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));

    sol_file f = {};

    for (const char *name : fixtures)
    {
        ASSERT_EQ(sol_load_only_file(&f, name), 1) << name;
        EXPECT_EQ(f.uc, 1) << name;
        EXPECT_GE(f.lc, 1) << name;
        // No vertex may lie below vertex 0: the drop-off test further down takes its height as the
        // bottom of the level.
        for (int i = 0; i < f.vc; i++)
            EXPECT_GE(f.vv[i].p[1], f.vv[0].p[1]) << name;

        std::string n = name;
        if (n == "moving.sol")
        {
            ASSERT_EQ(f.bc, 2);
            EXPECT_GE(f.bv[1].pi, 0);
            EXPECT_EQ(f.pv[f.bv[1].pi].s, 1);
            EXPECT_EQ(f.pv[f.bv[1].pi].f, 1);
        }
        if (n == "switch.sol")
        {
            ASSERT_EQ(f.xc, 1);
            EXPECT_GT(f.xv[0].t0, 0.0f);
            EXPECT_EQ(f.pv[f.xv[0].pi].f, 0);
            ASSERT_EQ(f.bc, 2);
            // The switch and the second body must refer to the same path, otherwise the switch
            // would act on one that the body does not follow.
            EXPECT_EQ(f.bv[1].pi, f.xv[0].pi);
        }
        if (n == "jump.sol")
        {
            EXPECT_EQ(f.jc, 1);
        }
        if (n == "items.sol")
        {
            ASSERT_EQ(f.hc, 5);
            EXPECT_EQ(f.hv[3].t, ITEM_GROW);
            EXPECT_EQ(f.hv[4].t, ITEM_SHRINK);
        }
        if (n == "goal.sol")
        {
            EXPECT_EQ(f.zc, 1);
            // Dictionary values are text, so the numbers are compared as strings.
            EXPECT_EQ(dict_value(&f, "goal"), "2");
            EXPECT_EQ(dict_value(&f, "time"), "6000");
        }
        sol_free(&f);
    }
}

TEST(SolcFixtures, BallModelsCarryTheirDrawingOptions)
{
    ASSERT_NE(level_scratch_dir(), nullptr);
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));

    sol_file f = {};

    ASSERT_EQ(sol_load_only_file(&f, "ball/glass-ball/glass-ball-inner.sol"), 1);
    EXPECT_EQ(dict_value(&f, "pendulum"), "1");
    EXPECT_FALSE(dict_value(&f, "alphatest").empty());
    sol_free(&f);

    ASSERT_EQ(sol_load_only_file(&f, "ball/glass-ball/glass-ball-solid.sol"), 1);
    EXPECT_EQ(dict_value(&f, "drawback"), "1");
    EXPECT_EQ(dict_value(&f, "depthmask"), "1");
    sol_free(&f);

    ASSERT_EQ(sol_load_only_file(&f, "ball/glass-ball/glass-ball-outer.sol"), 1);
    EXPECT_EQ(dict_value(&f, "drawclip"), "1");
    EXPECT_EQ(dict_value(&f, "depthtest"), "1");
    // Masking first leaves the material free to carry other flags as well.
    EXPECT_EQ(f.mv[0].fl & MTRL_TRANSPARENT, MTRL_TRANSPARENT);
    sol_free(&f);

    // The default ball is one layer.
    EXPECT_EQ(sol_load_only_file(&f, "ball/basic-ball/basic-ball-solid.sol"), 1);
    sol_free(&f);
    // The default ball has no inner or outer file, and a load that finds none must return 0.
    EXPECT_EQ(sol_load_only_file(&f, "ball/basic-ball/basic-ball-inner.sol"), 0);
    EXPECT_EQ(sol_load_only_file(&f, "ball/basic-ball/basic-ball-outer.sol"), 0);
}

// The fixtures play as their comments say under the game's physics.
static void run(sol_file *f, int ticks, const float *g)
{
    // Each tick is 1/90 of a second, so 90 ticks are one second of play.
    for (int i = 0; i < ticks; i++)
        sol_step(f, g, 1.0f / 90.0f, 0);
}

TEST(SolcFixtures, BallRestsOnTheFloorAndFallsOffTheEdge)
{
    const float down[3] = { 0.0f, -9.8f, 0.0f };
    // The same downward pull as above with a push along +x added, which sends the ball towards the
    // edge.
    const float tilt[3] = { 1.5f, -9.8f, 0.0f };

    ASSERT_NE(level_scratch_dir(), nullptr);
    ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));

    sol_file f = {};

    ASSERT_EQ(sol_load_only_file(&f, "flat.sol"), 1);
    run(&f, 180, down);
    EXPECT_NEAR(f.uv[0].p[1], 0.25f, 0.01f);
    EXPECT_NEAR(f.uv[0].p[0], 0.0f, 0.01f);
    sol_free(&f);

    // Down the slope towards -x.
    ASSERT_EQ(sol_load_only_file(&f, "slope.sol"), 1);
    // Read before the run, because stepping moves the ball in this same record.
    float x0 = f.uv[0].p[0];
    run(&f, 90, down);
    EXPECT_LT(f.uv[0].p[0], x0 - 0.1f);
    // A ball that had dropped through the slope would also have changed its x, so its height is
    // checked too.
    EXPECT_GT(f.uv[0].p[1], 0.2f);
    sol_free(&f);

    // Off the edge and below vertex 0: out of the level.
    ASSERT_EQ(sol_load_only_file(&f, "dropoff.sol"), 1);
    run(&f, 360, tilt);
    EXPECT_LT(f.uv[0].p[1], f.vv[0].p[1]);
    sol_free(&f);
}

TEST(SolcFixtures, PlatformGlidesAlongItsPath)
{
    const float down[3] = { 0.0f, -9.8f, 0.0f };

    ASSERT_NE(level_scratch_dir(), nullptr);
    ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));

    sol_file f = {};
    float    p[3];

    ASSERT_EQ(sol_load_only_file(&f, "moving.sol"), 1);
    run(&f, 90, down);
    sol_body_p(p, &f, f.bv + 1);
    // One second brings x to about 2 and the next to about 4. Easing that is the same at both ends
    // passes the middle at half the time, so the value here does not depend on it.
    EXPECT_NEAR(p[0], 2.0f, 0.05f);             // half way, eased
    run(&f, 90, down);
    sol_body_p(p, &f, f.bv + 1);
    EXPECT_NEAR(p[0], 4.0f, 0.05f);
    sol_free(&f);
}
