#ifndef SOLID_H
#define SOLID_H

// The level file and the in-memory level record. One record type serves
// every level copy in the game: the server's physics copy, the client's
// drawable copy and background level, the item models and the ball layers.
// The physics changes records in place; the renderer fills the GL fields.

#include "core/fs.h"

#define SOL_MAGIC   0x4C4F53AF      // the bytes AF 53 4F 4C
#define SOL_VERSION 6

// Units throughout: positions and lengths in level units (the ball of the
// default models has a radius of 0.25), y up; times in seconds; angles of
// billboards in degrees; spins in radians per second. Indices are positions
// in the arrays of the same record; "negative: none" where a field says so.

// Material flags (sol_mtrl fl).
#define MTRL_OPAQUE      0x01       // drawn in the opaque pass
#define MTRL_TRANSPARENT 0x02       // drawn in the transparent pass, blended
#define MTRL_REFLECTIVE  0x04       // a mirror: drawn in the reflection pass
#define MTRL_ENVIRONMENT 0x08       // texture by sphere map, not by coordinates
#define MTRL_ADDITIVE    0x10       // blended by adding
#define MTRL_CLAMP       0x20       // texture clamped at its edges, not repeated
#define MTRL_DECAL       0x40       // drawn after the others, offset towards the eye
#define MTRL_TWO_SIDED   0x80       // lit on both faces, not culled

#define L_DETAIL 0x01               // lump flag: takes no part in collisions, still drawn

// Billboard flags (sol_billboard fl).
#define BILL_UPRIGHT 0x01           // background: stands on its bottom edge, x tilt undone
#define BILL_FLAT    0x02           // background: turned to lie horizontal
#define BILL_NOFACE  0x08           // scene: not turned toward the viewer

#define ITEM_NONE   0               // taken, or never anything
#define ITEM_COIN   1
#define ITEM_GROW   2
#define ITEM_SHRINK 3

#define PATHMAX 64                  // bytes of a material's texture name

struct sol_mtrl
{
    float d[4];                     // diffuse RGBA, 0 to 1
    float a[4];                     // ambient RGBA
    float s[4];                     // specular RGBA
    float e[4];                     // emission RGBA
    float h[1];                     // shininess, GL's specular exponent 0 to 128
    int   fl;                       // MTRL_* flags
    unsigned int tex;               // run-time: GL texture name, 0 when none
    char  f[PATHMAX];               // texture base name, no extension; may fill all
                                    // 64 bytes without a terminator
};

// OpenGL's own initial material, opaque and untextured: what the level
// builder gives a triangle that names no material, and the state every
// display list and drawing pass starts from and returns to.
extern const sol_mtrl default_mtrl;

struct sol_vert
{
    float p[3];                     // position
};

struct sol_edge
{
    int vi;                         // vertex at one end
    int vj;                         // vertex at the other end
};

// A plane n.x = d; the inside of a lump is n.x <= d.
struct sol_side
{
    float n[3];                     // unit normal, pointing out of the lump
    float d;                        // distance of the plane from the origin along n
};

struct sol_texc
{
    float u[2];                     // texture coordinates, 1 per texture width
};

// A triangle: material, then per corner a texture coordinate, a side whose
// normal is the corner's normal, and a vertex.
struct sol_geom
{
    int mi;                         // material
    int ti, si, vi;                 // first corner: texture coordinate, side, vertex
    int tj, sj, vj;                 // second corner
    int tk, sk, vk;                 // third corner
};

// A convex solid. Each range is a first entry and a count of the index
// array iv, whose entries name the elements.
struct sol_lump
{
    int fl;                         // L_DETAIL
    int v0, vc;                     // its corners (vertices)
    int e0, ec;                     // its edges
    int g0, gc;                     // its triangles
    int s0, sc;                     // its sides (planes)
};

// A BSP node. Its lump range names lumps directly, not through iv.
struct sol_node
{
    int si;                         // splitting side
    int ni;                         // front child node, negative: none
    int nj;                         // back child node, negative: none
    int l0, lc;                     // first and count of the lumps lying on the plane
};

// A node of a path loop that bodies travel along.
struct sol_path
{
    float p[3];                     // position
    float t;                        // seconds to travel to the next node, above 0
    int   pi;                       // next path node
    int   f;                        // motion flag: non-zero, a body here moves on
    int   s;                        // smooth flag: non-zero, the segment is eased
};

// A moving (or fixed) part of the level: lumps and triangles offset by the
// position of its path.
struct sol_body
{
    float t;                        // run-time: seconds already travelled on the
                                    // current path segment, 0 at load
    unsigned int opaque_list;       // run-time: GL display lists of the opaque,
    unsigned int trans_list;        // transparent, mirror and shadow triangles,
    unsigned int refl_list;         // 0 when none
    unsigned int shadow_list;
    int pi;                         // current path node, negative: never moves
    int ni;                         // root node of the body's BSP
    int l0, lc;                     // first and count of its lumps (direct indices)
    int g0, gc;                     // first and count of its own triangles, in iv
};

struct sol_item
{
    float p[3];                     // centre
    int   t;                        // ITEM_* type
    int   n;                        // value: coins for a coin
};

struct sol_goal
{
    float p[3];                     // centre of the zone's base
    float r;                        // radius
};

struct sol_jump
{
    float p[3];                     // centre of the entry zone's base
    float q[3];                     // where the ball's centre lands
    float r;                        // radius
};

struct sol_swch
{
    float p[3];                     // centre of the base
    float r;                        // radius
    int   pi;                       // first node of the path loop it drives
    float t0;                       // timer length in seconds, 0: no timer
    float t;                        // timer value in seconds; runs while below t0
    int   f0;                       // default state (motion flag of its loop)
    int   f;                        // current state
    int   i;                        // invisible flag: non-zero, not drawn
    int   e;                        // run-time: 1 while the ball is inside a
                                    // timer-less switch
};

// A textured quad. A level's own billboards stand in the scene at p; those
// of a background level lie on a sphere of radius d about the viewer. Each
// animated value is c[0] + c[1] T + c[2] S: in the scene T is the time in
// seconds times t and S = sin T; in the background T = fmod(time, t) - t / 2
// (0 when t is 0 or less) and S = T squared.
struct sol_billboard
{
    int   fl;                       // BILL_* flags
    int   mi;                       // material
    float t;                        // scene: time scale; background: period in seconds
    float d;                        // distance of a background billboard, level units
    float w[3];                     // animation coefficients of the width
    float h[3];                     // ... of the height (level units)
    float rx[3];                    // ... of the rotations about x, y and z (degrees)
    float ry[3];
    float rz[3];
    float p[3];                     // position of a scene billboard
};

struct sol_ball
{
    float e[3][3];                  // orientation basis, three unit rows
    float p[3];                     // centre
    float v[3];                     // velocity, units per second
    float w[3];                     // spin, radians per second
    float E[3][3];                  // pendulum basis, lagging behind the motion
    float W[3];                     // pendulum angular velocity, radians per second
    float r;                        // radius, above 0
};

// A fly-in viewpoint: the camera moves towards view 0 for a fly-in factor
// above 0 and towards view 1 below 0 (game_set_fly).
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
// count is 0, owned by the record and freed by sol_free. The counts come in
// the record's order; the file's header holds dc second, after ac.
struct sol_file
{
    int ac;                         // bytes of the text area (keys and values, each NUL-ended)
    int mc;                         // materials
    int vc;                         // vertices; vertex 0's height is the fall-out height
    int ec;                         // edges
    int sc;                         // sides (planes)
    int tc;                         // texture coordinates
    int gc;                         // triangles
    int lc;                         // lumps (convex solids)
    int nc;                         // BSP nodes
    int pc;                         // path nodes
    int bc;                         // bodies
    int hc;                         // items
    int zc;                         // goal zones
    int jc;                         // jump zones
    int xc;                         // switches
    int rc;                         // billboards
    int uc;                         // balls; the game moves ball 0
    int wc;                         // viewpoints
    int dc;                         // dictionary entries
    int ic;                         // entries of the index array

    char          *av;              // the text area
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
    int           *iv;              // the index array: element indices that the
                                    // lump and body ranges select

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
