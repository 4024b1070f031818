#ifndef TOOL_GROUND_H
#define TOOL_GROUND_H

// What lies far below a level: pictures of the ground seen from straight
// above, laid flat under the camera by the background levels, so that the
// view below the horizon shows a sea ("sea"), desert dunes ("dunes"), a
// forest's crowns ("canopy"), the streets and roofs of a city ("streets"),
// a sea of clouds over a valley ("cloudsea") or ice floes on a cold sea
// ("floes"). The camera always looks down from above the picture's middle,
// so the picture itself carries what distance does: its fine detail fades
// towards the rim, where the ground lies ever flatter in view, and from
// "inner" to "outer" (fractions of the width from the middle) it fades out
// into the sky behind it. Relief is lit from the picture's upper left.

#include "images.h"

bool ground_is_kind(const std::string &kind);

// Draws a ground kind into p (RGBA); false with the reason in err.
bool ground_draw(const image_desc &d, image_pixels *p, std::string *err);

#endif
