#ifndef COREIO_FILES_H
#define COREIO_FILES_H

// Scratch files for the record I/O and command stream tests: a private host
// directory that is both the write directory and the front of the search
// path, so a test can lay down exact bytes and read them back through the
// virtual file system, or the other way round.

#include <initializer_list>
#include <string>

#include "core/fs.h"

// Starts the file system over a new scratch directory; false on failure.
bool coreio_scratch_open(void);
void coreio_scratch_close(void);

// Host-side access to a scratch file, bypassing fs.
void        coreio_put_bytes(const char *name, const std::string &bytes);
std::string coreio_get_bytes(const char *name);

// Byte values written out as a string: coreio_bytes({0x07, 0x04, 0x00}).
std::string coreio_bytes(std::initializer_list<int> values);

// Opens a scratch file for reading through fs, holding exactly these bytes.
fs_file coreio_open_bytes(const char *name, const std::string &bytes);

#endif
