#ifndef LEVEL_BUILD_H
#define LEVEL_BUILD_H

// The one in-memory level builder of the tests and benchmarks: a level
// assembled in vectors, one per element array, plus its dictionary as key
// and value pairs. level_build_make turns it into a record whose arrays are
// separate heap blocks, as a loaded level's are, so that sol_free releases
// them; level_build_store writes it as a level file. Header-only, so that
// benchmarks may use it too.

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "core/solid.h"

typedef std::vector<std::pair<std::string, std::string>> level_dict;

struct level_build
{
    level_dict                 dict;
    std::vector<sol_mtrl>      mv;
    std::vector<sol_vert>      vv;
    std::vector<sol_edge>      ev;
    std::vector<sol_side>      sv;
    std::vector<sol_texc>      tv;
    std::vector<sol_geom>      gv;
    std::vector<sol_lump>      lv;
    std::vector<sol_node>      nv;
    std::vector<sol_path>      pv;
    std::vector<sol_body>      bv;
    std::vector<sol_item>      hv;
    std::vector<sol_goal>      zv;
    std::vector<sol_jump>      jv;
    std::vector<sol_swch>      xv;
    std::vector<sol_billboard> rv;
    std::vector<sol_ball>      uv;
    std::vector<sol_view>      wv;
    std::vector<int>           iv;

    // Triangles of each body, by body: when given, level_build_make appends
    // them to the index array and points the body's g0 and gc at them.
    std::vector<std::vector<int>> body_geoms;
};

// A heap copy of the vector's elements, null when it is empty; its size
// goes to count.
template <class T> T *level_block(const std::vector<T> &v, int *count)
{
    *count = (int) v.size();

    if (v.empty())
        return NULL;

    T *p = (T *) calloc(v.size(), sizeof (T));

    if (p)
        memcpy((void *) p, v.data(), v.size() * sizeof (T));
    return p;
}

// Replaces the record's text area and dictionary by the pairs given, each
// key and value a NUL-terminated text of the area, in order.
static inline void level_set_dict(sol_file *fp, const level_dict &dict)
{
    std::vector<char>     av;
    std::vector<sol_dict> dv;

    for (const auto &kv : dict)
    {
        sol_dict d;

        d.ai = (int) av.size();
        av.insert(av.end(), kv.first.begin(), kv.first.end());
        av.push_back(0);
        d.aj = (int) av.size();
        av.insert(av.end(), kv.second.begin(), kv.second.end());
        av.push_back(0);
        dv.push_back(d);
    }

    free(fp->av);
    free(fp->dv);
    fp->av = level_block(av, &fp->ac);
    fp->dv = level_block(dv, &fp->dc);
}

// Fills an empty record with the level. Free it with sol_free.
static inline void level_build_make(sol_file *fp, const level_build &L)
{
    std::vector<sol_body> bv = L.bv;
    std::vector<int>      iv = L.iv;

    for (size_t i = 0; i < bv.size() && i < L.body_geoms.size(); i++)
    {
        bv[i].g0 = (int) iv.size();
        bv[i].gc = (int) L.body_geoms[i].size();
        iv.insert(iv.end(), L.body_geoms[i].begin(), L.body_geoms[i].end());
    }

    memset(fp, 0, sizeof (*fp));

    level_set_dict(fp, L.dict);
    fp->mv = level_block(L.mv, &fp->mc);
    fp->vv = level_block(L.vv, &fp->vc);
    fp->ev = level_block(L.ev, &fp->ec);
    fp->sv = level_block(L.sv, &fp->sc);
    fp->tv = level_block(L.tv, &fp->tc);
    fp->gv = level_block(L.gv, &fp->gc);
    fp->lv = level_block(L.lv, &fp->lc);
    fp->nv = level_block(L.nv, &fp->nc);
    fp->pv = level_block(L.pv, &fp->pc);
    fp->bv = level_block(bv, &fp->bc);
    fp->hv = level_block(L.hv, &fp->hc);
    fp->zv = level_block(L.zv, &fp->zc);
    fp->jv = level_block(L.jv, &fp->jc);
    fp->xv = level_block(L.xv, &fp->xc);
    fp->rv = level_block(L.rv, &fp->rc);
    fp->uv = level_block(L.uv, &fp->uc);
    fp->wv = level_block(L.wv, &fp->wc);
    fp->iv = level_block(iv, &fp->ic);
}

// Writes the level to path in the virtual file system; 1 on success.
static inline int level_build_store(const level_build &L, const char *path)
{
    sol_file f;

    level_build_make(&f, L);

    const int ok = sol_stor(&f, path);

    sol_free(&f);
    return ok;
}

#endif
