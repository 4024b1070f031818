/*
 * Creates the scratch folder and writes inputs into it. fuzz_setup must run first, since it fills
 * the path the other functions build on; failures abort.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "core/fs.h"
#include "fuzz_common.h"

static char scratch[256];           // host path of the scratch folder

const char *fuzz_setup(const char *argv0)
{
    const char *tmp = getenv("TMPDIR");

    snprintf(scratch, sizeof (scratch), "%s/tiltorama-fuzz.XXXXXX", tmp && *tmp ? tmp : "/tmp");

    // mkdtemp replaces the X's in place, so scratch then holds the real path.
    if (!mkdtemp(scratch) || !fs_init(argv0) ||
        !fs_set_write_dir(scratch) || !fs_add_path(scratch))
    {
        fprintf(stderr, "fuzz: cannot set up the scratch folder %s\n", scratch);
        abort();
    }
    return scratch;
}

const char *fuzz_host_path(const char *name)
{
    // Each call overwrites the previous result.
    static char path[512];

    snprintf(path, sizeof (path), "%s/%s", scratch, name);
    return path;
}

void fuzz_put_file(const char *name, const uint8_t *data, size_t size)
{
    FILE *fp = fopen(fuzz_host_path(name), "wb");

    // fclose is checked too, as buffered bytes may only reach the disk there.
    if (!fp || (size && fwrite(data, 1, size, fp) != size) || fclose(fp) != 0)
    {
        fprintf(stderr, "fuzz: cannot write %s\n", fuzz_host_path(name));
        abort();
    }
}

// Every target starts the same way: the file system over a scratch folder.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void) argc;
    fuzz_setup((*argv)[0]);
    return 0;
}
