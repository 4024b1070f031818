#ifndef TOOL_SURFACE_H
#define TOOL_SURFACE_H

// Surface textures for level materials: floor tiles, checker, stone, brick,
// wood, metal, grass, ice, sand, marble and hazard stripes. Every one tiles
// without a seam. Each is drawn as a colour and a height at twice the
// picture's resolution, lit from the upper left by its height, then
// averaged down, so that its edges are smooth.

#include "images.h"

// True for the kinds drawn here.
bool surface_is_kind(const std::string &kind);

// Draws a surface kind into p (RGB); false with the reason in err when the
// description does not fit the kind.
bool surface_draw(const image_desc &d, image_pixels *p, std::string *err);

// The unlit colour (0 to 255) and height of a surface kind at (u, v) of the
// unit square, before blades and light; false for another kind. It repeats
// with period 1 in u and v.
bool surface_sample_at(const image_desc &d, float u, float v, float *rgb, float *h);

#endif
