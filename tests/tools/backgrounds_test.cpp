// The background levels the build makes: scenery on billboards around the
// camera, drawn in front of the sky sphere, whose rings close round the
// horizon.

#include <math.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "core/solid.h"
#include "support/data_files.h"

static std::vector<std::string> background_levels(void)
{
    std::vector<std::string> names;
    for (const std::string &n : data_files(std::string(TEST_DATA_DIR) + "/map-back", ".sol"))
        names.push_back("map-back/" + n);
    return names;
}

struct BackgroundLevels : public ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(fs_init(NULL));
        ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
    }
    void TearDown() override { fs_quit(); }
};

// The sky sphere has a radius of 256 and hides what lies beyond it; every
// billboard stands inside it, has a size, and shows a picture that exists.
TEST_F(BackgroundLevels, ShowPicturesInFrontOfTheSky)
{
    std::vector<std::string> names = background_levels();
    EXPECT_GE(names.size(), 5u);

    for (const std::string &name : names)
    {
        SCOPED_TRACE(name);
        sol_file f = {};
        ASSERT_EQ(sol_load_only_file(&f, name.c_str()), 1);
        EXPECT_GT(f.rc, 0);
        EXPECT_EQ(f.lc, 0) << "scenery is billboards only";

        for (int i = 0; i < f.rc; i++)
        {
            const sol_billboard &b = f.rv[i];
            EXPECT_GT(b.d, 0.0f);
            EXPECT_LT(b.d, 256.0f);
            EXPECT_GT(b.w[0], 0.0f);
            EXPECT_GT(b.h[0], 0.0f);

            std::string tex(f.mv[b.mi].f, strnlen(f.mv[b.mi].f, PATHMAX));
            struct stat st;
            EXPECT_EQ(stat((std::string(TEST_DATA_DIR) + "/" + tex + ".png").c_str(), &st), 0) << tex;
        }
        sol_free(&f);
    }
}

static float across(const sol_billboard *b)
{
    return b->d * cosf(b->rx[0] * (float) M_PI / 180);
}

// Upright billboards at one distance and tilt that go round the horizon
// leave no gap between neighbours: each covers the angle to the next, at
// the distance across to where it stands (a ring below the horizon stands
// nearer than its distance along its tilt).
TEST_F(BackgroundLevels, RingsCloseRoundTheHorizon)
{
    int rings = 0;
    for (const std::string &name : background_levels())
    {
        SCOPED_TRACE(name);
        sol_file f = {};
        ASSERT_EQ(sol_load_only_file(&f, name.c_str()), 1);

        // A ring: one distance, one tilt.
        std::map<std::pair<float, float>, std::vector<const sol_billboard *>> rings_of;
        for (int i = 0; i < f.rc; i++)
            if (f.rv[i].fl & 1)
                rings_of[{ f.rv[i].d, f.rv[i].rx[0] }].push_back(&f.rv[i]);

        for (auto &e : rings_of)
        {
            std::vector<const sol_billboard *> &ring = e.second;
            if (ring.size() < 8)
                continue;
            rings++;
            std::sort(ring.begin(), ring.end(), [](const sol_billboard *a, const sol_billboard *b) {
                return a->ry[0] < b->ry[0];
            });
            for (size_t k = 0; k < ring.size(); k++)
            {
                const sol_billboard *a = ring[k], *b = ring[(k + 1) % ring.size()];
                float gap = fmodf(b->ry[0] - a->ry[0] + 360.0f, 360.0f);
                float half_a = atanf(a->w[0] / 2 / across(a)) * 180 / (float) M_PI;
                float half_b = atanf(b->w[0] / 2 / across(b)) * 180 / (float) M_PI;
                EXPECT_LE(gap, half_a + half_b + 0.01f) << "at " << a->ry[0] << " degrees";
            }
        }
        sol_free(&f);
    }
    EXPECT_GE(rings, 6);
}
