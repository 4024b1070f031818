/*
 * Makes temporary folders and records them in one static list, which is emptied when a test case
 * ends and again at program exit. The first folder made installs both hooks. scratch_case_dir
 * keeps one folder until the list is emptied, so a case sees the same folder throughout and the
 * next case gets a new one.
 */
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "support/scratch.h"

// Folders to remove when the running case ends (or the program, outside a
// case), and the case's own folder among them.
static struct
{
    std::vector<std::string> made;
    std::string              case_dir;
    bool                     listening;
} scratch;

static void scratch_remove_all(void)
{
    // Taking an error code keeps remove_all from throwing, so a folder that cannot be removed does
    // not stop the rest.
    std::error_code ec;

    for (const std::string &dir : scratch.made)
        std::filesystem::remove_all(dir, ec);

    scratch.made.clear();
    scratch.case_dir.clear();
}

struct scratch_listener : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo &) override
    {
        scratch_remove_all();
    }
};

static void scratch_listen(void)
{
    if (scratch.listening)
        return;

    scratch.listening = true;
    testing::UnitTest::GetInstance()->listeners().Append(new scratch_listener);
    atexit(scratch_remove_all);
}

std::string scratch_dir_in(const std::string &parent)
{
    std::string templ = parent + "/tiltorama-test.XXXXXX";

    scratch_listen();

    // mkdtemp writes the real name over the X's, so templ is the folder's path afterwards.
    if (!mkdtemp(&templ[0]))
    {
        ADD_FAILURE() << "cannot make a scratch folder in " << parent;
        return "/nonexistent";
    }
    scratch.made.push_back(templ);
    return templ;
}

std::string scratch_dir(void)
{
    const char *tmp = getenv("TMPDIR");

    return scratch_dir_in(tmp && tmp[0] ? tmp : "/tmp");
}

const std::string &scratch_case_dir(void)
{
    if (scratch.case_dir.empty())
        scratch.case_dir = scratch_dir();
    return scratch.case_dir;
}

std::string scratch_fs_open(void)
{
    const std::string &dir = scratch_case_dir();

    if (!fs_init("/proc/self/exe") ||
        !fs_set_write_dir(dir.c_str()) || !fs_add_path(dir.c_str()))
        return "";
    return dir;
}
