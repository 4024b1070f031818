/*
 * Commands are pushed into the queue, taken back out and compared word by word, covering order,
 * copying and clearing. The tests share one queue, so each drains or clears what it put in, and
 * the empty-queue test relies on that.
 */
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "game/game_proxy.h"

static game_command make(int type, int i)
{
    game_command cmd;

    // The integer writes below may not cover a whole word, since a word can also hold a pointer;
    // zeroing first leaves no stray bytes.
    memset(&cmd, 0, sizeof (cmd));
    cmd.type = type;
    // With i = 7 the words run 70, 71, 72 and on, so a swapped word shows up.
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
        // The caller owns a dequeued command; these carry only integers, so freeing the struct is
        // enough.
        free(cmd);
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
    // Compares addresses, not text: the queue hands back the same string.
    EXPECT_EQ(out->w[0].s, name);
    EXPECT_EQ(out->w[1].f, 0.25f);
    for (int n = 2; n < CMD_WORDS; n++)
        EXPECT_EQ(out->w[n].i, n);

    // The name goes first, as it is reached through the struct.
    cmd_free(out);
    free(out);
}

// Under the leak checker this also shows that discarded names are freed.
TEST(GameProxy, ClearDiscardsCommandsWithTheirNamesAndQueueStaysUsable)
{
    game_command cmd = make(CMD_SOUND, 0);

    cmd.w[0].s = strdup("snd/bump.ogg");
    game_proxy_enq(&cmd);

    // Reusing cmd drops this test's pointer to the first name, leaving the queue to release it.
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
    free(out);
    EXPECT_EQ(game_proxy_deq(), nullptr);
}
