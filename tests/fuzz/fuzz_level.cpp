// Level loader: whole file. An accepted level is walked the way the physics
// and the renderer use it; any index or string they would trip on aborts.

#include <stdlib.h>
#include <string.h>

#include "core/solid.h"
#include "fuzz_common.h"
#include "level_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sol_file file;

    memset(&file, 0, sizeof (file));
    fuzz_put_file("in.sol", data, size);

    if (sol_load_only_file(&file, "in.sol"))
        level_walk(&file);
    else
        level_expect_empty(&file);

    sol_free(&file);
    return 0;
}
