#ifndef TOOL_NOISE_H
#define TOOL_NOISE_H

// Tileable noise for the pictures tool. Coordinates run over the unit square
// and every function repeats across it, so that pictures built from them
// tile without a seam; the periods say how many lattice cells fit across
// and down the square.

// A hash of a lattice cell, the same for every cell that wraps onto it.
unsigned noise_hash(int x, int y, unsigned seed);

// The hash as a number from 0 up to 1.
float noise_rand(int x, int y, unsigned seed);

// Smooth value noise from 0 to 1 with px by py cells.
float noise_value(float u, float v, int px, int py, unsigned seed);

// Fractal noise: octaves of value noise, each with twice the cells of the
// one before and `gain` times its weight; about 0 to 1, mean 0.5.
float noise_fbm(float u, float v, int px, int py, int octaves, float gain, unsigned seed);

// Cellular noise over px by py cells with one jittered point each.
struct noise_cell
{
    float f1;                       // distance to the nearest point, in cells
    float f2;                       // distance to the second nearest
    float edge;                     // distance to the border between them, in cells
    int   id;                       // the nearest point's cell, y * px + x after wrapping
};

noise_cell noise_cells(float u, float v, int px, int py, float jitter, unsigned seed);

#endif
