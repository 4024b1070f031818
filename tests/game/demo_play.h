#ifndef DEMO_PLAY_H
#define DEMO_PLAY_H

// An attempt played the way the play and end-of-level screens play it,
// without a window: the client holds its level without GL objects, the
// server runs one update per fixed step, and every update the client
// consumes goes into the replay being recorded. The client's state after
// each update is kept, so that a playback can be held against it.

#include <vector>

#include "client_harness.h"
#include "core/config.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_proxy.h"
#include "game/game_server.h"

static const float PLAY_DT = 1.0f / 90.0f;

// Moves past a replay header, also one whose attempt never ended: six
// integers, four strings, six integers.
static inline void demo_skip_header(fs_file fp)
{
    fs_seek(fp, 24, SEEK_SET);
    for (int k = 0; k < 4; k++)
        while (fs_getc(fp) > 0)
            ;
    fs_seek(fp, 24, SEEK_CUR);
}

struct live_attempt
{
    std::vector<client_snap> snaps; // after the start of play, then after each update
    int status = STATUS_NONE;       // the status the attempt ended with
    int end    = 0;                 // the update that reported it
    int coins  = 0;
    int clock  = 0;                 // hundredths, as the client shows them
};

// The start of play: the view commands of the fly-in's end and an end of
// update, recorded as the first update.
static inline void play_start(void)
{
    game_command cmd;

    game_set_fly(0.0f, nullptr);
    memset(&cmd, 0, sizeof (cmd));
    cmd.type = CMD_END_OF_UPDATE;
    game_proxy_enq(&cmd);
    game_client_step(demo_file());
}

// After a started recording: the fly-in (not recorded), play with the given
// tilt until the server reports a result or `limit` updates passed, the
// result written into the header, then `after` more recorded updates.
// With open_goal the goal opens once `goal` coins are collected, as the
// progress logic does.
static inline live_attempt play_attempt(int x, int z, int limit, int after,
                                        int goal = 0, bool open_goal = false)
{
    live_attempt a;

    for (int n = 0; n < 180; n++)
    {
        game_set_fly(1.0f - (float) n / 180.0f, nullptr);
        game_client_step(nullptr);
    }

    play_start();
    a.snaps.push_back(snap_client());

    game_set_x(x);
    game_set_z(z);

    bool opened = false;

    for (int n = 1; n <= limit && (a.end == 0 || n <= a.end + after); n++)
    {
        game_server_step(PLAY_DT);
        game_client_step(demo_file());
        a.snaps.push_back(snap_client());

        if (a.end == 0 && curr_status() != STATUS_NONE)
        {
            a.end    = n;
            a.status = curr_status();
            a.coins  = curr_coins();
            a.clock  = curr_clock();
            demo_play_stat(a.status, a.coins, a.clock);
        }
        else if (a.end == 0 && open_goal && !opened && goal > 0 && curr_coins() >= goal)
        {
            game_set_goal();
            opened = true;
        }
    }
    return a;
}

#endif
