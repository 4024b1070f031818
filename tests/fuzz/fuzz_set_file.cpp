// Set file reader: a set file as anyone may drop into the data or user
// directory. A set that loads must hold what the rest of the game relies
// on: all its texts, at most 25 levels, an identifier that keeps its score
// files inside the score folder.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/config.h"
#include "fuzz_common.h"
#include "game/set.h"

static void fail(const char *what)
{
    fprintf(stderr, "set file: %s\n", what);
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = (config_init(), 1);

    (void) ready;
    fuzz_put_file("set-fuzz.txt", data, size);

    const int n = set_init();

    if (n < 0 || n > 1)
        fail("one file gave more than one set");

    if (n == 1)
    {
        if (!set_id(0) || !set_name(0) || !set_desc(0) || !set_shot(0))
            fail("a text is missing");
        if (!set_id(0)[0] || strpbrk(set_id(0), "/\\:") || strstr(set_id(0), ".."))
            fail("the identifier could leave the score folder");
        if (!set_coin_score(0) || !set_time_score(0))
            fail("the tables are missing");

        set_goto(0);

        for (int i = 0; get_level(i); i++)
        {
            if (i >= SET_LEVEL_MAX)
                fail("more than 25 levels");
            (void) strlen(get_level(i)->name);
        }
        if (get_level(SET_LEVEL_MAX))
            fail("a 26th level");
    }

    set_quit();
    return 0;
}
