#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "game/game_proxy.h"

static game_command make(int type, int i)
{
    game_command cmd;

    memset(&cmd, 0, sizeof (cmd));
    cmd.type = type;
    for (int n = 0; n < CMD_WORDS; n++)
        cmd.w[n].i = i * 10 + n;
    return cmd;
}

TEST(GameProxy, EmptyBeforeAnyCommand)
{
    EXPECT_EQ(game_proxy_deq(), nullptr);
    game_proxy_clr();
    EXPECT_EQ(game_proxy_deq(), nullptr);
}

TEST(GameProxy, CommandsComeOutInTheOrderTheyWentIn)
{
    const int types[] = { 7, 5, 1 };

    for (int t : types)
    {
        game_command cmd = make(t, t);
        game_proxy_enq(&cmd);
    }

    for (int t : types)
    {
        game_command *cmd = game_proxy_deq();

        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->type, t);
        for (int n = 0; n < CMD_WORDS; n++)
            EXPECT_EQ(cmd->w[n].i, t * 10 + n);
    }
    EXPECT_EQ(game_proxy_deq(), nullptr);
}

// Every word is copied whole: a string pointer survives on a 64-bit host.
TEST(GameProxy, QueuedCopyKeepsEveryWordAndIgnoresLaterChanges)
{
    char *name = strdup("snd/coin.ogg");
    game_command cmd = make(CMD_SOUND, 0);

    cmd.w[0].s = name;
    cmd.w[1].f = 0.25f;
    game_proxy_enq(&cmd);

    cmd.type   = CMD_TIMER;
    cmd.w[0].s = nullptr;
    cmd.w[1].f = 9.0f;

    game_command *out = game_proxy_deq();

    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, CMD_SOUND);
    EXPECT_EQ(out->w[0].s, name);
    EXPECT_EQ(out->w[1].f, 0.25f);
    for (int n = 2; n < CMD_WORDS; n++)
        EXPECT_EQ(out->w[n].i, n);

    cmd_free(out);
}

// Under the leak checker this also shows that discarded names are freed.
TEST(GameProxy, ClearDiscardsCommandsWithTheirNamesAndQueueStaysUsable)
{
    game_command cmd = make(CMD_SOUND, 0);

    cmd.w[0].s = strdup("snd/bump.ogg");
    game_proxy_enq(&cmd);

    cmd = make(CMD_MAP, 0);
    cmd.w[0].s = strdup("map/level.sol");
    game_proxy_enq(&cmd);

    cmd = make(CMD_END_OF_UPDATE, 0);
    game_proxy_enq(&cmd);

    game_proxy_clr();
    EXPECT_EQ(game_proxy_deq(), nullptr);

    cmd = make(CMD_COINS, 3);
    game_proxy_enq(&cmd);

    game_command *out = game_proxy_deq();

    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, CMD_COINS);
    EXPECT_EQ(game_proxy_deq(), nullptr);
}

// The queue keeps its records in a ring that wraps and grows: taking some
// out and putting many more in keeps the order, and a record taken stays as
// it was while others are queued.
TEST(GameProxy, OrderHoldsAcrossWrapAndGrowth)
{
    int in = 0, out = 0;
    auto put = [&in](int n) { for (int k = 0; k < n; k++, in++) { game_command c = make(CMD_TIMER, in); game_proxy_enq(&c); } };
    auto take = [&out](int n)
    {
        for (int k = 0; k < n; k++, out++)
        {
            game_command *c = game_proxy_deq();
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(c->w[0].i, out * 10) << "record " << out;
        }
    };

    put(50);
    take(30);
    put(40);
    take(10);

    game_command *held = game_proxy_deq();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->w[0].i, out * 10);
    out++;

    put(1000);
    EXPECT_EQ(held->w[0].i, (out - 1) * 10);

    take(in - out);
    EXPECT_EQ(game_proxy_deq(), nullptr);
}
