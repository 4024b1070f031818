#ifndef SOLC_GEOM_H
#define SOLC_GEOM_H

// Geometry of the level builder: the faces, corners and edges of a convex
// solid given by its bounding planes, the normals its faces are drawn with,
// and the BSP tree over a body's solids.

#include <vector>

struct geom_plane
{
    double n[3];                    // unit normal, pointing out of the solid
    double d;                       // the plane is n.x = d, the inside n.x <= d
    int    smooth = 0;              // smoothing group: faces of one solid in the same group
                                    // above 0 are shaded as one round surface; 0: flat
};

struct geom_face
{
    int              plane;         // index of its plane in the solid's list
    std::vector<int> v;             // corners, counter-clockwise seen from outside
};

struct geom_solid
{
    std::vector<float>     p;       // corners, three floats each
    std::vector<int>       e;       // edges, two corner indices each
    std::vector<geom_face> f;       // faces, one per plane that bounds the solid
};

// Finds the faces of the solid bounded by the planes. Planes that do not
// touch the solid get no face. Returns 0 with a message in *why when the
// planes bound no closed solid.
int geom_make_solid(const std::vector<geom_plane> &planes, geom_solid *out, const char **why);

// The normals a solid's faces are drawn with, one per corner of each face
// (three floats each, in the order of out->f and of each face's corners). A
// flat face has its plane's normal at every corner. A face in a smoothing
// group takes at each corner the mean of the normals of the group's faces
// that meet there, each weighted by the face's angle at that corner, so
// that neighbouring faces of a round surface shade into each other.
void geom_corner_normals(const std::vector<geom_plane> &planes, const geom_solid &solid,
                         std::vector<std::vector<float>> *normals);

struct geom_box
{
    float min[3];
    float max[3];
};

struct geom_node
{
    int              axis;          // splitting plane x[axis] = d, front side x[axis] >= d
    float            d;
    std::vector<int> lumps;         // solids lying across the plane (all of a leaf's)
    int              front;         // child node, -1 none
    int              back;
};

// Builds a BSP tree over solids with the given bounds: node 0 is the root.
// Every solid lies wholly in front of (min >= d) or behind (max <= d) the
// plane of each node below the one that holds it.
void geom_make_tree(const std::vector<geom_box> &boxes, std::vector<geom_node> *nodes);

#endif
