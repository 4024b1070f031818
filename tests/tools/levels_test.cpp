// Every shipped level is finished by the route its source carries: the
// levels of every set file, and every other level with a route (the demo
// levels). Prints each level's time against its limit, set by set, so that
// the difficulty curve can be read.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "core/solid.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/set.h"
#include "presentation/base_image.h"
#include "support/data_files.h"
#include "layout.h"
#include "pilot.h"
#include "route.h"

namespace fsys = std::filesystem;

static const std::string data_src = std::string(TEST_SOURCE_DIR) + "/data";

struct shipped_level
{
    std::string group;              // the set file, or "other levels"
    std::string name;               // the built level's name in the data
};

static std::vector<std::string> read_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;

    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The set files "sets.txt" names, each once, in its order: the sets of the
// set list.
static std::vector<std::string> listed_sets(void)
{
    std::vector<std::string> sets;
    std::set<std::string> seen;

    for (const std::string &s : read_lines(data_src + "/sets.txt"))
        if (!s.empty() && seen.insert(s).second)
            sets.push_back(s);
    return sets;
}

// The set files the game lists: the listed ones, then the other
// "set-*.txt" of the data's root in name order.
static std::vector<std::string> set_files(void)
{
    std::vector<std::string> sets = listed_sets();
    const std::set<std::string> seen(sets.begin(), sets.end());

    std::vector<std::string> more;
    std::error_code ec;

    for (const auto &e : fsys::directory_iterator(data_src, ec))
    {
        const std::string n = e.path().filename().string();

        if (n.rfind("set-", 0) == 0 && n.size() > 8 && n.substr(n.size() - 4) == ".txt" && !seen.count(n))
            more.push_back(n);
    }
    std::sort(more.begin(), more.end());
    sets.insert(sets.end(), more.begin(), more.end());
    return sets;
}

static bool has_route(const fsys::path &source)
{
    for (const std::string &line : read_lines(source.string()))
        if (line.compare(0, 6, "route ") == 0)
            return true;
    return false;
}

// The levels a set file names, in its order.
static std::vector<std::string> set_levels(const std::string &set)
{
    std::vector<std::string> lines = read_lines(data_src + "/" + set);

    // Name, description, id, picture and the score line come first.
    if (lines.size() <= 5)
        return {};
    lines.erase(lines.begin(), lines.begin() + 5);
    if (lines.size() > 25)
        lines.resize(25);
    return lines;
}

static std::vector<shipped_level> shipped_levels(void)
{
    std::vector<shipped_level> levels;
    std::set<std::string> seen;

    for (const std::string &set : set_files())
        for (const std::string &name : set_levels(set))
            if (seen.insert(name).second)
                levels.push_back({ set, name });

    std::vector<std::string> others;
    std::error_code ec;

    for (const auto &e : fsys::recursive_directory_iterator(data_src, ec))
    {
        const fsys::path &p = e.path();

        if (p.extension() != ".lvs" || !has_route(p))
            continue;

        std::string name = fsys::relative(p, data_src).replace_extension(".sol").string();

        if (!seen.count(name))
            others.push_back(name);
    }
    std::sort(others.begin(), others.end());
    for (const std::string &name : others)
        levels.push_back({ "other levels", name });

    return levels;
}

static std::string clock_text(int h)
{
    char s[32];

    snprintf(s, sizeof (s), "%d:%02d.%02d", h / 6000, h / 100 % 60, h % 100);
    return s;
}

TEST(Levels, EveryShippedLevelIsFinishedByItsRoute)
{
    const std::vector<shipped_level> levels = shipped_levels();
    std::vector<std::string> failures;
    std::string group;

    ASSERT_FALSE(levels.empty());

    for (const shipped_level &lv : levels)
    {
        if (lv.group != group)
        {
            group = lv.group;
            printf("%s\n", group.c_str());
        }

        std::string source = lv.name;

        if (source.size() > 4 && source.substr(source.size() - 4) == ".sol")
            source.replace(source.size() - 4, 4, ".lvs");
        source = data_src + "/" + source;

        route r;
        pilot_result res;
        char err[ROUTE_ERROR_MAX > PILOT_ERROR_MAX ? ROUTE_ERROR_MAX : PILOT_ERROR_MAX];

        ASSERT_TRUE(fs_init("test_tools"));
        ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
        config_init();

        const int ok = route_load(&r, source.c_str(), err) &&
                       pilot_play(&r, lv.name.c_str(), &res, nullptr, err);
        fs_quit();

        if (!ok)
        {
            printf("  %-28s %s\n", lv.name.c_str(), err);
            failures.push_back(lv.name + ": " + err);
            continue;
        }
        if (r.steps.empty())
        {
            printf("  %-28s has no route\n", lv.name.c_str());
            failures.push_back(lv.name + ": no route");
            continue;
        }

        const std::string limit = res.limit ? clock_text(res.limit) : "none";
        const int share = res.limit ? res.time * 100 / res.limit : 0;

        printf("  %-28s %-8s %9s of %-9s %3d%%  coins %3d of %3d\n", lv.name.c_str(),
               status_to_str(res.status), clock_text(res.time).c_str(), limit.c_str(),
               share, res.coins, res.goal);

        if (!pilot_finished(&res))
        {
            char where[160];

            snprintf(where, sizeof (where), ": %s at route line %d, ball at %.2f %.2f %.2f",
                     status_to_str(res.status), res.line, res.p[0], res.p[1], res.p[2]);
            failures.push_back(lv.name + where);
        }
    }

    for (const std::string &f : failures)
        ADD_FAILURE() << f;
}

// What the menus and the level intro take from the shipped sets is there:
// every set of the list loads (the test levels of cheat mode too), every
// level loads with its message and its shot, and every picture and song
// they name is in the data.
TEST(Levels, SetsLoadWithTheirLevelsPicturesAndSongs)
{
    ASSERT_TRUE(fs_init("test_tools"));
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
    config_init();
    config_set_cheat();

    const int n = set_init();

    EXPECT_EQ(n, (int) set_files().size());

    for (int i = 0; i < n; i++)
    {
        ASSERT_NE(set_shot(i), nullptr);
        EXPECT_TRUE(fs_exists(set_shot(i))) << set_name(i) << ": " << set_shot(i);

        set_goto(i);

        for (int k = 0; get_level(k); k++)
        {
            const level_record *lv = get_level(k);

            ASSERT_NE(lv->file[0], 0) << set_name(i) << " level " << k << " does not load";
            EXPECT_NE(lv->message[0], 0) << lv->file;
            EXPECT_TRUE(fs_exists(lv->shot)) << lv->file << ": " << lv->shot;
            if (lv->song[0])
            {
                EXPECT_TRUE(fs_exists(lv->song)) << lv->file << ": " << lv->song;
            }

            // The sky and the background level it is drawn in front of,
            // and a view point for the fly-in.
            sol_file head = {};

            ASSERT_EQ(sol_load_only_file(&head, lv->file), 1) << lv->file;
            EXPECT_GE(head.wc, 1) << lv->file;
            for (const char *key : { "grad", "back" })
            {
                const char *name = sol_dict_get(&head, key);

                if (name)
                {
                    EXPECT_TRUE(fs_exists(name)) << lv->file << ": " << name;
                }
            }
            sol_free(&head);
        }
    }
    set_quit();

    sol_file title = {};

    ASSERT_EQ(sol_load_only_file(&title, "map-medium/title.sol"), 1);
    EXPECT_GE(title.wc, 2);
    sol_free(&title);
    fs_quit();
}

// The help screen's and the ball screen's demos, made by the build, play
// back in the game to their ends: the help screen's to the goal, the ball
// screen's, on a level without a goal, to the end of its time. The ball
// screen shows the ball and its shadow alone, so its level holds nothing
// else that the scene draws in that pose (goals, jump zones, switches,
// pictures, items), and nothing that reflects.
TEST(Levels, DemoReplaysPlayBackToTheirEnds)
{
    const struct { const char *path; int status; } demos[] = {
        { "gui/demo1.tlr", STATUS_GOAL },
        { "gui/demo2.tlr", STATUS_GOAL },
        { "gui/ball.tlr",  STATUS_TIME_OUT },
    };

    ASSERT_TRUE(fs_init("test_tools"));
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
    config_init();
    game_client_install();
    game_client_gl(0);

    for (const auto &d : demos)
    {
        int updates = 0;

        ASSERT_EQ(demo_replay_init(d.path, nullptr, nullptr, nullptr, nullptr, nullptr), 1) << d.path;
        EXPECT_EQ(curr_demo_replay()->status, d.status) << d.path;
        const int time = curr_demo_replay()->time;

        while (demo_replay_step() && updates < 90 * 120)
            updates++;
        demo_replay_stop(0);

        // A recording ends with the update of its end, which playback never
        // shows; a goal's runs on for a second after it.
        if (d.status == STATUS_GOAL)
        {
            EXPECT_EQ(curr_status(), STATUS_GOAL) << d.path;
        }
        EXPECT_GT(updates, 90) << d.path;
        EXPECT_GE(updates, time * 90 / 100 - 2) << d.path;

        if (strcmp(d.path, "gui/ball.tlr") == 0)
        {
            const sol_file *fp = game_client_file();

            EXPECT_EQ(game_client_get()->reflective, 0) << d.path;
            EXPECT_EQ(fp->zc + fp->jc + fp->xc + fp->rc + fp->hc, 0) << d.path;
        }
    }
    game_client_free();
    fs_quit();
}

// The menu pictures the build draws are pictures the game's loader reads:
// every level and set shot of the sets and the four help pictures.
TEST(Levels, MenuPicturesAreJpegsTheGameReads)
{
    std::vector<std::string> pictures = { "gui/help1.jpg", "gui/help2.jpg", "gui/help3.jpg",
                                          "gui/help4.jpg" };

    ASSERT_TRUE(fs_init("test_tools"));
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
    config_init();
    config_set_cheat();

    for (int i = 0, n = set_init(); i < n; i++)
    {
        pictures.push_back(set_shot(i));
        set_goto(i);
        for (int k = 0; get_level(k); k++)
            pictures.push_back(get_level(k)->shot);
    }
    set_quit();

    for (const std::string &name : pictures)
    {
        int w = 0, h = 0, b = 0;

        ASSERT_EQ(name.substr(name.size() - 4), ".jpg") << name;
        void *p = image_load(name.c_str(), &w, &h, &b);

        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(w, 512) << name;
        EXPECT_EQ(h, 384) << name;
        EXPECT_EQ(b, 3) << name;
        free(p);
    }
    fs_quit();
}

// The surface pictures a level's material can name, "mtrl/" and the base
// name of each picture's description under data/images/mtrl.
static std::vector<std::string> surface_textures(void)
{
    std::vector<std::string> names = data_files(data_src + "/images/mtrl", ".txt");

    for (std::string &n : names)
        n = "mtrl/" + n.substr(0, n.size() - 4);
    return names;
}

// The textures a built level draws: of the materials its triangles and
// billboards use, not merely those it defines.
static std::set<std::string> level_textures(const std::string &name)
{
    std::set<std::string> used;
    sol_file f = {};

    if (!sol_load_only_file(&f, name.c_str()))
        return used;

    std::vector<int> mi;

    for (int i = 0; i < f.gc; i++)
        mi.push_back(f.gv[i].mi);
    for (int i = 0; i < f.rc; i++)
        mi.push_back(f.rv[i].mi);
    for (int m : mi)
        if (m >= 0 && m < f.mc && f.mv[m].f[0])
            used.insert(std::string(f.mv[m].f, strnlen(f.mv[m].f, PATHMAX)));
    sol_free(&f);
    return used;
}

// Every surface picture the data ships dresses at least two of the levels
// a player meets in the sets of the list, so that none is made for nothing
// and none marks one level alone.
TEST(Levels, EverySurfaceTextureDressesAtLeastTwoLevels)
{
    const std::vector<std::string> textures = surface_textures();
    std::map<std::string, std::vector<std::string>> users;

    ASSERT_FALSE(textures.empty());
    ASSERT_TRUE(fs_init("test_tools"));
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));

    int levels = 0;

    for (const std::string &set : listed_sets())
        for (const std::string &name : set_levels(set))
        {
            ASSERT_TRUE(fs_exists(name.c_str())) << set << ": " << name;
            for (const std::string &t : level_textures(name))
                users[t].push_back(name);
            levels++;
        }
    fs_quit();

    ASSERT_GT(levels, 0);
    for (const std::string &t : textures)
    {
        std::string list;

        for (const std::string &name : users[t])
            list += " " + name;
        printf("  %-24s %3zu levels\n", t.c_str(), users[t].size());
        EXPECT_GE(users[t].size(), 2u) << t << " dresses only:" << (list.empty() ? " none" : list);
    }
}

// Music: no song serves more than four of the levels a player meets (the
// sets' and the help's demos), and the songs of a set are its own, so that each set sounds like itself.
TEST(Levels, EachSongServesAtMostFourLevelsOfOneSet)
{
    const int most = 4;
    std::map<std::string, std::vector<std::string>> users;
    std::map<std::string, std::set<std::string>> sets_of;

    ASSERT_TRUE(fs_init("test_tools"));
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));

    // The sets of the list; the cheat mode's test levels borrow a demo.
    const std::vector<std::string> sets = listed_sets();
    const std::set<std::string> listed(sets.begin(), sets.end());

    for (const shipped_level &lv : shipped_levels())
    {
        sol_file head = {};

        ASSERT_EQ(sol_load_only_file(&head, lv.name.c_str()), 1) << lv.name;
        if (const char *song = sol_dict_get(&head, "song"))
        {
            users[song].push_back(lv.name);
            if (listed.count(lv.group))
                sets_of[song].insert(lv.group);
        }
        sol_free(&head);
    }
    fs_quit();

    ASSERT_FALSE(users.empty());
    for (const auto &u : users)
    {
        std::string list;

        for (const std::string &name : u.second)
            list += " " + name;
        printf("  %-20s %zu levels\n", u.first.c_str(), u.second.size());
        EXPECT_LE((int) u.second.size(), most) << u.first << " serves:" << list;
        EXPECT_LE(sets_of[u.first].size(), 1u) << u.first << " serves more than one set:" << list;
    }
}

// No two shipped levels share a layout: a level built again at another
// scale, with narrower planks or mirrored, is the same level to a player.
// Two levels share one when half the solids of each stand where the other
// has one (the layout helper measures positions from the middle of each
// ground plan, in units of its longer side): levels that differ only in a
// few planks or a moved ferry are still alike. Prints the closest pairs, so
// that the margin can be read.
TEST(Levels, NoTwoShippedLevelsShareALayout)
{
    const float near = 0.03f;           // of the plan's side: a metre in a level of 33
    const float same = 0.5f;
    const std::vector<shipped_level> levels = shipped_levels();
    std::vector<layout_plan> plans(levels.size());

    ASSERT_GE(levels.size(), 2u);
    ASSERT_TRUE(fs_init("test_tools"));
    ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
    for (size_t i = 0; i < levels.size(); i++)
    {
        sol_file f = {};

        ASSERT_EQ(sol_load_only_file(&f, levels[i].name.c_str()), 1) << levels[i].name;
        EXPECT_EQ(layout_plan_of(&f, &plans[i]), 1) << levels[i].name;
        sol_free(&f);
    }
    fs_quit();

    struct pair_likeness
    {
        float  likeness;
        size_t i, j;
    };
    std::vector<pair_likeness> pairs;

    for (size_t i = 0; i < levels.size(); i++)
        for (size_t j = i + 1; j < levels.size(); j++)
            pairs.push_back({ layout_likeness(&plans[i], &plans[j], near), i, j });
    std::sort(pairs.begin(), pairs.end(), [](const pair_likeness &a, const pair_likeness &b) {
        return a.likeness > b.likeness;
    });

    printf("The closest layouts:\n");
    for (size_t k = 0; k < pairs.size() && k < 5; k++)
        printf("  %.2f  %s  %s\n", pairs[k].likeness, levels[pairs[k].i].name.c_str(),
               levels[pairs[k].j].name.c_str());

    for (const pair_likeness &p : pairs)
        EXPECT_LT(p.likeness, same) << levels[p.i].name << " and " << levels[p.j].name
                                    << " share a layout";
}
