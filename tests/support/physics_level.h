#ifndef PHYSICS_LEVEL_H
#define PHYSICS_LEVEL_H

// Small level records made by hand for the physics tests: boxes with their
// vertices, edges and sides, BSP nodes over them, bodies, paths, switches,
// zones, items and balls. Build a phys_level, then turn it into a record
// with level_build_make and free it with sol_free.

#include <ostream>
#include <vector>

#include "core/solid.h"
#include "support/level_build.h"

// A physics level is built in the shared level builder.
typedef level_build phys_level;

// An axis-aligned box lump from lo to hi; returns its lump index.
int phys_box(phys_level &L, const float *lo, const float *hi, int fl = 0);

// A side (plane n.x = d); returns its index.
int phys_side(phys_level &L, float nx, float ny, float nz, float d);

// A BSP node over lumps l0 .. l0 + lc - 1 split by side si with children ni
// and nj (negative: none); returns its index.
int phys_node(phys_level &L, int si, int ni, int nj, int l0, int lc);

// A body whose tree is rooted at node ni, on path node pi (negative: fixed).
int phys_body(phys_level &L, int ni, int pi);

// A fixed body holding the given lumps in one node; returns its index.
int phys_fixed_body(phys_level &L, int l0, int lc);

int phys_path(phys_level &L, const float *p, float t, int pi, int f, int s);
int phys_ball(phys_level &L, const float *p, float r);
int phys_swch(phys_level &L, const float *p, float r, int pi, float t0, int f0,
              int invisible = 0);

// Installs a physics command hook that keeps a copy of every command it is
// given, cleared by each call, and returns the copies.
struct game_command;

void phys_record_cmds(void);
const std::vector<game_command> &phys_cmds(void);

// The switch and path commands among the recorded ones, as (type, first
// word, second word), for comparing whole sequences.
struct phys_cmd_seen
{
    int type, a, b;

    bool operator==(const phys_cmd_seen &o) const
    {
        return type == o.type && a == o.a && b == o.b;
    }
};

typedef std::vector<phys_cmd_seen> phys_cmd_list;

phys_cmd_list phys_zone_cmds(void);
phys_cmd_list phys_path_flags(int f, const std::vector<int> &nodes);
phys_cmd_list phys_swch_cmds(const std::vector<int> &types, int xi);
phys_cmd_list operator+(phys_cmd_list a, const phys_cmd_list &b);
std::ostream &operator<<(std::ostream &os, const phys_cmd_seen &c);

#endif
