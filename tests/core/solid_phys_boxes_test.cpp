// The boxes the physics keeps in a level record: made when the level is
// first stepped, around every corner of each lump, and gone with the
// record, so that a record loaded again with another level gets boxes of
// its own.

#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "core/solid.h"
#include "core/solid_phys.h"

static const float G[3] = { 0.0f, -9.8f, 0.0f };

// Every corner and edge end of each lump lies in its box, and each side of
// the box touches one of them.
static void expect_boxes_fit(const sol_file *fp)
{
    ASSERT_NE(fp->lbv, nullptr);

    for (int l = 0; l < fp->lc; l++)
    {
        const sol_lump *lp = fp->lv + l;
        const sol_box  *b  = fp->lbv + l;
        float lo[3] = { INFINITY, INFINITY, INFINITY };
        float hi[3] = { -INFINITY, -INFINITY, -INFINITY };

        auto grow = [&](int vi)
        {
            for (int k = 0; k < 3; k++)
            {
                lo[k] = fminf(lo[k], fp->vv[vi].p[k]);
                hi[k] = fmaxf(hi[k], fp->vv[vi].p[k]);
            }
        };
        for (int i = 0; i < lp->vc; i++)
            grow(fp->iv[lp->v0 + i]);
        for (int i = 0; i < lp->ec; i++)
        {
            grow(fp->ev[fp->iv[lp->e0 + i]].vi);
            grow(fp->ev[fp->iv[lp->e0 + i]].vj);
        }
        for (int k = 0; k < 3; k++)
        {
            EXPECT_EQ(b->lo[k], lo[k]) << "lump " << l << " axis " << k;
            EXPECT_EQ(b->hi[k], hi[k]) << "lump " << l << " axis " << k;
        }
    }
}

TEST(PhysicsBoxes, MadeAtTheFirstStepAndRemadeForTheNextLevel)
{
    sol_file file;

    memset(&file, 0, sizeof (file));
    ASSERT_TRUE(fs_init("test"));
    ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));
    sol_cmd_enq_func(nullptr);

    ASSERT_TRUE(sol_load_only_file(&file, "server_bench.sol"));
    EXPECT_EQ(file.lbv, nullptr);

    sol_step(&file, G, 1.0f / 90.0f, 0);
    expect_boxes_fit(&file);

    const sol_box *first = file.lbv;
    sol_step(&file, G, 1.0f / 90.0f, 0);
    EXPECT_EQ(file.lbv, first);

    sol_free(&file);
    EXPECT_EQ(file.lbv, nullptr);

    ASSERT_TRUE(sol_load_only_file(&file, "physics_wedge.sol"));
    sol_step(&file, G, 1.0f / 90.0f, 0);
    expect_boxes_fit(&file);

    sol_free(&file);
    fs_quit();
}
