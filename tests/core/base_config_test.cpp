/*
 * Checks which directories config_paths picks for reading and writing, and in what order they are
 * searched. A scenario lays out files under base, puts its instructions in env and calls run(),
 * which starts this same program there with only the child test selected. The child sets up its
 * paths, does the requested write and reads, and prints the results, which run() parses into a map
 * for the expectations. Files and env must be in place before run().
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/base_config.h"
#include "core/fs.h"
#include "support/corefs_files.h"

// The user and default data directories sit beside the program itself, so
// each scenario runs a hard link of this test program placed in a scratch
// base directory. The child reports what it sees as "@key=value" lines.

TEST(BaseConfigChild, DISABLED_Report)
{
    // The child takes its orders from the environment: a data directory argument, a
    // comma-separated list of names to read and one name to write. An unset variable skips its
    // part.
    const char *arg    = getenv("COREFS_DATA_ARG");
    const char *reads  = getenv("COREFS_READ");
    const char *writes = getenv("COREFS_WRITE");

    ASSERT_TRUE(fs_init("child"));
    config_paths(arg && arg[0] ? arg : NULL);

    printf("@write=%s\n", fs_get_write_dir() ? fs_get_write_dir() : "<none>");

    // The write comes before the reads, so one run can show whether a file just written is found
    // again.
    if (writes)
    {
        fs_file fh = fs_open(writes, "w");
        if (fh)
        {
            fs_puts("written", fh);
            fs_close(fh);
        }
    }

    std::istringstream names(reads ? reads : "");
    for (std::string name; std::getline(names, name, ','); )
    {
        int   size = 0;
        char *data = (char *) fs_load(name.c_str(), &size);

        // The size bounds the string, as the loaded data is not taken to end in a NUL.
        printf("@%s=%s\n", name.c_str(), data ? std::string(data, size).c_str() : "<none>");
        free(data);
    }
}

// env is kept between runs, so a test can call run() several times and change one setting at a
// time.
class BaseConfig : public ::testing::Test
{
protected:
    std::string base;
    std::map<std::string, std::string> env;

    void SetUp() override
    {
        // A hard link works only within one file system; in a scratch directory on another,
        // place() has to copy the whole program.
        place(scratch_dir_in(TEST_BINARY_DIR));
    }

    void place(const std::string &dir)
    {
        base = dir;
        std::error_code ec;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        ASSERT_FALSE(ec);
        // Through a hard link or a copy, /proc/self/exe of the child names the file in base. A
        // symbolic link would resolve to the original program and its directory.
        if (link(self.c_str(), (base + "/game").c_str()) != 0)
            std::filesystem::copy_file(self, base + "/game");
    }

    std::map<std::string, std::string> run()
    {
        // The variable is removed first, so that a value set in the tester's own shell cannot
        // reach the child; a test that wants it adds it back through env. The values stand in
        // single quotes and must not contain one.
        std::string cmd = "cd '" + base + "' && env -u TILTORAMA_DATA";

        for (const auto &kv : env)
            cmd += " " + kv.first + "='" + kv.second + "'";
        cmd += " ./game --gtest_also_run_disabled_tests"
               " --gtest_filter=BaseConfigChild.DISABLED_Report 2>&1";

        std::map<std::string, std::string> seen;
        std::string all;
        FILE *fp = popen(cmd.c_str(), "r");
        char  line[4096];

        while (fp && fgets(line, sizeof (line), fp))
        {
            all += line;
            // Skips the output of the test framework, which shares the stream with the report.
            if (line[0] == '@' && strchr(line, '='))
            {
                std::string s(line + 1);
                s.erase(s.find_last_not_of('\n') + 1);
                // Split at the first '=', so a value may contain more of them: "@w=written" gives
                // seen["w"] = "written".
                seen[s.substr(0, s.find('='))] = s.substr(s.find('=') + 1);
            }
        }
        // Fails when the child could not be started or any check inside it failed, and then shows
        // its whole output. ASSERT cannot be used here because the function returns a value.
        EXPECT_EQ(fp ? pclose(fp) : -1, 0) << all;
        return seen;
    }
};

TEST_F(BaseConfig, FirstStartMakesTheUserDirectoryAndWritesThere)
{
    make_host_dir(base + "/data");
    write_host_file(base + "/data/d", "data");
    env["COREFS_READ"]  = "d,w";
    env["COREFS_WRITE"] = "w";

    auto seen = run();
    // No .tiltorama exists beforehand, so finding the file there proves that the child made the
    // directory.
    EXPECT_EQ(seen["write"], base + "/.tiltorama");
    EXPECT_EQ(seen["d"], "data");
    EXPECT_EQ(seen["w"], "written");
    EXPECT_EQ(read_host_file(base + "/.tiltorama/w"), "written");
}

TEST_F(BaseConfig, UserFilesAndArchivesComeBeforeData)
{
    make_host_dir(base + "/data");
    make_host_dir(base + "/.tiltorama");
    write_host_file(base + "/data/f", "data");
    write_host_file(base + "/.tiltorama/f", "user");
    write_host_file(base + "/data/g", "data");
    write_zip(base + "/.tiltorama/mine.zip", { { "g", "user-zip", ZIP_STORED } });
    write_zip(base + "/data/a.zip", { { "h", "data-a", ZIP_STORED } });
    write_zip(base + "/data/b.zip", { { "h", "data-b", ZIP_STORED } });
    env["COREFS_READ"] = "f,g,h";

    auto seen = run();
    EXPECT_EQ(seen["f"], "user");
    // An archive in the user directory beats even a loose file in data. Between two archives of
    // one directory, the later name wins.
    EXPECT_EQ(seen["g"], "user-zip");
    EXPECT_EQ(seen["h"], "data-b");
}

TEST_F(BaseConfig, DataDirectoryComesFromTheArgumentThenTheEnvironment)
{
    std::string from_env = scratch_dir(), from_arg = scratch_dir();

    make_host_dir(base + "/data");
    write_host_file(base + "/data/which", "default");
    write_host_file(from_env + "/which", "environment");
    write_host_file(from_arg + "/which", "argument");
    env["COREFS_READ"] = "which";

    EXPECT_EQ(run()["which"], "default");

    // An empty variable counts as not set.
    env["TILTORAMA_DATA"] = "";
    EXPECT_EQ(run()["which"], "default");

    env["TILTORAMA_DATA"] = from_env;
    EXPECT_EQ(run()["which"], "environment");

    // The environment variable is still set here, so this shows the argument winning over it.
    env["COREFS_DATA_ARG"] = from_arg;
    EXPECT_EQ(run()["which"], "argument");
}

// Creation of the user directory fails: a file of that name is in the way.
// The base directory is written instead and must be read back too.
TEST_F(BaseConfig, WithoutAUserDirectoryTheBaseDirectoryIsWrittenAndRead)
{
    write_host_file(base + "/.tiltorama", "in the way");
    env["COREFS_READ"]  = "w";
    env["COREFS_WRITE"] = "w";

    auto seen = run();
    EXPECT_EQ(seen["write"], base + "/");
    EXPECT_EQ(seen["w"], "written");
    EXPECT_EQ(read_host_file(base + "/.tiltorama"), "in the way");
}

// A long base directory is not cut short: a cut path could name another,
// existing directory.
TEST_F(BaseConfig, LongBaseDirectoryKeepsTheWholeDataPath)
{
    std::string deep = base + "/" + std::string(120, 'a') + "/" + std::string(120, 'b');

    make_host_dir(deep + "/data");
    // Moves the scenario: the program is placed again and base now names the deep directory, which
    // the line above has created.
    place(deep);
    // Guards the premise of the test. The two parts and their slashes give 242 characters, and the
    // scratch path has to supply the rest; each part stays short enough for a file name.
    ASSERT_GT(deep.size(), 251u);
    write_host_file(deep + "/data/which", "whole");
    env["COREFS_READ"] = "which";

    EXPECT_EQ(run()["which"], "whole");
}
