// Level loader: header and dictionary only, as the level list reads them.

#include <string.h>

#include "core/solid.h"
#include "fuzz_common.h"
#include "level_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sol_file file;

    memset(&file, 0, sizeof (file));
    fuzz_put_file("in.sol", data, size);

    if (sol_load_only_head(&file, "in.sol"))
        level_walk_dict(&file);
    else
        level_expect_empty(&file);

    sol_free(&file);
    return 0;
}
