#ifndef SCRATCH_H
#define SCRATCH_H

// Scratch folders for the tests. Every folder made here while a test case
// runs is removed, with all it holds, when that case ends; so all the cases
// of a test program can run in one process, in any order, and none leaves
// anything behind. Folders made outside a case go when the program ends.

#include <string>

// A new empty folder under the system's temporary folder, or under parent.
std::string scratch_dir(void);
std::string scratch_dir_in(const std::string &parent);

// The running case's own scratch folder: made on first use, the same folder
// for the rest of the case.
const std::string &scratch_case_dir(void);

// Starts the virtual file system afresh (whatever an earlier case left
// mounted) with the case's scratch folder as the write directory and the
// front of the search path. Returns the folder's host path, or the empty
// text when that fails.
std::string scratch_fs_open(void);

#endif
