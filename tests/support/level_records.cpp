#include "support/level_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/fs.h"
#include "support/scratch.h"

template<typename T> static T *make(int n)
{
    return (T *) calloc((size_t) n, sizeof (T));
}

static void put_text(sol_file *fp, int *at, const char *s)
{
    size_t n = strlen(s) + 1;
    memcpy(fp->av + *at, s, n);
    *at += (int) n;
}

void level_make_cube(sol_file *fp)
{
    static const char *text[] = { "message", "Hello", "time", "6000", "goal", "3" };
    static const float n[6][3] = {
        { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 }
    };
    static const float d[6] = { 1, 0, 1, 0, 1, 0 };
    int i, at = 0;

    memset(fp, 0, sizeof (*fp));

    for (i = 0; i < 6; i++)
        fp->ac += (int) strlen(text[i]) + 1;
    fp->av = make<char>(fp->ac);
    fp->dc = 3;
    fp->dv = make<sol_dict>(3);
    for (i = 0; i < 3; i++)
    {
        fp->dv[i].ai = at; put_text(fp, &at, text[2 * i]);
        fp->dv[i].aj = at; put_text(fp, &at, text[2 * i + 1]);
    }

    fp->mc = 1;
    fp->mv = make<sol_mtrl>(1);
    for (i = 0; i < 4; i++)
    {
        fp->mv[0].d[i] = 0.8f;
        fp->mv[0].a[i] = 0.2f;
        fp->mv[0].s[i] = i == 3 ? 1.0f : 0.0f;
        fp->mv[0].e[i] = i == 3 ? 1.0f : 0.0f;
    }
    fp->mv[0].fl = MTRL_OPAQUE;
    strcpy(fp->mv[0].f, "mtrl/floor");

    // The eight corners, vertex k at ((k & 1), (k >> 1 & 1), (k >> 2 & 1)).
    fp->vc = 8;
    fp->vv = make<sol_vert>(8);
    for (i = 0; i < 8; i++)
    {
        fp->vv[i].p[0] = (float) (i & 1);
        fp->vv[i].p[1] = (float) (i >> 1 & 1);
        fp->vv[i].p[2] = (float) (i >> 2 & 1);
    }

    // The twelve edges: pairs of corners one bit apart.
    fp->ec = 12;
    fp->ev = make<sol_edge>(12);
    int e = 0;
    for (i = 0; i < 8; i++)
        for (int b = 1; b < 8; b <<= 1)
            if (!(i & b))
            {
                fp->ev[e].vi = i;
                fp->ev[e].vj = i | b;
                e++;
            }

    fp->sc = 6;
    fp->sv = make<sol_side>(6);
    for (i = 0; i < 6; i++)
    {
        memcpy(fp->sv[i].n, n[i], sizeof (n[i]));
        fp->sv[i].d = d[i];
    }

    fp->tc = 1;
    fp->tv = make<sol_texc>(1);

    // Two triangles of the top face (corners 2, 3, 6, 7).
    fp->gc = 2;
    fp->gv = make<sol_geom>(2);
    fp->gv[0] = { 0, 0, 2, 2, 0, 2, 6, 0, 2, 7 };
    fp->gv[1] = { 0, 0, 2, 2, 0, 2, 7, 0, 2, 3 };

    // Index array: 8 vertices, 12 edges, 2 triangles, 6 sides.
    fp->ic = 28;
    fp->iv = make<int>(28);
    for (i = 0; i < 8; i++)  fp->iv[i] = i;
    for (i = 0; i < 12; i++) fp->iv[8 + i] = i;
    for (i = 0; i < 2; i++)  fp->iv[20 + i] = i;
    for (i = 0; i < 6; i++)  fp->iv[22 + i] = i;

    fp->lc = 1;
    fp->lv = make<sol_lump>(1);
    fp->lv[0] = { 0, 0, 8, 8, 12, 20, 2, 22, 6 };

    fp->nc = 1;
    fp->nv = make<sol_node>(1);
    fp->nv[0] = { 2, -1, -1, 0, 1 };

    fp->pc = 2;
    fp->pv = make<sol_path>(2);
    fp->pv[0] = { { 0, 0, 0 }, 1.5f, 1, 1, 0 };
    fp->pv[1] = { { 0, 2, 0 }, 2.5f, 0, 1, 1 };

    fp->bc = 1;
    fp->bv = make<sol_body>(1);
    fp->bv[0].pi = -1;
    fp->bv[0].ni = 0;
    fp->bv[0].l0 = 0;
    fp->bv[0].lc = 1;
    fp->bv[0].g0 = 20;
    fp->bv[0].gc = 0;

    fp->hc = 1;
    fp->hv = make<sol_item>(1);
    fp->hv[0] = { { 0.5f, 1.25f, 0.5f }, ITEM_COIN, 5 };

    fp->zc = 1;
    fp->zv = make<sol_goal>(1);
    fp->zv[0] = { { 0.5f, 1, 0.5f }, 0.75f };

    fp->jc = 1;
    fp->jv = make<sol_jump>(1);
    fp->jv[0] = { { 0.2f, 1, 0.2f }, { 4, 1, 4 }, 0.5f };

    fp->xc = 1;
    fp->xv = make<sol_swch>(1);
    fp->xv[0] = { { 0.8f, 1, 0.8f }, 0.25f, 0, 3.0f, 3.0f, 1, 1, 0, 0 };

    fp->rc = 1;
    fp->rv = make<sol_billboard>(1);
    fp->rv[0].fl = 8;
    fp->rv[0].mi = 0;
    fp->rv[0].t = 1;
    fp->rv[0].d = 300;
    for (i = 0; i < 3; i++)
    {
        fp->rv[0].w[i] = 1.0f + (float) i;
        fp->rv[0].h[i] = 2.0f + (float) i;
        fp->rv[0].rx[i] = 3.0f + (float) i;
        fp->rv[0].ry[i] = 4.0f + (float) i;
        fp->rv[0].rz[i] = 5.0f + (float) i;
        fp->rv[0].p[i] = 6.0f + (float) i;
    }

    fp->uc = 1;
    fp->uv = make<sol_ball>(1);
    fp->uv[0].p[0] = 0.5f;
    fp->uv[0].p[1] = 1.25f;
    fp->uv[0].p[2] = 0.5f;
    fp->uv[0].r = 0.25f;

    fp->wc = 1;
    fp->wv = make<sol_view>(1);
    fp->wv[0] = { { 0, 5, 5 }, { 0.5f, 1, 0.5f } };
}

const char *level_scratch_dir(void)
{
    static std::string dir;

    if (dir.empty() || dir != scratch_case_dir())
        dir = scratch_fs_open();
    return dir.empty() ? NULL : dir.c_str();
}

std::string level_read_bytes(const char *dir, const char *name)
{
    std::string path = std::string(dir) + "/" + name, bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    int c;

    if (fp)
    {
        while ((c = getc(fp)) != EOF)
            bytes.push_back((char) c);
        fclose(fp);
    }
    return bytes;
}

void level_write_bytes(const char *dir, const char *name, const std::string &bytes)
{
    std::string path = std::string(dir) + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");

    if (fp)
    {
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    }
}
