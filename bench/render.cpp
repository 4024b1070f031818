// Frame time of a reference level drawn through its display lists and
// materials, against the same triangles drawn as one display list without
// a single state change, in a 1024 x 768 window. The ratio of the two is
// the cost of the material state machine and of the per-body lists.

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <SDL.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/solid_gl.h"
#include "presentation/video.h"
#include "tests/support/level_build.h"

static const int GRID   = 64;       // floor tiles per side
static const int BODIES = 24;       // moving platforms
static const int MTRLS  = 16;

static std::string scratch;
static sol_file    level;
static GLuint      flat_list;       // every triangle, one list, no state
static GLuint      flat_text;       // the one texture bound around it

static double level_ms, flat_ms;    // mean frame times measured

// A small checker texture, so that texturing costs what it costs in play.
static void store_texture(const std::string &path, int seed)
{
    const int n = 64;
    std::vector<unsigned char> px(n * n * 3);

    for (int i = 0; i < n * n; i++)
    {
        int on = ((i % n) / 8 + (i / n) / 8 + seed) % 2;
        px[i * 3 + 0] = (unsigned char) (on ? 200 : 60 + 30 * seed);
        px[i * 3 + 1] = (unsigned char) (on ? 180 : 90);
        px[i * 3 + 2] = (unsigned char) (on ? 160 : 120);
    }

    FILE *fp = fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);

    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, fp);
        png_set_IHDR(png, info, n, n, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < n; y++)
            png_write_row(png, px.data() + y * n * 3);
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    fclose(fp);
}

// The reference level: a floor of GRID x GRID tiles in twelve opaque
// materials of every kind, two transparent and two mirror materials,
// decals on a quarter of the tiles, and BODIES moving boxes of three
// materials each.
struct builder
{
    level_build L;

    void quad(int mi, const float (*p)[3], const float *n)
    {
        static const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        int v0 = (int) L.vv.size(), t0 = (int) L.tv.size(), s0 = (int) L.sv.size();

        for (int i = 0; i < 4; i++)
        {
            L.vv.push_back(sol_vert{ { p[i][0], p[i][1], p[i][2] } });
            L.tv.push_back(sol_texc{ { uv[i][0], uv[i][1] } });
        }
        L.sv.push_back(sol_side{ { n[0], n[1], n[2] }, 0 });

        for (int k : { 1, 2 })
        {
            L.gv.push_back(sol_geom{ mi, t0, s0, v0, t0 + k, s0, v0 + k, t0 + k + 1, s0, v0 + k + 1 });
            L.iv.push_back((int) L.gv.size() - 1);
        }
    }
    void tile(int mi, float x0, float z0, float x1, float z1, float y)
    {
        const float p[4][3] = { { x0, y, z1 }, { x1, y, z1 }, { x1, y, z0 }, { x0, y, z0 } };
        const float n[3] = { 0, 1, 0 };
        quad(mi, p, n);
    }
    // A box standing on the origin of its body: a top and four walls.
    void box(const int *mi, float x, float z, float r, float h)
    {
        tile(mi[0], x - r, z - r, x + r, z + r, h);

        static const float dir[4][2] = { { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } };
        for (int k = 0; k < 4; k++)
        {
            float nx = dir[k][0], nz = dir[k][1];
            float cx = x + nx * r, cz = z + nz * r;     // wall centre
            float tx = -nz * r, tz = nx * r;            // along the wall, right-handed
            const float p[4][3] = { { cx - tx, 0, cz - tz }, { cx + tx, 0, cz + tz },
                                    { cx + tx, h, cz + tz }, { cx - tx, h, cz - tz } };
            const float n[3] = { nx, 0, nz };
            quad(mi[1 + k % 2], p, n);
        }
    }
};

static int store_level(const char *name)
{
    static const int kinds[MTRLS] = {
        MTRL_OPAQUE, MTRL_OPAQUE, MTRL_OPAQUE, MTRL_OPAQUE,
        MTRL_OPAQUE | MTRL_ENVIRONMENT, MTRL_OPAQUE | MTRL_ENVIRONMENT,
        MTRL_OPAQUE | MTRL_ADDITIVE, MTRL_OPAQUE | MTRL_TWO_SIDED,
        MTRL_OPAQUE | MTRL_DECAL, MTRL_OPAQUE | MTRL_DECAL,
        MTRL_OPAQUE | MTRL_CLAMP, MTRL_OPAQUE,
        MTRL_TRANSPARENT, MTRL_TRANSPARENT | MTRL_TWO_SIDED,
        MTRL_REFLECTIVE, MTRL_REFLECTIVE | MTRL_OPAQUE,
    };
    builder B;

    for (int i = 0; i < MTRLS; i++)
    {
        sol_mtrl m = default_mtrl;
        m.fl = kinds[i];
        m.d[0] = 0.3f + 0.04f * i;
        m.d[1] = 0.9f - 0.04f * i;
        m.d[3] = (kinds[i] & (MTRL_TRANSPARENT | MTRL_REFLECTIVE)) ? 0.5f : 1.0f;
        m.s[0] = m.s[1] = m.s[2] = 0.1f * (i % 4);
        m.h[0] = (float) (8 * (i % 5));
        if (i % 3 != 2)
            snprintf(m.f, sizeof (m.f), "tex%d", i % 4);
        B.L.mv.push_back(m);
    }

    // The floor: one static body.
    sol_body floor;
    memset(&floor, 0, sizeof (floor));
    floor.pi = -1;
    floor.g0 = 0;

    const float s = 1.0f;
    for (int z = 0; z < GRID; z++)
        for (int x = 0; x < GRID; x++)
        {
            float x0 = (x - GRID / 2) * s, z0 = (z - GRID / 2) * s;
            int mi = (x * 7 + z * 3) % 16;
            if (mi == 8 || mi == 9) mi = 0;     // decals go over other tiles
            B.tile(mi, x0, z0, x0 + s, z0 + s, 0);
            if ((x + z) % 4 == 0)
                B.tile(8 + (x % 2), x0 + 0.2f, z0 + 0.2f, x0 + 0.8f, z0 + 0.8f, 0);
        }
    floor.gc = (int) B.L.iv.size();
    B.L.bv.push_back(floor);

    // Moving boxes, each on a loop of two path nodes.
    for (int b = 0; b < BODIES; b++)
    {
        sol_body body;
        memset(&body, 0, sizeof (body));
        body.pi = (int) B.L.pv.size();
        body.t = 0.3f;
        body.g0 = (int) B.L.iv.size();

        float x = (float) (b % 6) * 8 - 20, z = (float) (b / 6) * 8 - 12;
        const int mi[3] = { b % 12, 12 + b % 2, (b * 5) % 12 };
        B.box(mi, x, z, 1.5f, 1.0f);

        body.gc = (int) B.L.iv.size() - body.g0;
        B.L.bv.push_back(body);

        int p0 = (int) B.L.pv.size();
        B.L.pv.push_back(sol_path{ { 0, 0, 0 }, 2.0f, p0 + 1, 1, 1 });
        B.L.pv.push_back(sol_path{ { 0, 1, 2 }, 2.0f, p0, 1, 1 });
    }

    B.L.nv = { sol_node{ 0, -1, -1, 0, 0 } };
    for (sol_body &b : B.L.bv)
        b.ni = 0;

    return level_build_store(B.L, name);
}

// Every triangle that the level's lists hold, as often as they hold it,
// offset by its body, in one list: one glBegin, no material, texture or
// flag change.
static void flat_triangles(const sol_body *bp, const float *o, int mask, int nodecal)
{
    for (int k = 0; k < bp->gc; k++)
    {
        const sol_geom *gp = level.gv + level.iv[bp->g0 + k];
        int fl = level.mv[gp->mi].fl;

        if (!(fl & mask) || (nodecal && (fl & MTRL_DECAL)))
            continue;

        const int t[3] = { gp->ti, gp->tj, gp->tk };
        const int s[3] = { gp->si, gp->sj, gp->sk };
        const int v[3] = { gp->vi, gp->vj, gp->vk };
        for (int i = 0; i < 3; i++)
        {
            const float *p = level.vv[v[i]].p;
            glTexCoord2fv(level.tv[t[i]].u);
            glNormal3fv(level.sv[s[i]].n);
            glVertex3f(p[0] + o[0], p[1] + o[1], p[2] + o[2]);
        }
    }
}

static void make_flat_list(void)
{
    flat_list = glGenLists(1);
    glNewList(flat_list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (int b = 0; b < level.bc; b++)
    {
        const sol_body *bp = level.bv + b;
        float o[3] = { 0, 0, 0 };
        if (bp->pi >= 0)
        {
            const sol_path *P = level.pv + bp->pi, *Q = level.pv + P->pi;
            float u = bp->t / P->t;
            u = 3 * u * u - 2 * u * u * u;
            for (int k = 0; k < 3; k++)
                o[k] = P->p[k] + (Q->p[k] - P->p[k]) * u;
        }
        flat_triangles(bp, o, MTRL_OPAQUE, 0);
        flat_triangles(bp, o, MTRL_TRANSPARENT, 0);
        flat_triangles(bp, o, MTRL_REFLECTIVE, 1);
    }
    glEnd();
    glEndList();

    flat_text = level.mv[0].tex;
}

static void frame_begin(void)
{
    static const float pos[4] = { -8, 32, -8, 0 }, col[4] = { 1, 0.8f, 0.8f, 1 };

    video_clear();
    video_push_persp(50, 0.1f, 512);
    glPushMatrix();
    glTranslatef(0, 0, -40);
    glRotatef(50, 1, 0, 0);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, col);
    glLightfv(GL_LIGHT0, GL_SPECULAR, col);
}

static void frame_end(void)
{
    glPopMatrix();
    video_pop_matrix();
    glFinish();
    video_swap();
}

static void draw_level(void)
{
    sol_draw(&level, 0, 1);
    sol_refl(&level);
}

static void draw_flat(void)
{
    glBindTexture(GL_TEXTURE_2D, flat_text);
    glCallList(flat_list);
    glBindTexture(GL_TEXTURE_2D, 0);
}

template <class F>
static double time_frame(F draw)
{
    auto t0 = std::chrono::steady_clock::now();
    frame_begin();
    draw();
    frame_end();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

static double median_ms(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return 1000.0 * v[v.size() / 2];
}

// The two frames alternate, so that whatever else the machine does slows
// both alike; the medians are reported.
static void BM_LevelAgainstOneList(benchmark::State &state)
{
    std::vector<double> a, b;

    for (auto _ : state)
    {
        double ta = time_frame(draw_level);
        double tb = time_frame(draw_flat);
        a.push_back(ta);
        b.push_back(tb);
        state.SetIterationTime(ta + tb);
    }
    level_ms = median_ms(a);
    flat_ms  = median_ms(b);
    state.counters["level_ms"]    = level_ms;
    state.counters["one_list_ms"] = flat_ms;
}

BENCHMARK(BM_LevelAgainstOneList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

static int setup(void)
{
    char tmpl[] = "/tmp/tiltorama-bench.XXXXXX";
    if (!mkdtemp(tmpl))
        return 0;
    scratch = tmpl;

    for (int i = 0; i < 4; i++)
        store_texture(scratch + "/tex" + std::to_string(i) + ".png", i);

    if (!fs_init("/proc/self/exe") || !fs_set_write_dir(tmpl) || !fs_add_path(tmpl))
        return 0;

    config_init();
    config_set_d(CONFIG_MULTISAMPLE, 0);
    config_set_d(CONFIG_VSYNC, 0);

    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !video_mode(0, 1024, 768))
    {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 0;
    }
    if (!store_level("reference.sol") || !sol_load_gl(&level, "reference.sol", 1, 0))
        return 0;

    make_flat_list();
    return 1;
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);

    if (!setup())
    {
        fprintf(stderr, "render benchmark: no window or no reference level\n");
        return 1;
    }

    printf("reference level: %d triangles, %d materials, %d bodies, %s\n",
           level.gc, level.mc, level.bc, (const char *) glGetString(GL_RENDERER));

    benchmark::RunSpecifiedBenchmarks();

    printf("level frame:    %.3f ms\n", level_ms);
    printf("one list frame: %.3f ms\n", flat_ms);
    printf("frame ratio: %.3f (target at most 1.5)\n", flat_ms > 0 ? level_ms / flat_ms : 0.0);

    glDeleteLists(flat_list, 1);
    sol_free_gl(&level);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return 0;
}
