#ifndef SOLID_H
#define SOLID_H

// The level file and the in-memory level record. One record type serves
// every level copy in the game: the server's physics copy, the client's
// drawable copy and background level, the item models and the ball layers.
// The physics changes records in place; the renderer fills the GL fields.

#include "core/fs.h"

#define SOL_MAGIC   0x4C4F53AF      // the bytes AF 53 4F 4C
#define SOL_VERSION 6

#define MTRL_OPAQUE      0x01
#define MTRL_TRANSPARENT 0x02
#define MTRL_REFLECTIVE  0x04
#define MTRL_ENVIRONMENT 0x08
#define MTRL_ADDITIVE    0x10
#define MTRL_CLAMP       0x20
#define MTRL_DECAL       0x40
#define MTRL_TWO_SIDED   0x80

#define L_DETAIL 0x01               // lump takes no part in collisions

#define ITEM_NONE   0
#define ITEM_COIN   1
#define ITEM_GROW   2
#define ITEM_SHRINK 3

#define PATHMAX 64                  // bytes of a material's texture name

struct sol_mtrl
{
    float d[4];                     // diffuse RGBA
    float a[4];                     // ambient RGBA
    float s[4];                     // specular RGBA
    float e[4];                     // emission RGBA
    float h[1];                     // shininess
    int   fl;                       // MTRL_* flags
    unsigned int tex;               // GL texture name, run-time, 0 when none
    char  f[PATHMAX];               // texture base name, no extension
};

// OpenGL's own initial material, opaque and untextured: what the level
// builder gives a triangle that names no material, and the state every
// display list and drawing pass starts from and returns to.
extern const sol_mtrl default_mtrl;

struct sol_vert
{
    float p[3];
};

struct sol_edge
{
    int vi;
    int vj;
};

// A plane n.x = d; the inside of a lump is n.x <= d.
struct sol_side
{
    float n[3];
    float d;
};

struct sol_texc
{
    float u[2];
};

// A triangle: material, then per corner a texture coordinate, a side whose
// normal is the corner's normal, and a vertex.
struct sol_geom
{
    int mi;
    int ti, si, vi;
    int tj, sj, vj;
    int tk, sk, vk;
};

// A convex solid. Its ranges select entries of the index array iv.
struct sol_lump
{
    int fl;                         // L_DETAIL
    int v0, vc;                     // vertices
    int e0, ec;                     // edges
    int g0, gc;                     // triangles
    int s0, sc;                     // sides
};

// A BSP node. Its lump range names lumps directly.
struct sol_node
{
    int si;                         // splitting side
    int ni;                         // front child node, negative: none
    int nj;                         // back child node, negative: none
    int l0, lc;                     // lumps lying on the splitting plane
};

struct sol_path
{
    float p[3];                     // position
    float t;                        // seconds to travel to the next node
    int   pi;                       // next path node
    int   f;                        // motion flag: a body here moves on
    int   s;                        // smooth flag: the segment is eased
};

struct sol_body
{
    float t;                        // seconds already travelled on the current segment
    unsigned int opaque_list;       // GL display lists, run-time
    unsigned int trans_list;
    unsigned int refl_list;
    unsigned int shadow_list;
    int pi;                         // current path node, negative: never moves
    int ni;                         // root node of the body's BSP
    int l0, lc;                     // lumps (direct indices)
    int g0, gc;                     // the body's own triangles, in iv
};

struct sol_item
{
    float p[3];
    int   t;                        // ITEM_* type
    int   n;                        // value (coins for a coin)
};

struct sol_goal
{
    float p[3];                     // centre of the zone's base
    float r;                        // radius
};

struct sol_jump
{
    float p[3];                     // centre of the entry zone's base
    float q[3];                     // destination
    float r;                        // radius
};

struct sol_swch
{
    float p[3];                     // centre of the base
    float r;                        // radius
    int   pi;                       // first node of the path loop it drives
    float t0;                       // timer length in seconds, 0: no timer
    float t;                        // timer value in seconds
    int   f0;                       // default state
    int   f;                        // current state
    int   i;                        // invisible flag
    int   e;                        // run-time: ball inside a timer-less switch
};

struct sol_billboard
{
    int   fl;                       // flags
    int   mi;                       // material
    float t;                        // time scale
    float d;                        // distance of a background billboard
    float w[3];                     // animation coefficients of the width
    float h[3];                     // ... of the height
    float rx[3];                    // ... of the three rotation angles
    float ry[3];
    float rz[3];
    float p[3];                     // position
};

struct sol_ball
{
    float e[3][3];                  // orientation basis
    float p[3];                     // centre
    float v[3];                     // velocity
    float w[3];                     // spin, radians per second
    float E[3][3];                  // pendulum basis
    float W[3];                     // pendulum angular velocity
    float r;                        // radius
};

struct sol_view
{
    float p[3];                     // camera position
    float q[3];                     // point looked at
};

struct sol_dict
{
    int ai;                         // byte offset of the key in the text area
    int aj;                         // byte offset of the value
};

// The bounds of every corner and edge end of a lump.
struct sol_box
{
    float lo[3];
    float hi[3];
};

// Every array is a heap block of exactly its count elements, null when the
// count is 0, owned by the record and freed by sol_free.
struct sol_file
{
    int ac, mc, vc, ec, sc, tc, gc, lc, nc, pc, bc, hc, zc, jc, xc, rc, uc, wc, dc, ic;

    char          *av;
    sol_mtrl      *mv;
    sol_vert      *vv;
    sol_edge      *ev;
    sol_side      *sv;
    sol_texc      *tv;
    sol_geom      *gv;
    sol_lump      *lv;
    sol_node      *nv;
    sol_path      *pv;
    sol_body      *bv;
    sol_item      *hv;
    sol_goal      *zv;
    sol_jump      *jv;
    sol_swch      *xv;
    sol_billboard *rv;
    sol_ball      *uv;
    sol_view      *wv;
    sol_dict      *dv;
    int           *iv;

    // Run-time, never stored: the box of each lump (lc of them), made by
    // the physics when it first steps the level, which moves no corner;
    // null until then.
    sol_box       *lbv;
};

// The dictionary. Key and value of entry i as texts of the text area, or
// null when i is no entry or the text does not end inside the area (a
// record made in memory is not checked by the loader).
const char *sol_dict_key(const sol_file *fp, int i);
const char *sol_dict_value(const sol_file *fp, int i);

// The value of the last entry named key (a later entry overrides an earlier
// one), or null when there is none.
const char *sol_dict_get(const sol_file *fp, const char *key);

int  sol_load_only_file(sol_file *fp, const char *path);
int  sol_load_only_head(sol_file *fp, const char *path);
void sol_load_dict(fs_file fh, sol_dict *d);
void sol_free(sol_file *fp);
int  sol_stor(sol_file *fp, const char *path);

#endif
