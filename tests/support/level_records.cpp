/*
 * Builds the cube level in a level_build, lets level_build_make turn it into a record, and moves
 * raw bytes to and from files in a host folder. The cube's cross references are literal indices
 * that rely on the order of the pushes, so adding or moving an element means correcting the
 * numbers that point at it. level_scratch_dir remembers the folder it started the file system on.
 */
#include "support/level_records.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "support/level_build.h"
#include "support/scratch.h"

void level_make_cube(sol_file *fp)
{
    // Outward normals, paired with the distances in d: a point p of face i has n[i] . p = d[i],
    // which is 1 for the faces at 1 and 0 for those at 0.
    static const float n[6][3] = {
        { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 }
    };
    static const float d[6] = { 1, 0, 1, 0, 1, 0 };
    level_build L;
    int i;

    L.dict = { { "message", "Hello" }, { "time", "6000" }, { "goal", "3" } };

    sol_mtrl m = {};
    for (i = 0; i < 4; i++)
    {
        m.d[i] = 0.8f;
        m.a[i] = 0.2f;
        m.s[i] = i == 3 ? 1.0f : 0.0f;
        m.e[i] = i == 3 ? 1.0f : 0.0f;
    }
    m.fl = MTRL_OPAQUE;
    strcpy(m.f, "mtrl/floor");
    L.mv.push_back(m);

    // The eight corners, vertex k at ((k & 1), (k >> 1 & 1), (k >> 2 & 1)).
    for (i = 0; i < 8; i++)
        L.vv.push_back(sol_vert{ { (float) (i & 1), (float) (i >> 1 & 1), (float) (i >> 2 & 1) } });

    // The twelve edges: pairs of corners one bit apart.
    for (i = 0; i < 8; i++)
        for (int b = 1; b < 8; b <<= 1)
            if (!(i & b))
                L.ev.push_back(sol_edge{ i, i | b });

    for (i = 0; i < 6; i++)
        L.sv.push_back(sol_side{ { n[i][0], n[i][1], n[i][2] }, d[i] });

    L.tv.push_back(sol_texc{});

    // Two triangles of the top face (corners 2, 3, 6, 7).
    L.gv.push_back(sol_geom{ 0, 0, 2, 2, 0, 2, 6, 0, 2, 7 });
    L.gv.push_back(sol_geom{ 0, 0, 2, 2, 0, 2, 7, 0, 2, 3 });

    // Index array: 8 vertices, 12 edges, 2 triangles, 6 sides.
    for (i = 0; i < 8; i++)  L.iv.push_back(i);
    for (i = 0; i < 12; i++) L.iv.push_back(i);
    for (i = 0; i < 2; i++)  L.iv.push_back(i);
    for (i = 0; i < 6; i++)  L.iv.push_back(i);

    // After the leading 0 come pairs of start and count in the index array: vertices at 0, edges
    // at 8, triangles at 20, sides at 22, 28 entries in all.
    L.lv.push_back(sol_lump{ 0, 0, 8, 8, 12, 20, 2, 22, 6 });
    // A leaf: it names side 2 but has no children, and holds the one lump from 0.
    L.nv.push_back(sol_node{ 2, -1, -1, 0, 1 });

    // The two path nodes name each other, 0 to 1 and 1 to 0, so the path is a loop.
    L.pv.push_back(sol_path{ { 0, 0, 0 }, 1.5f, 1, 1, 0 });
    L.pv.push_back(sol_path{ { 0, 2, 0 }, 2.5f, 0, 1, 1 });

    sol_body body = {};
    body.pi = -1;
    body.ni = 0;
    body.l0 = 0;
    body.lc = 1;
    // The body has no triangles of its own, as the two belong to the lump. L.body_geoms stays
    // empty, so level_build_make leaves these values alone.
    body.g0 = 20;
    body.gc = 0;
    L.bv.push_back(body);

    L.hv.push_back(sol_item{ { 0.5f, 1.25f, 0.5f }, ITEM_COIN, 5 });
    L.zv.push_back(sol_goal{ { 0.5f, 1, 0.5f }, 0.75f });
    L.jv.push_back(sol_jump{ { 0.2f, 1, 0.2f }, { 4, 1, 4 }, 0.5f });
    L.xv.push_back(sol_swch{ { 0.8f, 1, 0.8f }, 0.25f, 0, 3.0f, 3.0f, 1, 1, 0, 0 });

    sol_billboard r = {};
    r.fl = 8;
    r.mi = 0;
    r.t = 1;
    r.d = 300;
    // The six arrays all differ, from w with 1, 2, 3 to p with 6, 7, 8, so swapped fields show up
    // in a comparison.
    for (i = 0; i < 3; i++)
    {
        r.w[i]  = 1.0f + (float) i;
        r.h[i]  = 2.0f + (float) i;
        r.rx[i] = 3.0f + (float) i;
        r.ry[i] = 4.0f + (float) i;
        r.rz[i] = 5.0f + (float) i;
        r.p[i]  = 6.0f + (float) i;
    }
    L.rv.push_back(r);

    sol_ball u = {};
    u.p[0] = 0.5f;
    u.p[1] = 1.25f;
    u.p[2] = 0.5f;
    u.r = 0.25f;
    L.uv.push_back(u);

    L.wv.push_back(sol_view{ { 0, 5, 5 }, { 0.5f, 1, 0.5f } });

    level_build_make(fp, L);
}

const char *level_scratch_dir(void)
{
    static std::string dir;

    // While the case's folder is the remembered one, the file system is left running; another
    // case's folder starts it afresh. After a failure dir is empty, so the next call tries again.
    if (dir.empty() || dir != scratch_case_dir())
        dir = scratch_fs_open();
    // Points into the static string, so it holds only until a later call changes dir.
    return dir.empty() ? NULL : dir.c_str();
}

std::string level_read_bytes(const char *dir, const char *name)
{
    std::string path = std::string(dir) + "/" + name, bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    int c;

    if (fp)
    {
        while ((c = getc(fp)) != EOF)
            bytes.push_back((char) c);
        fclose(fp);
    }
    return bytes;
}

void level_write_bytes(const char *dir, const char *name, const std::string &bytes)
{
    std::string path = std::string(dir) + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");

    if (fp)
    {
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    }
}
