// Line readers over a plain file: fs_gets with a small and a large buffer,
// and the whole-line reader that set lists and score files go through.

#include <stdlib.h>
#include <string.h>

#include "core/common.h"
#include "core/fs.h"
#include "fuzz_common.h"
#include "line_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_put_file("in.txt", data, size);
    line_walk("in.txt");
    return 0;
}
