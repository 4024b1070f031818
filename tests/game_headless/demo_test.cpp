// Replay headers as the replay list, the attract mode and playback read
// them: the file layout, the date in UTC, what is refused, and the name and
// path a loaded header carries.

#include <stdlib.h>
#include <time.h>

#include "game_headless/replay_files.h"

class Demo : public ReplayFiles {};

TEST_F(Demo, HeaderHasTheFileLayoutAndReadsBackWhole)
{
    const replay_record r = sample();
    const std::string b = header_bytes(r);

    // Numbers are stored as 32 bits, low byte first: version 9, then the time 3456 and the coins
    // 45. The hex escape ends before the T, which is no hex digit, so the marker is four bytes
    // long.
    std::string expect = "\xAFTLR" + le32(9) + le32(3456) + le32(45) + le32(2) + le32(1);
    // Strings end with a zero byte, added as a character because one written inside the literal
    // would be lost in the conversion to std::string.
    expect += std::string("Player One") + '\0' + "2024-01-31T23:59:58" + '\0';
    expect += std::string("shot/run.jpg") + '\0' + "server_run.sol" + '\0';
    expect += le32(6000) + le32(1) + le32(0) + le32(95) + le32(2) + le32(12345);
    EXPECT_EQ(b, expect);

    replay_record back;
    ASSERT_EQ(read_bytes(b + "\x01\x00\x00", &back), 1);
    EXPECT_STREQ(back.player, r.player);
    EXPECT_EQ(back.date, r.date);
    EXPECT_EQ(back.time, r.time);
    EXPECT_EQ(back.coins, r.coins);
    EXPECT_EQ(back.status, r.status);
    EXPECT_EQ(back.mode, r.mode);
    EXPECT_STREQ(back.shot, r.shot);
    EXPECT_STREQ(back.file, r.file);
    EXPECT_EQ(back.level_time, r.level_time);
    EXPECT_EQ(back.goal, r.goal);
    EXPECT_EQ(back.goal_open, r.goal_open);
    EXPECT_EQ(back.score, r.score);
    EXPECT_EQ(back.balls, r.balls);
    EXPECT_EQ(back.total_time, r.total_time);
    // Name and path are not part of the file. They stay empty here and are filled in by demo_load,
    // which knows where the replay came from.
    EXPECT_STREQ(back.name, "");
    EXPECT_STREQ(back.path, "");
}

TEST_F(Demo, DatesAreWrittenAndReadInUtcWhateverTheLocalZone)
{
    // The second date is still 30 June in New York, and the first is already 1 February in Berlin,
    // so a conversion in local time would show in the text. The date 0 is a valid one and must not
    // be taken as missing.
    const struct { time_t t; const char *text; } cases[] = {
        {1706745598, "2024-01-31T23:59:58"},
        {1719793800, "2024-07-01T00:30:00"},    // local and UTC dates in different months
        {0,          "1970-01-01T00:00:00"},
    };
    const char *zones[] = {"UTC", "Europe/Berlin", "America/New_York"};
    const char *old = getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";

    for (const char *zone : zones)
        for (const auto &c : cases)
        {
            SCOPED_TRACE(std::string(zone) + " " + c.text);
            setenv("TZ", zone, 1);
            // Makes the C library take up the new zone; without it the conversions could go on
            // using the old one.
            tzset();

            replay_record r = sample(), back;
            r.date = c.t;
            std::string b = header_bytes(r);
            EXPECT_NE(b.find(c.text), std::string::npos);

            ASSERT_EQ(read_bytes(b, &back), 1);
            EXPECT_EQ(back.date, c.t);
        }

    // An unset variable and an empty one mean different things, so TZ is removed if it was not set
    // before. Later tests in this process see what is left here.
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
}

TEST_F(Demo, HeadersThatAreNoReplayAreRefused)
{
    const replay_record r = sample();
    const std::string good = header_bytes(r);
    replay_record back;

    struct bad { const char *what; std::string bytes; };
    // The splices follow the layout: the marker fills bytes 0 to 3, the version 4 to 7 and the
    // time 8 to 11. A time of 0 is refused because it marks an attempt that never ended.
    std::vector<bad> cases = {
        {"version 8",    good.substr(0, 4) + le32(8) + good.substr(8)},
        {"version 10",   good.substr(0, 4) + le32(10) + good.substr(8)},
        {"time 0",       good.substr(0, 8) + le32(0) + good.substr(12)},
        {"wrong magic",  "\xAFTLS" + good.substr(4)},
        {"empty",        ""},
    };
    // The lengths end the header inside the marker, right after it, within the time, before the
    // fifth number, in the player's name and in the picture's path. Each must be refused without a
    // read past the end.
    for (size_t n : {1u, 3u, 4u, 11u, 20u, 30u, 60u})
        cases.push_back({"cut", good.substr(0, n)});
    // Loses the last byte of the final number, so even a header that is almost whole is refused.
    cases.push_back({"cut one short", good.substr(0, good.size() - 1)});

    for (const bad &c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.bytes.size()));
        EXPECT_EQ(read_bytes(c.bytes, &back), 0);
    }

    // The counterpart to the refusals: an empty player name is fine, and so is a level path for
    // which this test provides no file.
    replay_record other = r;
    strcpy(other.file, "elsewhere/other.sol");
    strcpy(other.player, "");
    EXPECT_EQ(read_bytes(header_bytes(other), &back), 1);
    EXPECT_STREQ(back.file, "elsewhere/other.sol");
}

TEST_F(Demo, LoadFillsNameAndPathOfAReplay)
{
    put("Replays/Best run.tlr", header_bytes(sample()));
    put("Replays/notes.txt", "nothing here");

    replay_record *r = demo_load("Replays/Best run.tlr");
    ASSERT_NE(r, nullptr);
    // The name is the file name without directory and extension, and a space in it is kept.
    EXPECT_STREQ(r->name, "Best run");
    EXPECT_STREQ(r->path, "Replays/Best run.tlr");
    EXPECT_EQ(r->coins, 45);
    demo_free(r);

    EXPECT_EQ(demo_load("Replays/notes.txt"), nullptr);
    EXPECT_EQ(demo_load("Replays/missing.tlr"), nullptr);
}
