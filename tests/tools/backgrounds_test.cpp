// The background levels the build makes: scenery on billboards around the
// camera, drawn in front of the sky sphere, whose rings close round the
// horizon, and the ground far below that fills the view under it.

#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "core/solid.h"
#include "presentation/base_image.h"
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

// A billboard's picture, for its opacity where a view meets it.
struct seen_picture
{
    int w = 0, h = 0, b = 0;
    unsigned char *px = nullptr;            // the bottom row first

    explicit seen_picture(const char *name) { px = (unsigned char *) image_load(name, &w, &h, &b); }
    ~seen_picture() { free(px); }
    seen_picture(const seen_picture &) = delete;
    seen_picture &operator=(const seen_picture &) = delete;

    // Opacity at texture coordinates s, t from 0 to 1 (t upwards), 0 outside.
    float alpha(float s, float t) const
    {
        if (!px || s < 0 || s > 1 || t < 0 || t > 1)
            return 0;
        const int x = std::min(w - 1, (int) (s * w)), y = std::min(h - 1, (int) (t * h));
        return b == 4 ? px[((size_t) y * w + x) * 4 + 3] / 255.0f : (b == 2 ? px[((size_t) y * w + x) * 2 + 1] / 255.0f : 1);
    }
};

static const float DEG = (float) M_PI / 180;
static const float FAR = 512;               // the scene's far plane

// How opaque a background billboard is where the view along azimuth az
// (degrees, towards -z at 0, as the billboards' ry) and depression dep
// (degrees below the horizon) meets it; 0 where it misses. A flat one
// lies under the camera at its distance, an upright one stands where its
// tilt and distance put its foot, facing the camera.
static float opacity_seen(const sol_billboard &b, const seen_picture &pic, float az, float dep)
{
    const float ca = -sinf(az * DEG), cz = -cosf(az * DEG);     // the view's way across

    if (b.fl & 2)
    {
        const float reach = b.d / tanf(dep * DEG);
        if (b.d / sinf(dep * DEG) > FAR)
            return 0;
        const float x = reach * ca, z = reach * cz;
        return pic.alpha(x / b.w[0] + 0.5f, -z / b.h[0] + 0.5f);
    }
    if (b.fl & 1)
    {
        const float phi = remainderf(az - b.ry[0], 360.0f) * DEG;
        if (fabsf(phi) >= (float) M_PI / 2)
            return 0;
        const float D = b.d * cosf(b.rx[0] * DEG), foot = b.d * sinf(b.rx[0] * DEG);
        const float x = D * tanf(phi), y = -D / cosf(phi) * tanf(dep * DEG);
        if (D / cosf(phi) / cosf(dep * DEG) > FAR)
            return 0;
        return pic.alpha(x / b.w[0] + 0.5f, (y - foot) / b.h[0]);
    }
    return 0;
}

// A background with ground under the camera fills the whole view below the
// horizon with it: every way the camera looks, from just under the
// horizon straight down, what its billboards show there is opaque.
TEST_F(BackgroundLevels, GroundFillsTheViewBelowTheHorizon)
{
    int grounds = 0;
    for (const std::string &name : background_levels())
    {
        SCOPED_TRACE(name);
        sol_file f = {};
        ASSERT_EQ(sol_load_only_file(&f, name.c_str()), 1);

        bool flat = false;
        for (int i = 0; i < f.rc; i++)
            flat = flat || ((f.rv[i].fl & 2) && fabsf(f.rv[i].rx[0] + 90) < 1e-3f);
        if (flat)
        {
            // Each picture read once, though the billboards of a ring share it.
            std::map<std::string, std::unique_ptr<seen_picture>> by_name;
            std::vector<const seen_picture *> pics;
            for (int i = 0; i < f.rc; i++)
            {
                std::string tex(f.mv[f.rv[i].mi].f, strnlen(f.mv[f.rv[i].mi].f, PATHMAX));
                std::unique_ptr<seen_picture> &pic = by_name[tex];
                if (!pic)
                    pic.reset(new seen_picture((tex + ".png").c_str()));
                pics.push_back(pic.get());
            }

            grounds++;
            int gaps = 0;
            for (float az = 0; az < 360; az += 5)
                for (float dep = 3; dep < 90; dep += 2)
                {
                    float clear = 1;
                    for (int i = 0; i < f.rc; i++)
                        clear *= 1 - opacity_seen(f.rv[i], *pics[i], az, dep);
                    if (clear > 0.1f && gaps++ < 5)
                        ADD_FAILURE() << "the sky shows through at azimuth " << az << ", " << dep
                                      << " degrees below the horizon: " << clear;
                }
        }
        sol_free(&f);
    }
    EXPECT_GE(grounds, 5);
}
