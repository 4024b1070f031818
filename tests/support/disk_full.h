#ifndef DISK_FULL_H
#define DISK_FULL_H

// A full disk for the length of a scope: while a disk_full lives, no file
// this process writes may grow past the given size, and a write past it
// fails with EFBIG as a write to a full disk fails (the signal such a write
// would raise is ignored). The old limit and signal come back with the end
// of the scope. open_descriptors counts what the process holds open, so a
// test can see that a failed save let go of its file.

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

class disk_full
{
public:
    explicit disk_full(rlim_t bytes)
    {
        struct rlimit lim;

        old_signal = signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        lim = old_limit;
        lim.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    }

    ~disk_full()
    {
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, old_signal);
    }

    disk_full(const disk_full &) = delete;
    disk_full &operator=(const disk_full &) = delete;

private:
    struct rlimit old_limit;
    void (*old_signal)(int);
};

static inline int open_descriptors(void)
{
    DIR *dir = opendir("/proc/self/fd");
    int  n   = 0;

    if (!dir)
        return -1;
    while (readdir(dir))
        n++;
    closedir(dir);
    return n;
}

#endif
