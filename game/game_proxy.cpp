#include <stdlib.h>

#include "core/queue.h"
#include "game/game_proxy.h"

// Heap copies of game_command records, oldest first; made with the first
// command of the run and never destroyed.
static queue *cmd_queue;

void game_proxy_enq(const game_command *cmd)
{
    if (cmd_queue == nullptr && (cmd_queue = queue_new()) == nullptr)
        return;

    game_command *copy = (game_command *) malloc(sizeof (game_command));

    if (copy == nullptr)
        return;

    *copy = *cmd;
    queue_enq(cmd_queue, copy);
}

game_command *game_proxy_deq(void)
{
    if (cmd_queue == nullptr)
        return nullptr;

    return (game_command *) queue_deq(cmd_queue);
}

// The queue owns what it holds, so a discarded command takes its string
// with it; otherwise every level load would leak the names still queued.
void game_proxy_clr(void)
{
    game_command *cmd;

    while ((cmd = game_proxy_deq()) != nullptr)
    {
        cmd_free(cmd);
        free(cmd);
    }
}
