#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "game/game_proxy.h"

#define QUEUE_MIN 64                // records the queue first makes room for

// The queued records, oldest first, in a ring that grows when it is full
// and is never given back: at ninety updates a second the queue makes no
// allocation once it has room for one update.
static struct
{
    game_command *v;                // the ring, cap records
    int cap;
    int head;                       // index of the oldest record
    int count;                      // records queued
    game_command taken;             // the record game_proxy_deq hands out
} q;

static int queue_grow(void)
{
    if (q.cap > INT_MAX / 2)
        return 0;

    const int cap = q.cap ? q.cap * 2 : QUEUE_MIN;

    game_command *v = (game_command *) malloc((size_t) cap * sizeof (game_command));

    if (v == nullptr)
        return 0;

    // Unwrapped into the new ring, oldest first.
    for (int i = 0; i < q.count; i++)
        v[i] = q.v[(q.head + i) % q.cap];

    free(q.v);
    q.v    = v;
    q.cap  = cap;
    q.head = 0;
    return 1;
}

void game_proxy_enq(const game_command *cmd)
{
    if (q.count == q.cap && !queue_grow())
        return;

    int tail = q.head + q.count;

    if (tail >= q.cap)
        tail -= q.cap;

    q.v[tail] = *cmd;
    q.count++;
}

game_command *game_proxy_deq(void)
{
    if (q.count == 0)
        return nullptr;

    q.taken = q.v[q.head];

    if (++q.head == q.cap)
        q.head = 0;
    q.count--;

    return &q.taken;
}

// The queue owns what it holds, so a discarded command takes its string
// with it; otherwise every level load would leak the names still queued.
void game_proxy_clr(void)
{
    game_command *cmd;

    while ((cmd = game_proxy_deq()) != nullptr)
        cmd_free(cmd);
}

void game_proxy_enq_type(int type)
{
    game_command cmd;

    memset(&cmd, 0, sizeof (cmd));
    cmd.type = type;
    game_proxy_enq(&cmd);
}
