#ifndef SERVER_HARNESS_H
#define SERVER_HARNESS_H

// Drives the game server as the play screen does and reads back what it
// queued: fixture levels from the level builder, updates of 1/90 s, and the
// commands of each update as plain records.

#include <math.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cmd.h"
#include "core/config.h"
#include "core/fs.h"
#include "core/solid.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "support/scratch.h"

static const float DT = 1.0f / 90.0f;

// One command taken from the queue; its string, if any, copied out.
struct sent
{
    int type;
    cmd_word w[CMD_WORDS];
    std::string s;

    float f(int i) const { return w[i].f; }
    int   i(int i) const { return w[i].i; }
};

typedef std::vector<sent> update;

// Starts the file system on the built fixture levels and a scratch write
// directory, and the settings at their defaults.
static inline void harness_init(void)
{
    const char *scratch = scratch_case_dir().c_str();

    ASSERT_TRUE(fs_init("test_game"));
    ASSERT_TRUE(fs_add_path(TEST_FIXTURE_DIR));
    ASSERT_TRUE(fs_set_write_dir(scratch));
    ASSERT_TRUE(fs_add_path(scratch));
    config_init();
}

// Takes every queued command out; when fh is given, each is also written to
// it as the client writes a replay.
static inline update harness_drain(fs_file fh = nullptr)
{
    update out;
    game_command *cmd;

    while ((cmd = game_proxy_deq()) != nullptr)
    {
        sent s;

        s.type = cmd->type;
        for (int i = 0; i < CMD_WORDS; i++)
            s.w[i] = cmd->w[i];

        if (fh)
            cmd_put(fh, cmd);

        if ((cmd->type == CMD_SOUND || cmd->type == CMD_MAP) && cmd->w[0].s)
        {
            s.s = cmd->w[0].s;
            s.w[0].s = nullptr;
        }
        cmd_free(cmd);
        out.push_back(s);
    }
    return out;
}

static inline update harness_step(fs_file fh = nullptr)
{
    game_server_step(DT);
    return harness_drain(fh);
}

static inline std::vector<int> harness_types(const update &u)
{
    std::vector<int> t;

    for (const sent &s : u)
        t.push_back(s.type);
    return t;
}

static inline const sent *harness_find(const update &u, int type)
{
    for (const sent &s : u)
        if (s.type == type)
            return &s;
    return nullptr;
}

static inline const sent *harness_sound(const update &u, const char *name)
{
    for (const sent &s : u)
        if (s.type == CMD_SOUND && s.s == name)
            return &s;
    return nullptr;
}

// One letter per command, sounds told apart by what they mean, so that the
// order of an update can be matched against a pattern.
static inline std::string harness_letters(const update &u)
{
    std::string l;

    for (const sent &s : u)
    {
        switch (s.type)
        {
        case CMD_TILT_AXES:       l += 'A'; break;
        case CMD_TILT_ANGLES:     l += 'a'; break;
        case CMD_BALL_RADIUS:     l += 'R'; break;
        case CMD_STEP_SIMULATION: l += 'S'; break;
        case CMD_BODY_TIME:       l += 'T'; break;
        case CMD_BODY_PATH:       l += 'P'; break;
        case CMD_PATH_FLAG:       l += 'F'; break;
        case CMD_SWCH_ENTER:      l += 'N'; break;
        case CMD_SWCH_TOGGLE:     l += 'O'; break;
        case CMD_SWCH_EXIT:       l += 'X'; break;
        case CMD_BALL_POSITION:   l += '1'; break;
        case CMD_BALL_BASIS:      l += '2'; break;
        case CMD_BALL_PEND_BASIS: l += '3'; break;
        case CMD_VIEW_POSITION:   l += '4'; break;
        case CMD_VIEW_CENTER:     l += '5'; break;
        case CMD_VIEW_BASIS:      l += '6'; break;
        case CMD_TIMER:           l += 't'; break;
        case CMD_PICK_ITEM:       l += 'i'; break;
        case CMD_COINS:           l += 'c'; break;
        case CMD_JUMP_ENTER:      l += 'J'; break;
        case CMD_JUMP_EXIT:       l += 'j'; break;
        case CMD_STATUS:          l += 's'; break;
        case CMD_END_OF_UPDATE:   l += 'E'; break;
        case CMD_GOAL_OPEN:       l += 'G'; break;
        case CMD_SOUND:
            if (s.s.compare(0, 8, "snd/bump") == 0)
                l += 'b';
            else if (s.s == "snd/grow.ogg" || s.s == "snd/shrink.ogg")
                l += 'g';
            else if (s.s == "snd/coin.ogg")
                l += 'o';
            else if (s.s == "snd/switch.ogg")
                l += 'w';
            else if (s.s == "snd/jump.ogg")
                l += 'u';
            else if (s.s == "snd/goal.ogg" || s.s == "snd/time.ogg" || s.s == "snd/fall.ogg")
                l += 'e';
            else
                l += '?';
            break;
        default:
            l += '?';
            break;
        }
    }
    return l;
}

// The fixed order of one server update: tilt; size change; the physics'
// commands, with at least one step when it runs (not during a jump); bump;
// ball; view; clock; item; switches; jump; end sound; status; end. What a
// screen queues between updates is not part of it.
static inline bool harness_in_order(const update &u)
{
    const std::string l = harness_letters(u);
    size_t i = 0;

    auto eat = [&](const char *s)
    {
        const size_t n = strlen(s);
        if (l.compare(i, n, s) != 0)
            return false;
        i += n;
        return true;
    };
    auto any = [&](const char *set)
    {
        while (i < l.size() && strchr(set, l[i]))
            i++;
    };

    if (!eat("Aa"))
        return false;
    eat("R");
    if (eat("S"))
        any("STPFO");
    eat("b");
    if (!eat("123") || !eat("456"))
        return false;
    eat("t");
    if (eat("i"))
    {
        eat("g");
        eat("c");
        if (!eat("o"))
            return false;
    }
    any("NOXF");
    eat("w");
    if (!eat("uJ"))
        eat("j");
    eat("e");
    eat("s");
    return eat("E") && i == l.size();
}

// Every float word a command carries is a number: no NaN or infinity ever
// reaches the client's camera, tilt or ball.
static inline bool harness_finite(const update &u)
{
    for (const sent &s : u)
    {
        int first = 0, count = 0;

        switch (s.type)
        {
        case CMD_TIMER: case CMD_BALL_RADIUS: case CMD_STEP_SIMULATION:
            count = 1; break;
        case CMD_TILT_ANGLES:
            count = 2; break;
        case CMD_BALL_POSITION: case CMD_VIEW_POSITION: case CMD_VIEW_CENTER:
        case CMD_MAKE_ITEM:
            count = 3; break;
        case CMD_BALL_BASIS: case CMD_BALL_PEND_BASIS: case CMD_VIEW_BASIS:
        case CMD_TILT_AXES:
            count = 6; break;
        case CMD_SOUND: case CMD_BODY_TIME:
            first = 1; count = 1; break;
        }
        for (int i = first; i < first + count; i++)
            if (!std::isfinite(s.w[i].f))
                return false;
    }
    return true;
}

#endif
