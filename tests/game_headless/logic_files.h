#ifndef LOGIC_FILES_H
#define LOGIC_FILES_H

// Files for the tests of levels, sets, scores and replays: a fresh scratch
// directory per test that is the write directory and the front of the
// search path, level files with a dictionary of the test's choosing, and
// host-side access to every file, so that a test can lay down a set list,
// set files and score files and read back what the game wrote.

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "core/solid.h"
#include "game/set.h"
#include "support/corefs_files.h"
#include "support/level_build.h"
#include "support/level_records.h"
#include "support/scratch.h"

class LogicFiles : public ::testing::Test
{
protected:
    std::string dir;

    void SetUp() override
    {
        dir = scratch_fs_open();
        ASSERT_FALSE(dir.empty());
        config_init();
    }

    void TearDown() override
    {
        set_quit();
        fs_quit();
    }

    std::string host(const std::string &name) const
    {
        return dir + "/" + name;
    }

    void put(const std::string &name, const std::string &text)
    {
        std::string path = host(name);

        make_host_dir(path.substr(0, path.rfind('/')));
        write_host_file(path, text);
    }

    std::string get(const std::string &name) const
    {
        return read_host_file(host(name));
    }

    bool exists(const std::string &name) const
    {
        return host_file_exists(host(name));
    }

    // The test cube level with the given dictionary in place of its own.
    void put_level(const std::string &name, const level_dict &dict)
    {
        sol_file fp;

        level_make_cube(&fp);
        level_set_dict(&fp, dict);

        std::string path = host(name);
        make_host_dir(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(sol_stor(&fp, name.c_str())) << name;
        sol_free(&fp);
    }
};

#endif
