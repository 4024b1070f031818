#ifndef COREFS_FILES_H
#define COREFS_FILES_H

// Fixtures for tests of the file system: host files, named pipes, and small
// ".zip" archives built byte by byte. Scratch folders come from scratch.h.

#include <string>
#include <vector>

#include "support/scratch.h"

// One member of a test archive. A stored member is written as it is; a
// deflated one is wrapped in a valid deflate stream of stored blocks; a
// corrupt one claims deflate but holds bytes no inflater accepts.
enum zip_method
{
    ZIP_STORED,
    ZIP_DEFLATED,
    ZIP_CORRUPT
};

struct zip_member
{
    std::string name;
    std::string data;
    zip_method  method;
};

void        write_host_file(const std::string &path, const std::string &data);
std::string read_host_file(const std::string &path);
bool        host_file_exists(const std::string &path);
void        make_host_dir(const std::string &path);

// A named pipe at path that already holds bytes: PhysicsFS can read it but
// cannot tell or move its position. Returns the writing end, or -1; close it
// once the reader is open, so that the reader meets the end after the bytes.
int make_host_pipe(const std::string &path, const std::string &bytes);

void write_zip(const std::string &path, const std::vector<zip_member> &members);

#endif
