#ifndef DATA_FILES_H
#define DATA_FILES_H

// The files the build put in a folder of the data directory, for tests
// that check every shipped file of a kind.

#include <string>
#include <vector>

// The names (without the folder) of the files in the host folder dir
// whose names end in suffix, sorted; empty when the folder is missing.
std::vector<std::string> data_files(const std::string &dir, const char *suffix);

#endif
