/*
 * Checks how level records are written to disk, read back and released, using one small cube
 * level. The file tests build the cube in memory, store it in a scratch directory with sol_stor,
 * free it, and load it again whole or only as far as its dictionary. Some also read or change the
 * stored bytes directly through get_le and set_le. The refusal tests run tables of cases that each
 * spoil a good cube, and expect a return of 0 and an all-zero record. The last test uses no file
 * and looks up dictionary entries in a record set up by hand.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "core/solid.h"
#include "support/level_records.h"

// Reads four bytes, lowest first, as a signed int, so FF FF FF FF gives -1. The index is not
// checked: at + 3 must lie inside b.
static int get_le(const std::string &b, size_t at)
{
    unsigned int x = 0;

    // Without the cast to unsigned char, a byte such as 0xAF could be sign-extended and set all
    // the higher bits of x.
    for (int i = 0; i < 4; i++)
        x |= (unsigned int) (unsigned char) b[at + i] << (8 * i);
    return (int) x;
}

// Overwrites four bytes in place, lowest first, so 0x40000000 becomes 00 00 00 40. The string does
// not grow, so the four bytes must already exist. Shifting an unsigned copy lets negative values
// go out as their bit pattern.
static void set_le(std::string &b, size_t at, int v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (char) ((unsigned int) v >> (8 * i) & 0xFF);
}

// Compares raw bytes with a zeroed record, so a single count or pointer left set makes it false.
// The tests use it to see that sol_free or a refused load left nothing behind.
static bool is_empty(const sol_file *fp)
{
    static const sol_file zero = {};
    return memcmp(fp, &zero, sizeof (zero)) == 0;
}

// Stores the cube level as "cube.sol" in a fresh scratch directory.
static const char *store_cube(void)
{
    // NULL comes back both when there is no directory and when storing fails, so callers assert on
    // it before they load anything.
    const char *dir = level_scratch_dir();
    sol_file    f;

    if (!dir)
        return NULL;

    level_make_cube(&f);
    // The result is kept until after sol_free, so the record is released even when storing fails.
    int ok = sol_stor(&f, "cube.sol");
    sol_free(&f);
    return ok ? dir : NULL;
}

// Samples values from many sections, late ones included, because a wrong element size or section
// order would shift everything read after it.
TEST(Solid, StoredRecordLoadsBackWithEveryField)
{
    const char *dir = store_cube();
    sol_file    f = {};

    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(sol_load_only_file(&f, "cube.sol"), 1);

    EXPECT_EQ(f.vc, 8);
    EXPECT_EQ(f.ec, 12);
    EXPECT_EQ(f.sc, 6);
    // One index list serves the lump: 8 vertices, 12 edges, 2 triangles and 6 sides make 28. The
    // sides therefore start at 8 + 12 + 2 = 22, which is the s0 checked below.
    EXPECT_EQ(f.ic, 28);
    EXPECT_EQ(f.dc, 3);
    EXPECT_STREQ(f.av + f.dv[0].ai, "message");
    EXPECT_STREQ(f.av + f.dv[0].aj, "Hello");
    EXPECT_STREQ(f.av + f.dv[2].aj, "3");
    EXPECT_STREQ(f.mv[0].f, "mtrl/floor");
    EXPECT_EQ(f.mv[0].fl, MTRL_OPAQUE);
    EXPECT_FLOAT_EQ(f.mv[0].d[1], 0.8f);
    EXPECT_EQ(f.gv[1].vj, 7);
    EXPECT_EQ(f.lv[0].s0, 22);
    EXPECT_EQ(f.nv[0].ni, -1);
    EXPECT_FLOAT_EQ(f.pv[1].t, 2.5f);
    EXPECT_EQ(f.pv[1].s, 1);
    // A body may have a path of -1 and still load, while a switch with -1 is refused in the table
    // of bad records.
    EXPECT_EQ(f.bv[0].pi, -1);
    EXPECT_EQ(f.bv[0].t, 0.0f);
    EXPECT_EQ(f.hv[0].n, 5);
    EXPECT_FLOAT_EQ(f.jv[0].q[2], 4.0f);
    EXPECT_FLOAT_EQ(f.xv[0].t0, 3.0f);
    EXPECT_EQ(f.xv[0].e, 0);
    EXPECT_FLOAT_EQ(f.rv[0].rz[2], 7.0f);
    EXPECT_FLOAT_EQ(f.rv[0].p[0], 6.0f);
    EXPECT_FLOAT_EQ(f.uv[0].r, 0.25f);
    EXPECT_FLOAT_EQ(f.wv[0].q[1], 1.0f);

    sol_free(&f);
    EXPECT_TRUE(is_empty(&f));
}

// Fills the motion and both bases with values that differ from the expected start, so the checks
// fail if the loader passes them on or leaves the fields unset.
TEST(Solid, LoadedBallStartsUprightAndAtRest)
{
    const char *dir = level_scratch_dir();
    sol_file    f;

    ASSERT_NE(dir, nullptr);
    level_make_cube(&f);
    for (int i = 0; i < 3; i++)
    {
        f.uv[0].v[i] = 7;
        f.uv[0].w[i] = 8;
        f.uv[0].W[i] = 9;
        // This spoils off-diagonal entries (0,1), (1,2) and (2,0) of one basis, while the next
        // line spoils the diagonal of the other. Both must come back as the identity.
        f.uv[0].e[i][(i + 1) % 3] = 5;
        f.uv[0].E[i][i] = -3;
    }
    ASSERT_EQ(sol_stor(&f, "ball.sol"), 1);
    sol_free(&f);

    ASSERT_EQ(sol_load_only_file(&f, "ball.sol"), 1);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(f.uv[0].v[i], 0.0f);
        EXPECT_EQ(f.uv[0].w[i], 0.0f);
        EXPECT_EQ(f.uv[0].W[i], 0.0f);
        for (int j = 0; j < 3; j++)
        {
            EXPECT_EQ(f.uv[0].e[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(f.uv[0].E[i][j], i == j ? 1.0f : 0.0f);
        }
    }
    sol_free(&f);
}

// Load followed by store must lose nothing and add nothing, so the two files are compared byte for
// byte.
TEST(Solid, StoringALoadedFileGivesTheSameBytes)
{
    const char *dir = store_cube();
    sol_file    f = {};

    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(sol_load_only_file(&f, "cube.sol"), 1);
    // Run-time fields are not stored.
    f.mv[0].tex = 42;
    f.bv[0].t = 0.5f;
    f.bv[0].opaque_list = 3;
    f.xv[0].e = 1;
    f.uv[0].v[0] = 2;
    ASSERT_EQ(sol_stor(&f, "again.sol"), 1);
    sol_free(&f);

    std::string a = level_read_bytes(dir, "cube.sol");
    std::string b = level_read_bytes(dir, "again.sol");
    // Two empty strings would compare equal, so the first file must be shown to have content.
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
}

// Pins the byte offsets of the format, which a round trip alone cannot do: a loader and a writer
// that changed together would still agree.
TEST(Solid, FileLayoutPutsDictionaryAfterTextArea)
{
    const char *dir = store_cube();

    ASSERT_NE(dir, nullptr);
    std::string b = level_read_bytes(dir, "cube.sol");
    // The header takes 88 bytes: 4 of magic, 4 of version and 20 counts of 4 bytes. The reads
    // below do not check their index, so a shorter file has to end the test here.
    ASSERT_GE(b.size(), 88u);

    EXPECT_EQ((unsigned char) b[0], 0xAF);
    EXPECT_EQ(b.substr(1, 3), "SOL");
    EXPECT_EQ(get_le(b, 4), 6);

    int ac = get_le(b, 8);
    EXPECT_EQ(ac, 31);
    EXPECT_EQ(get_le(b, 12), 3);                  // dictionary count second
    EXPECT_EQ(get_le(b, 16), 1);                  // then materials
    EXPECT_EQ(b.substr(88, 8), std::string("message\0", 8));

    // Entry 1 ("time" at 14, "6000" at 19) right after the text.
    EXPECT_EQ(get_le(b, 88 + ac + 8), 14);
    EXPECT_EQ(get_le(b, 88 + ac + 12), 19);

    // The material follows: 17 floats, the flags, then 64 name bytes.
    size_t m = 88 + ac + 3 * 8;
    // With 31 text bytes and 3 entries of 8 bytes, m is 88 + 31 + 24 = 143. The flags are then at
    // 211 and the name starts at 215.
    EXPECT_EQ(get_le(b, m + 17 * 4), MTRL_OPAQUE);
    EXPECT_EQ(b.substr(m + 18 * 4, 64), std::string("mtrl/floor") + std::string(54, '\0'));

    // The size is the sum of every section.
    size_t size = 88 + 31 + 3 * 8 + 136 + 8 * 12 + 12 * 8 + 6 * 16 + 8 + 2 * 40 + 36
                + 20 + 2 * 28 + 24 + 20 + 16 + 28 + 40 + 88 + 16 + 24 + 28 * 4;
    // The sum comes to 1135 bytes and leaves no room for padding between sections, even though the
    // odd text length puts the later ones off a 4-byte boundary.
    EXPECT_EQ(b.size(), size);
}

TEST(Solid, EmptySectionsLoadAsNullArrays)
{
    const char *dir = level_scratch_dir();
    sol_file    f;

    ASSERT_NE(dir, nullptr);
    level_make_cube(&f);
    // Array, pointer and count must change together: a pointer left set would be freed again by
    // sol_free, and a count left set would make sol_stor read entries that are gone.
    free(f.hv); f.hv = NULL; f.hc = 0;
    free(f.zv); f.zv = NULL; f.zc = 0;
    free(f.jv); f.jv = NULL; f.jc = 0;
    free(f.rv); f.rv = NULL; f.rc = 0;
    ASSERT_EQ(sol_stor(&f, "bare.sol"), 1);
    sol_free(&f);

    ASSERT_EQ(sol_load_only_file(&f, "bare.sol"), 1);
    EXPECT_EQ(f.hc, 0);
    EXPECT_EQ(f.hv, nullptr);
    EXPECT_EQ(f.zv, nullptr);
    EXPECT_EQ(f.jv, nullptr);
    EXPECT_EQ(f.rv, nullptr);
    // The ball section still has an entry, so its array must exist. This shows that the null
    // arrays above come from the zero counts.
    EXPECT_NE(f.uv, nullptr);
    sol_free(&f);
}

TEST(Solid, LoadOnlyHeadReadsJustTextAndDictionary)
{
    const char *dir = store_cube();
    sol_file    f = {};

    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(sol_load_only_head(&f, "cube.sol"), 1);
    EXPECT_EQ(f.ac, 31);
    EXPECT_EQ(f.dc, 3);
    EXPECT_STREQ(f.av + f.dv[1].ai, "time");
    EXPECT_STREQ(f.av + f.dv[1].aj, "6000");

    // The copy is shallow and f still owns the text and the dictionary. Clearing just those four
    // fields in g must leave it all zero, which shows that no other section was filled. Only f may
    // be freed.
    sol_file g = f;
    g.ac = 0; g.av = NULL; g.dc = 0; g.dv = NULL;
    EXPECT_TRUE(is_empty(&g));

    sol_free(&f);
    EXPECT_TRUE(is_empty(&f));
}

// One record goes through free and load several times. This works only if sol_free accepts an
// all-zero record and leaves one behind, with no old pointer or count for the next load to trip
// over.
TEST(Solid, FreedRecordLoadsAgain)
{
    const char *dir = store_cube();
    sol_file    f = {};

    ASSERT_NE(dir, nullptr);
    sol_free(&f);
    EXPECT_TRUE(is_empty(&f));

    ASSERT_EQ(sol_load_only_head(&f, "cube.sol"), 1);
    sol_free(&f);
    ASSERT_EQ(sol_load_only_file(&f, "cube.sol"), 1);
    sol_free(&f);
    ASSERT_EQ(sol_load_only_file(&f, "cube.sol"), 1);
    EXPECT_EQ(f.lc, 1);
    sol_free(&f);
}

// The record starts all zero, and both failed loads must leave it so.
TEST(Solid, MissingFileLoadsNothing)
{
    ASSERT_NE(level_scratch_dir(), nullptr);
    sol_file f = {};

    EXPECT_EQ(sol_load_only_file(&f, "none.sol"), 0);
    EXPECT_EQ(sol_load_only_head(&f, "none.sol"), 0);
    EXPECT_TRUE(is_empty(&f));
}

// Covers two ways for storing to fail: a directory that does not exist, and a target name that is
// already taken.
TEST(Solid, StorReportsAFileItCannotWrite)
{
    const char *dir = level_scratch_dir();
    sol_file    f;

    ASSERT_NE(dir, nullptr);
    level_make_cube(&f);

    EXPECT_EQ(sol_stor(&f, "no/such/dir/cube.sol"), 0);

    // A target that cannot be replaced: the old content stays.
    std::string taken = std::string(dir) + "/taken.sol";
    // A directory with a file in it cannot be replaced by a plain file, so the store has to fail
    // at the target itself.
    ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
    level_write_bytes(taken.c_str(), "inside", "x");
    EXPECT_EQ(sol_stor(&f, "taken.sol"), 0);
    EXPECT_EQ(level_read_bytes(taken.c_str(), "inside"), "x");
    // A failed store must not leave its temporary content next to the target.
    EXPECT_EQ(level_read_bytes(dir, "taken.sol.tmp"), "");

    sol_free(&f);
}

// Files that must be refused: each case breaks one thing in the cube level,
// either in the record before it is stored or in the stored bytes.
struct bad_record
{
    const char *name;
    // Changes the cube in memory before it is stored. A plain function pointer is enough, since
    // the lambdas in the table capture nothing.
    void      (*breaks)(sol_file *);
};

struct bad_bytes
{
    const char *name;
    // Changes the stored bytes, for damage that a record in memory cannot express, such as a wrong
    // magic or a cut-off file. It may also change the length.
    void      (*breaks)(std::string &);
};

// Grows the tree to two nodes, the second a copy of the first. The caller then sets the child
// links, and nc must match the new array or the links would be out of range for another reason
// than the one tested.
static void two_nodes(sol_file *f)
{
    f->nv = (sol_node *) realloc(f->nv, 2 * sizeof (sol_node));
    f->nv[1] = f->nv[0];
    f->nc = 2;
}

// Three nodes are the fewest that let one node have two different parents without forming a cycle.
static void three_nodes(sol_file *f)
{
    f->nv = (sol_node *) realloc(f->nv, 3 * sizeof (sol_node));
    f->nv[1] = f->nv[0];
    f->nv[2] = f->nv[0];
    f->nc = 3;
}

// Many cases use the first value out of range, which catches a check that is off by one: the cube
// has 8 vertices, so vertex 8 is bad, and 12 edges, so edge 12 is. For "lump vertex range", 21 + 8
// = 29 runs past the 28 indices. The entries of iv are chosen by kind: 0 to 7 are vertices, 8 to
// 19 edges, 20 to 21 triangles and 22 to 27 sides.
static const bad_record bad_records[] = {
    { "unterminated text",      [](sol_file *f) { f->av[f->ac - 1] = 'x'; } },
    { "unterminated texture",   [](sol_file *f) { memset(f->mv[0].f, 'a', PATHMAX); } },
    { "key past text",          [](sol_file *f) { f->dv[2].ai = f->ac; } },
    { "negative value offset",  [](sol_file *f) { f->dv[0].aj = -1; } },
    { "edge vertex",            [](sol_file *f) { f->ev[3].vj = 8; } },
    { "edge negative vertex",   [](sol_file *f) { f->ev[0].vi = -1; } },
    { "triangle material",      [](sol_file *f) { f->gv[1].mi = 1; } },
    { "triangle side",          [](sol_file *f) { f->gv[0].sk = 6; } },
    { "triangle texcoord",      [](sol_file *f) { f->gv[0].tj = -1; } },
    { "triangle vertex",        [](sol_file *f) { f->gv[1].vi = 8; } },
    { "lump vertex range",      [](sol_file *f) { f->lv[0].v0 = 21; } },
    { "lump negative count",    [](sol_file *f) { f->lv[0].ec = -1; } },
    { "lump vertex index",      [](sol_file *f) { f->iv[3] = 8; } },
    { "lump edge index",        [](sol_file *f) { f->iv[19] = 12; } },
    { "lump triangle index",    [](sol_file *f) { f->iv[21] = 2; } },
    { "lump side index",        [](sol_file *f) { f->iv[25] = 6; } },
    { "node side",              [](sol_file *f) { f->nv[0].si = 6; } },
    { "node child",             [](sol_file *f) { f->nv[0].nj = 1; } },
    { "node lumps",             [](sol_file *f) { f->nv[0].lc = 2; } },
    { "node is its own child",  [](sol_file *f) { f->nv[0].ni = 0; } },
    { "node cycle",             [](sol_file *f) { two_nodes(f); f->nv[0].nj = 1; f->nv[1].ni = 0; } },
    { "node twice a child",     [](sol_file *f) { two_nodes(f); f->nv[0].ni = 1; f->nv[0].nj = 1; } },
    { "node of two parents",    [](sol_file *f) { three_nodes(f); f->nv[0].ni = 1; f->nv[0].nj = 2;
                                                  // Node 0 already has node 2 as a child, so this
                                                  // second link gives it two parents.
                                                  f->nv[1].nj = 2; } },
    { "path next",              [](sol_file *f) { f->pv[0].pi = 2; } },
    { "path time zero",         [](sol_file *f) { f->pv[1].t = 0.0f; } },
    { "path time negative",     [](sol_file *f) { f->pv[0].t = -1.0f; } },
    { "path time nan",          [](sol_file *f) { f->pv[0].t = NAN; } },
    { "body path",              [](sol_file *f) { f->bv[0].pi = 2; } },
    { "body without tree",      [](sol_file *f) { f->bv[0].ni = -1; } },
    { "body tree",              [](sol_file *f) { f->bv[0].ni = 1; } },
    { "body lumps",             [](sol_file *f) { f->bv[0].lc = 2; } },
    { "body triangle range",    [](sol_file *f) { f->bv[0].gc = 9; } },
    { "switch path",            [](sol_file *f) { f->xv[0].pi = -1; } },
    { "billboard material",     [](sol_file *f) { f->rv[0].mi = 1; } },
    { "ball radius zero",       [](sol_file *f) { f->uv[0].r = 0.0f; } },
    { "ball radius negative",   [](sol_file *f) { f->uv[0].r = -0.25f; } },
};

// Offsets refer to the 88-byte header: version at 4, text size at 8, materials at 16, vertices at
// 20, last count at 84. In "huge counts wrap", 0x40000000 times an element size that is a multiple
// of 4 is a multiple of 2^32, so a size summed in 32 bits would drop those sections and look
// small. The cut to 40 bytes ends inside the header.
static const bad_bytes bad_files[] = {
    { "wrong magic",           [](std::string &b) { b[0] = 'X'; } },
    { "version 5",             [](std::string &b) { set_le(b, 4, 5); } },
    { "version 7",             [](std::string &b) { set_le(b, 4, 7); } },
    { "negative count",        [](std::string &b) { set_le(b, 16, -1); } },
    { "negative text size",    [](std::string &b) { set_le(b, 8, -30); } },
    { "count past the end",    [](std::string &b) { set_le(b, 20, get_le(b, 20) + 1); } },
    { "huge count",            [](std::string &b) { set_le(b, 84, 0x7FFFFFFF); } },
    { "huge counts wrap",      [](std::string &b) { for (int i = 16; i < 88; i += 4) set_le(b, i, 0x40000000); } },
    { "truncated",             [](std::string &b) { b.resize(b.size() - 4); } },
    { "header only",           [](std::string &b) { b.resize(40); } },
    { "empty file",            [](std::string &b) { b.clear(); } },
};

TEST(Solid, LoaderRefusesMalformedRecords)
{
    const char *dir = level_scratch_dir();

    ASSERT_NE(dir, nullptr);

    for (const bad_record &c : bad_records)
    {
        sol_file f;

        // Each case starts from a new cube, so one fault cannot hide another.
        level_make_cube(&f);
        c.breaks(&f);
        // sol_stor has to write the bad record as it is; if it refused, the loader would never be
        // tested.
        ASSERT_EQ(sol_stor(&f, "bad.sol"), 1) << c.name;
        sol_free(&f);

        EXPECT_EQ(sol_load_only_file(&f, "bad.sol"), 0) << c.name;
        EXPECT_TRUE(is_empty(&f)) << c.name;
        sol_free(&f);
    }
}

TEST(Solid, LoaderRefusesMalformedFiles)
{
    const char *dir = store_cube();

    ASSERT_NE(dir, nullptr);
    const std::string good = level_read_bytes(dir, "cube.sol");

    for (const bad_bytes &c : bad_files)
    {
        // Work on a copy, so the good bytes serve every case.
        std::string b = good;
        sol_file    f = {};

        c.breaks(b);
        level_write_bytes(dir, "bad.sol", b);

        EXPECT_EQ(sol_load_only_file(&f, "bad.sol"), 0) << c.name;
        EXPECT_TRUE(is_empty(&f)) << c.name;
        sol_free(&f);
    }
}

TEST(Solid, HeadLoaderRefusesBadTextArea)
{
    const char *dir = store_cube();

    ASSERT_NE(dir, nullptr);
    const std::string good = level_read_bytes(dir, "cube.sol");
    const int ac = get_le(good, 8);

    // The flag byte marks a case that writes one byte instead of four. The last text byte is at 88
    // + 31 - 1 = 118 and the dictionary starts at 119, so a four-byte write there would damage the
    // first key as well. An offset equal to ac is the first one past the text.
    struct { const char *name; size_t at; int v; bool byte; } cases[] = {
        { "wrong magic",        0,           0x12345678, false },
        { "version 7",          4,           7,          false },
        { "negative dict",      12,          -1,         false },
        { "text past the end",  8,           0x7FFFFFF0, false },
        { "unterminated text",  (size_t) (88 + ac - 1), 'x', true },
        { "key past text",      (size_t) (88 + ac),     ac,  false },
    };

    for (auto &c : cases)
    {
        std::string b = good;
        sol_file    f = {};

        if (c.byte)
            b[c.at] = (char) c.v;
        else
            set_le(b, c.at, c.v);
        level_write_bytes(dir, "bad.sol", b);

        EXPECT_EQ(sol_load_only_head(&f, "bad.sol"), 0) << c.name;
        EXPECT_TRUE(is_empty(&f)) << c.name;
    }

    // The head loader reads no further than the dictionary.
    std::string b = good.substr(0, 88 + ac + 3 * 8);
    sol_file    f = {};

    level_write_bytes(dir, "head.sol", b);
    // The file is now 88 + 31 + 24 = 143 bytes long, while its header still counts the other
    // sections. The head loader must accept that and the full loader must not.
    EXPECT_EQ(sol_load_only_head(&f, "head.sol"), 1);
    EXPECT_EQ(sol_load_only_file(&f, "head.sol"), 0);
    sol_free(&f);
}

// Builds a chain in which each node has the next as its only child, so the depth equals the node
// count. A chain of 1000 must load and one of 3000 must be refused; the exact limit between them
// is not tested.
TEST(Solid, DeepTreeIsRefusedButABalancedOneLoads)
{
    const char *dir = level_scratch_dir();

    ASSERT_NE(dir, nullptr);

    for (int depth : { 1000, 3000 })
    {
        sol_file f;

        level_make_cube(&f);
        f.nv = (sol_node *) realloc(f.nv, (size_t) depth * sizeof (sol_node));
        // The last node gets -1 instead of a child, and only the root holds the cube's single
        // lump.
        for (int i = 0; i < depth; i++)
            f.nv[i] = { 2, i + 1 < depth ? i + 1 : -1, -1, 0, i == 0 ? 1 : 0 };
        f.nc = depth;
        ASSERT_EQ(sol_stor(&f, "deep.sol"), 1);
        sol_free(&f);

        EXPECT_EQ(sol_load_only_file(&f, "deep.sol"), depth <= 1000 ? 1 : 0) << depth;
        sol_free(&f);
    }
}

// The dictionary is read through one accessor that never leaves the text
// area, even on a record made in memory that no loader has checked; of
// repeated keys the last one counts.
TEST(SolidDict, EntriesAreReadInsideTheTextAreaAndTheLastKeyWins)
{
    // Offsets: "k" at 0, "a" at 2, "k" at 4, "b" at 6, "v" at 8, and at 10 an "x" with no
    // terminator before the area ends at 11.
    static char text[] = { 'k', 0, 'a', 0, 'k', 0, 'b', 0, 'v', 0, 'x' };
    sol_dict dict[] = { { 0, 2 }, { 4, 6 }, { 10, 2 }, { -1, 2 }, { 8, 99 } };
    sol_file f = {};

    f.ac = (int) sizeof (text);
    // The record borrows a static array and a local one, so it must not be given to sol_free.
    f.av = text;
    f.dc = 5;
    f.dv = dict;

    struct entry_case { int i; const char *key, *value; };
    // A bad offset spoils only its own half of an entry: entry 2 has no key but still gives "a",
    // and entry 4 has a key but no value. Indexes 5 and -1 lie outside the dictionary and give
    // neither.
    const entry_case entries[] = {
        { 0, "k", "a" }, { 1, "k", "b" }, { 2, nullptr, "a" }, { 3, nullptr, "a" },
        { 4, "v", nullptr }, { 5, nullptr, nullptr }, { -1, nullptr, nullptr },
    };
    for (const entry_case &c : entries)
    {
        const char *k = sol_dict_key(&f, c.i), *v = sol_dict_value(&f, c.i);

        // A null pointer cannot be made into a std::string, so it is replaced by a marker text
        // that also reads well in a failure message.
        EXPECT_EQ(k ? std::string(k) : "<null>", c.key ? c.key : "<null>") << c.i;
        EXPECT_EQ(v ? std::string(v) : "<null>", c.value ? c.value : "<null>") << c.i;
    }

    EXPECT_STREQ(sol_dict_get(&f, "k"), "b");
    EXPECT_EQ(sol_dict_get(&f, "v"), nullptr);      // its value leaves the area
    EXPECT_EQ(sol_dict_get(&f, "a"), nullptr);      // a value, not a key
    EXPECT_EQ(sol_dict_get(&f, "x"), nullptr);      // never terminated

    // With no text and no entries, lookups must give null without touching the null arrays.
    const sol_file empty = {};
    EXPECT_EQ(sol_dict_get(&empty, "k"), nullptr);
    EXPECT_EQ(sol_dict_key(&empty, 0), nullptr);
}
