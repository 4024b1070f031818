#include "solc_geom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

typedef std::array<double, 3> dvec;

// Half the side of the square that starts each face: far beyond any level,
// so that a face still reaching it belongs to an open solid.
#define GEOM_BIG   65536.0
#define GEOM_OPEN  (GEOM_BIG / 2)

// Distance below which a point counts as lying on a plane, and corners as
// the same corner. Levels are built in units of about a metre.
#define GEOM_ON    1e-7
#define GEOM_SAME  1e-4

// Solids with at most this many lumps make a leaf; a tree stops growing at
// this depth (the loader refuses trees deeper than 1024).
#define TREE_LEAF  4
#define TREE_DEPTH 256

static dvec add(const dvec &a, const dvec &b) { return { a[0] + b[0], a[1] + b[1], a[2] + b[2] }; }
static dvec sub(const dvec &a, const dvec &b) { return { a[0] - b[0], a[1] - b[1], a[2] - b[2] }; }
static dvec mul(const dvec &a, double k)      { return { a[0] * k, a[1] * k, a[2] * k }; }
static double dot(const dvec &a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
static double len(const dvec &a)                  { return std::sqrt(dot(a, a.data())); }

static dvec crs(const dvec &a, const dvec &b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

static dvec nrm(const dvec &a)
{
    return mul(a, 1.0 / len(a));
}

// A square of the plane around its nearest point to the origin, wound
// counter-clockwise seen from the side the normal points to.
static std::vector<dvec> base_square(const geom_plane &pl)
{
    dvec n = { pl.n[0], pl.n[1], pl.n[2] };
    dvec a = { 0, 0, 0 };
    int  k = 0;

    for (int i = 1; i < 3; i++)
        if (std::fabs(n[i]) < std::fabs(n[k]))
            k = i;
    a[k] = 1;

    dvec u = nrm(crs(a, n));
    dvec v = crs(n, u);
    dvec c = mul(n, pl.d);

    u = mul(u, GEOM_BIG);
    v = mul(v, GEOM_BIG);

    return { sub(sub(c, u), v), sub(add(c, u), v), add(add(c, u), v), add(sub(c, u), v) };
}

// Keeps the part of the polygon inside the plane (n.x <= d).
static std::vector<dvec> clip(const std::vector<dvec> &in, const geom_plane &pl)
{
    std::vector<dvec> out;
    size_t n = in.size();

    for (size_t i = 0; i < n; i++)
    {
        const dvec &a = in[i];
        const dvec &b = in[(i + 1) % n];
        double da = dot(a, pl.n) - pl.d;
        double db = dot(b, pl.n) - pl.d;

        if (da <= GEOM_ON)
            out.push_back(a);
        if ((da < -GEOM_ON && db > GEOM_ON) || (da > GEOM_ON && db < -GEOM_ON))
            out.push_back(add(a, mul(sub(b, a), da / (da - db))));
    }
    return out;
}

static double area(const std::vector<dvec> &p)
{
    dvec s = { 0, 0, 0 };

    for (size_t i = 1; i + 1 < p.size(); i++)
        s = add(s, crs(sub(p[i], p[0]), sub(p[i + 1], p[0])));

    return 0.5 * len(s);
}

// The index of corner q among the solid's corners, added when new. Nearby
// points are one corner: faces reach a shared corner along different clips.
static int find_corner(std::vector<dvec> &corners, const dvec &q)
{
    for (size_t i = 0; i < corners.size(); i++)
        if (std::fabs(corners[i][0] - q[0]) < GEOM_SAME &&
            std::fabs(corners[i][1] - q[1]) < GEOM_SAME &&
            std::fabs(corners[i][2] - q[2]) < GEOM_SAME)
            return (int) i;

    corners.push_back(q);
    return (int) corners.size() - 1;
}

int geom_make_solid(const std::vector<geom_plane> &planes, geom_solid *out, const char **why)
{
    std::vector<dvec> corners;

    out->p.clear();
    out->e.clear();
    out->f.clear();

    for (size_t i = 0; i < planes.size(); i++)
    {
        std::vector<dvec> poly = base_square(planes[i]);

        for (size_t j = 0; j < planes.size() && poly.size() >= 3; j++)
            if (j != i)
                poly = clip(poly, planes[j]);

        if (poly.size() < 3 || area(poly) < 1e-9)
            continue;

        for (const dvec &q : poly)
            for (int k = 0; k < 3; k++)
                if (std::fabs(q[k]) > GEOM_OPEN)
                {
                    *why = "the solid is not closed on every side";
                    return 0;
                }

        geom_face face;
        face.plane = (int) i;
        for (const dvec &q : poly)
        {
            int c = find_corner(corners, q);
            if (face.v.empty() || (face.v.back() != c && face.v.front() != c))
                face.v.push_back(c);
        }
        if (face.v.size() >= 3)
            out->f.push_back(face);
    }

    if (out->f.size() < 4)
    {
        *why = out->f.empty() ? "the solid is empty" : "the solid is not closed on every side";
        return 0;
    }

    // Corners that differ in double precision may not in single precision.
    std::map<std::array<float, 3>, int> seen;
    std::vector<int> remap(corners.size());

    for (size_t i = 0; i < corners.size(); i++)
    {
        std::array<float, 3> key = { (float) corners[i][0], (float) corners[i][1], (float) corners[i][2] };
        auto it = seen.find(key);

        if (it == seen.end())
        {
            it = seen.emplace(key, (int) out->p.size() / 3).first;
            out->p.insert(out->p.end(), key.begin(), key.end());
        }
        remap[i] = it->second;
    }

    std::set<std::pair<int, int>> edges;
    std::vector<geom_face> faces;

    for (geom_face &face : out->f)
    {
        geom_face g;
        g.plane = face.plane;

        for (int c : face.v)
            if (g.v.empty() || g.v.back() != remap[c])
                g.v.push_back(remap[c]);
        while (g.v.size() > 1 && g.v.back() == g.v.front())
            g.v.pop_back();
        if (g.v.size() < 3)
            continue;

        for (size_t k = 0; k < g.v.size(); k++)
        {
            int a = g.v[k], b = g.v[(k + 1) % g.v.size()];
            std::pair<int, int> e(std::min(a, b), std::max(a, b));

            if (edges.insert(e).second)
            {
                out->e.push_back(e.first);
                out->e.push_back(e.second);
            }
        }
        faces.push_back(g);
    }
    out->f = faces;

    if (out->f.size() < 4)
    {
        *why = "the solid is too thin";
        return 0;
    }
    return 1;
}

static dvec corner(const geom_solid &s, int i)
{
    return { s.p[3 * i], s.p[3 * i + 1], s.p[3 * i + 2] };
}

// The angle of a face at its k-th corner, in radians.
static double corner_angle(const geom_solid &s, const geom_face &f, size_t k)
{
    size_t n = f.v.size();
    dvec   p = corner(s, f.v[k]);
    dvec   a = sub(corner(s, f.v[(k + n - 1) % n]), p);
    dvec   b = sub(corner(s, f.v[(k + 1) % n]), p);
    double la = len(a);
    double lb = len(b);

    if (la <= 0 || lb <= 0)
        return 0;
    double c = dot(a, b.data()) / (la * lb);
    return std::acos(std::max(-1.0, std::min(1.0, c)));
}

void geom_corner_normals(const std::vector<geom_plane> &planes, const geom_solid &solid,
                         std::vector<std::vector<float>> *normals)
{
    // Weighted sums of the face normals that meet at each corner, per group.
    std::map<std::pair<int, int>, dvec> sums;

    for (const geom_face &f : solid.f)
    {
        const geom_plane &pl = planes[f.plane];
        if (pl.smooth <= 0)
            continue;
        for (size_t k = 0; k < f.v.size(); k++)
        {
            dvec &s = sums[{ pl.smooth, f.v[k] }];
            s = add(s, mul({ pl.n[0], pl.n[1], pl.n[2] }, corner_angle(solid, f, k)));
        }
    }

    normals->assign(solid.f.size(), {});
    for (size_t i = 0; i < solid.f.size(); i++)
    {
        const geom_face  &f  = solid.f[i];
        const geom_plane &pl = planes[f.plane];
        std::vector<float> &out = (*normals)[i];

        for (int c : f.v)
        {
            dvec n = { pl.n[0], pl.n[1], pl.n[2] };
            if (pl.smooth > 0)
            {
                const dvec &s = sums[{ pl.smooth, c }];
                if (dot(s, s.data()) > 1e-24)
                    n = nrm(s);
            }
            out.insert(out.end(), { (float) n[0], (float) n[1], (float) n[2] });
        }
    }
}

struct tree_split
{
    int   axis;
    float d;
    long  cost;
};

// The plane that best divides the solids: few of them lying across it, the
// rest shared evenly between its two sides. Candidate planes are the faces
// of the solids' bounds, so that neighbouring solids fall apart cleanly.
static bool find_split(const std::vector<geom_box> &boxes, const std::vector<int> &ids,
                       tree_split *best)
{
    long n = (long) ids.size();
    bool found = false;

    for (int a = 0; a < 3; a++)
    {
        std::vector<float> mins, maxs, cand;

        for (int id : ids)
        {
            mins.push_back(boxes[id].min[a]);
            maxs.push_back(boxes[id].max[a]);
        }
        std::sort(mins.begin(), mins.end());
        std::sort(maxs.begin(), maxs.end());

        cand = mins;
        cand.insert(cand.end(), maxs.begin(), maxs.end());
        std::sort(cand.begin(), cand.end());
        cand.erase(std::unique(cand.begin(), cand.end()), cand.end());

        for (float d : cand)
        {
            long back  = std::upper_bound(maxs.begin(), maxs.end(), d) - maxs.begin();
            long front = mins.end() - std::lower_bound(mins.begin(), mins.end(), d);

            if (back == 0 || front == 0 || back + front > n)
                continue;

            long across = n - back - front;
            long cost   = 3 * across + std::labs(front - back);

            if (!found || cost < best->cost)
            {
                *best = { a, d, cost };
                found = true;
            }
        }
    }
    return found;
}

static int make_node(const std::vector<geom_box> &boxes, const std::vector<int> &ids,
                     int depth, std::vector<geom_node> *nodes)
{
    int        i = (int) nodes->size();
    tree_split s = { 0, 0.0f, 0 };

    nodes->push_back({ -1, 0.0f, {}, -1, -1 });

    if ((int) ids.size() <= TREE_LEAF || depth >= TREE_DEPTH || !find_split(boxes, ids, &s))
    {
        (*nodes)[i].lumps = ids;
        return i;
    }

    std::vector<int> own, front, back;

    for (int id : ids)
        if (boxes[id].max[s.axis] <= s.d)
            back.push_back(id);
        else if (boxes[id].min[s.axis] >= s.d)
            front.push_back(id);
        else
            own.push_back(id);

    (*nodes)[i].axis  = s.axis;
    (*nodes)[i].d     = s.d;
    (*nodes)[i].lumps = own;

    int f = front.empty() ? -1 : make_node(boxes, front, depth + 1, nodes);
    int b = back.empty()  ? -1 : make_node(boxes, back,  depth + 1, nodes);

    (*nodes)[i].front = f;
    (*nodes)[i].back  = b;
    return i;
}

void geom_make_tree(const std::vector<geom_box> &boxes, std::vector<geom_node> *nodes)
{
    std::vector<int> ids;

    for (int i = 0; i < (int) boxes.size(); i++)
        ids.push_back(i);

    nodes->clear();
    make_node(boxes, ids, 0, nodes);
}
