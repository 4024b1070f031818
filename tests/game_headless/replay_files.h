#ifndef REPLAY_FILES_H
#define REPLAY_FILES_H

// Replay headers for the tests of the replay module: a sample header of a
// finished Challenge attempt, the bytes the module writes for a header, and
// the header read back from given bytes.

#include <string>

#include "game/demo.h"
#include "game/game_common.h"
#include "game/progress.h"
#include "game_headless/logic_files.h"

class ReplayFiles : public LogicFiles
{
protected:
    static replay_record sample(void)
    {
        replay_record r;

        memset(&r, 0, sizeof (r));
        strcpy(r.player, "Player One");
        r.date = 1706745598;            // 2024-01-31 23:59:58 UTC
        r.time = 3456;
        r.coins = 45;
        r.status = STATUS_GOAL;
        r.mode = MODE_CHALLENGE;
        strcpy(r.shot, "shot/run.jpg");
        strcpy(r.file, "server_run.sol");
        r.level_time = 6000;
        r.goal = 1;
        r.goal_open = 0;
        r.score = 95;
        r.balls = 2;
        r.total_time = 12345;
        return r;
    }

    std::string header_bytes(const replay_record &r)
    {
        fs_file fp = fs_open("h.tlr", "w");

        EXPECT_NE(fp, nullptr);
        EXPECT_EQ(demo_header_write(fp, &r), 1);
        fs_close(fp);
        return get("h.tlr");
    }

    // Reads the header of the given bytes: 1 when it is a replay.
    int read_bytes(const std::string &bytes, replay_record *r)
    {
        put("r.tlr", bytes);
        fs_file fp = fs_open("r.tlr", "r");
        EXPECT_NE(fp, nullptr);
        memset(r, 0, sizeof (*r));
        int ok = demo_header_read(fp, r);
        fs_close(fp);
        return ok;
    }
};

static inline std::string le32(int v)
{
    std::string s;
    for (int k = 0; k < 4; k++)
        s.push_back((char) ((unsigned) v >> (8 * k) & 0xFF));
    return s;
}

#endif
