#ifndef LAYOUT_H
#define LAYOUT_H

// The layout of a level, for telling whether two levels share one: the
// boxes that bound its solids, measured from the middle of the level's
// ground plan in units of the plan's longer side. Sizes drop out, so that a
// copy built at another scale, or with narrower planks on the same lines,
// has the layout of its original. The level tests compare every shipped
// level with every other.

#include <vector>

#include "core/solid.h"

struct layout_box
{
    float lo[3];
    float hi[3];
};

struct layout_plan
{
    std::vector<layout_box> boxes;  // one per solid the ball can touch
};

// The layout of the level's solids that the ball can touch, every moving
// body where it starts, heights measured from the ball's start. 1, or 0
// when the level has no such solid or no ball.
int layout_plan_of(const sol_file *fp, layout_plan *plan);

// How alike two layouts are, from 0 to 1: the smaller of the shares of
// each layout's boxes that have a box of the other within `near` (in units
// of the plan's side) at every face, taking the best of the eight ways of
// turning and mirroring the second plan about the vertical.
float layout_likeness(const layout_plan *a, const layout_plan *b, float near);

#endif
