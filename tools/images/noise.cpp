/*
 * Turns lattice coordinates into repeatable pseudo-random numbers and builds smooth, fractal and
 * cellular patterns on them. Indices are wrapped to the period before they are hashed, so opposite
 * edges read the same values. No state is kept: equal arguments give equal results.
 */
#include "noise.h"

#include <math.h>

static int wrap(int i, int n)
{
    // In C++ -1 % 4 is -1, so n is added before the second remainder, giving 3. n must be
    // positive.
    return ((i % n) + n) % n;
}

unsigned noise_hash(int x, int y, unsigned seed)
{
    unsigned h = seed * 0x9E3779B9u ^ (unsigned) x * 0x85EBCA6Bu ^ (unsigned) y * 0xC2B2AE35u;

    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float noise_rand(int x, int y, unsigned seed)
{
    // The 24 bits kept fit a float exactly, so the result stays below 1.
    return (float) (noise_hash(x, y, seed) >> 8) / 16777216.0f;
}

static float fade(float t)
{
    // Slope is zero at 0 and 1, which hides the lattice lines.
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float noise_value(float u, float v, int px, int py, unsigned seed)
{
    float x = u * px, y = v * py;
    int   ix = (int) floorf(x), iy = (int) floorf(y);
    float fx = fade(x - ix), fy = fade(y - iy);

    int x0 = wrap(ix, px), x1 = wrap(ix + 1, px);
    int y0 = wrap(iy, py), y1 = wrap(iy + 1, py);

    float a = noise_rand(x0, y0, seed), b = noise_rand(x1, y0, seed);
    float c = noise_rand(x0, y1, seed), d = noise_rand(x1, y1, seed);

    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float noise_fbm(float u, float v, int px, int py, int octaves, float gain, unsigned seed)
{
    float sum = 0, weight = 1, total = 0;

    for (int o = 0; o < octaves; o++)
    {
        // Shifting the seed keeps octaves from sharing lattice values.
        sum    += weight * noise_value(u, v, px << o, py << o, seed + (unsigned) o * 101u);
        total  += weight;
        weight *= gain;
    }
    return total > 0 ? sum / total : 0.5f;
}

// The feature point of a cell, in cell units from the lattice origin.
static void cell_point(int cx, int cy, int px, int py, float jitter, unsigned seed,
                       float *x, float *y)
{
    // Only the hash uses wrapped indices; the point stays beside the unwrapped cell, so distances
    // hold across the seam.
    int wx = wrap(cx, px), wy = wrap(cy, py);

    *x = (float) cx + 0.5f + jitter * (noise_rand(wx, wy, seed) - 0.5f);
    *y = (float) cy + 0.5f + jitter * (noise_rand(wx, wy, seed ^ 0x5bd1e995u) - 0.5f);
}

noise_cell noise_cells(float u, float v, int px, int py, float jitter, unsigned seed)
{
    const int reach = 2;
    float x = u * px, y = v * py;
    int   ix = (int) floorf(x), iy = (int) floorf(y);
    float pts[(2 * reach + 1) * (2 * reach + 1)][2];
    int   n = 0, best = 0, id = 0;
    float d1 = 1e9f, d2 = 1e9f;

    for (int j = -reach; j <= reach; j++)
        for (int i = -reach; i <= reach; i++)
        {
            float qx, qy;
            cell_point(ix + i, iy + j, px, py, jitter, seed, &qx, &qy);
            float d = (qx - x) * (qx - x) + (qy - y) * (qy - y);

            pts[n][0] = qx;
            pts[n][1] = qy;
            if (d < d1)
            {
                // The old nearest becomes second nearest, so it must be saved before d1 changes.
                d2 = d1;
                d1 = d;
                best = n;
                id = wrap(iy + j, py) * px + wrap(ix + i, px);
            }
            else if (d < d2)
                d2 = d;
            n++;
        }

    // The border of the nearest point's cell is the nearest of the planes
    // halfway between it and each other point.
    float edge = 1e9f;
    for (int k = 0; k < n; k++)
    {
        if (k == best)
            continue;
        float dx = pts[k][0] - pts[best][0], dy = pts[k][1] - pts[best][1];
        float len = sqrtf(dx * dx + dy * dy);
        // Coinciding points have no plane between them and would divide by zero.
        if (len <= 0)
            continue;
        float mx = (pts[k][0] + pts[best][0]) / 2, my = (pts[k][1] + pts[best][1]) / 2;
        // Projects the way to the midpoint onto the line joining the points: with points at 0 and
        // 1, a sample at 0.2 gives 0.3.
        float e = ((mx - x) * dx + (my - y) * dy) / len;
        if (e < edge)
            edge = e;
    }

    noise_cell c;
    c.f1   = sqrtf(d1);
    c.f2   = sqrtf(d2);
    // Rounding can push a sample on the border slightly below zero.
    c.edge = edge < 0 ? 0 : edge;
    c.id   = id;
    return c;
}
