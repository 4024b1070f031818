#ifndef DATA_OVERLAY_H
#define DATA_OVERLAY_H

// A folder of the scratch directory mounted in front of the game's data,
// for test files that take the place of shipped ones (the scratch
// directory itself comes after the data on the search path).

#include <filesystem>
#include <fstream>
#include <string>

#include "core/fs.h"
#include "support/render_gl.h"

inline std::string overlay_mounted;  // host path of the folder mounted, empty before

// Writes text as the file name of the search path, in front of the data.
inline void overlay_write(const std::string &name, const std::string &text)
{
    std::string dir = render_scratch() + "/overlay";

    if (overlay_mounted != dir)
    {
        std::filesystem::create_directories(dir);
        fs_add_path(dir.c_str());
        overlay_mounted = dir;
    }

    std::filesystem::path path = dir + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

#endif
