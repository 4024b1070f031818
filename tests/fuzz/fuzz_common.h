#ifndef FUZZ_COMMON_H
#define FUZZ_COMMON_H

// What every fuzz target shares: a private scratch folder mounted as the
// game's write directory and search path, and a way to put one input there
// as a file that the game then opens through the virtual file system.

#include <stddef.h>
#include <stdint.h>

// Starts the virtual file system over a fresh scratch folder; every
// target's LLVMFuzzerInitialize (defined once, in fuzz_common.cpp) calls it. Returns the
// folder's host path.
const char *fuzz_setup(const char *argv0);

// Writes the input as the file name inside the scratch folder (host I/O,
// so that only the game's readers see it through the file system).
void fuzz_put_file(const char *name, const uint8_t *data, size_t size);

// Host path of a name inside the scratch folder, in a static buffer.
const char *fuzz_host_path(const char *name);

#endif
