#ifndef LEVEL_RECORDS_H
#define LEVEL_RECORDS_H

// Small level records made in memory for tests: one unit cube standing on
// the origin with one of every other element, so that a test can store it,
// load it back, or break one field and see the loader refuse it.

#include <string>

#include "core/solid.h"

// Fills an empty record with the cube level. Free it with sol_free.
void level_make_cube(sol_file *fp);

// Starts the virtual file system with its search path and write directory
// on the case's scratch folder (scratch.h) the first time a case asks;
// returns its host path, or null when that fails.
const char *level_scratch_dir(void);

// The whole content of a file in the scratch directory; empty when missing.
std::string level_read_bytes(const char *dir, const char *name);
void        level_write_bytes(const char *dir, const char *name, const std::string &bytes);

#endif
