#ifndef LEVEL_WALK_H
#define LEVEL_WALK_H

#include "core/solid.h"

// Checks every index and string of a loaded level as its users reach them;
// aborts (a finding) at the first one that points outside the record.
void level_walk(const sol_file *fp);

// The same for the text area and the dictionary alone.
void level_walk_dict(const sol_file *fp);

// A refused level must come back empty.
void level_expect_empty(const sol_file *fp);

#endif
