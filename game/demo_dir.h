#ifndef DEMO_DIR_H
#define DEMO_DIR_H

// Replay names and the replay folder: a replay is known by its name, the
// file "Replays/" name ".tlr" in the user directory. Saving a replay renames
// the one of the last attempt; the replay-name screen proposes a default
// name made from a pattern; the replay list and the title's attract mode
// list the folder.

#include "core/array.h"

struct replay_record;

// The longest name a replay may be saved under, so that its file name
// (name and ".tlr") stays within the host's limit of 255 bytes.
#define DEMO_SAVE_NAME_MAX 251

int demo_exists(const char *name);
int demo_saved(void);

// demo_saved: 1 when the latest attempt has a replay that can be saved.
// demo_rename renames that replay, once its recording has stopped, to
// name, replacing a replay of that name: 1 when it was renamed. Names that
// could reach outside the replay folder, empty names and "Last" itself are
// refused, and so is a "Last" replay of an earlier attempt.
int demo_rename(const char *name);

// The default name for a replay of level level of set set (either may be
// null) from pattern: "%s" the set, "%l" the level, "%%" a percent sign,
// and a number "_01" to "_99" that no replay has taken yet. Characters that
// would make the name a path become "_". Null for a null pattern; the
// result lives in a static buffer until the next call.
const char *demo_format_name(const char *pattern, const char *set, const char *level);

// The replays of the folder: dir_item records whose data is the replay's
// header (a replay_record owned by the listing). Never null.
array *demo_dir_scan(void);
void   demo_dir_free(array *items);

// The header of replay i of a listing, null outside it.
const replay_record *demo_dir_replay(array *items, int i);

#endif
