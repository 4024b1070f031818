#ifndef TOOL_IMAGES_H
#define TOOL_IMAGES_H

// The pictures the game ships, drawn from short text descriptions: one
// "key values..." line each, '#' starts a comment. Every description names
// its kind (disc, squiggle, sky, icon, coin, arrows, dots or glint) and its
// size; the other keys belong to the kind, except "shift", which every kind
// takes. A picture is 8-bit RGB or RGBA, top row first.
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
                                            // dots: radius of full colour, fraction of a step
    float outer     = 0.5f;                 // disc: radius where it has faded out;
                                            // arrows: farthest tip; dots: where a dot has faded
    float power     = 1;                    // disc: shape of the fade
    float waves     = 2;                    // squiggle: periods along the height
    float amplitude = 0.25f;                // squiggle: swing, fraction of the width
    float thickness = 0.08f;                // squiggle: half width of the line, fraction of the width
    float margin    = 0.1f;                 // squiggle: faded ends, fraction of the height
    std::vector<std::vector<float>> stops;  // sky: t (0 bottom, 1 top), R, G, B
    int   swirls    = 0;                    // sky: whole turns of the pattern around
    float swirl     = 0;                    // sky: strength of the pattern, 0 to 1
    float floor_color[3] = { 70, 110, 200 };    // icon
    float ball_color[3]  = { 250, 200, 40 };    // icon
    float back[3]   = { 255, 255, 255 };    // arrows, dots: colour around the pattern
    float relief    = 1;                    // coin: depth of the embossing
    int   points    = 5;                    // coin: points of the star, 0 for none
    float star      = 0.2f;                 // coin: radius of the star, fraction of the width
    int   arrows    = 2;                    // arrows: chevrons on each side
    std::string point = "in";               // arrows: "in" to the centre or "out" of it
    int   dots      = 4;                    // dots: dots along each side (even, so the rows tile)
    float edge      = 0.6f;                 // glint: opacity at the rim
    float spot[3]   = { 0.34f, 0.3f, 0.12f };   // glint: highlight centre and radius, fractions of the width
    float shift[2]  = { 0, 0 };             // any kind: the picture moved by these fractions, wrapping round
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
