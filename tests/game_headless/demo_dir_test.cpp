/*
 * Checks how replays are named, kept and listed in the Replays directory of a scratch user
 * directory. An attempt leaves its recording as "Last"; demo_format_name proposes a free name from
 * a pattern, demo_rename moves "Last" to the chosen name, and demo_dir_scan lists the replays
 * whose header can be read. The tests place small files there directly, since naming and moving do
 * not depend on what a replay contains; the listing test alone needs real headers.
 */
#include "game_headless/replay_files.h"

#include <algorithm>

#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/progress.h"

class DemoDir : public ReplayFiles
{
protected:
    // A replay header with the given time; a time of 0 marks an attempt
    // that never ended.
    std::string replay_bytes(int time)
    {
        replay_record r;
        // Clears the fields not set below, so that the header holds no leftover stack bytes and
        // its strings end.
        memset(&r, 0, sizeof (r));
        r.time = time;
        r.mode = MODE_NORMAL;
        strcpy(r.file, "level.sol");

        // The length is given because the literal contains zero bytes, at which a plain C string
        // would end.
        return header_bytes(r) + std::string("\x01\x00\x00", 3);
    }
};

struct format_case
{
    // Pattern, set and level go in; a null set or level is allowed and expands to nothing. err is
    // the exact text expected on stderr, empty for a valid pattern.
    const char *pattern;
    const char *set;
    const char *level;
    const char *name;
    const char *err;
};

TEST_F(DemoDir, DefaultNamesFollowThePattern)
{
    // An unknown format character is reported and dropped, and the rest of the pattern still
    // counts. In the row with a two-byte character the message quotes its first byte, but both
    // bytes are skipped, giving "az". Slash, backslash and colon become underscores, so a set name
    // cannot lead into another directory.
    const format_case cases[] = {
        {"%s-%l",  "easy",  "05",  "easy-05_01", ""},
        {"%l",     "easy",  "IV",  "IV_01",      ""},
        {"100%%",  "easy",  "01",  "100%_01",    ""},
        {"%x",     "easy",  "01",  "_01",        "Invalid format character in replay name: \"%x\"\n"},
        {"a%\xC3\xA9z", "s", "l",  "az_01",      "Invalid format character in replay name: \"%\xC3\"\n"},
        {"abc%",   "easy",  "01",  "abc_01",     "Missing format character in replay name\n"},
        {"%s",     nullptr, "01",  "_01",        ""},
        {"%s-%l",  "easy",  nullptr, "easy-_01", ""},
        {"",       "easy",  "01",  "_01",        ""},
        {"%s/%l",  "a/b\\c:d", "01", "a_b_c_d_01_01", ""},
    };

    for (const format_case &c : cases)
    {
        SCOPED_TRACE(c.pattern);
        testing::internal::CaptureStderr();
        const char *name = demo_format_name(c.pattern, c.set, c.level);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_EQ(demo_format_name(nullptr, "easy", "01"), nullptr);
}

TEST_F(DemoDir, DefaultNameTakesTheFirstFreeNumber)
{
    put("Replays/easy-05_01.tlr", "x");
    put("Replays/easy-05_02.tlr", "x");
    EXPECT_STREQ(demo_format_name("%s-%l", "easy", "05"), "easy-05_03");

    for (int n = 1; n <= 99; n++)
    {
        char name[64];
        snprintf(name, sizeof (name), "Replays/full_%02d.tlr", n);
        put(name, "x");
    }
    // Numbers end at 99. With all of them taken the last one is proposed again, although its file
    // exists.
    EXPECT_STREQ(demo_format_name("full", nullptr, nullptr), "full_99");
}

TEST_F(DemoDir, LongExpansionsAreCutToASaveableName)
{
    const std::string set(300, 's');
    std::string name = demo_format_name("%s", set.c_str(), "01");

    // The cut falls on the expanded text and not on the number, which would otherwise be lost and
    // with it the search for a free name.
    EXPECT_EQ(name.size(), (size_t) DEMO_SAVE_NAME_MAX);
    EXPECT_EQ(name.substr(name.size() - 3), "_01");

    // A two-byte character across the cut is dropped whole.
    const std::string wide = std::string(247, 'w') + "\xC3\xA9\xC3\xA9";
    // 247 bytes, the first wide character and the 3 bytes of "_01" would make 252, which is too
    // long. Keeping half of the character would leave broken UTF-8, so the name ends up at 250
    // bytes.
    name = demo_format_name("%s", wide.c_str(), nullptr);
    EXPECT_EQ(name, std::string(247, 'w') + "_01");
}

TEST_F(DemoDir, RenameMovesTheLastReplayOnly)
{
    EXPECT_EQ(demo_saved(), 0);
    EXPECT_EQ(demo_rename("Saved"), 0);             // no "Last" replay

    put("Replays/Last.tlr", "new");
    put("Replays/Saved.tlr", "old");
    EXPECT_EQ(demo_saved(), 1);

    // No name, the name "Last" itself, and names with a path separator or a colon. After each
    // refusal "Last" must still be there unchanged.
    const char *refused[] = {nullptr, "", "Last", "a/b", "../x", "a\\b", "c:d"};
    for (const char *name : refused)
    {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_EQ(demo_rename(name), 0);
        EXPECT_EQ(get("Replays/Last.tlr"), "new");
    }
    // One byte over the limit is refused; the longest name allowed is accepted at the end of the
    // test.
    EXPECT_EQ(demo_rename(std::string(DEMO_SAVE_NAME_MAX + 1, 'n').c_str()), 0);

    // An existing replay of that name is replaced without a question, so a caller who wants to ask
    // first has to call demo_exists.
    EXPECT_EQ(demo_rename("Saved"), 1);
    EXPECT_EQ(get("Replays/Saved.tlr"), "new");
    EXPECT_FALSE(exists("Replays/Last.tlr"));
    EXPECT_EQ(demo_exists("Saved"), 1);
    EXPECT_EQ(demo_exists("Last"), 0);
    EXPECT_EQ(demo_saved(), 0);

    const std::string longest(DEMO_SAVE_NAME_MAX, 'n');
    put("Replays/Last.tlr", "newer");
    EXPECT_EQ(demo_rename(longest.c_str()), 1);
    EXPECT_EQ(get("Replays/" + longest + ".tlr"), "newer");
}

TEST_F(DemoDir, LastReplayOutsideTheUserDirectoryCannotBeSaved)
{
    std::string data = scratch_dir();
    make_host_dir(data + "/Replays");
    write_host_file(data + "/Replays/Last.tlr", "shipped");
    ASSERT_TRUE(fs_add_path(data.c_str()));

    // demo_exists searches every directory on the read path, but demo_saved looks for a replay
    // that can be moved, which has to lie in the user directory.
    EXPECT_EQ(demo_exists("Last"), 1);
    EXPECT_EQ(demo_saved(), 0);
    EXPECT_EQ(demo_rename("Mine"), 0);
}

TEST_F(DemoDir, ListingHoldsTheReplaysWhoseAttemptEnded)
{
    // An empty directory gives an empty list, not null.
    array *items = demo_dir_scan();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(array_len(items), 0);
    demo_dir_free(items);

    put("Replays/notes.txt", "not a replay");
    put("Replays/Done.tlr", replay_bytes(4200));
    put("Replays/Unfinished.tlr", replay_bytes(0));
    put("Replays/Other.bin", replay_bytes(10));
    // This header is valid, so the file is left out for its name. "Other.bin" shows that a foreign
    // extension alone does not exclude a replay.
    put("Replays/Last.tlr.tmp", replay_bytes(10));

    items = demo_dir_scan();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(array_len(items), 2);

    std::vector<std::string> names;
    for (int i = 0; i < array_len(items); i++)
    {
        const dir_item *item = (const dir_item *) array_get(items, i);
        const replay_record *r = (const replay_record *) item->data;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(item->path), std::string(r->path));
        names.push_back(r->name);
    }
    // The order in which a directory is read is not fixed, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // The extension .tlr is taken off the name, while any other stays part of it.
    EXPECT_EQ(names, (std::vector<std::string>{"Done", "Other.bin"}));
    demo_dir_free(items);
    demo_dir_free(nullptr);
}
