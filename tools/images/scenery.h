#ifndef TOOL_SCENERY_H
#define TOOL_SCENERY_H

// What lies around a level. The sky ("sky") is wrapped around the sphere
// behind everything: its columns go once around, its top row is straight
// up, its middle row the horizon; a gradient of stops with a sun, clouds and
// stars. The other kinds are pictures for the billboards of background
// levels, with clear air around them: mountain ridges ("ridge"), a city
// skyline ("skyline"), a line of trees ("trees"), a cloud ("puff") and a
// planet ("planet"). A "mirror" is the sphere map a shiny ball shows of a
// sky given like the sky's. Ridges, skylines and tree lines repeat across, and
// every picture of one kind meets the next at the same height ("edge"), so
// that billboards standing side by side join.

#include "images.h"

bool scenery_is_kind(const std::string &kind);

// Draws a scenery kind into p; false with the reason in err.
bool scenery_draw(const image_desc &d, image_pixels *p, std::string *err);

#endif
