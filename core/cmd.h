#ifndef CMD_H
#define CMD_H

// The command stream: everything the game server tells the game client, one
// game_command at a time. The physics and the server make commands, the
// command queue carries them, the client applies them, and a replay file is
// the same stream written with cmd_put and read back with cmd_get.

#include <stdint.h>

#include "core/fs.h"

// The codes are stored in replay files: never renumber them.
enum
{
    CMD_NONE = 0,               // no command; what cmd_get gives for an unknown type
    CMD_END_OF_UPDATE,          // 1: end of one server update
    CMD_MAKE_BALL,              // 2: add a ball; it becomes the current ball
    CMD_MAKE_ITEM,              // 3: w[0..2].f position, w[3].i ITEM_* type, w[4].i value
    CMD_PICK_ITEM,              // 4: w[0].i item index
    CMD_TILT_ANGLES,            // 5: w[0].f x-axis angle, w[1].f z-axis angle (degrees)
    CMD_SOUND,                  // 6: w[0].s file name (heap), w[1].f volume
    CMD_TIMER,                  // 7: w[0].f level clock (seconds)
    CMD_STATUS,                 // 8: w[0].i game status
    CMD_COINS,                  // 9: w[0].i coins collected
    CMD_JUMP_ENTER,             // 10: a jump started
    CMD_JUMP_EXIT,              // 11: the ball left the jump zone
    CMD_BODY_PATH,              // 12: w[0].i body, w[1].i path node
    CMD_BODY_TIME,              // 13: w[0].i body, w[1].f seconds on the segment
    CMD_GOAL_OPEN,              // 14: the goal is open
    CMD_SWCH_ENTER,             // 15: w[0].i switch
    CMD_SWCH_TOGGLE,            // 16: w[0].i switch
    CMD_SWCH_EXIT,              // 17: w[0].i switch
    CMD_UPDATES_PER_SECOND,     // 18: w[0].i server updates per second
    CMD_BALL_RADIUS,            // 19: w[0].f current ball's radius
    CMD_CLEAR_ITEMS,            // 20: remove all items
    CMD_CLEAR_BALLS,            // 21: remove all balls
    CMD_BALL_POSITION,          // 22: w[0..2].f current ball's centre
    CMD_BALL_BASIS,             // 23: w[0..2].f e0, w[3..5].f e1 (e2 = e0 x e1)
    CMD_BALL_PEND_BASIS,        // 24: w[0..2].f E0, w[3..5].f E1
    CMD_VIEW_POSITION,          // 25: w[0..2].f camera position
    CMD_VIEW_CENTER,            // 26: w[0..2].f point the camera looks at
    CMD_VIEW_BASIS,             // 27: w[0..2].f e0, w[3..5].f e1
    CMD_CURRENT_BALL,           // 28: w[0].i ball index
    CMD_PATH_FLAG,              // 29: w[0].i path node, w[1].i motion flag
    CMD_STEP_SIMULATION,        // 30: w[0].f seconds to advance moving bodies
    CMD_MAP,                    // 31: w[0].s level file name (heap), w[1].i major, w[2].i minor
    CMD_TILT_AXES,              // 32: w[0..2].f x axis, w[3..5].f z axis

    CMD_MAX                     // one past the last known code
};

#define CMD_WORDS    6          // payload words of a command
#define CMD_NAME_MAX 255        // characters cmd_get keeps of a string

// One payload word. A string word points to a NUL-terminated heap string that
// belongs to whoever consumes the command (the client frees it).
union cmd_word
{
    int32_t i;
    float   f;
    char   *s;
};

// Payload word n of a type's layout (numbered from 1) is w[n - 1]. Words a
// type does not use carry no meaning. Plain data: copy by assignment.
struct game_command
{
    int32_t  type;              // CMD_* code
    cmd_word w[CMD_WORDS];
};

// One owner for command strings: whoever holds a command last (the queue
// when it discards one, the client after applying it, a test, a replay
// reader) releases what it carries with cmd_free. It frees the string of a
// CMD_SOUND or CMD_MAP and leaves the word null, so a second call does
// nothing; the record itself stays the caller's. Commands of other types
// own nothing.
void cmd_free(game_command *cmd);

int  cmd_put(fs_file fh, const game_command *cmd);
int  cmd_get(fs_file fh, game_command *cmd);
void cmd_get_CMD_MAP(fs_file fh, game_command *cmd);

#endif
