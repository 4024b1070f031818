/*
 * Turns the text description of a picture into pixels and writes them as a PNG. image_parse fills
 * an image_desc line by line through parse_key and checks the size; image_draw picks a drawer by
 * the kind and hands it that description, read-only, with the pixel buffer; image_write_png stores
 * the result. The calls belong in that order, because the drawers divide by width and height and
 * rely on the ranges checked while parsing. The sprite drawers here work out each pixel on its own
 * from its position, while surfaces, scenery and grounds are drawn elsewhere. Failures come back
 * as false with a message in err.
 */
#include <math.h>
#include <string.h>

#include <sstream>

#include <png.h>

#include "ground.h"
#include "images.h"
#include "paint.h"
#include "scenery.h"
#include "surface.h"

static bool read_floats(std::istringstream &in, float *v, int n)
{
    // Values read before a failure stay in v, so a description that failed to parse is half
    // changed and not fit to draw.
    for (int i = 0; i < n; i++)
        if (!(in >> v[i]))
            return false;
    return true;
}

// Reads the values of one key into the description; false when the key is
// unknown (*known false) or its values are bad.
static bool parse_key(image_desc *d, const std::string &key, std::istringstream &in, bool *known)
{
    // Keys of one or more numbers, each within its range.
    const struct { const char *key; float *v; int n; float lo, hi; } floats[] = {
        { "color",       d->color,       3, -1e9f, 1e9f },
        { "alpha",       &d->alpha,      1, -1e9f, 1e9f },
        { "inner",       &d->inner,      1, -1e9f, 1e9f },
        { "outer",       &d->outer,      1, -1e9f, 1e9f },
        { "power",       &d->power,      1, -1e9f, 1e9f },
        { "waves",       &d->waves,      1, -1e9f, 1e9f },
        { "amplitude",   &d->amplitude,  1, -1e9f, 1e9f },
        { "thickness",   &d->thickness,  1, -1e9f, 1e9f },
        { "margin",      &d->margin,     1, -1e9f, 1e9f },
        { "floor",       d->floor_color, 3, -1e9f, 1e9f },
        { "ball",        d->ball_color,  3, -1e9f, 1e9f },
        { "back",        d->back,        3, -1e9f, 1e9f },
        { "relief",      &d->relief,     1, -1e9f, 1e9f },
        { "star",        &d->star,       1, -1e9f, 1e9f },
        { "edge",        &d->edge,       1, -1e9f, 1e9f },
        { "spot",        d->spot,        3, -1e9f, 1e9f },
        { "shift",       d->shift,       2, -1e9f, 1e9f },
        { "color2",      d->color2,      3, -1e9f, 1e9f },
        { "lines",       d->lines,       3, -1e9f, 1e9f },
        { "joint",       &d->joint,      1, 0, 0.999f },
        { "bevel",       &d->bevel,      1, 0, 0.999f },
        { "noise",       &d->noise,      1, 0, 1 },
        { "grain",       &d->grain,      1, 0, 64 },
        { "sun",         d->sun,         3, -360, 360 },
        { "sun_color",   d->sun_color,   3, -1e9f, 1e9f },
        { "glow",        &d->glow,       1, 0, 4 },
        { "clouds",      &d->clouds,     1, 0, 1 },
        { "nebula",      &d->nebula,     1, 0, 1 },
        { "star_reach",  &d->star_reach, 1, -90, 90 },
        { "cloud_color", d->cloud_color, 3, -1e9f, 1e9f },
        { "cloud_dark",  d->cloud_dark,  3, -1e9f, 1e9f },
        { "snow",        &d->snow,       1, 0, 1 },
        { "snow_color",  d->snow_color,  3, -1e9f, 1e9f },
        { "light",       d->light,       3, -1e9f, 1e9f },
        { "band",        d->band,        2, 0, 90 },
    };
    // Keys of one whole number within its range.
    const struct { const char *key; int *v; int lo, hi; } ints[] = {
        { "points", &d->points, 0, 64 },
        { "arrows", &d->arrows, 1, 16 },
        { "count",  &d->count,  1, 256 },
        { "stars",  &d->stars,  0, 100000 },
        { "seed",   &d->seed,   -2147483647, 2147483647 },
    };

    *known = true;
    for (const auto &f : floats)
        if (key == f.key)
        {
            if (!read_floats(in, f.v, f.n))
                return false;
            // The range is tested after the value is stored, and as a negated "inside" test, so
            // that a NaN, for which both comparisons are false, is refused too.
            for (int i = 0; i < f.n; i++)
                if (!(f.v[i] >= f.lo && f.v[i] <= f.hi))
                    return false;
            return true;
        }
    // The range is looked at just when the read worked. A fraction such as "count 3.5" reads as 3
    // and leaves ".5" in the stream, which image_parse then refuses as a leftover.
    for (const auto &k : ints)
        if (key == k.key)
            return (bool) (in >> *k.v) && *k.v >= k.lo && *k.v <= k.hi;

    // Any word is accepted here; whether a drawer exists for it shows in image_draw.
    if (key == "kind")
        return (bool) (in >> d->kind);
    // The limits of the size are checked at the end of image_parse, which also covers a source
    // with no size line.
    if (key == "size")
        return (bool) (in >> d->width >> d->height);
    // Unlike the other keys, where a later line replaces an earlier one, each stop line adds four
    // more numbers, kept in the order of the source.
    if (key == "stop")
    {
        std::vector<float> s(4);
        d->stops.push_back(s);
        return read_floats(in, d->stops.back().data(), 4);
    }
    if (key == "swirl")
        return (bool) (in >> d->swirls >> d->swirl);
    if (key == "point")
        return (bool) (in >> d->point) && (d->point == "in" || d->point == "out");
    // The count must be even because every other row is moved by half a step: with 5 rows, the
    // first and the last would both be unmoved and would meet at the seam where the picture
    // repeats.
    if (key == "dots")
        return (bool) (in >> d->dots) && d->dots >= 2 && d->dots <= 256 && d->dots % 2 == 0;

    *known = false;
    return false;
}

// Starts from a fresh description, so nothing of an earlier picture remains in d. Parsing stops at
// the first bad line, and err names it.
bool image_parse(const std::string &text, image_desc *d, std::string *err)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;

    *d = image_desc();
    while (std::getline(lines, line))
    {
        // Counted before blank lines and comments are skipped, so that the number in a message
        // matches the source.
        number++;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);

        std::istringstream in(line);
        std::string key;
        if (!(in >> key))
            continue;

        bool known;
        bool ok = parse_key(d, key, in, &known);
        if (!known)
        {
            *err = "line " + std::to_string(number) + ": unknown key '" + key + "'";
            return false;
        }

        // Anything left after the values is an error as well: "alpha 1 2" reads the 1, finds the 2
        // and fails.
        std::string rest;
        if (!ok || (in >> rest))
        {
            *err = "line " + std::to_string(number) + ": bad values for '" + key + "'";
            return false;
        }
    }

    // Checked once all lines are read. The lower limit keeps the drawers from dividing by zero;
    // the upper one holds a four-channel byte picture to 4096 * 4096 * 4 = 67108864 bytes.
    if (d->width < 1 || d->height < 1 || d->width > 4096 || d->height > 4096)
    {
        *err = "size must be from 1 to 4096 in each direction";
        return false;
    }
    return true;
}

// Pixel centres in the unit square, x to the right and y downwards.
static void unit(const image_desc &d, float c, float r, float *x, float *y)
{
    *x = (c + 0.5f) / (float) d.width;
    *y = (r + 0.5f) / (float) d.height;
}

// The colour is the same in all pixels and just the opacity falls off, so the soft edge doesn't
// darken when the picture is filtered or blended.
static void draw_disc(const image_desc &d, image_pixels *p)
{
    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x, y;
            unit(d, (float) c, (float) r, &x, &y);
            // Both offsets are in widths, which keeps the disc round in a picture that isn't
            // square: at 200 by 100 pixels, the bottom edge lies 0.5 * 100 / 200 = 0.25 from the
            // middle.
            float dist = hypotf(x - 0.5f, (y - 0.5f) * d.height / d.width);
            float a = d.alpha * powf(1 - paint_smooth(d.inner, d.outer, dist), d.power);
            unsigned char *q = &p->data[((size_t) r * d.width + c) * 4];
            q[0] = paint_byte(d.color[0]);
            q[1] = paint_byte(d.color[1]);
            q[2] = paint_byte(d.color[2]);
            q[3] = paint_byte(a * 255);
        }
}

static void draw_squiggle(const image_desc &d, image_pixels *p)
{
    // y runs from 0 to 1 down the picture, so "waves" is the number of full periods over its
    // height.
    const float k = 2 * (float) M_PI * d.waves;
    const float aspect = (float) d.height / (float) d.width;

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x, y;
            unit(d, (float) c, (float) r, &x, &y);

            // Distance to the curve x = 0.5 + A sin(k y), measured across it.
            float f  = 0.5f + d.amplitude * sinf(k * y);
            // The slope of the curve with both directions in widths. y is a fraction of the
            // height, hence the division by the aspect.
            float df = d.amplitude * k * cosf(k * y) / aspect;
            // The sideways distance overstates how far a point is from a steep curve. Dividing by
            // the root brings it close to the distance at right angles, so the stroke keeps its
            // thickness: at slope 1, 0.10 sideways counts as about 0.071.
            float dist = fabsf(x - f) / sqrtf(1 + df * df);

            // dist is measured from the middle of the stroke, so "thickness" is the reach to each
            // side: solid up to half of it, faded out at the whole.
            float a = 1 - paint_smooth(d.thickness * 0.5f, d.thickness, dist);
            // The first and last rows stay clear of the stroke.
            float end = 1.0f / d.height;
            // The centre of the first row is at 0.5 / height, below end, and the same holds for
            // the last row through 1 - y. From there the stroke fades in up to "margin".
            a *= paint_smooth(end, d.margin, y) * paint_smooth(end, d.margin, 1 - y);

            unsigned char *q = &p->data[((size_t) r * d.width + c) * 4];
            q[0] = paint_byte(d.color[0]);
            q[1] = paint_byte(d.color[1]);
            q[2] = paint_byte(d.color[2]);
            q[3] = paint_byte(a * 255);
        }
}

// One point of the icon: colour from 0 to 255, though a highlight may exceed that, and coverage a,
// which icon_at sets to 0 or 1.
struct icon_sample
{
    float rgb[3];
    float a;
};

// Even-odd test: counts the edges crossed by a ray from the point to the right; an odd count means
// inside. An edge qualifies when exactly one of its ends is below y, which skips level edges, so
// the division is never by zero, and counts a corner shared by two edges properly.
static bool inside_polygon(const float (*v)[2], int n, float x, float y)
{
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
        if ((v[i][1] > y) != (v[j][1] > y) &&
            x < (v[j][0] - v[i][0]) * (y - v[i][1]) / (v[j][1] - v[i][1]) + v[i][0])
            in = !in;
    return in;
}

// A shaded ball resting on a tilted floor tile, seen from above and in front.
static icon_sample icon_at(const image_desc &d, float x, float y)
{
    static const float top[4][2]  = { { 0.04f, 0.70f }, { 0.52f, 0.50f }, { 0.96f, 0.64f }, { 0.48f, 0.86f } };
    // The two front faces of the tile as one outline: the front edges of top, repeated 0.07 to
    // 0.08 lower. The numbers must follow those of top, or a gap opens between them.
    static const float side[6][2] = { { 0.04f, 0.70f }, { 0.48f, 0.86f }, { 0.96f, 0.64f },
                                      { 0.96f, 0.71f }, { 0.48f, 0.94f }, { 0.04f, 0.77f } };
    const float cx = 0.5f, cy = 0.43f, radius = 0.27f;
    icon_sample s = { { 0, 0, 0 }, 0 };

    // The parts are painted from back to front, later ones replacing the colour: faces, upper side
    // with its shadow, then the ball.
    if (inside_polygon(side, 6, x, y) && !inside_polygon(top, 4, x, y))
    {
        for (int i = 0; i < 3; i++)
            s.rgb[i] = d.floor_color[i] * 0.55f;
        s.a = 1;
    }
    if (inside_polygon(top, 4, x, y))
    {
        for (int i = 0; i < 3; i++)
            s.rgb[i] = d.floor_color[i];
        s.a = 1;

        // The ball's shadow on the tile.
        float sh = hypotf((x - cx - 0.05f) / 0.26f, (y - 0.70f) / 0.09f);
        // sh is 0 in the middle of the shadow and 1 at its rim, where the factor reaches 1, so the
        // shadow ends without a step. Halfway, at 0.5, it is 0.45 + 0.55 * 0.25 = 0.5875.
        if (sh < 1)
            for (int i = 0; i < 3; i++)
                s.rgb[i] *= 0.45f + 0.55f * sh * sh;
    }

    // Offsets in radii, so that inside the ball they are also the x and y of the surface normal;
    // nz below completes it to length 1.
    float nx = (x - cx) / radius, ny = (y - cy) / radius;
    float rr = nx * nx + ny * ny;
    if (rr < 1)
    {
        float nz = sqrtf(1 - rr);
        const float L[3] = { -0.45f, -0.6f, 0.66f };
        float diff = fmaxf(0, nx * L[0] + ny * L[1] + nz * L[2]);
        // The highlight is strongest where the normal lies halfway between the light and the
        // viewer, who looks along z; hence the 1 added to z and the division by the length hn.
        float h[3] = { L[0], L[1], L[2] + 1 };
        float hn = sqrtf(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
        float spec = powf(fmaxf(0, (nx * h[0] + ny * h[1] + nz * h[2]) / hn), 40);
        for (int i = 0; i < 3; i++)
            s.rgb[i] = d.ball_color[i] * (0.25f + 0.75f * diff) + 255 * 0.8f * spec;
        s.a = 1;
    }
    return s;
}

static void draw_icon(const image_desc &d, image_pixels *p)
{
    const int n = 4;                        // n x n samples per pixel

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            // Colour is summed weighted by coverage and divided by that coverage, so that empty
            // samples don't blacken the outline. With 4 of 16 samples hit at red 200, the pixel
            // gets red 800 / 4 = 200 and opacity 4 / 16 * 255, about 64.
            float rgb[3] = { 0, 0, 0 }, a = 0;
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++)
                {
                    icon_sample s = icon_at(d, (c + (j + 0.5f) / n) / d.width,
                                               (r + (i + 0.5f) / n) / d.height);
                    for (int k = 0; k < 3; k++)
                        rgb[k] += s.rgb[k] * s.a;
                    a += s.a;
                }

            unsigned char *q = &p->data[((size_t) r * d.width + c) * 4];
            for (int k = 0; k < 3; k++)
                q[k] = a > 0 ? paint_byte(rgb[k] / a) : 0;
            q[3] = paint_byte(a / (n * n) * 255);
        }
}

// Coordinates from the picture's centre, in widths: x to the right, y down.
static void centred(const image_desc &d, float c, float r, float *x, float *y)
{
    *x = (c + 0.5f) / (float) d.width - 0.5f;
    *y = ((r + 0.5f) / (float) d.height - 0.5f) * d.height / d.width;
}

// The coin face as a height from 0 (the field) up: a raised rim from inner
// outwards, a thin ring inside it and a star in the middle.
static float coin_height(const image_desc &d, float x, float y)
{
    const float bevel = 0.04f;
    float r = hypotf(x, y);
    float h = paint_smooth(d.inner - bevel, d.inner, r);

    // The ring's place follows the rim, at 0.8 of inner, and it stands half as high as the rim.
    float ring = 0.8f * d.inner;
    h += 0.5f * (1 - paint_smooth(0.006f, 0.014f, fabsf(r - ring)));

    if (d.points > 0)
    {
        // The star's outline swings between its tips and its notches.
        float a = atan2f(x, -y) * d.points / (2 * (float) M_PI);
        // a counts tips round the circle, with 0 straight up, so tri is 0 on a tip and 1 midway
        // between two. With 5 points, 36 degrees gives a = 0.5 and tri = 1, and the outline falls
        // to 0.45 of "star".
        float tri = fabsf(a - floorf(a + 0.5f)) * 2;
        float reach = d.star * (1 - 0.55f * tri);
        h += 0.8f * (1 - paint_smooth(reach - bevel * 0.6f, reach, r));
    }
    return h;
}

// Shaded by a light from the upper left, so the raised parts catch it on
// that side; a flat part keeps the colour as given.
static float coin_shade(const image_desc &d, float x, float y)
{
    // Height itself brightens, besides the slopes: flat field at height 0 gets 0.8 of the colour,
    // a flat part at height 1 all of it.
    float tone = 0.8f + 0.2f * paint_clamp(coin_height(d, x, y), 0, 1);
    const float e = 0.004f;
    const float L[3] = { -0.5f, -0.5f, 0.7071f };
    // Slopes are taken over a fixed fraction of the width, not over a pixel, so the relief looks
    // alike at any picture size.
    float gx = (coin_height(d, x + e, y) - coin_height(d, x - e, y)) / (2 * e);
    float gy = (coin_height(d, x, y + e) - coin_height(d, x, y - e)) / (2 * e);
    float k  = d.relief * 0.04f;
    float n[3] = { -gx * k, -gy * k, 1 };
    float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float dot = (n[0] * L[0] + n[1] * L[1] + n[2] * L[2]) / len;
    // Dividing by L[2] makes the light factor exactly 0.3 + 0.7 = 1 where the coin is flat.
    return tone * (0.3f + 0.7f * dot / L[2]);
}

static void draw_coin(const image_desc &d, image_pixels *p)
{
    const int n = 3;                        // n x n samples per pixel

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float k = 0;
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++)
                {
                    float x, y;
                    // centred adds half a pixel itself, so half is taken off here: the first of
                    // three samples lies at 1/6 of the pixel, the last at 5/6.
                    centred(d, c + (j + 0.5f) / n - 0.5f, r + (i + 0.5f) / n - 0.5f, &x, &y);
                    k += coin_shade(d, x, y);
                }
            k /= n * n;
            unsigned char *q = &p->data[((size_t) r * d.width + c) * 3];
            for (int i = 0; i < 3; i++)
                q[i] = paint_byte(d.color[i] * k);
        }
}

// Chevrons on the four sides of the centre, each side's pointing at it or
// away from it, their tips from inner to outer from the centre; the
// square's diagonals part the sides.
static void draw_arrows(const image_desc &d, image_pixels *p)
{
    const float slope = 1, wing = 0.17f;
    // The first tip is at inner and the last at outer: three arrows from 0.1 to 0.4 stand at 0.1,
    // 0.25 and 0.4. A single arrow stands at inner, without a division by zero.
    const float span = d.arrows > 1 ? (d.outer - d.inner) / (d.arrows - 1) : 0;
    const float across = sqrtf(1 + slope * slope);

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x, y;
            centred(d, (float) c, (float) r, &x, &y);
            // Folds the four sides into one: along is the distance out from the centre, side the
            // distance from that side's middle line.
            float along = fmaxf(fabsf(x), fabsf(y));
            float side  = fminf(fabsf(x), fabsf(y));
            // Lines of equal v are the chevrons. For "in", along grows with side on such a line,
            // so the tip is the point nearest the centre; for "out" it is the farthest.
            float v = d.point == "in" ? along - slope * side : along + slope * side;

            float a = 0;
            for (int i = 0; i < d.arrows; i++)
            {
                // v changes faster than distance on the slanted lines, by the factor across, so
                // dividing by it gives the true distance from the stroke.
                float dist = fabsf(v - (d.inner + i * span)) / across;
                a = fmaxf(a, 1 - paint_smooth(d.thickness * 0.7f, d.thickness, dist));
            }
            // Short wings, so that each side's arrows stand apart from the next side's.
            a *= 1 - paint_smooth(wing - d.thickness, wing, side);

            unsigned char *q = &p->data[((size_t) r * d.width + c) * 3];
            for (int i = 0; i < 3; i++)
                q[i] = paint_byte(d.back[i] + a * (d.color[i] - d.back[i]));
        }
}

// Soft round dots in rows, every other row moved by half a step, so that
// the picture tiles with no seam.
static void draw_dots(const image_desc &d, image_pixels *p)
{
    const float step = 1.0f / d.dots;

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x, y;
            unit(d, (float) c, (float) r, &x, &y);
            int row = (int) floorf(y / step);
            float cx = (row & 1) ? 0.5f * step : 0;
            // Offset from the nearest dot centre of the row. floorf rounds down for negative
            // values too, which carries a dot over the left edge: with a step of 0.25, x = 0.05 in
            // a moved row gives -0.075 + 0.25 - 0.125 = 0.05.
            float u = x - cx - step * floorf((x - cx) / step) - 0.5f * step;
            float v = y - step * ((float) row + 0.5f);
            // Measured in steps, so here inner and outer are fractions of the dots' spacing and
            // not of the picture's width.
            float dist = hypotf(u, v) / step;
            float a = 1 - paint_smooth(d.inner, d.outer, dist);

            unsigned char *q = &p->data[((size_t) r * d.width + c) * 3];
            for (int i = 0; i < 3; i++)
                q[i] = paint_byte(d.back[i] + a * (d.color[i] - d.back[i]));
        }
}

// A sphere map for a glass shell: the middle is what the viewer sees through
// straight on, the rim what grazes, so the glass grows more opaque towards
// the rim; a soft window of light sits at the spot, with a fainter glow
// between it and the middle.
static void draw_glint(const image_desc &d, image_pixels *p)
{
    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x, y;
            centred(d, (float) c, (float) r, &x, &y);
            float rim = paint_clamp(hypotf(x, y) / 0.5f, 0, 1);
            // The cube keeps most of the glass near "alpha": halfway to the rim, the opacity has
            // gone just an eighth of the way to "edge".
            float a = d.alpha + (d.edge - d.alpha) * powf(rim, 3);

            float sx = x - (d.spot[0] - 0.5f), sy = y - (d.spot[1] - 0.5f);
            float spot = 1 - paint_smooth(0.3f * d.spot[2], d.spot[2], hypotf(sx, sy * 1.4f));
            // The sum is zero at a third of the way from the middle to the spot, which puts the
            // fainter glow there: with the spot 0.3 to the right, it centres on 0.1.
            float dim  = 1 - paint_smooth(0.2f * d.spot[2], 0.7f * d.spot[2],
                                        hypotf(x + sx * 0.5f, y + sy * 0.5f));
            float glow = fmaxf(spot, 0.45f * dim);

            unsigned char *q = &p->data[((size_t) r * d.width + c) * 4];
            for (int i = 0; i < 3; i++)
                q[i] = paint_byte(d.color[i] + glow * (255 - d.color[i]));
            // The glow takes up part of the transparency that is left, so the opacity can't pass 1
            // by it: 0.2 with a glow of 0.5 becomes 0.6.
            q[3] = paint_byte(255 * (a + glow * (1 - a)));
        }
}

// Rolls the picture by the shift fractions; what leaves one edge comes
// back in at the other.
static void shift_pixels(const image_desc &d, image_pixels *p)
{
    // The remainder drops whole turns, so a shift by 1 changes nothing; it may be negative, for a
    // shift to the left or up.
    int dx = (int) lroundf(d.shift[0] * d.width)  % d.width;
    int dy = (int) lroundf(d.shift[1] * d.height) % d.height;
    if (dx == 0 && dy == 0)
        return;

    const size_t b = (size_t) p->channels;
    // Read from a copy, since rolling in place would pick up pixels already overwritten.
    std::vector<unsigned char> src = p->data;
    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            // Adding the height and taking the remainder again brings a negative row back into
            // range: row 1 shifted down by 3 in a height of 10 comes from -2, that is row 8.
            int sr = ((r - dy) % d.height + d.height) % d.height;
            int sc = ((c - dx) % d.width + d.width) % d.width;
            memcpy(&p->data[((size_t) r * d.width + c) * b],
                   &src[((size_t) sr * d.width + sc) * b], b);
        }
}

bool image_draw(const image_desc &d, image_pixels *out, std::string *err)
{
    // The channels must match the 3 or 4 bytes a pixel that each drawer steps by when it writes;
    // too small a number here would let it write past the end of the buffer.
    static const struct
    {
        const char *kind;
        void (*draw)(const image_desc &, image_pixels *);
        int channels;
    } sprites[] = {
        { "disc",     draw_disc,     4 },
        { "squiggle", draw_squiggle, 4 },
        { "icon",     draw_icon,     4 },
        { "coin",     draw_coin,     3 },
        { "arrows",   draw_arrows,   3 },
        { "dots",     draw_dots,     3 },
        { "glint",    draw_glint,    4 },
    };

    // The size is set for all kinds, while the channels and the zeroed buffer are prepared here
    // for the sprites alone.
    out->width  = d.width;
    out->height = d.height;

    bool ok = false, found = false;
    for (const auto &k : sprites)
        if (d.kind == k.kind)
        {
            out->channels = k.channels;
            out->data.assign((size_t) d.width * d.height * k.channels, 0);
            k.draw(d, out);
            ok = found = true;
        }
    // A name is looked up among the sprites first, then surfaces, scenery and grounds, so the
    // first group that knows it draws it.
    if (!found && surface_is_kind(d.kind))
        ok = surface_draw(d, out, err);
    else if (!found && scenery_is_kind(d.kind))
        ok = scenery_draw(d, out, err);
    else if (!found && ground_is_kind(d.kind))
        ok = ground_draw(d, out, err);
    else if (!found)
        *err = "unknown kind '" + d.kind + "'";

    if (!ok)
        return false;
    // The shift comes last and works on finished pixels, so it applies to whichever kind was
    // drawn.
    shift_pixels(d, out);
    return true;
}

bool image_write_png(const image_pixels &p, const char *path, std::string *err)
{
    png_image img;

    // libpng's simplified interface expects the structure zeroed, with the version set, before it
    // is used.
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width   = (png_uint_32) p.width;
    img.height  = (png_uint_32) p.height;
    img.format  = p.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

    // The row stride of 0 tells libpng that rows follow each other without padding, as the drawers
    // lay them out, so data must hold width * height * channels bytes.
    if (!png_image_write_to_file(&img, path, 0, p.data.data(), 0, NULL))
    {
        *err = std::string("cannot write '") + path + "': " + img.message;
        return false;
    }
    return true;
}
