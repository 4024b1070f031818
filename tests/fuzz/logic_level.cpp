/*
 * Builds a level in memory from the dictionary pairs, one vertex and one ball, then stores it,
 * aborting on failure.
 */
#include <stdio.h>
#include <stdlib.h>

#include "logic_level.h"
#include "support/level_build.h"

void fuzz_store_level(const char *name, const char *const *dict)
{
    level_build L;
    sol_ball    u;

    for (int i = 0; dict && dict[2 * i]; i++)
        L.dict.push_back({ dict[2 * i], dict[2 * i + 1] });

    memset(&u, 0, sizeof (u));
    u.r = 0.25f;
    // Equal to the radius, so the ball's lowest point lies at 0 on this axis.
    u.p[1] = 0.25f;
    u.e[0][0] = u.e[1][1] = u.e[2][2] = 1.0f;
    u.E[0][0] = u.E[1][1] = u.E[2][2] = 1.0f;

    L.vv.resize(1);
    L.uv.push_back(u);

    if (!level_build_store(L, name))
    {
        fprintf(stderr, "fuzz: cannot write the level %s\n", name);
        abort();
    }
}
