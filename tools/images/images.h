#ifndef TOOL_IMAGES_H
#define TOOL_IMAGES_H

// The pictures the game ships, drawn from short text descriptions: one
// "key values..." line each, '#' starts a comment. Every description names
// its kind and its size; the other keys belong to the kind, except "shift",
// which every kind takes. A picture is 8-bit RGB or RGBA, top row first.
//
// Kinds: the sprites and icons disc, squiggle, icon, coin, arrows, dots and
// glint; the surface textures of surface.h (tiles, checker, stone, brick,
// wood, metal, grass, ice, sand, marble, stripes), which tile without a
// seam; the sky sphere and the pictures of background levels of scenery.h
// (sky, ridge, skyline, trees, puff, planet, mirror); the ground far below
// of ground.h (sea, dunes, canopy, streets, cloudsea, floes).
//
// The model textures are laid on by projection, so a model's centre falls on
// a corner of the picture: "shift 0.5 0.5" moves a centred pattern there.

#include <string>
#include <vector>

struct image_desc
{
    std::string kind;
    int   width  = 0;
    int   height = 0;
    float color[3]  = { 255, 255, 255 };    // disc, squiggle: colour, 0 to 255
    float alpha     = 1;                    // disc: opacity at the centre
    float inner     = 0;                    // disc: radius of full opacity, fraction of the width;
                                            // coin: where the rim starts; arrows: nearest tip;
                                            // dots: radius of full colour, fraction of a step;
                                            // ground kinds: where they begin to fade out
    float outer     = 0.5f;                 // disc: radius where it has faded out;
                                            // arrows: farthest tip; dots: where a dot has faded;
                                            // ground kinds: where they have faded out
    float power     = 1;                    // disc: shape of the fade
    float waves     = 2;                    // squiggle: periods along the height
    float amplitude = 0.25f;                // squiggle: swing, fraction of the width;
                                            // ridge, skyline, trees: swing of the outline, fraction of the height
    float thickness = 0.08f;                // squiggle: half width of the line, fraction of the width
    float margin    = 0.1f;                 // squiggle: faded ends, fraction of the height;
                                            // ridge, skyline, trees: faded foot
    std::vector<std::vector<float>> stops;  // sky: t (0 bottom, 1 top), R, G, B
    int   swirls    = 0;                    // sky: whole turns of the pattern around
    float swirl     = 0;                    // sky: strength of the pattern, 0 to 1
    float floor_color[3] = { 70, 110, 200 };    // icon
    float ball_color[3]  = { 250, 200, 40 };    // icon
    float back[3]   = { 255, 255, 255 };    // arrows, dots: colour around the pattern;
                                            // canopy: the clearings
    float relief    = 1;                    // coin: depth of the embossing; ground kinds:
                                            // height of their relief, in widths of the picture
    int   points    = 5;                    // coin: points of the star, 0 for none
    float star      = 0.2f;                 // coin: radius of the star, fraction of the width
    int   arrows    = 2;                    // arrows: chevrons on each side
    std::string point = "in";               // arrows: "in" to the centre or "out" of it
    int   dots      = 4;                    // dots: dots along each side (even, so the rows tile)
    float edge      = 0.6f;                 // glint: opacity at the rim; ridge, skyline, trees:
                                            // height of the outline at the sides, so that pictures join
    float spot[3]   = { 0.34f, 0.3f, 0.12f };   // glint: highlight centre and radius, fractions of the width
    float shift[2]  = { 0, 0 };             // any kind: the picture moved by these fractions, wrapping round

    // Surface textures and ground kinds: "color" is the main colour, "color2"
    // the second one (checker's other squares, the dark of the grain, the
    // other stones, the sea's light water, the dunes' dark sand).
    float color2[3] = { 128, 128, 128 };
    float lines[3]  = { 60, 60, 60 };       // joints: grout, mortar, seams, cracks, veins' ground;
                                            // sea: foam; canopy: shade; streets: the streets
    int   count     = 4;                    // cells across: tiles, stones, planks, plates, ripples,
                                            // stripes; swells, dunes, crowns, blocks, clouds
    float joint     = 0.06f;                // width of the joints, fraction of a cell;
                                            // streets: half a street's width, fraction of a block
    float bevel     = 0.04f;                // width of the bevel beside a joint, fraction of a cell
    float noise     = 0.3f;                 // strength of the colour's variation, 0 to 1
    float grain     = 6;                    // wood: grain lines across a plank; grass: blades
    int   seed      = 1;                    // picks another pattern of the same kind

    // Skies and scenery (scenery.h).
    float sun[3]    = { 0.25f, 20, 0 };     // sky: sun's place around (0 to 1) and height (degrees),
                                            // and its radius in degrees, 0 for none
    float sun_color[3]   = { 255, 236, 200 };
    float glow      = 0.6f;                 // sky: strength of the light around the sun
    float clouds    = 0;                    // sky, cloudsea: cloud cover, floes: ice cover, 0 to 1
    float cloud_color[3] = { 255, 255, 255 };   // sky, puff: the lit side of the clouds
    float cloud_dark[3]  = { 170, 180, 200 };   // sky, puff: their shaded side
    int   stars     = 0;                    // sky: stars, spread over the sphere above star_reach
    float star_reach = 3;                   // sky: lowest height of the stars, degrees
    float nebula    = 0;                    // sky: strength of glowing gas in the cloud colours, 0 to 1
    float snow      = 0;                    // ridge: height of the snow line, fraction of the picture
    float snow_color[3]  = { 240, 244, 252 };
    float light[3]  = { 255, 214, 140 };    // streets: the lamps and lit skylights
    float band[2]   = { 0, 0 };             // ground kinds: seen towards the horizon from this
                                            // height (in widths) down to these degrees below it;
                                            // 0 degrees: from straight above
};

struct image_pixels
{
    int width    = 0;
    int height   = 0;
    int channels = 0;                       // 3 RGB, 4 RGBA
    std::vector<unsigned char> data;        // top row first
};

// Reads a description; on failure returns false with the reason in err.
bool image_parse(const std::string &text, image_desc *d, std::string *err);

// Draws a parsed description.
bool image_draw(const image_desc &d, image_pixels *out, std::string *err);

bool image_write_png(const image_pixels &p, const char *path, std::string *err);

#endif
