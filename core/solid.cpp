/*
 * Loads level records from the virtual file system, validates them, looks up their dictionary and
 * stores them again. A full load checks magic and version, weighs the counts against the file
 * length, allocates the arrays, reads the sections in header order and validates the result; a
 * head-only load stops after the dictionary. Both expect a record whose pointers are null, because
 * arrays are assigned without freeing earlier ones and a failed load frees what the record points
 * to. sol_stor writes the same layout, so a load routine, its store twin and the section's size
 * constant must change together.
 */
#include "core/solid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/binary.h"

// Bytes of one element of each section as it lies in the file (the header
// is 22 integers). Run-time fields of the in-memory records are not stored.
#define SOL_HEAD_SIZE 88
// Each size must equal the bytes its load and store routines move, since the final file position
// is compared with a sum made from these constants. Here it is two 4-byte integers.
#define SOL_DICT_SIZE 8
// Four arrays of 4 floats take 64 bytes, one more float and an integer 8, which leaves 64 for the
// name field of PATHMAX bytes.
#define SOL_MTRL_SIZE 136
#define SOL_VERT_SIZE 12
#define SOL_EDGE_SIZE 8
#define SOL_SIDE_SIZE 16
#define SOL_TEXC_SIZE 8
#define SOL_GEOM_SIZE 40
#define SOL_LUMP_SIZE 36
#define SOL_NODE_SIZE 20
#define SOL_PATH_SIZE 28
#define SOL_BODY_SIZE 24
#define SOL_ITEM_SIZE 20
#define SOL_GOAL_SIZE 16
#define SOL_JUMP_SIZE 28
#define SOL_SWCH_SIZE 40
// Two integers, two floats and six arrays of 3 floats: 22 values of 4 bytes.
#define SOL_BILL_SIZE 88
#define SOL_BALL_SIZE 16
#define SOL_VIEW_SIZE 24
#define SOL_INDX_SIZE 4

// The collision test recurses once per level of a body's tree; a file may
// not ask for more than this.
#define SOL_NODE_DEPTH_MAX 1024

// The twenty counts in header order (the dictionary count second).
struct sol_head
{
    // sol_stor initialises this struct by position, so swapping two members here would give
    // sol_file_size the wrong counts. The sections follow the header in the same order, text bytes
    // first and index array last.
    int ac, dc, mc, vc, ec, sc, tc, gc, lc, nc, pc, bc, hc, zc, jc, xc, rc, uc, wc, ic;
};

// The load routines return nothing: a short read is noticed only afterwards, when
// sol_load_only_file compares the file position with the expected size.
static void sol_load_mtrl(fs_file fh, sol_mtrl *mp)
{
    get_array(fh, mp->d, 4);
    get_array(fh, mp->a, 4);
    get_array(fh, mp->s, 4);
    get_array(fh, mp->e, 4);
    get_array(fh, mp->h, 1);
    get_index(fh, &mp->fl);

    // The name is read as one object of PATHMAX bytes, so a partly read one counts as 0 objects
    // and is cleared instead of kept as a fragment.
    if (fs_read(mp->f, PATHMAX, 1, fh) != 1)
        memset(mp->f, 0, PATHMAX);
}

static void sol_load_vert(fs_file fh, sol_vert *vp)
{
    get_array(fh, vp->p, 3);
}

// Both indices must name vertices, but sol_valid checks that only once every section is in memory;
// until then they must not be followed.
static void sol_load_edge(fs_file fh, sol_edge *ep)
{
    get_index(fh, &ep->vi);
    get_index(fh, &ep->vj);
}

static void sol_load_side(fs_file fh, sol_side *sp)
{
    get_array(fh, sp->n, 3);
    get_float(fh, &sp->d);
}

static void sol_load_texc(fs_file fh, sol_texc *tp)
{
    get_array(fh, tp->u, 2);
}

// One material index, then three corners, each a texture coordinate, a side and a vertex, in that
// order.
static void sol_load_geom(fs_file fh, sol_geom *gp)
{
    get_index(fh, &gp->mi);
    get_index(fh, &gp->ti);
    get_index(fh, &gp->si);
    get_index(fh, &gp->vi);
    get_index(fh, &gp->tj);
    get_index(fh, &gp->sj);
    get_index(fh, &gp->vj);
    get_index(fh, &gp->tk);
    get_index(fh, &gp->sk);
    get_index(fh, &gp->vk);
}

// After fl come four pairs of start and count. Each selects a range of the index array iv, whose
// entries then name the vertices, edges, geoms or sides.
static void sol_load_lump(fs_file fh, sol_lump *lp)
{
    get_index(fh, &lp->fl);
    get_index(fh, &lp->v0);
    get_index(fh, &lp->vc);
    get_index(fh, &lp->e0);
    get_index(fh, &lp->ec);
    get_index(fh, &lp->g0);
    get_index(fh, &lp->gc);
    get_index(fh, &lp->s0);
    get_index(fh, &lp->sc);
}

// A negative ni or nj means no child. l0 and lc span the lump array directly, without going
// through iv.
static void sol_load_node(fs_file fh, sol_node *np)
{
    get_index(fh, &np->si);
    get_index(fh, &np->ni);
    get_index(fh, &np->nj);
    get_index(fh, &np->l0);
    get_index(fh, &np->lc);
}

static void sol_load_path(fs_file fh, sol_path *pp)
{
    get_array(fh, pp->p, 3);
    get_float(fh, &pp->t);
    get_index(fh, &pp->pi);
    get_index(fh, &pp->f);
    get_index(fh, &pp->s);
}

// The two ranges differ in kind: l0 and lc span lumps directly, while g0 and gc span entries of iv
// that name geoms.
static void sol_load_body(fs_file fh, sol_body *bp)
{
    get_index(fh, &bp->pi);
    get_index(fh, &bp->ni);
    get_index(fh, &bp->l0);
    get_index(fh, &bp->lc);
    get_index(fh, &bp->g0);
    get_index(fh, &bp->gc);
}

static void sol_load_item(fs_file fh, sol_item *hp)
{
    get_array(fh, hp->p, 3);
    get_index(fh, &hp->t);
    get_index(fh, &hp->n);
}

static void sol_load_goal(fs_file fh, sol_goal *zp)
{
    get_array(fh, zp->p, 3);
    get_float(fh, &zp->r);
}

static void sol_load_jump(fs_file fh, sol_jump *jp)
{
    get_array(fh, jp->p, 3);
    get_array(fh, jp->q, 3);
    get_float(fh, &jp->r);
}

static void sol_load_swch(fs_file fh, sol_swch *xp)
{
    get_array(fh, xp->p, 3);
    get_float(fh, &xp->r);
    get_index(fh, &xp->pi);
    get_float(fh, &xp->t0);
    get_float(fh, &xp->t);
    get_index(fh, &xp->f0);
    get_index(fh, &xp->f);
    get_index(fh, &xp->i);
}

static void sol_load_bill(fs_file fh, sol_billboard *rp)
{
    get_index(fh, &rp->fl);
    get_index(fh, &rp->mi);
    get_float(fh, &rp->t);
    get_float(fh, &rp->d);
    get_array(fh, rp->w, 3);
    get_array(fh, rp->h, 3);
    get_array(fh, rp->rx, 3);
    get_array(fh, rp->ry, 3);
    get_array(fh, rp->rz, 3);
    get_array(fh, rp->p, 3);
}

// Only p and r lie in the file, 16 bytes; the other fields set here are run-time state.
static void sol_load_ball(fs_file fh, sol_ball *up)
{
    get_array(fh, up->p, 3);
    get_float(fh, &up->r);

    // Whatever the ball was before, it starts upright and at rest.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
        {
            // sol_make hands out zeroed blocks, but an identity matrix still needs its ones on the
            // diagonal.
            up->e[i][j] = (i == j) ? 1.0f : 0.0f;
            up->E[i][j] = (i == j) ? 1.0f : 0.0f;
        }
    memset(up->v, 0, sizeof (up->v));
    memset(up->w, 0, sizeof (up->w));
    memset(up->W, 0, sizeof (up->W));
}

static void sol_load_view(fs_file fh, sol_view *wp)
{
    get_array(fh, wp->p, 3);
    get_array(fh, wp->q, 3);
}

// The two values are offsets into the text area, taken as they come. The loaders here check them
// with sol_valid_text; any other caller has to check them before following them.
void sol_load_dict(fs_file fh, sol_dict *d)
{
    get_index(fh, &d->ai);
    get_index(fh, &d->aj);
}

// Reads the twenty counts that follow magic and version, in header order.
static void sol_load_head(fs_file fh, sol_head *h)
{
    // This list decides which integer lands in which count: the third one after magic and version
    // is mc, for example.
    int *v[20] = {
        &h->ac, &h->dc, &h->mc, &h->vc, &h->ec, &h->sc, &h->tc, &h->gc, &h->lc, &h->nc,
        &h->pc, &h->bc, &h->hc, &h->zc, &h->jc, &h->xc, &h->rc, &h->uc, &h->wc, &h->ic
    };

    for (int i = 0; i < 20; i++)
        get_index(fh, v[i]);
}

// The bytes the counts claim, from the start of the file; -1 when a count
// is negative. Made in 64 bits so that huge counts cannot wrap around.
static int64_t sol_file_size(const sol_head *h)
{
    const int     c[20] = { h->ac, h->dc, h->mc, h->vc, h->ec, h->sc, h->tc, h->gc, h->lc, h->nc,
                            h->pc, h->bc, h->hc, h->zc, h->jc, h->xc, h->rc, h->uc, h->wc, h->ic };
    // Each entry belongs to the count at the same position in c. The first is 1 because ac counts
    // bytes of text, not records.
    const int64_t s[20] = { 1, SOL_DICT_SIZE, SOL_MTRL_SIZE, SOL_VERT_SIZE, SOL_EDGE_SIZE,
                            SOL_SIDE_SIZE, SOL_TEXC_SIZE, SOL_GEOM_SIZE, SOL_LUMP_SIZE,
                            SOL_NODE_SIZE, SOL_PATH_SIZE, SOL_BODY_SIZE, SOL_ITEM_SIZE,
                            SOL_GOAL_SIZE, SOL_JUMP_SIZE, SOL_SWCH_SIZE, SOL_BILL_SIZE,
                            SOL_BALL_SIZE, SOL_VIEW_SIZE, SOL_INDX_SIZE };
    // For example, 10 text bytes, 2 vertices and 1 edge give 88 + 10 + 24 + 8 = 130.
    int64_t n = SOL_HEAD_SIZE;

    for (int i = 0; i < 20; i++)
    {
        if (c[i] < 0)
            return -1;
        n += (int64_t) c[i] * s[i];
    }
    return n;
}

// Opens a level file and checks magic and version. Null when either fails.
static fs_file sol_open(const char *path)
{
    fs_file fh;
    int magic;
    int version;

    if (!(fh = fs_open(path, "r")))
        return NULL;

    get_index(fh, &magic);
    get_index(fh, &version);

    if (magic != (int) SOL_MAGIC || version != SOL_VERSION)
    {
        fs_close(fh);
        return NULL;
    }
    // The handle is handed over at byte 8, where both loaders go on with the counts, and it is
    // theirs to close.
    return fh;
}

// A zero-filled block of n elements, or null for none. Every array is a
// malloc block of its own: holders grow some of them with realloc.
template<typename T> static int sol_make(T **p, int n)
{
    *p = NULL;

    // A count of zero succeeds with a null pointer, so null alone does not mean failure. The zero
    // fill also gives a defined start to run-time fields that the file does not carry.
    if (n > 0 && !(*p = (T *) calloc((size_t) n, sizeof (T))))
        return 0;

    return 1;
}

static int sol_load_text(fs_file fh, sol_file *fp)
{
    // fs_read answers 0 for a size of 0, so an empty text area has to skip the call or it would
    // pass for a failed read.
    if (fp->ac > 0 && fs_read(fp->av, fp->ac, 1, fh) != 1)
        return 0;

    for (int i = 0; i < fp->dc; i++)
        sol_load_dict(fh, fp->dv + i);

    return 1;
}

// Validation. Level files come from directories anyone can write to, and
// every index in them is later read or written through: check them all here
// so that the code behind the loader can trust the record.

static bool in_range(int i, int n)
{
    // With n at 0 nothing is in range, so a reference into an empty section is refused.
    return 0 <= i && i < n;
}

// A range [i0, i0 + n) of an array of size c.
static bool in_span(int i0, int n, int c)
{
    // The sum is made in 64 bits because 2147483647 + 1 would overflow an int. An empty range may
    // start right at the end: i0 5, n 0 and c 5 pass.
    return i0 >= 0 && n >= 0 && (int64_t) i0 + n <= c;
}

// A range of the index array whose every entry names an element of an array
// of c elements.
static bool sol_valid_iv(const sol_file *fp, int i0, int n, int c)
{
    // This test comes first: it keeps both the reads of iv and the int sum i0 + n in the loop
    // within bounds.
    if (!in_span(i0, n, fp->ic))
        return false;

    for (int i = i0; i < i0 + n; i++)
        if (!in_range(fp->iv[i], c))
            return false;

    return true;
}

static bool sol_valid_text(const sol_file *fp)
{
    // Every string must end inside the area.
    if (fp->ac > 0 && fp->av[fp->ac - 1] != 0)
        return false;

    // With the last byte known to be zero, a string starting anywhere below ac ends in the area,
    // so a range check of the offsets is enough. When ac is 0, a single dictionary entry makes the
    // record invalid.
    for (int i = 0; i < fp->dc; i++)
        if (!in_range(fp->dv[i].ai, fp->ac) || !in_range(fp->dv[i].aj, fp->ac))
            return false;

    return true;
}

static bool sol_valid_geom(const sol_file *fp, const sol_geom *gp)
{
    return in_range(gp->mi, fp->mc)
        && in_range(gp->ti, fp->tc) && in_range(gp->si, fp->sc) && in_range(gp->vi, fp->vc)
        && in_range(gp->tj, fp->tc) && in_range(gp->sj, fp->sc) && in_range(gp->vj, fp->vc)
        && in_range(gp->tk, fp->tc) && in_range(gp->sk, fp->sc) && in_range(gp->vk, fp->vc);
}

// Mind the like-named counts: lp->vc is the length of the lump's range, fp->vc the number of
// vertices. With v0 4 and vc 3, the entries iv[4] to iv[6] must each be below fp->vc.
static bool sol_valid_lump(const sol_file *fp, const sol_lump *lp)
{
    return sol_valid_iv(fp, lp->v0, lp->vc, fp->vc)
        && sol_valid_iv(fp, lp->e0, lp->ec, fp->ec)
        && sol_valid_iv(fp, lp->g0, lp->gc, fp->gc)
        && sol_valid_iv(fp, lp->s0, lp->sc, fp->sc);
}

// Children may be absent, but the side si is required of every node, a leaf included.
static bool sol_valid_node(const sol_file *fp, const sol_node *np)
{
    return in_range(np->si, fp->sc)
        && (np->ni < 0 || np->ni < fp->nc)
        && (np->nj < 0 || np->nj < fp->nc)
        && in_span(np->l0, np->lc, fp->lc);
}

// The collision test descends the tree by recursion: a child that leads
// back to an ancestor would never end, and a very deep tree would overflow
// the stack. Walks every node once, without recursion of its own.
static bool sol_valid_tree(const sol_file *fp)
{
    // OPEN marks the nodes on the stack, which are the current node and its ancestors; a DONE node
    // has its depth recorded.
    enum { UNSEEN, OPEN, DONE };

    std::vector<unsigned char> state((size_t) fp->nc, UNSEEN);
    std::vector<int>           depth((size_t) fp->nc, 0);
    std::vector<int>           stack;
    std::vector<unsigned char> parents((size_t) fp->nc, 0);

    // A node reached from two parents is visited once per way down to it:
    // a short chain of nodes whose children coincide would make the
    // collision test take time exponential in its length.
    for (int n = 0; n < fp->nc; n++)
    {
        // Refusing at the second reference also keeps the byte counter from passing 2. In a chain
        // of 21 nodes whose two children both name the next node, the last one would be visited
        // 2^20 times.
        if (fp->nv[n].ni >= 0 && ++parents[fp->nv[n].ni] > 1)
            return false;
        if (fp->nv[n].nj >= 0 && ++parents[fp->nv[n].nj] > 1)
            return false;
    }

    // Every index is tried as a start, since there may be several trees. After the parent check no
    // outside node can lead into a cycle, so a cycle is found only by starting on one of its own
    // nodes.
    for (int root = 0; root < fp->nc; root++)
    {
        if (state[root] != UNSEEN)
            continue;

        stack.push_back(root);
        state[root] = OPEN;

        while (!stack.empty())
        {
            // The node stays on the stack until its children are done, so it can be looked at up
            // to three times: once to push each child and once to be closed.
            int  n = stack.back();
            int  c[2] = { fp->nv[n].ni, fp->nv[n].nj };
            bool pushed = false;

            // At most one child is pushed per pass, which keeps the stack a single path from the
            // start to the current node. With both pushed, OPEN would no longer mean ancestor.
            for (int k = 0; k < 2 && !pushed; k++)
            {
                if (c[k] < 0)
                    continue;
                // This also catches a node that names itself as its child.
                if (state[c[k]] == OPEN)
                    return false;
                if (state[c[k]] == UNSEEN)
                {
                    // The stack size is the current level, so a push at 1024 would open level
                    // 1025.
                    if ((int) stack.size() >= SOL_NODE_DEPTH_MAX)
                        return false;
                    state[c[k]] = OPEN;
                    stack.push_back(c[k]);
                    pushed = true;
                }
            }
            if (pushed)
                continue;

            // Both children are done: this node's depth is known.
            int d = 1;

            // A leaf has depth 1; a node whose children have depths 2 and 4 gets 5.
            for (int k = 0; k < 2; k++)
                if (c[k] >= 0 && depth[c[k]] + 1 > d)
                    d = depth[c[k]] + 1;

            // The stack limit does not see children finished under an earlier start. If node 0 is
            // a leaf and each later node n has n - 1 as its child, the stack never holds more than
            // one node, yet node 1024 reaches depth 1025 and is refused here.
            if (d > SOL_NODE_DEPTH_MAX)
                return false;

            depth[n] = d;
            state[n] = DONE;
            stack.pop_back();
        }
    }
    return true;
}

// Runs once every section is loaded, because records refer to sections that lie later in the file.
// Path times and ball radii are tested as !(x > 0) instead of x <= 0, so that NaN is refused too.
static bool sol_valid(const sol_file *fp)
{
    int i;

    if (!sol_valid_text(fp))
        return false;

    // Texture names are used as strings: they must end inside their field.
    for (i = 0; i < fp->mc; i++)
        if (!memchr(fp->mv[i].f, 0, PATHMAX))
            return false;

    for (i = 0; i < fp->ec; i++)
        if (!in_range(fp->ev[i].vi, fp->vc) || !in_range(fp->ev[i].vj, fp->vc))
            return false;

    for (i = 0; i < fp->gc; i++)
        if (!sol_valid_geom(fp, fp->gv + i))
            return false;

    for (i = 0; i < fp->lc; i++)
        if (!sol_valid_lump(fp, fp->lv + i))
            return false;

    for (i = 0; i < fp->nc; i++)
        if (!sol_valid_node(fp, fp->nv + i))
            return false;

    // Must come after the node checks: the walk uses ni and nj as subscripts and tests them only
    // for being negative.
    if (!sol_valid_tree(fp))
        return false;

    // A segment of no time would divide by zero in the physics.
    for (i = 0; i < fp->pc; i++)
        if (!in_range(fp->pv[i].pi, fp->pc) || !(fp->pv[i].t > 0.0f))
            return false;

    for (i = 0; i < fp->bc; i++)
    {
        const sol_body *bp = fp->bv + i;

        // pi is bounded only from above, so a body may carry a negative one. The node ni is
        // required: a file with a body needs at least one node.
        if (bp->pi >= fp->pc || !in_range(bp->ni, fp->nc) ||
            !in_span(bp->l0, bp->lc, fp->lc) ||
            !sol_valid_iv(fp, bp->g0, bp->gc, fp->gc))
            return false;
    }

    // Unlike a body's, this pi must name an existing path; a negative one is refused.
    for (i = 0; i < fp->xc; i++)
        if (!in_range(fp->xv[i].pi, fp->pc))
            return false;

    for (i = 0; i < fp->rc; i++)
        if (!in_range(fp->rv[i].mi, fp->mc))
            return false;

    // A ball of no size would divide by zero when it bounces.
    for (i = 0; i < fp->uc; i++)
        if (!(fp->uv[i].r > 0.0f))
            return false;

    return true;
}

// The chain stops at the first failed allocation and leaves the later pointers as they were. They
// must be null beforehand, or the sol_free that follows would free garbage.
static int sol_make_arrays(sol_file *fp)
{
    return sol_make(&fp->av, fp->ac) && sol_make(&fp->mv, fp->mc)
        && sol_make(&fp->vv, fp->vc) && sol_make(&fp->ev, fp->ec)
        && sol_make(&fp->sv, fp->sc) && sol_make(&fp->tv, fp->tc)
        && sol_make(&fp->gv, fp->gc) && sol_make(&fp->lv, fp->lc)
        && sol_make(&fp->nv, fp->nc) && sol_make(&fp->pv, fp->pc)
        && sol_make(&fp->bv, fp->bc) && sol_make(&fp->hv, fp->hc)
        && sol_make(&fp->zv, fp->zc) && sol_make(&fp->jv, fp->jc)
        && sol_make(&fp->xv, fp->xc) && sol_make(&fp->rv, fp->rc)
        && sol_make(&fp->uv, fp->uc) && sol_make(&fp->wv, fp->wc)
        && sol_make(&fp->dv, fp->dc) && sol_make(&fp->iv, fp->ic);
}

// Records carry no tags or offsets, so each section is found only by having read the ones before
// it in full. The text and dictionary must already be consumed when this starts.
static void sol_load_body_sections(fs_file fh, sol_file *fp)
{
    int i;

    for (i = 0; i < fp->mc; i++) sol_load_mtrl(fh, fp->mv + i);
    for (i = 0; i < fp->vc; i++) sol_load_vert(fh, fp->vv + i);
    for (i = 0; i < fp->ec; i++) sol_load_edge(fh, fp->ev + i);
    for (i = 0; i < fp->sc; i++) sol_load_side(fh, fp->sv + i);
    for (i = 0; i < fp->tc; i++) sol_load_texc(fh, fp->tv + i);
    for (i = 0; i < fp->gc; i++) sol_load_geom(fh, fp->gv + i);
    for (i = 0; i < fp->lc; i++) sol_load_lump(fh, fp->lv + i);
    for (i = 0; i < fp->nc; i++) sol_load_node(fh, fp->nv + i);
    for (i = 0; i < fp->pc; i++) sol_load_path(fh, fp->pv + i);
    for (i = 0; i < fp->bc; i++) sol_load_body(fh, fp->bv + i);
    for (i = 0; i < fp->hc; i++) sol_load_item(fh, fp->hv + i);
    for (i = 0; i < fp->zc; i++) sol_load_goal(fh, fp->zv + i);
    for (i = 0; i < fp->jc; i++) sol_load_jump(fh, fp->jv + i);
    for (i = 0; i < fp->xc; i++) sol_load_swch(fh, fp->xv + i);
    for (i = 0; i < fp->rc; i++) sol_load_bill(fh, fp->rv + i);
    for (i = 0; i < fp->uc; i++) sol_load_ball(fh, fp->uv + i);
    for (i = 0; i < fp->wc; i++) sol_load_view(fh, fp->wv + i);
    for (i = 0; i < fp->ic; i++) get_index(fh, fp->iv + i);
}

// Returns 1 with fp owning its arrays, to be released by sol_free, or 0. If the file does not open
// or its counts are refused, fp is untouched; a later failure leaves it all zero.
int sol_load_only_file(sol_file *fp, const char *path)
{
    fs_file  fh;
    sol_head h;
    int64_t  size;
    int      ok = 0;

    if (!(fh = sol_open(path)))
        return 0;

    sol_load_head(fh, &h);

    // Counts that are negative or claim more bytes than the file holds are
    // refused before anything is allocated.
    if ((size = sol_file_size(&h)) < 0 || size > fs_length(fh))
    {
        // An unknown length ends here too: fs_length then gives -1, and size is at least 88.
        fs_close(fh);
        return 0;
    }

    // The counts have to be in fp before sol_make_arrays, which takes every array's length from
    // there.
    fp->ac = h.ac; fp->mc = h.mc; fp->vc = h.vc; fp->ec = h.ec; fp->sc = h.sc;
    fp->tc = h.tc; fp->gc = h.gc; fp->lc = h.lc; fp->nc = h.nc; fp->pc = h.pc;
    fp->bc = h.bc; fp->hc = h.hc; fp->zc = h.zc; fp->jc = h.jc; fp->xc = h.xc;
    fp->rc = h.rc; fp->uc = h.uc; fp->wc = h.wc; fp->dc = h.dc; fp->ic = h.ic;

    if (sol_make_arrays(fp) && sol_load_text(fh, fp))
    {
        // size is no greater than fs_length's int, so the cast below loses nothing. The position
        // is compared with the computed size, not the file's end, so extra bytes behind the last
        // section are ignored.
        sol_load_body_sections(fh, fp);

        // A read that failed part-way leaves the position short of the end.
        ok = (fs_tell(fh) == (int) size) && sol_valid(fp);
    }

    fs_close(fh);

    if (!ok)
        sol_free(fp);

    return ok;
}

// Fills only the text area and the dictionary, enough for the sol_dict functions. The other counts
// are skipped unchecked and the other fields of fp stay as they were.
int sol_load_only_head(sol_file *fp, const char *path)
{
    fs_file  fh;
    sol_head h;
    int      ok = 0;

    if (!(fh = sol_open(path)))
        return 0;

    get_index(fh, &h.ac);
    get_index(fh, &h.dc);

    if (h.ac < 0 || h.dc < 0 ||
        SOL_HEAD_SIZE + (int64_t) h.ac + (int64_t) h.dc * SOL_DICT_SIZE > fs_length(fh))
    {
        fs_close(fh);
        return 0;
    }

    // The sum just accepted fits fs_length's int, so the int arithmetic of the position check
    // below cannot overflow.
    fp->ac = h.ac;
    fp->dc = h.dc;

    // Magic, version and two counts took 16 bytes. The 72 skipped are the other 18 counts, which
    // brings the position to 88, where the text starts.
    if (fs_seek(fh, 72, 1) &&
        sol_make(&fp->av, fp->ac) && sol_make(&fp->dv, fp->dc) &&
        sol_load_text(fh, fp))
        ok = (fs_tell(fh) == SOL_HEAD_SIZE + fp->ac + fp->dc * SOL_DICT_SIZE)
            && sol_valid_text(fp);

    fs_close(fh);

    if (!ok)
    {
        // Only the two arrays of this load are released; sol_free would wipe the whole record.
        free(fp->av);
        free(fp->dv);
        fp->ac = 0;
        fp->av = NULL;
        fp->dc = 0;
        fp->dv = NULL;
    }
    return ok;
}

// The values are matched to fields by position, so reordering sol_mtrl would shift them.
const sol_mtrl default_mtrl = {
    { 0.8f, 0.8f, 0.8f, 1.0f },
    { 0.2f, 0.2f, 0.2f, 1.0f },
    { 0.0f, 0.0f, 0.0f, 1.0f },
    { 0.0f, 0.0f, 0.0f, 1.0f },
    { 0.0f },
    MTRL_OPAQUE,
    0,
    ""
};

// A text at offset a of the text area, when it ends inside the area.
static const char *sol_dict_text(const sol_file *fp, int a)
{
    // The test does not rely on sol_valid_text having run. Only the bytes from a to the end are
    // searched: with ac 10 and a 7, three of them.
    if (!fp->av || a < 0 || a >= fp->ac || !memchr(fp->av + a, 0, (size_t) (fp->ac - a)))
        return NULL;
    // The result points into fp->av and is not a copy: it must not be freed, and it dies when the
    // text area is freed or moved.
    return fp->av + a;
}

const char *sol_dict_key(const sol_file *fp, int i)
{
    return (fp->dv && i >= 0 && i < fp->dc) ? sol_dict_text(fp, fp->dv[i].ai) : NULL;
}

const char *sol_dict_value(const sol_file *fp, int i)
{
    return (fp->dv && i >= 0 && i < fp->dc) ? sol_dict_text(fp, fp->dv[i].aj) : NULL;
}

// The scan runs to the end, so the last entry with the key wins: with the key at entries 1 and 4,
// the value of 4 is returned. An entry whose value is unreadable does not displace an earlier one.
// Null when nothing matches.
const char *sol_dict_get(const sol_file *fp, const char *key)
{
    const char *value = NULL;

    for (int i = 0; i < fp->dc; i++)
    {
        const char *k = sol_dict_key(fp, i);
        const char *v;

        if (k && strcmp(k, key) == 0 && (v = sol_dict_value(fp, i)))
            value = v;
    }
    return value;
}

// free accepts null, so a record whose loading stopped half-way can be passed in. The sol_file
// itself remains the caller's.
void sol_free(sol_file *fp)
{
    free(fp->av);
    free(fp->mv);
    free(fp->vv);
    free(fp->ev);
    free(fp->sv);
    free(fp->tv);
    free(fp->gv);
    free(fp->lv);
    free(fp->nv);
    free(fp->pv);
    free(fp->bv);
    free(fp->hv);
    free(fp->zv);
    free(fp->jv);
    free(fp->xv);
    free(fp->rv);
    free(fp->uv);
    free(fp->wv);
    free(fp->dv);
    free(fp->iv);
    // The loaders here never set lbv, but it is released with the rest, so whoever sets it must
    // allocate it with the malloc family.
    free(fp->lbv);

    // Clearing pointers and counts together makes a second sol_free do no harm and readies the
    // record for another load.
    memset(fp, 0, sizeof (*fp));
}

// The store routines mirror the load routines field by field and return nothing; sol_stor's
// closing checks look for failed writes.
static void sol_stor_mtrl(fs_file fh, const sol_mtrl *mp)
{
    put_array(fh, mp->d, 4);
    put_array(fh, mp->a, 4);
    put_array(fh, mp->s, 4);
    put_array(fh, mp->e, 4);
    put_array(fh, mp->h, 1);
    put_index(fh, &mp->fl);
    // The whole field goes out, bytes behind the terminator included, which keeps every material
    // record the same length.
    fs_write(mp->f, PATHMAX, 1, fh);
}

static void sol_stor_vert(fs_file fh, const sol_vert *vp)
{
    put_array(fh, vp->p, 3);
}

static void sol_stor_edge(fs_file fh, const sol_edge *ep)
{
    put_index(fh, &ep->vi);
    put_index(fh, &ep->vj);
}

static void sol_stor_side(fs_file fh, const sol_side *sp)
{
    put_array(fh, sp->n, 3);
    put_float(fh, &sp->d);
}

static void sol_stor_texc(fs_file fh, const sol_texc *tp)
{
    put_array(fh, tp->u, 2);
}

static void sol_stor_geom(fs_file fh, const sol_geom *gp)
{
    put_index(fh, &gp->mi);
    put_index(fh, &gp->ti);
    put_index(fh, &gp->si);
    put_index(fh, &gp->vi);
    put_index(fh, &gp->tj);
    put_index(fh, &gp->sj);
    put_index(fh, &gp->vj);
    put_index(fh, &gp->tk);
    put_index(fh, &gp->sk);
    put_index(fh, &gp->vk);
}

static void sol_stor_lump(fs_file fh, const sol_lump *lp)
{
    put_index(fh, &lp->fl);
    put_index(fh, &lp->v0);
    put_index(fh, &lp->vc);
    put_index(fh, &lp->e0);
    put_index(fh, &lp->ec);
    put_index(fh, &lp->g0);
    put_index(fh, &lp->gc);
    put_index(fh, &lp->s0);
    put_index(fh, &lp->sc);
}

static void sol_stor_node(fs_file fh, const sol_node *np)
{
    put_index(fh, &np->si);
    put_index(fh, &np->ni);
    put_index(fh, &np->nj);
    put_index(fh, &np->l0);
    put_index(fh, &np->lc);
}

static void sol_stor_path(fs_file fh, const sol_path *pp)
{
    put_array(fh, pp->p, 3);
    put_float(fh, &pp->t);
    put_index(fh, &pp->pi);
    put_index(fh, &pp->f);
    put_index(fh, &pp->s);
}

static void sol_stor_body(fs_file fh, const sol_body *bp)
{
    put_index(fh, &bp->pi);
    put_index(fh, &bp->ni);
    put_index(fh, &bp->l0);
    put_index(fh, &bp->lc);
    put_index(fh, &bp->g0);
    put_index(fh, &bp->gc);
}

static void sol_stor_item(fs_file fh, const sol_item *hp)
{
    put_array(fh, hp->p, 3);
    put_index(fh, &hp->t);
    put_index(fh, &hp->n);
}

static void sol_stor_goal(fs_file fh, const sol_goal *zp)
{
    put_array(fh, zp->p, 3);
    put_float(fh, &zp->r);
}

static void sol_stor_jump(fs_file fh, const sol_jump *jp)
{
    put_array(fh, jp->p, 3);
    put_array(fh, jp->q, 3);
    put_float(fh, &jp->r);
}

// t and f go out with the values they hold at the time of the call, beside t0 and f0; nothing is
// reset first.
static void sol_stor_swch(fs_file fh, const sol_swch *xp)
{
    put_array(fh, xp->p, 3);
    put_float(fh, &xp->r);
    put_index(fh, &xp->pi);
    put_float(fh, &xp->t0);
    put_float(fh, &xp->t);
    put_index(fh, &xp->f0);
    put_index(fh, &xp->f);
    put_index(fh, &xp->i);
}

static void sol_stor_bill(fs_file fh, const sol_billboard *rp)
{
    put_index(fh, &rp->fl);
    put_index(fh, &rp->mi);
    put_float(fh, &rp->t);
    put_float(fh, &rp->d);
    put_array(fh, rp->w, 3);
    put_array(fh, rp->h, 3);
    put_array(fh, rp->rx, 3);
    put_array(fh, rp->ry, 3);
    put_array(fh, rp->rz, 3);
    put_array(fh, rp->p, 3);
}

// The run-time fields stay behind; sol_load_ball sets them afresh.
static void sol_stor_ball(fs_file fh, const sol_ball *up)
{
    put_array(fh, up->p, 3);
    put_float(fh, &up->r);
}

static void sol_stor_view(fs_file fh, const sol_view *wp)
{
    put_array(fh, wp->p, 3);
    put_array(fh, wp->q, 3);
}

static void sol_stor_dict(fs_file fh, const sol_dict *dp)
{
    put_index(fh, &dp->ai);
    put_index(fh, &dp->aj);
}

// Returns 1 once the new file has taken the place of path, else 0. The record is not validated
// here: each array must hold at least as many elements as its count says.
int sol_stor(sol_file *fp, const char *path)
{
    const int magic   = (int) SOL_MAGIC;
    const int version = SOL_VERSION;

    sol_head h = { fp->ac, fp->dc, fp->mc, fp->vc, fp->ec, fp->sc, fp->tc, fp->gc, fp->lc,
                   fp->nc, fp->pc, fp->bc, fp->hc, fp->zc, fp->jc, fp->xc, fp->rc, fp->uc,
                   fp->wc, fp->ic };
    // A negative count makes this -1. A size beyond INT32_MAX is refused as well, because fs_tell
    // answers -1 there and the closing comparison could never succeed.
    int64_t  size = sol_file_size(&h);
    fs_file  fh;
    int      i;

    // Written beside the target and renamed over it only when complete, so
    // that a failed write never leaves a half level behind.
    if (size < 0 || size > INT32_MAX || !(fh = fs_open_temp(path)))
        return 0;

    // Magic, version and the twenty counts are the 22 integers of the 88-byte header; their order
    // must match sol_open and sol_load_head.
    put_index(fh, &magic);
    put_index(fh, &version);
    put_index(fh, &fp->ac);
    put_index(fh, &fp->dc);
    put_index(fh, &fp->mc);
    put_index(fh, &fp->vc);
    put_index(fh, &fp->ec);
    put_index(fh, &fp->sc);
    put_index(fh, &fp->tc);
    put_index(fh, &fp->gc);
    put_index(fh, &fp->lc);
    put_index(fh, &fp->nc);
    put_index(fh, &fp->pc);
    put_index(fh, &fp->bc);
    put_index(fh, &fp->hc);
    put_index(fh, &fp->zc);
    put_index(fh, &fp->jc);
    put_index(fh, &fp->xc);
    put_index(fh, &fp->rc);
    put_index(fh, &fp->uc);
    put_index(fh, &fp->wc);
    put_index(fh, &fp->ic);

    if (fp->ac > 0)
        fs_write(fp->av, fp->ac, 1, fh);

    // The dictionary comes between the text and the materials, as sol_load_text expects.
    for (i = 0; i < fp->dc; i++) sol_stor_dict(fh, fp->dv + i);
    for (i = 0; i < fp->mc; i++) sol_stor_mtrl(fh, fp->mv + i);
    for (i = 0; i < fp->vc; i++) sol_stor_vert(fh, fp->vv + i);
    for (i = 0; i < fp->ec; i++) sol_stor_edge(fh, fp->ev + i);
    for (i = 0; i < fp->sc; i++) sol_stor_side(fh, fp->sv + i);
    for (i = 0; i < fp->tc; i++) sol_stor_texc(fh, fp->tv + i);
    for (i = 0; i < fp->gc; i++) sol_stor_geom(fh, fp->gv + i);
    for (i = 0; i < fp->lc; i++) sol_stor_lump(fh, fp->lv + i);
    for (i = 0; i < fp->nc; i++) sol_stor_node(fh, fp->nv + i);
    for (i = 0; i < fp->pc; i++) sol_stor_path(fh, fp->pv + i);
    for (i = 0; i < fp->bc; i++) sol_stor_body(fh, fp->bv + i);
    for (i = 0; i < fp->hc; i++) sol_stor_item(fh, fp->hv + i);
    for (i = 0; i < fp->zc; i++) sol_stor_goal(fh, fp->zv + i);
    for (i = 0; i < fp->jc; i++) sol_stor_jump(fh, fp->jv + i);
    for (i = 0; i < fp->xc; i++) sol_stor_swch(fh, fp->xv + i);
    for (i = 0; i < fp->rc; i++) sol_stor_bill(fh, fp->rv + i);
    for (i = 0; i < fp->uc; i++) sol_stor_ball(fh, fp->uv + i);
    for (i = 0; i < fp->wc; i++) sol_stor_view(fh, fp->wv + i);
    for (i = 0; i < fp->ic; i++) put_index(fh, fp->iv + i);

    // The byte writers report nothing: a failed write shows in the commit
    // or as a file shorter than it should be.
    if (!fs_flush(fh) || fs_tell(fh) != (int) size)
    {
        // Closing a temporary handle deletes its file, so path keeps its old contents.
        fs_close(fh);
        return 0;
    }
    // The commit also fails if a write was marked as failed earlier, and it releases the handle
    // whatever the result.
    return fs_commit(fh);
}
