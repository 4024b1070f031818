#ifndef LOGIC_LEVEL_H
#define LOGIC_LEVEL_H

// A level file for the fuzz targets of sets, score files and replays: the
// smallest level the game client holds (one vertex, one ball), written
// under name in the scratch folder, with a dictionary of key and value
// pairs (nulls end the list).

void fuzz_store_level(const char *name, const char *const *dict);

#endif
