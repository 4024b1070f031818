/*
 * Rereads a level record that the loader accepted and aborts at the first count, index, range,
 * string or number its users could not work with. level_walk tests the counts against the arrays
 * first, since the later steps index those arrays, then hands the dictionary to level_walk_dict,
 * goes through the element groups, and follows each body's tree through walk_node.
 * level_expect_empty covers the opposite outcome, a refused level, and needs a record that its
 * caller zeroed before loading.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "level_walk.h"

static void fail(const char *what, int i, int v)
{
    fprintf(stderr, "accepted level: %s %d holds %d\n", what, i, v);
    abort();
}

static void check(const char *what, int i, int v, int n)
{
    if (v < 0 || v >= n)
        fail(what, i, v);
}

// An index-array range and every element it names.
static void check_range(const char *what, const sol_file *fp, int i, int b, int c, int n)
{
    // Tested by subtraction, because b + c could overflow on a corrupt file; c <= ic keeps the
    // difference from going negative. With ic 10 and c 4, b may be 6 but not 7, and an empty range
    // may start at ic itself.
    if (c < 0 || b < 0 || c > fp->ic || b > fp->ic - c)
        fail(what, i, b);
    for (int k = b; k < b + c; k++)
        check(what, i, fp->iv[k], n);
}

static void check_string(const sol_file *fp, int i, int off)
{
    check("dictionary offset", i, off, fp->ac);
    // The search stops at the end of the text area: with ac 8 and off 5 it covers three bytes.
    if (!memchr(fp->av + off, 0, fp->ac - off))
        fail("unterminated dictionary string", i, off);
    (void) strlen(fp->av + off);
}

void level_walk_dict(const sol_file *fp)
{
    if (fp->ac < 0 || fp->dc < 0 || (fp->ac && !fp->av) || (fp->dc && !fp->dv))
        fail("text area or dictionary count", 0, fp->ac);

    for (int i = 0; i < fp->dc; i++)
    {
        check_string(fp, i, fp->dv[i].ai);
        check_string(fp, i, fp->dv[i].aj);
    }
}

// Descends a body's BSP as the collision test does; a node reached twice
// on one path is a cycle.
static void walk_node(const sol_file *fp, int ni, int depth)
{
    if (ni < 0)
        return;
    check("node", depth, ni, fp->nc);
    // A path without a repeat has at most nc nodes, so its depth stays below nc. With a single
    // node that is its own child, depths 0 and 1 pass and depth 2 aborts, which also bounds the
    // recursion.
    if (depth > fp->nc)
        fail("BSP cycle at node", ni, depth);

    const sol_node *np = fp->nv + ni;

    check("node side", ni, np->si, fp->sc);
    if (np->lc < 0 || np->l0 < 0 || np->l0 > fp->lc - np->lc)
        fail("node lumps", ni, np->l0);

    walk_node(fp, np->ni, depth + 1);
    walk_node(fp, np->nj, depth + 1);
}

void level_walk(const sol_file *fp)
{
    const int counts[] = { fp->ac, fp->mc, fp->vc, fp->ec, fp->sc, fp->tc, fp->gc, fp->lc,
                           fp->nc, fp->pc, fp->bc, fp->hc, fp->zc, fp->jc, fp->xc, fp->rc,
                           fp->uc, fp->wc, fp->dc, fp->ic };
    const void *arrays[] = { fp->av, fp->mv, fp->vv, fp->ev, fp->sv, fp->tv, fp->gv, fp->lv,
                             fp->nv, fp->pv, fp->bv, fp->hv, fp->zv, fp->jv, fp->xv, fp->rv,
                             fp->uv, fp->wv, fp->dv, fp->iv };

    // A count above 0 needs an array, and a count of 0 needs a null one. The number printed is the
    // place in both lists, so 4 means sc and sv; the lists must keep the same order and the limit
    // must equal their length.
    for (int k = 0; k < 20; k++)
        if (counts[k] < 0 || (counts[k] > 0) != (arrays[k] != NULL))
            fail("count and array", k, counts[k]);

    level_walk_dict(fp);

    for (int i = 0; i < fp->mc; i++)
        if (!memchr(fp->mv[i].f, 0, sizeof (fp->mv[i].f)))
            fail("unterminated texture name", i, 0);

    for (int i = 0; i < fp->ec; i++)
    {
        check("edge vertex", i, fp->ev[i].vi, fp->vc);
        check("edge vertex", i, fp->ev[i].vj, fp->vc);
    }

    for (int i = 0; i < fp->gc; i++)
    {
        const sol_geom *g = fp->gv + i;

        check("triangle material", i, g->mi, fp->mc);
        check("triangle texture coordinate", i, g->ti, fp->tc);
        check("triangle texture coordinate", i, g->tj, fp->tc);
        check("triangle texture coordinate", i, g->tk, fp->tc);
        check("triangle side", i, g->si, fp->sc);
        check("triangle side", i, g->sj, fp->sc);
        check("triangle side", i, g->sk, fp->sc);
        check("triangle vertex", i, g->vi, fp->vc);
        check("triangle vertex", i, g->vj, fp->vc);
        check("triangle vertex", i, g->vk, fp->vc);
    }

    for (int i = 0; i < fp->lc; i++)
    {
        const sol_lump *l = fp->lv + i;

        check_range("lump vertices", fp, i, l->v0, l->vc, fp->vc);
        check_range("lump edges", fp, i, l->e0, l->ec, fp->ec);
        check_range("lump triangles", fp, i, l->g0, l->gc, fp->gc);
        check_range("lump sides", fp, i, l->s0, l->sc, fp->sc);
    }

    for (int i = 0; i < fp->pc; i++)
    {
        check("path next node", i, fp->pv[i].pi, fp->pc);
        // Written as a negated comparison so that NaN fails too; testing t <= 0 would let it
        // through.
        if (!(fp->pv[i].t > 0.0f))
            fail("path travel time not above 0 at node", i, 0);
    }

    for (int i = 0; i < fp->bc; i++)
    {
        const sol_body *b = fp->bv + i;

        // Only the upper bound is tested, so a negative path index is accepted.
        if (b->pi >= fp->pc)
            fail("body path", i, b->pi);
        if (b->lc < 0 || b->l0 < 0 || b->l0 > fp->lc - b->lc)
            fail("body lumps", i, b->l0);
        check_range("body triangles", fp, i, b->g0, b->gc, fp->gc);
        walk_node(fp, b->ni, 0);
    }

    for (int i = 0; i < fp->xc; i++)
        check("switch path", i, fp->xv[i].pi, fp->pc);

    for (int i = 0; i < fp->rc; i++)
        check("billboard material", i, fp->rv[i].mi, fp->mc);

    for (int i = 0; i < fp->uc; i++)
        if (!(fp->uv[i].r > 0.0f))
            fail("ball radius not above 0 for ball", i, 0);
}

void level_expect_empty(const sol_file *fp)
{
    sol_file empty;

    memset(&empty, 0, sizeof (empty));
    // Compares raw bytes, so padding and pointers count too.
    if (memcmp(fp, &empty, sizeof (empty)) != 0)
        fail("refused level left a record that is not empty", 0, 0);
}
