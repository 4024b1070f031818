#ifndef SOLC_H
#define SOLC_H

// The level builder: compiles a level source (a small text format described
// in tools/solc/README.md) into a level record ready for sol_stor. Used by
// the solc program, which makes the game's levels and models, and by tests
// and benchmarks that want levels of their own.

#include "core/solid.h"

#define SOLC_ERROR_MAX 256          // bytes of an error text

// Compiles the source `text`, named `name` in error texts, into the empty
// record fp. Returns 1, or 0 with fp left empty and "name:line: message" in
// err (of SOLC_ERROR_MAX bytes).
int solc_compile(sol_file *fp, const char *text, const char *name, char *err);

// The same for a source file on the host.
int solc_compile_file(sol_file *fp, const char *path, char *err);

#endif
