// Level snapshots of cheat mode: the level of the current set drawn from
// its first view point, without ball and items, saved as a PNG named after
// the level file, in a real window.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include "core/fs.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "game/set.h"
#include "presentation/base_image.h"
#include "support/corefs_files.h"
#include "support/render_gl.h"

static const int W = 160, H = 120;

TEST(LevelSnap, LevelIsDrawnIntoAPictureNamedAfterItsFile)
{
    ASSERT_TRUE(render_open(W, H, TEST_DATA_DIR));
    ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));
    game_client_gl(1);

    write_host_file(render_scratch() + "/set-s.txt", "S\nD\ns\ns.png\n\ngoal.sol\nmissing.sol\n");
    const int n = set_init();
    int i = 0;
    while (i < n && strcmp(set_id(i), "s") != 0)
        i++;
    ASSERT_LT(i, n);

    testing::internal::CaptureStderr();
    set_goto(i);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(fs_mkdir("Screenshots/shot-s"));

    level_snap(0, "Screenshots/shot-s");
    level_snap(1, "Screenshots/shot-s");       // a level that does not load: no picture
    level_snap(2, "Screenshots/shot-s");       // no such level

    int w = 0, h = 0, b = 0;
    unsigned char *p = (unsigned char *) image_load("Screenshots/shot-s/goal.png", &w, &h, &b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);

    // The floor seen from the first view point fills the bottom of the
    // picture (bottom row first), the clear colour its top.
    auto colour = [&](int x, int y) { const unsigned char *q = p + (y * w + x) * b;
                                      return q[0] << 16 | q[1] << 8 | q[2]; };
    EXPECT_NE(colour(W / 2, 2), colour(W / 2, H - 3));
    std::set<int> bottom;
    for (int x = 0; x < w; x++)
        bottom.insert(colour(x, 2));
    EXPECT_EQ(bottom.size(), 1u);
    free(p);

    EXPECT_FALSE(host_file_exists(render_scratch() + "/Screenshots/shot-s/missing.png"));
    game_client_free();
    set_quit();
}
