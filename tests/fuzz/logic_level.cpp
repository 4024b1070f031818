#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/solid.h"
#include "logic_level.h"

void fuzz_store_level(const char *name, const char *const *dict)
{
    sol_file    f;
    std::string text;
    int         n = 0;

    memset(&f, 0, sizeof (f));

    while (dict && dict[2 * n])
        n++;

    f.dc = n;
    f.dv = n ? (sol_dict *) calloc((size_t) n, sizeof (sol_dict)) : NULL;
    for (int i = 0; i < n; i++)
    {
        f.dv[i].ai = (int) text.size();
        text.append(dict[2 * i]).push_back(0);
        f.dv[i].aj = (int) text.size();
        text.append(dict[2 * i + 1]).push_back(0);
    }
    f.ac = (int) text.size();
    f.av = f.ac ? (char *) malloc(text.size()) : NULL;
    if (f.ac)
        memcpy(f.av, text.data(), text.size());

    f.vc = 1;
    f.vv = (sol_vert *) calloc(1, sizeof (sol_vert));
    f.uc = 1;
    f.uv = (sol_ball *) calloc(1, sizeof (sol_ball));
    f.uv[0].r = 0.25f;
    f.uv[0].p[1] = 0.25f;
    f.uv[0].e[0][0] = f.uv[0].e[1][1] = f.uv[0].e[2][2] = 1.0f;
    f.uv[0].E[0][0] = f.uv[0].E[1][1] = f.uv[0].E[2][2] = 1.0f;

    if (!sol_stor(&f, name))
    {
        fprintf(stderr, "fuzz: cannot write the level %s\n", name);
        abort();
    }
    sol_free(&f);
}
