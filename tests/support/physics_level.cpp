/*
 * Appends hand-made elements to a phys_level and records the commands the physics issues. The
 * builders return the index of what they pushed, and later calls refer to it, so a level grows
 * from the bottom up: boxes, nodes over their lumps, then bodies over the nodes. Commands collect
 * in one static vector from phys_record_cmds on; phys_zone_cmds reduces them to short triples, and
 * phys_path_flags, phys_swch_cmds and operator+ put together the sequence to compare them with.
 */
#include <stdlib.h>
#include <string.h>

#include "core/cmd.h"
#include "core/solid_phys.h"
#include "support/physics_level.h"

static std::vector<game_command> recorded;

static void record_cmd(const game_command *cmd)
{
    recorded.push_back(*cmd);
}

void phys_record_cmds(void)
{
    recorded.clear();
    sol_cmd_enq_func(record_cmd);
}

// Refers to the live vector: it grows with later commands, and the next phys_record_cmds empties
// it.
const std::vector<game_command> &phys_cmds(void)
{
    return recorded;
}

phys_cmd_list phys_zone_cmds(void)
{
    phys_cmd_list seen;

    // Keeps the order of the commands and drops those of other types.
    for (const game_command &c : recorded)
        switch (c.type)
        {
        case CMD_PATH_FLAG:
            seen.push_back({ c.type, c.w[0].i, c.w[1].i });
            break;
        case CMD_SWCH_ENTER:
        case CMD_SWCH_TOGGLE:
        case CMD_SWCH_EXIT:
            // Switch commands get 0 as their second word, just as phys_swch_cmds writes them, so
            // that the two compare equal.
            seen.push_back({ c.type, c.w[0].i, 0 });
            break;
        }
    return seen;
}

phys_cmd_list phys_path_flags(int f, const std::vector<int> &nodes)
{
    phys_cmd_list seen;

    for (int j : nodes)
        seen.push_back({ CMD_PATH_FLAG, j, f });
    return seen;
}

phys_cmd_list phys_swch_cmds(const std::vector<int> &types, int xi)
{
    phys_cmd_list seen;

    for (int t : types)
        seen.push_back({ t, xi, 0 });
    return seen;
}

phys_cmd_list operator+(phys_cmd_list a, const phys_cmd_list &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::ostream &operator<<(std::ostream &os, const phys_cmd_seen &c)
{
    return os << "{" << c.type << ", " << c.a << ", " << c.b << "}";
}

int phys_side(phys_level &L, float nx, float ny, float nz, float d)
{
    sol_side s = { { nx, ny, nz }, d };

    L.sv.push_back(s);
    return (int) L.sv.size() - 1;
}

// The lump's ranges point into the index array L.iv, whose entries in turn name the vertices,
// edges and sides. For a second box in a level holding only one, v0 is 8, e0 is 12, s0 is 6, and
// its indices start at 26 in L.iv.
int phys_box(phys_level &L, const float *lo, const float *hi, int fl)
{
    sol_lump l;
    int v0 = (int) L.vv.size();
    int e0 = (int) L.ev.size();

    // Vertex k has bit 0 for x, bit 1 for y, bit 2 for z at the high end.
    for (int k = 0; k < 8; k++)
    {
        sol_vert v = { { (k & 1) ? hi[0] : lo[0],
                         (k & 2) ? hi[1] : lo[1],
                         (k & 4) ? hi[2] : lo[2] } };
        L.vv.push_back(v);
    }

    // The twelve edges join vertices that differ in one bit.
    for (int k = 0; k < 8; k++)
        for (int b = 1; b < 8; b <<= 1)
            if (!(k & b))
            {
                sol_edge e = { v0 + k, v0 + (k | b) };
                L.ev.push_back(e);
            }

    int s0 = (int) L.sv.size();

    phys_side(L, +1, 0, 0, +hi[0]);
    // The normals point outward, so the low faces have a negated distance: a box from 2 to 5 in x
    // gets x = 5 and -x = -2.
    phys_side(L, -1, 0, 0, -lo[0]);
    phys_side(L, 0, +1, 0, +hi[1]);
    phys_side(L, 0, -1, 0, -lo[1]);
    phys_side(L, 0, 0, +1, +hi[2]);
    phys_side(L, 0, 0, -1, -lo[2]);

    l.fl = fl;

    l.v0 = (int) L.iv.size();
    l.vc = 8;
    for (int k = 0; k < 8; k++)
        L.iv.push_back(v0 + k);

    l.e0 = (int) L.iv.size();
    l.ec = 12;
    for (int k = 0; k < 12; k++)
        L.iv.push_back(e0 + k);

    // An empty range: the box has no triangles, only what is needed to collide with it.
    l.g0 = (int) L.iv.size();
    l.gc = 0;

    l.s0 = (int) L.iv.size();
    l.sc = 6;
    for (int k = 0; k < 6; k++)
        L.iv.push_back(s0 + k);

    L.lv.push_back(l);
    return (int) L.lv.size() - 1;
}

int phys_node(phys_level &L, int si, int ni, int nj, int l0, int lc)
{
    sol_node n = { si, ni, nj, l0, lc };

    L.nv.push_back(n);
    return (int) L.nv.size() - 1;
}

int phys_body(phys_level &L, int ni, int pi)
{
    sol_body b;

    // Leaves the body's triangle range empty; level_build_make fills it when body_geoms has an
    // entry for this body.
    memset(&b, 0, sizeof (b));
    b.pi = pi;
    b.ni = ni;
    L.bv.push_back(b);
    return (int) L.bv.size() - 1;
}

int phys_fixed_body(phys_level &L, int l0, int lc)
{
    // A node without children: its splitting side is never used, but it
    // must name one.
    if (L.sv.empty())
        phys_side(L, 0, 1, 0, 0);

    // The lumps must be consecutive, since the node stores only a start and a count. The last -1
    // keeps the body off any path.
    return phys_body(L, phys_node(L, 0, -1, -1, l0, lc), -1);
}

int phys_path(phys_level &L, const float *p, float t, int pi, int f, int s)
{
    sol_path P = { { p[0], p[1], p[2] }, t, pi, f, s };

    L.pv.push_back(P);
    return (int) L.pv.size() - 1;
}

int phys_ball(phys_level &L, const float *p, float r)
{
    sol_ball u;

    memset(&u, 0, sizeof (u));
    for (int i = 0; i < 3; i++)
    {
        // Both 3 by 3 arrays become the identity; the memset has zeroed the rest of the ball.
        u.e[i][i] = 1.0f;
        u.E[i][i] = 1.0f;
        u.p[i]    = p[i];
    }
    u.r = r;
    L.uv.push_back(u);
    return (int) L.uv.size() - 1;
}

int phys_swch(phys_level &L, const float *p, float r, int pi, float t0, int f0,
              int invisible)
{
    sol_swch x;

    memset(&x, 0, sizeof (x));
    x.p[0] = p[0];
    x.p[1] = p[1];
    x.p[2] = p[2];
    x.r    = r;
    x.pi   = pi;
    x.t0   = t0;
    // t and f start out equal to t0 and f0, so the switch begins in its initial state.
    x.t    = t0;
    x.f0   = f0;
    x.f    = f0;
    x.i    = invisible;
    L.xv.push_back(x);
    return (int) L.xv.size() - 1;
}
