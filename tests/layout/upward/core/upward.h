// A core header that reaches up into the game: the include check must
// refuse it.
#include "core/fs.h"
#include "game/game_server.h"
