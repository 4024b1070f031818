#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "presentation/video.h"
#include "screens/st_ball.h"
#include "screens/st_conf.h"
#include "screens/st_title.h"
#include "data_overlay.h"
#include "label_pixels.h"
#include "screens_fixture.h"

namespace {

// The arrows as the screen shows them. Without the game's data there is no
// font and nothing shows a text: that case picks the arrows by their tokens.
#define NEXT_ARROW ">"
#define PREV_ARROW "<"
#define BALL_NEXT 1
#define BALL_PREV 2

#define BASIC "ball/basic-ball/basic-ball"
#define GLASS "ball/glass-ball/glass-ball"

class Ball : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screens_open());
    }

    void TearDown() override
    {
        // Entering the null screen frees the widgets, which has to happen while the window still
        // exists, so it comes before SDL_Quit.
        goto_state(&st_null);
        SDL_Quit();
    }

    // From the options, as the player comes, with the ball setting given.
    static void enter(const char *ball_file)
    {
        // Set before the goto_state calls, since both the options and the ball screen are built
        // from this setting.
        config_set_s(CONFIG_BALL_FILE, ball_file);
        goto_state(&st_conf);
        goto_state(&st_ball);
        screens_frame();
    }

    // The label between the arrows.
    static int name_label(void)
    {
        int prev = screens_find_label(curr_state()->gui, PREV_ARROW);
        const widget_rec *w = gui_peek(prev);

        return w ? gui_peek(w->cdr) ? w->cdr : 0 : 0;
    }

    // The ball folders as the screen lists them.
    static std::vector<std::string> folders(void)
    {
        // The scan may give no list at all, which counts as empty. Paths are copied into strings
        // before the list is freed.
        array *a = fs_dir_scan("ball", has_ball_sols);
        std::vector<std::string> out;

        for (int i = 0; a && i < array_len(a); i++)
            out.push_back(((dir_item *) array_get(a, i))->path);
        if (a)
            fs_dir_free(a);
        return out;
    }

    // The ball_file setting that names folder i of the list, wrapping.
    static std::string stem(const std::vector<std::string> &list, int i)
    {
        // The double modulo also wraps negative indices: with n = 5, i = -1 gives -1 + 5 = 4, the
        // last folder, and i = 5 gives 0. The list must not be empty, or the modulo divides by
        // zero.
        int n = (int) list.size();
        const std::string &path = list[((i % n) + n) % n];

        return path + "/" + path.substr(path.rfind('/') + 1);
    }

    // Compares whole paths, so a folder is not mistaken for one whose name merely begins the same.
    // Gives -1 when absent.
    static int index_of(const std::vector<std::string> &list, const std::string &path)
    {
        for (int i = 0; i < (int) list.size(); i++)
            if (list[i] == path)
                return i;
        return -1;
    }

    // The part after the last slash: "ball/zeta/zeta" gives "zeta". Without a slash rfind gives
    // npos, npos + 1 is 0, and the whole string comes back.
    static std::string name_of(const std::string &stem)
    {
        return stem.substr(stem.rfind('/') + 1);
    }

    // Points into the client's running state, so the values change as the demo plays; copy them to
    // keep them. Null when the loaded file has no ball.
    static const float *ball_position(void)
    {
        const client_record *c = game_client_get();
        return c->file.uc > 0 ? c->file.uv[0].p : nullptr;
    }
};

TEST_F(Ball, ListHoldsTheFoldersWithALayerOfTheirOwnName)
{
    // With 28 letters the stem "ball/name/name" has 5 + 28 + 1 + 28 = 62 characters, with 29 it
    // has 64, so the two names lie on either side of the limit.
    const std::string n28(28, 'n'), n29(29, 'm');

    overlay_write("ball/zeta/zeta-outer.sol", "");         // one layer is enough
    overlay_write("ball/alpha/alpha-inner.sol", "");
    overlay_write("ball/empty/readme.txt", "");
    overlay_write("ball/odd/other-solid.sol", "");         // not its own name
    overlay_write("ball/" + n28 + "/" + n28 + "-solid.sol", "");  // the longest stem that fits
    overlay_write("ball/" + n29 + "/" + n29 + "-solid.sol", "");  // one character too long
    overlay_write("ball/loose-solid.sol", "");

    std::vector<std::string> list = folders();

    for (const std::string &kept : std::vector<std::string>{ "ball/zeta", "ball/alpha", "ball/basic-ball", "ball/" + n28 })
        EXPECT_GE(index_of(list, kept), 0) << kept;
    for (const std::string &left : std::vector<std::string>{ "ball/empty", "ball/odd", "ball/" + n29, "ball/loose-solid.sol" })
        EXPECT_EQ(index_of(list, left), -1) << left;

    // Every folder the data ships is listed, in name order.
    for (const auto &e : std::filesystem::directory_iterator(TEST_DATA_DIR "/ball"))
        EXPECT_GE(index_of(list, "ball/" + e.path().filename().string()), 0) << e.path();
    // Strictly less, so a folder listed twice fails as well as one out of order.
    for (size_t i = 1; i < list.size(); i++)
        EXPECT_LT(list[i - 1], list[i]);
}

TEST_F(Ball, ArrowsWrapAroundAndStoreTheBallAtOnce)
{
    overlay_write("ball/zeta/zeta-outer.sol", "");
    std::vector<std::string> list = folders();
    int last = (int) list.size() - 1;
    ASSERT_GE(last, 2);

    enter(stem(list, 0).c_str());
    EXPECT_EQ(gui_click(), screens_find_label(curr_state()->gui, "Back"));
    EXPECT_TRUE(label_shows(name_label(), name_of(stem(list, 0)).c_str(), GUI_FONT_SMALL));

    struct Step
    {
        const char *arrow;
        int index;                  // of the folder chosen
    };
    const Step steps[] = {
        { PREV_ARROW, last },       // from the first to the last
        { NEXT_ARROW, 0 },          // from the last to the first
        { NEXT_ARROW, 1 },
        { NEXT_ARROW, 2 },
        { PREV_ARROW, 1 },
    };

    for (const Step &s : steps)
    {
        std::string want = stem(list, s.index);

        EXPECT_EQ(screens_choose_label(s.arrow), 1);
        EXPECT_EQ(config_get_s(CONFIG_BALL_FILE), want);
        EXPECT_TRUE(label_shows(name_label(), name_of(want).c_str(), GUI_FONT_SMALL)) << want;
        EXPECT_EQ(curr_state(), &st_ball);
    }
}

TEST_F(Ball, FolderWhoseNameStartsAnotherIsNoMatchForIt)
{
    overlay_write("ball/basic/basic-solid.sol", "");
    std::vector<std::string> list = folders();
    int basic = index_of(list, "ball/basic");
    int ball  = index_of(list, "ball/basic-ball");
    ASSERT_GE(basic, 0);
    ASSERT_GE(ball, 0);

    struct Case
    {
        std::string ball_file;
        std::string next;           // what the next arrow gives
    };
    const Case cases[] = {
        { BASIC, stem(list, ball + 1) },
        { "ball/basic/basic", stem(list, basic + 1) },
    };

    for (const Case &c : cases)
    {
        enter(c.ball_file.c_str());
        screens_choose_label(NEXT_ARROW);
        EXPECT_EQ(config_get_s(CONFIG_BALL_FILE), c.next) << c.ball_file;
    }
}

TEST_F(Ball, BallThatMatchesNoFolderLeavesTheArrowsWhereTheyWere)
{
    overlay_write("ball/zeta/zeta-outer.sol", "");
    std::vector<std::string> with = folders();
    int zeta = index_of(with, "ball/zeta");
    enter("ball/zeta/zeta");

    // The folder goes away and the setting names none: the index held
    // from the last visit is brought back inside the shorter list.
    std::filesystem::remove_all(render_scratch() + "/overlay/ball/zeta");
    std::vector<std::string> without = folders();
    int held = std::min(zeta, (int) without.size() - 1);

    enter("ball/gone/gone");
    EXPECT_TRUE(label_shows(name_label(), "gone", GUI_FONT_SMALL));
    screens_choose_label(NEXT_ARROW);
    EXPECT_EQ(config_get_s(CONFIG_BALL_FILE), stem(without, held + 1));

    int glass = index_of(without, "ball/glass-ball");
    enter(GLASS);
    enter("ball/gone/gone");
    screens_choose_label(PREV_ARROW);
    EXPECT_EQ(config_get_s(CONFIG_BALL_FILE), stem(without, glass - 1));
}

TEST_F(Ball, LongNameIsCutToTheLabel)
{
    // As long as a listed folder name may be, and made of a wide letter, so that it cannot fit the
    // label.
    const std::string name(28, 'w');

    overlay_write("ball/" + name + "/" + name + "-solid.sol", "");
    enter(("ball/" + name + "/" + name).c_str());

    const widget_rec *w = gui_peek(name_label());
    int full_w, full_h;

    // The width of the whole name, to compare with the width the label really uses.
    gui_measure(name.c_str(), GUI_FONT_SMALL, &full_w, &full_h);
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->text_w, 0);
    EXPECT_LT(w->text_w, full_w);
    EXPECT_LE(w->text_w, w->w);
}

TEST_F(Ball, DemoRollsTheBallAndStartsAgainWhenItEnds)
{
    enter(BASIC);

    ASSERT_TRUE(game_client_get()->loaded);
    ASSERT_NE(ball_position(), nullptr);

    // Copied by value, because ball_position points at numbers the demo overwrites.
    const float start[3] = { ball_position()[0], ball_position()[1], ball_position()[2] };
    float farthest = 0.0f;
    bool  again = false;

    // Steps of 1/90 second, so 90 * 60 of them give the demo a minute to end and start over.
    for (int i = 0; i < 90 * 60 && !again; i++)
    {
        st_timer(0.011111111f);

        const float *p = ball_position();
        float d = 0.0f;
        for (int k = 0; k < 3; k++)
            d += (p[k] - start[k]) * (p[k] - start[k]);

        if (d > farthest)
            farthest = d;
        // Distances are squared: more than one unit away at some time, then back within 0.001 of
        // the start. Without the first condition the very first steps would already count as a new
        // start.
        again = farthest > 1.0f && d < 1e-6f;
    }

    EXPECT_GT(farthest, 1.0f);
    EXPECT_TRUE(again);
    EXPECT_EQ(curr_state(), &st_ball);
}

// Over a whole loop of the demo and into the next, what the screen draws of
// it over the menu, the demo's pose of the scene, is the ball and its
// shadow: never the yellow of an open goal's beam or of the stars round it.
TEST_F(Ball, DemoShowsNothingButTheBallAndItsShadow)
{
    enter(BASIC);
    ASSERT_TRUE(game_client_get()->loaded);

    std::vector<unsigned char> px(SCREENS_W * SCREENS_H * 3);
    int frames = 0;

    for (int i = 0; i < 90 * 25; i++)
    {
        st_timer(0.011111111f);
        if (i % 30)
            continue;

        glClearColor(0, 0, 0, 1);
        video_clear();
        game_draw(POSE_BALL, i / 90.0f);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        render_read_drawn();
        glReadPixels(0, 0, SCREENS_W, SCREENS_H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        frames++;

        int yellow = 0;
        for (size_t k = 0; k < px.size(); k += 3)
        {
            const int r = px[k], g = px[k + 1], b = px[k + 2];
            if (r > 60 && g > 60 && b * 3 < std::min(r, g) * 2 && abs(r - g) * 4 < r + g)
                yellow++;
        }
        EXPECT_EQ(yellow, 0) << "at " << i / 90.0f << " s of the demo";
    }
    EXPECT_GT(frames, 60);
    EXPECT_EQ(curr_state(), &st_ball);
}

TEST_F(Ball, DemoThatCannotBePlayedLeavesTheScreenUsableUntilTheNextVisit)
{
    overlay_write(BALL_DEMO, "not a replay");
    enter(BASIC);
    EXPECT_FALSE(game_client_get()->loaded);

    // A good replay in its place now is not tried before the next visit.
    std::ifstream good(TEST_DATA_DIR "/" BALL_DEMO, std::ios::binary);
    overlay_write(BALL_DEMO, std::string(std::istreambuf_iterator<char>(good), {}));

    screens_steps(2.0f);
    screens_frame();
    EXPECT_FALSE(game_client_get()->loaded);

    std::vector<std::string> list = folders();
    EXPECT_EQ(screens_choose_label(NEXT_ARROW), 1);
    EXPECT_EQ(config_get_s(CONFIG_BALL_FILE), stem(list, index_of(list, "ball/basic-ball") + 1));

    EXPECT_EQ(screens_press_exit(), 1);
    EXPECT_EQ(curr_state(), &st_conf);

    goto_state(&st_ball);
    EXPECT_TRUE(game_client_get()->loaded);
}

TEST_F(Ball, ExitReturnsToTheOptionsShowingTheNewBall)
{
    std::vector<std::string> list = folders();
    std::string next = name_of(stem(list, index_of(list, "ball/basic-ball") + 1));

    enter(BASIC);
    screens_choose_label(NEXT_ARROW);

    EXPECT_EQ(screens_press_exit(), 1);
    EXPECT_EQ(curr_state(), &st_conf);
    EXPECT_FALSE(game_client_get()->loaded);
    EXPECT_TRUE(label_shows(screens_find_beside(curr_state()->gui, "Ball", 0), next.c_str(),
                            GUI_FONT_SMALL));

    goto_state(&st_ball);
    EXPECT_EQ(screens_choose_label("Back"), 1);
    EXPECT_EQ(curr_state(), &st_conf);
}

// Without any ball folder the arrows choose nothing.
TEST(BallWithoutBalls, ArrowsChooseNothing)
{
    ASSERT_TRUE(render_open(SCREENS_W, SCREENS_H, nullptr));
    // screens_open is not used here, so the null screen is made current by hand before the first
    // goto_state.
    init_state(&st_null);

    config_set_s(CONFIG_BALL_FILE, BASIC);
    goto_state(&st_ball);
    screens_frame();
    screens_steps(0.5f);

    for (int token : { BALL_NEXT, BALL_PREV })
    {
        // The setting names a ball, but there is no list to step through: the arrow is accepted
        // and the setting stays as it was.
        EXPECT_EQ(screens_choose(token), 1);
        EXPECT_STREQ(config_get_s(CONFIG_BALL_FILE), BASIC);
    }

    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_conf);

    goto_state(&st_null);
    SDL_Quit();
}

} // namespace
