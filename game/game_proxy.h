#ifndef GAME_PROXY_H
#define GAME_PROXY_H

// The command queue: the one link between the game server and the game
// client. The server, the physics (through its command hook), replay
// playback and a few screens queue commands; the client takes them out in
// the order they went in.

#include "core/cmd.h"

// Queues a copy of *cmd; the caller keeps its record and may reuse it at
// once. The string of a CMD_SOUND or CMD_MAP travels with the copy. Has the
// physics command hook's signature, so the server installs it there.
void game_proxy_enq(const game_command *cmd);

// The oldest command, removed from the queue, or null when it is empty. The
// record is the queue's and stays valid until the next game_proxy_deq (or
// game_proxy_clr); the string it carries is the caller's, who frees it
// with cmd_free.
game_command *game_proxy_deq(void);

// Discards every queued command with the string it carries.
void game_proxy_clr(void);

// Queues a command of type that carries nothing more (the goal opened, an
// end of update).
void game_proxy_enq_type(int type);

#endif
