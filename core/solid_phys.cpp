#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "core/cmd.h"
#include "core/solid_phys.h"
#include "core/vec3.h"

// The hook that carries physics commands to the game; null drops them.
static sol_cmd_fn cmd_enq_fn;

// Set while sol_step runs: commands are then held back until the step ends.
static int defer_cmds;

// Copies of the commands held back by the running step, oldest first. The
// array is kept from step to step, so that a step makes no allocation once
// it has grown to what the level needs.
static game_command *deferred_cmds;
static int           deferred_n;
static int           deferred_cap;

// The record every physics function fills before sol_cmd_enq. Words that a
// command type does not use keep what an earlier command left there.
static game_command cmd;

// Small vector helpers. Everything is single precision; square roots are
// taken in double precision, which keeps replays the same on every build.

static inline float v_dot(const float *u, const float *v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

static inline float v_len(const float *v)
{
    return (float) sqrt((double) v_dot(v, v));
}

static inline void v_cpy(float *u, const float *v)
{
    u[0] = v[0];
    u[1] = v[1];
    u[2] = v[2];
}

static inline void v_sub(float *u, const float *v, const float *w)
{
    u[0] = v[0] - w[0];
    u[1] = v[1] - w[1];
    u[2] = v[2] - w[2];
}

static inline void v_add(float *u, const float *v, const float *w)
{
    u[0] = v[0] + w[0];
    u[1] = v[1] + w[1];
    u[2] = v[2] + w[2];
}

static inline void v_scl(float *u, const float *v, float k)
{
    u[0] = v[0] * k;
    u[1] = v[1] * k;
    u[2] = v[2] * k;
}

static inline void v_div(float *u, const float *v, float k)
{
    u[0] = v[0] / k;
    u[1] = v[1] / k;
    u[2] = v[2] / k;
}

// u = v + w * k
static inline void v_mad(float *u, const float *v, const float *w, float k)
{
    u[0] = v[0] + w[0] * k;
    u[1] = v[1] + w[1] * k;
    u[2] = v[2] + w[2] * k;
}

static inline float horizontal_distance(const float *p, const float *q)
{
    float dx = p[0] - q[0];
    float dz = p[2] - q[2];

    return (float) sqrt((double) (dx * dx + dz * dz));
}

float v_sol(const float *P, const float *V, float r)
{
    float a = v_dot(V, V);
    float b = v_dot(P, V) * 2.0f;
    float c = v_dot(P, P) - r * r;
    float d = b * b + (a * -4.0f) * c;

    if (d < 0.0f)
        return LARGE;

    if (d > 0.0f)
    {
        float s  = (float) sqrt((double) d);
        float t1 = (-b - s) * 0.5f / a;
        float t2 = (s - b) * 0.5f / a;
        float t  = (t1 < t2) ? t1 : t2;

        return (t >= 0.0f) ? t : LARGE;
    }

    // A grazing touch: the callers never take a negative time from here.
    return -b * 0.5f / a;
}

void sol_body_p(float *out, const sol_file *fp, const sol_body *bp)
{
    if (bp->pi < 0)
    {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }

    const sol_path *P = fp->pv + bp->pi;
    const sol_path *Q = fp->pv + P->pi;
    float s = bp->t / P->t;
    float d[3];

    if (P->s)
        s = 3.0f * s * s - 2.0f * s * s * s;

    v_sub(d, Q->p, P->p);
    v_mad(out, P->p, d, s);
}

// The body's velocity at the start of the interval: the time derivative of
// sol_body_p, and nothing for a body that waits on a stopped node.
static void sol_body_v(float *w, const sol_file *fp, const sol_body *bp)
{
    w[0] = w[1] = w[2] = 0.0f;

    if (bp->pi < 0)
        return;

    const sol_path *P = fp->pv + bp->pi;
    const sol_path *Q = fp->pv + P->pi;

    if (P->f == 0)
        return;

    float d[3];

    v_sub(d, Q->p, P->p);
    v_scl(w, d, 1.0f / P->t);

    if (P->s)
    {
        float s = bp->t / P->t;

        v_scl(w, w, 6.0f * s - 6.0f * s * s);
    }
}

// Whether the ball, at P from the segment 0 .. E, lies farther from it than
// the limit, whose square is given. The limit (made by sol_lump_reach) is
// twice the greatest distance the ball can close, and a margin that grows
// with the size of the coordinates: the tests below err by far less than
// that when they report a contact, so a skipped test could only have
// reported none. A NaN coordinate, which may be skipped here, gives no
// contact in the tests either.
static inline int sol_edge_out_of_reach(const float *P, const float *E, float limit2)
{
    float d2 = 0.0f;

    // Written as plain selections, which compile to branch-free min and max.
    for (int k = 0; k < 3; k++)
    {
        const float lo = (E[k] < 0.0f) ? E[k] : 0.0f;
        const float hi = (E[k] > 0.0f) ? E[k] : 0.0f;
        const float below = lo - P[k];
        const float above = P[k] - hi;
        float d = (below > above) ? below : above;

        d = (d > 0.0f) ? d : 0.0f;
        d2 += d * d;
    }
    return d2 > limit2;
}

// Earliest contact of the ball with one vertex of a body at offset o moving
// at w. The point is written only with a time below LARGE.
static float sol_test_vert(float *T, const sol_ball *up, const sol_vert *vp,
                           const float *o, const float *w, float limit2)
{
    float O[3], P[3], V[3];

    v_add(O, o, vp->p);
    v_sub(P, up->p, O);
    v_sub(V, up->v, w);

    // Skipping a vertex out of reach, as in sol_edge_out_of_reach.
    if (v_dot(P, V) < 0.0f && !(v_dot(P, P) > limit2))
    {
        float t = v_sol(P, V, up->r);

        if (t < LARGE)
            v_mad(T, O, w, t);

        return t;
    }
    return LARGE;
}

static float sol_test_edge(float *T, const sol_ball *up, const sol_file *fp,
                           const sol_edge *ep, const float *o, const float *w,
                           float limit2)
{
    const float *A = fp->vv[ep->vi].p;
    const float *B = fp->vv[ep->vj].p;
    float E[3], P[3], V[3], Pp[3], Vp[3];

    v_sub(E, B, A);
    v_sub(P, up->p, o);
    v_sub(P, P, A);
    v_sub(V, up->v, w);

    if (sol_edge_out_of_reach(P, E, limit2))
        return LARGE;

    float ee = v_dot(E, E);
    float ep_dot = v_dot(E, P);
    float ev_dot = v_dot(E, V);

    v_mad(Pp, P, E, -(ep_dot / ee));
    v_mad(Vp, V, E, -(ev_dot / ee));

    float t = v_sol(Pp, Vp, up->r);

    // Only a touch strictly between the ends: an end is the vertex test's.
    if (0.0f <= t && t < LARGE)
    {
        float s = (ep_dot + ev_dot * t) / ee;

        if (0.0f < s && s < 1.0f)
        {
            v_mad(T, o, w, t);
            v_add(T, T, A);
            v_mad(T, T, E, s);
            return t;
        }
    }
    return LARGE;
}

// The contact point of a side lies on the lump when it is inside or on
// every other side of it at time t, the body having moved by w t.
static int sol_test_lump_point(const sol_file *fp, const sol_lump *lp, int si,
                               const float *T, const float *o, const float *w,
                               float t)
{
    for (int i = 0; i < lp->sc; i++)
    {
        int sj = fp->iv[lp->s0 + i];

        if (sj == si)
            continue;

        const sol_side *sp = fp->sv + sj;

        if (!(v_dot(sp->n, T) - v_dot(sp->n, o) - v_dot(sp->n, w) * t <= sp->d))
            return 0;
    }
    return 1;
}

// Flat contact with one side: 1 with its time and point, 0 for none.
static int sol_test_side(float *t, float *Q, const sol_ball *up,
                         const sol_side *sp, const float *o, const float *w)
{
    const float *n = sp->n;
    float vn = v_dot(n, up->v) - v_dot(n, w);

    // Moving parallel to the plane, of either sign of zero, or away from it:
    // no contact. A division by -0 would otherwise give one at time 0.
    if (!(vn < 0.0f))
        return 0;

    float no = v_dot(n, o);
    float np = v_dot(n, up->p);

    *t = (no + (sp->d + up->r) - np) / vn;

    if (*t >= 0.0f)
    {
        v_mad(Q, up->p, up->v, *t);
        v_mad(Q, Q, n, -up->r);
        return 1;
    }

    // Already overlapping the plane: a contact now, unless the centre is
    // behind it.
    if ((no + sp->d - np) / vn < 0.0f)
        return 0;

    *t = 0.0f;
    v_mad(Q, up->p, n, -up->r);
    return 1;
}

static inline void box_grow(sol_box *b, const float *p)
{
    // Plain selections compile to branch-free min and max.
    b->lo[0] = (p[0] < b->lo[0]) ? p[0] : b->lo[0];
    b->lo[1] = (p[1] < b->lo[1]) ? p[1] : b->lo[1];
    b->lo[2] = (p[2] < b->lo[2]) ? p[2] : b->lo[2];
    b->hi[0] = (p[0] > b->hi[0]) ? p[0] : b->hi[0];
    b->hi[1] = (p[1] > b->hi[1]) ? p[1] : b->hi[1];
    b->hi[2] = (p[2] > b->hi[2]) ? p[2] : b->hi[2];
}

static sol_box sol_lump_box(const sol_file *fp, const sol_lump *lp)
{
    sol_box b = { { +INFINITY, +INFINITY, +INFINITY },
                   { -INFINITY, -INFINITY, -INFINITY } };

    // The builder lists a lump's corners as one run of vertices, from first
    // on, and its edges join those corners: an edge end inside the run is
    // in the box already. A damaged file may say otherwise, and then the
    // end counts. Unsigned sums cannot overflow on such a file.
    const unsigned first = (lp->vc > 0) ? (unsigned) fp->iv[lp->v0] : 0u;
    unsigned run = (lp->vc > 0) ? (unsigned) lp->vc : 0u;

    for (int i = 0; i < lp->vc; i++)
    {
        const int vi = fp->iv[lp->v0 + i];

        if ((unsigned) vi != first + (unsigned) i)
            run = 0;

        box_grow(&b, fp->vv[vi].p);
    }

    for (int i = 0; i < lp->ec; i++)
    {
        const sol_edge *ep = fp->ev + fp->iv[lp->e0 + i];

        if ((unsigned) ep->vi - first >= run)
            box_grow(&b, fp->vv[ep->vi].p);
        if ((unsigned) ep->vj - first >= run)
            box_grow(&b, fp->vv[ep->vj].p);
    }
    return b;
}

// Nothing moves the level's corners (a body moves its lumps by an offset),
// so the boxes are made once per level, when it is first stepped, and kept
// in the record. A level never stepped has its boxes made afresh for each
// test, and so has one whose boxes could not be allocated.
static void sol_make_boxes(sol_file *fp)
{
    if (fp->lbv || fp->lc <= 0)
        return;

    sol_box *v = (sol_box *) malloc((size_t) fp->lc * sizeof (*v));

    if (!v)
        return;

    for (int i = 0; i < fp->lc; i++)
        v[i] = sol_lump_box(fp, fp->lv + i);

    fp->lbv = v;
}

static sol_box sol_lump_box_kept(const sol_file *fp, const sol_lump *lp)
{
    const ptrdiff_t li = lp - fp->lv;

    if (fp->lbv && li >= 0 && li < fp->lc)
        return fp->lbv[li];

    return sol_lump_box(fp, lp);
}

// The reach of the corner and edge tests of a lump, squared, or a negative
// value when the ball cannot come near any of them. Within the time u the
// ball comes at most r + |v - w| u nearer to any point of a body moving at
// w; the reach is twice that, and a margin of 0.01 and of 1e-4 times the
// size of every coordinate involved, which the box bounds for each corner
// and edge of the lump. The best time of a lump only falls as its tests go
// on, so the reach made with the first holds for them all.
static float sol_lump_reach(const sol_ball *up, const sol_file *fp,
                            const sol_lump *lp, const float *o,
                            const float *w, float u)
{
    const sol_box b = sol_lump_box_kept(fp, lp);
    float V[3], X[3];

    v_sub(V, up->v, w);
    v_sub(X, up->p, o);

    float d2 = 0.0f;
    float size = 0.0f;

    for (int k = 0; k < 3; k++)
    {
        const float below = b.lo[k] - X[k];
        const float above = X[k] - b.hi[k];
        const float far = (fabsf(b.lo[k]) > fabsf(b.hi[k])) ? fabsf(b.lo[k]) : fabsf(b.hi[k]);
        float d = (below > above) ? below : above;

        d = (d > 0.0f) ? d : 0.0f;

        d2   += d * d;
        size += fabsf(up->p[k]) + fabsf(o[k]) + 3.0f * far;
    }

    const float limit = 2.0f * (up->r + v_len(V) * u) + 0.01f + 1e-4f * size;

    // A NaN limit never compares, and keeps every test.
    if (d2 > limit * limit)
        return -1.0f;

    return (limit * limit >= 0.0f) ? limit * limit : INFINITY;
}

// Earliest contact below u with one lump; T receives its point.
static float sol_test_lump(float *T, const sol_ball *up, const sol_file *fp,
                           const sol_lump *lp, const float *o, const float *w,
                           float u)
{
    float Q[3], t;

    const float limit2 = (up->r > 0.0f) ? sol_lump_reach(up, fp, lp, o, w, u) : -1.0f;

    if (limit2 >= 0.0f)
    {
        for (int i = 0; i < lp->vc; i++)
        {
            t = sol_test_vert(Q, up, fp->vv + fp->iv[lp->v0 + i], o, w, limit2);

            // A time of LARGE has no point; a limit above it is possible.
            if (t < u && t < LARGE)
            {
                u = t;
                v_cpy(T, Q);
            }
        }

        for (int i = 0; i < lp->ec; i++)
        {
            t = sol_test_edge(Q, up, fp, fp->ev + fp->iv[lp->e0 + i], o, w, limit2);

            if (t < u && t < LARGE)
            {
                u = t;
                v_cpy(T, Q);
            }
        }
    }

    for (int i = 0; i < lp->sc; i++)
    {
        int si = fp->iv[lp->s0 + i];

        if (sol_test_side(&t, Q, up, fp->sv + si, o, w) && t < u &&
            sol_test_lump_point(fp, lp, si, Q, o, w, t))
        {
            u = t;
            v_cpy(T, Q);
        }
    }
    return u;
}

float sol_test_node(float *T, const sol_ball *up, const sol_file *fp,
                    const sol_node *np, const float *o, const float *w,
                    float limit)
{
    float best = limit;
    float U[3], u;

    for (int i = 0; i < np->lc; i++)
    {
        const sol_lump *lp = fp->lv + np->l0 + i;

        if (lp->fl & L_DETAIL)
            continue;

        u = sol_test_lump(U, up, fp, lp, o, w, best);

        if (u < best)
        {
            best = u;
            v_cpy(T, U);
        }
    }

    // Descend only into the half-spaces the ball can reach within the best
    // time so far, measured from the body's offset at the start.
    const sol_side *sp = fp->sv + np->si;
    float P[3], R[3];

    v_sub(P, up->p, o);

    if (np->ni >= 0)
    {
        v_mad(R, P, up->v, best);

        if (v_dot(sp->n, P) - sp->d + up->r >= 0.0f ||
            v_dot(sp->n, R) - sp->d + up->r >= 0.0f)
        {
            u = sol_test_node(U, up, fp, fp->nv + np->ni, o, w, best);

            if (u < best)
            {
                best = u;
                v_cpy(T, U);
            }
        }
    }

    if (np->nj >= 0)
    {
        v_mad(R, P, up->v, best);

        if (v_dot(sp->n, P) - sp->d - up->r <= 0.0f ||
            v_dot(sp->n, R) - sp->d - up->r <= 0.0f)
        {
            u = sol_test_node(U, up, fp, fp->nv + np->nj, o, w, best);

            if (u < best)
            {
                best = u;
                v_cpy(T, U);
            }
        }
    }
    return best;
}

float sol_test_file(float *T, float *V, const sol_ball *up,
                    const sol_file *fp, float limit)
{
    float best = limit;

    for (int i = 0; i < fp->bc; i++)
    {
        const sol_body *bp = fp->bv + i;

        // A body without a tree of its own has nothing to hit.
        if (bp->ni < 0 || bp->ni >= fp->nc)
            continue;

        float U[3], o[3], w[3];

        sol_body_p(o, fp, bp);
        sol_body_v(w, fp, bp);

        float u = sol_test_node(U, up, fp, fp->nv + bp->ni, o, w, best);

        if (u < best)
        {
            best = u;
            v_cpy(T, U);
            v_cpy(V, w);
        }
    }
    return best;
}

void sol_cmd_enq_func(sol_cmd_fn fn)
{
    cmd_enq_fn = fn;
}

static int cmd_is_per_body(int type)
{
    return type == CMD_BODY_TIME || type == CMD_BODY_PATH;
}

void sol_cmd_enq(void)
{
    if (!defer_cmds)
    {
        if (cmd_enq_fn)
            cmd_enq_fn(&cmd);
        return;
    }

    // A body's later time or path replaces its earlier one of this step:
    // the earlier one leaves its place, and the later one goes last.
    if (cmd_is_per_body(cmd.type))
    {
        for (int i = 0; i < deferred_n; i++)
        {
            const game_command *old = deferred_cmds + i;

            if (old->type == cmd.type && old->w[0].i == cmd.w[0].i)
            {
                memmove(deferred_cmds + i, deferred_cmds + i + 1,
                        (size_t) (deferred_n - i - 1) * sizeof (game_command));
                deferred_n--;
                break;
            }
        }
    }

    if (deferred_n == deferred_cap)
    {
        const int cap = deferred_cap ? deferred_cap * 2 : 32;
        game_command *v = (game_command *) realloc(deferred_cmds,
                                                   (size_t) cap * sizeof (game_command));

        // Out of memory the command is lost, as a failed copy always was.
        if (!v)
            return;

        deferred_cmds = v;
        deferred_cap  = cap;
    }
    deferred_cmds[deferred_n++] = cmd;
}

// Hands the held-back commands to the hook, oldest first.
static void sol_cmd_deliver(void)
{
    for (int i = 0; i < deferred_n; i++)
        if (cmd_enq_fn)
            cmd_enq_fn(deferred_cmds + i);

    deferred_n = 0;
}

static void sol_cmd_step_simulation(float dt)
{
    cmd.type   = CMD_STEP_SIMULATION;
    cmd.w[0].f = dt;
    sol_cmd_enq();
}

static void sol_cmd_path_flag(int pi, int f)
{
    cmd.type   = CMD_PATH_FLAG;
    cmd.w[0].i = pi;
    cmd.w[1].i = f;
    sol_cmd_enq();
}

static void sol_cmd_swch(int type, int xi)
{
    cmd.type   = type;
    cmd.w[0].i = xi;
    sol_cmd_enq();
}

// Sets the motion flag of the nodes of a switch's path loop, reporting each.
// The slow cursor j visits every node of a loop through pi once; the fast
// cursor k only finds where to stop on paths that are not such a loop. Only
// the nodes that are reported change, so the client stays in step.
static void sol_path_loop(sol_file *fp, int pi, int f)
{
    int j = pi;
    int k = pi;

    do
    {
        fp->pv[j].f = f;
        sol_cmd_path_flag(j, f);

        j = fp->pv[j].pi;
        k = fp->pv[fp->pv[k].pi].pi;
    }
    while (j != k);
}

void sol_body_step(sol_file *fp, float dt)
{
    for (int i = 0; i < fp->bc; i++)
    {
        sol_body *bp = fp->bv + i;

        if (bp->pi < 0 || fp->pv[bp->pi].f == 0)
            continue;

        bp->t += dt;

        // The time beyond the segment's end is dropped, not carried over.
        if (fp->pv[bp->pi].t <= bp->t)
        {
            bp->t  = 0.0f;
            bp->pi = fp->pv[bp->pi].pi;

            cmd.type   = CMD_BODY_TIME;
            cmd.w[0].i = i;
            cmd.w[1].f = 0.0f;
            sol_cmd_enq();

            cmd.type   = CMD_BODY_PATH;
            cmd.w[0].i = i;
            cmd.w[1].i = bp->pi;
            sol_cmd_enq();
        }
    }
}

void sol_swch_step(sol_file *fp, float dt)
{
    for (int i = 0; i < fp->xc; i++)
    {
        sol_swch *xp = fp->xv + i;

        if (!(xp->t < xp->t0))
            continue;

        xp->t += dt;

        if (xp->t0 <= xp->t)
        {
            int changed = (xp->f != xp->f0);

            sol_path_loop(fp, xp->pi, xp->f0);
            xp->f = xp->f0;

            // An idle switch whose timer ran out has not changed: a toggle
            // would make the client flip it the wrong way.
            if (changed)
                sol_cmd_swch(CMD_SWCH_TOGGLE, i);
        }
    }
}

void sol_ball_step(sol_file *fp, float dt)
{
    for (int i = 0; i < fp->uc; i++)
    {
        sol_ball *up = fp->uv + i;

        v_mad(up->p, up->p, up->v, dt);
        sol_rotate(up->e, up->w, dt);
    }
}

void sol_rotate(float e[3][3], const float *w, float dt)
{
    float len = v_len(w);

    if (len > 0.0f)
    {
        float a[3], M[16], f0[3], f1[3], f2[3];

        v_div(a, w, len);
        m_rot(M, a, len * dt);

        m_vxfm(f0, M, e[0]);
        m_vxfm(f1, M, e[1]);
        m_vxfm(f2, M, e[2]);

        // Rebuilding each axis from the other two keeps the basis
        // orthonormal as rounding errors pile up.
        v_crs(e[2], f0, f1);
        v_crs(e[1], f2, f0);
        v_crs(e[0], f1, f2);

        v_nrm(e[0], e[0]);
        v_nrm(e[1], e[1]);
        v_nrm(e[2], e[2]);
    }
}

// Moves every body, switch timer and ball through dt seconds.
static void sol_step_all(sol_file *fp, float dt)
{
    sol_body_step(fp, dt);
    sol_swch_step(fp, dt);
    sol_ball_step(fp, dt);
}

// Bounces ball up off the contact point T of a thing moving at V; returns
// the approach speed.
static float sol_bounce(sol_ball *up, const float *T, const float *V)
{
    float r = up->r;
    float P[3], n[3], vrel[3], s[3];

    v_sub(P, up->p, T);
    v_div(n, P, v_len(P));
    v_sub(vrel, up->v, V);

    // The spin is the rolling spin for the relative velocity, replacing the
    // old one.
    v_crs(s, vrel, P);
    v_scl(up->w, s, -1.0f / (r * r));

    // Reflect the normal part relative to the body, restitution 0.7.
    float k = (float) (1.7 * (double) (v_dot(V, n) - v_dot(up->v, n)));

    v_mad(up->v, up->v, n, k);
    v_mad(up->p, T, n, r);

    return fabsf(v_dot(vrel, n));
}

// The pendulum basis lags behind the ball's acceleration and motion.
static void sol_pendulum(sol_ball *up, const float *vstart, const float *g,
                         float dt)
{
    float A[3], Y[3], T[3], U[3], X[3], d[3];
    float *E1 = up->E[1];

    v_sub(d, up->v, vstart);
    v_scl(d, d, 0.5f);
    v_mad(d, d, g, -dt);
    v_scl(A, d, 5.0f / dt);

    v_scl(Y, E1, -up->r);

    if (fabsf(v_dot(A, Y)) > 0.0f)
        v_crs(T, A, Y);
    else
        T[0] = T[1] = T[2] = 0.0f;

    v_mad(up->W, up->W, T, dt);
    v_scl(up->W, up->W, 0.995f);

    sol_rotate(up->E, up->W, dt);

    v_mad(U, up->v, E1, v_dot(up->v, E1));
    v_crs(X, U, up->E[2]);

    // One component at a time: each dot product sees the components
    // already replaced.
    X[0] = E1[0] * 2.0f * v_dot(E1, X);
    X[1] = E1[1] * 2.0f * v_dot(E1, X);
    X[2] = E1[2] * 2.0f * v_dot(E1, X);

    sol_rotate(up->E, X, dt);
}

float sol_step(sol_file *fp, const float *g, float dt, int ui)
{
    float bump = 0.0f;

    defer_cmds = 1;
    sol_make_boxes(fp);

    if (0 <= ui && ui < fp->uc)
    {
        sol_ball *up = fp->uv + ui;
        float vstart[3], T[3], V[3];
        float tt = dt;

        v_cpy(vstart, up->v);
        v_mad(up->v, vstart, g, dt);

        for (int c = 0; c < SOL_CONTACTS_MAX && tt > 0.0f; c++)
        {
            float u = sol_test_file(T, V, up, fp, tt);

            if (u >= tt)
                break;

            sol_cmd_step_simulation(u);
            tt -= u;

            sol_step_all(fp, u);

            float b = sol_bounce(up, T, V);

            if (bump < b)
                bump = b;
        }

        sol_cmd_step_simulation(tt);
        sol_step_all(fp, tt);

        sol_pendulum(up, vstart, g, dt);
    }

    sol_cmd_deliver();
    defer_cmds = 0;

    return bump;
}

int sol_swch_test(sol_file *fp, int ui)
{
    int result = 0;

    if (ui < 0 || ui >= fp->uc)
        return 0;

    const sol_ball *up = fp->uv + ui;
    float r = up->r;

    for (int i = 0; i < fp->xc; i++)
    {
        sol_swch *xp = fp->xv + i;

        // A running timer holds the switch until it runs out.
        if (!(xp->t0 == 0.0f || xp->f == xp->f0))
            continue;

        float l = horizontal_distance(up->p, xp->p) - xp->r;

        if (l < r && xp->p[1] < up->p[1] && up->p[1] < xp->p[1] + 1.0f)
        {
            if (xp->e == 0 && l < -r)
            {
                if (xp->t0 == 0.0f)
                {
                    xp->e = 1;
                    sol_cmd_swch(CMD_SWCH_ENTER, i);
                }

                xp->f = xp->f ? 0 : 1;
                sol_cmd_swch(CMD_SWCH_TOGGLE, i);

                sol_path_loop(fp, xp->pi, xp->f);

                if (xp->f != xp->f0)
                    xp->t = 0.0f;

                if (xp->i == 0)
                    result = 1;
            }
        }
        else if (xp->e)
        {
            xp->e = 0;
            sol_cmd_swch(CMD_SWCH_EXIT, i);
        }
    }
    return result;
}

int sol_jump_test(sol_file *fp, float *q, int ui)
{
    int result = 0;

    if (ui < 0 || ui >= fp->uc)
        return 0;

    const sol_ball *up = fp->uv + ui;

    for (int i = 0; i < fp->jc; i++)
    {
        const sol_jump *jp = fp->jv + i;
        float l = horizontal_distance(up->p, jp->p) - jp->r;

        if (l < 0.0f && jp->p[1] < up->p[1] && up->p[1] < jp->p[1] + 1.0f)
        {
            result = 2;

            if (l < -up->r)
            {
                // The destination keeps the ball's offset from the zone.
                q[0] = jp->q[0] + (up->p[0] - jp->p[0]);
                q[1] = jp->q[1] + (up->p[1] - jp->p[1]);
                q[2] = jp->q[2] + (up->p[2] - jp->p[2]);
                return 1;
            }
        }
    }
    return result;
}

sol_goal *sol_goal_test(sol_file *fp, float *q, int ui)
{
    if (ui < 0 || ui >= fp->uc)
        return NULL;

    const sol_ball *up = fp->uv + ui;

    for (int i = 0; i < fp->zc; i++)
    {
        sol_goal *zp = fp->zv + i;

        if (horizontal_distance(up->p, zp->p) < zp->r - up->r &&
            zp->p[1] < up->p[1] && up->p[1] < zp->p[1] + 1.5f)
        {
            v_cpy(q, zp->p);
            return zp;
        }
    }
    return NULL;
}

int sol_item_test(sol_file *fp, float *q, float item_r)
{
    if (fp->uc < 1)
        return -1;

    const sol_ball *up = fp->uv;

    for (int i = 0; i < fp->hc; i++)
    {
        const sol_item *hp = fp->hv + i;

        if (hp->t == ITEM_NONE)
            continue;

        float d[3];

        v_sub(d, up->p, hp->p);

        if (v_len(d) < up->r + item_r)
        {
            v_cpy(q, hp->p);
            return i;
        }
    }
    return -1;
}
