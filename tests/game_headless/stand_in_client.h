#ifndef STAND_IN_CLIENT_H
#define STAND_IN_CLIENT_H

// A client for the rules of a game without a window, in place of the
// game's own (game_client_install): it loads nothing, takes every queued
// command as the game's client does, writing it to the replay being
// recorded, applies none, and shows the coins and the clock it is given.

#include "core/cmd.h"
#include "game/demo.h"
#include "game/game_proxy.h"

struct stand_in_record
{
    int refuse;                     // 1: every level fails to load
    int loads;                      // levels it was given
    int steps;                      // times it took the queue
    int commands;                   // commands it took
    int ends;                       // of them, ends of update
    int coins;                      // what it shows
    int clock;                      // hundredths
};

static stand_in_record stand_in;

static inline int stand_in_init(const char *path)
{
    stand_in.loads++;
    return path && !stand_in.refuse;
}

static inline void stand_in_step(fs_file fh)
{
    game_command *cmd;

    stand_in.steps++;
    while ((cmd = game_proxy_deq()))
    {
        if (fh)
            cmd_put(fh, cmd);
        stand_in.commands++;
        stand_in.ends += cmd->type == CMD_END_OF_UPDATE;
        cmd_free(cmd);
    }
}

static inline int stand_in_coins(void) { return stand_in.coins; }
static inline int stand_in_clock(void) { return stand_in.clock; }

// Installs a fresh stand-in.
static inline void stand_in_install(void)
{
    static const demo_client_funcs funcs = {
        stand_in_init, stand_in_step, stand_in_coins, stand_in_clock,
    };

    stand_in = stand_in_record();
    demo_client_func(&funcs);
}

#endif
