#include "ground.h"

#include <math.h>

#include "noise.h"
#include "paint.h"

static const float PI_F = 3.14159265f;

static unsigned seed_of(const image_desc &d, unsigned k)
{
    return (unsigned) d.seed * 7919u + k;
}

// One point of the ground before it is lit: its colour, its height (1 is
// "relief" widths of the picture) and the light it gives off itself, which
// no shading dims (lamps).
struct ground_sample
{
    float rgb[3];
    float h;
    float glow;
};

// The kinds sample the ground at (u, v) of the unit square; fine is how much
// of the fine detail still shows there, 1 in the middle and less towards
// the rim.
typedef void (*ground_fn)(const image_desc &d, float u, float v, float fine, ground_sample *s);

// Waves and dunes run across a direction of whole steps on the lattice, so
// that they repeat with the picture, left to right and top to bottom.
static void wind(const image_desc &d, int *p, int *q)
{
    static const int dirs[8][2] = {
        { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 }, { 2, 1 }, { 1, 2 }, { 2, -1 }, { 1, -2 },
    };
    const int k = (int) (noise_hash(0, 0, seed_of(d, 1)) % 8);

    *p = dirs[k][0];
    *q = dirs[k][1];
}

// Open water: a slow swell in the deep and the light colour, crests of
// waves across the wind, and foam ("lines") on the highest of them.
static void sea_at(const image_desc &d, float u, float v, float fine, ground_sample *s)
{
    int p, q;
    wind(d, &p, &q);

    const int n = d.count;
    const float along = p * u + q * v, across = p * v - q * u;
    float swell = noise_fbm(u, v, n, n, 4, 0.5f, seed_of(d, 2));
    float warp  = noise_fbm(u, v, 2 * n, 2 * n, 3, 0.5f, seed_of(d, 3));
    float chop  = noise_fbm(u, v, 16 * n, 16 * n, 3, 0.5f, seed_of(d, 4));
    float crest = powf(0.5f + 0.5f * sinf(2 * PI_F * (along * 4 * n + 3 * warp)), 3);
    float crest2 = powf(0.5f + 0.5f * sinf(2 * PI_F * (across * n + along * 6 * n + 5 * warp)), 4);

    s->h = 0.6f * swell + fine * (0.25f * crest + 0.1f * crest2 + 0.15f * chop);
    paint_mix3(d.color, d.color2, paint_smooth(0.25f, 0.8f, swell), s->rgb);

    float foam = paint_smooth(0.55f, 0.85f, crest * (0.4f + chop)) * paint_smooth(0.45f, 0.6f, swell);
    paint_mix3(s->rgb, d.lines, foam * d.noise * fine, s->rgb);
    s->glow = 0;
}

// Sand blown into dunes across the wind: a long windward rise to the crest,
// a steep slip face behind it, fine ripples on top, and patches of the
// darker sand ("color2") between.
static void dunes_at(const image_desc &d, float u, float v, float fine, ground_sample *s)
{
    int p, q;
    wind(d, &p, &q);

    const int n = d.count;
    const float along = p * u + q * v;
    float warp  = noise_fbm(u, v, n, n, 4, 0.5f, seed_of(d, 11));
    float bulk  = noise_fbm(u, v, 2 * n, 2 * n, 3, 0.5f, seed_of(d, 12));
    float tone  = noise_fbm(u, v, 4 * n, 4 * n, 4, 0.5f, seed_of(d, 13));
    float f     = paint_fract(along * 2 * n + 2.5f * warp);
    float prof  = f < 0.8f ? paint_smooth(0.0f, 0.8f, f) : 1 - paint_smooth(0.8f, 1.0f, f);
    float ripple = sinf(2 * PI_F * (along * 40 * n + 8 * warp));

    s->h = prof * (0.4f + 0.6f * bulk) + fine * 0.015f * ripple;
    paint_mix3(d.color2, d.color, paint_clamp(0.35f + 0.5f * prof + d.noise * (tone - 0.5f), 0, 1), s->rgb);
    s->glow = 0;
}

// A forest seen from above: round crowns of trees in shades between
// "color" and "color2", deep shade ("lines") in the gaps between them, and
// clearings of meadow ("back").
static void canopy_at(const image_desc &d, float u, float v, float fine, ground_sample *s)
{
    const int n = d.count;
    noise_cell c = noise_cells(u, v, n, n, 0.9f, seed_of(d, 21));
    float tint  = noise_rand(c.id, 0, seed_of(d, 22));
    float size  = 0.6f + 0.35f * noise_rand(c.id, 1, seed_of(d, 22));
    float crown = fmaxf(0.0f, 1 - (c.f1 / size) * (c.f1 / size));
    float clear = paint_smooth(0.66f, 0.72f, noise_fbm(u, v, 8, 8, 4, 0.5f, seed_of(d, 23)));
    float patch = noise_fbm(u, v, n / 8 + 1, n / 8 + 1, 3, 0.5f, seed_of(d, 24));

    paint_mix3(d.color, d.color2, paint_clamp(0.6f * tint + d.noise * (patch - 0.5f) * 2, 0, 1), s->rgb);
    paint_mix3(s->rgb, d.lines, (1 - paint_smooth(0.0f, 0.12f, c.edge) * paint_smooth(0.0f, 0.3f, crown)) * fine,
               s->rgb);

    float meadow[3];
    paint_mix3(d.back, d.color2, 0.5f * patch, meadow);
    paint_mix3(s->rgb, meadow, clear, s->rgb);

    s->h = fine * crown * (1 - clear) * (0.6f + 0.4f * size);
    s->glow = 0;
}

// A city from above: blocks between streets ("lines"), every block split
// into buildings whose flat roofs stand at their own heights in shades
// between "color" and "color2", lamps ("light") along both sides of the
// streets and lit skylights on some roofs.
static void streets_at(const image_desc &d, float u, float v, float fine, ground_sample *s)
{
    const int n = d.count;
    const float street = d.joint;                   // half the street's width, fraction of a block
    float x = u * n, y = v * n;
    int   bx = (int) floorf(x), by = (int) floorf(y);
    float fx = x - bx, fy = y - by;
    float dx = fminf(fx, 1 - fx), dy = fminf(fy, 1 - fy);   // from the streets' middles

    // The blocks repeat with the picture.
    bx = ((bx % n) + n) % n;
    by = ((by % n) + n) % n;

    if (dx < street || dy < street)
    {
        // Four lamps a block on each side of a street.
        const float sigma = 0.3f * street;
        float lamp = 0;
        for (int k = 0; k < 2; k++)
        {
            float side = k ? dy : dx, along = k ? fx : fy;
            if (side >= street)
                continue;
            float a = (paint_fract(along * 4) - 0.5f) / 4, b = side - 0.6f * street;
            lamp = fmaxf(lamp, expf(-(a * a + b * b) / (sigma * sigma)));
        }
        for (int i = 0; i < 3; i++)
            s->rgb[i] = d.lines[i];
        s->h = 0;
        s->glow = lamp * (0.4f + 0.6f * fine);
        return;
    }

    // Buildings: each block cut once each way where its hash says.
    float cut_x = 0.35f + 0.3f * noise_rand(bx, by, seed_of(d, 31));
    float cut_y = 0.35f + 0.3f * noise_rand(bx, by, seed_of(d, 32));
    int   ix = fx < cut_x ? 0 : 1, iy = fy < cut_y ? 0 : 1;
    int   id = (by * n + bx) * 4 + iy * 2 + ix;
    float tall = noise_rand(id, 0, seed_of(d, 33));
    float tint = noise_rand(id, 1, seed_of(d, 33));

    // A dark seam between the buildings of a block.
    float seam = fminf(fabsf(fx - cut_x), fabsf(fy - cut_y));
    float roof = paint_smooth(0.0f, 0.03f, seam);

    paint_mix3(d.color, d.color2, tint, s->rgb);
    paint_scale3(s->rgb, 0.6f + 0.4f * roof);
    s->h = (0.3f + 0.7f * tall * tall) * roof;

    // Now and then a lit skylight on a roof.
    float cx = paint_fract(fx * 5), cy = paint_fract(fy * 5);
    int   sx = (int) floorf(fx * 5), sy = (int) floorf(fy * 5);
    bool  lit = noise_rand(id * 31 + sx, sy, seed_of(d, 34)) < 0.15f * d.noise;
    s->glow = lit ? (1 - paint_smooth(0.15f, 0.3f, hypotf(cx - 0.5f, cy - 0.5f))) * fine : 0;
}

// A sea of clouds: billows of cloud, lit on their tops ("cloud_color") and
// shaded between ("cloud_dark"), covering "clouds" of the sky below them;
// through the gaps the fields of a valley far down, in patches between
// "color" and "color2".
static void cloudsea_at(const image_desc &d, float u, float v, float fine, ground_sample *s)
{
    const int n = d.count;
    float dens  = noise_fbm(u, v, n, n, 6, 0.55f, seed_of(d, 41));
    float puff  = noise_fbm(u, v, 8 * n, 8 * n, 3, 0.6f, seed_of(d, 42));
    float thr   = 1 - d.clouds;
    float cover = paint_smooth(thr - 0.03f, thr + 0.05f, dens + 0.1f * (puff - 0.5f));

    noise_cell field = noise_cells(u, v, 4 * n, 4 * n, 0.8f, seed_of(d, 43));
    float k = noise_rand(field.id, 0, seed_of(d, 44));
    float ground[3];
    paint_mix3(d.color, d.color2, k, ground);
    paint_scale3(ground, 0.92f + 0.08f * paint_smooth(0.0f, 0.05f, field.edge));

    // The clouds' shadows darken the fields beside them.
    paint_scale3(ground, 1 - 0.5f * paint_smooth(thr - 0.2f, thr, dens));

    // Billows heaped on a body that thickens inwards.
    float top = paint_smooth(thr, thr + 0.3f, dens);
    float billow = paint_smooth(0.3f, 0.8f, puff);
    float cloud[3];
    paint_mix3(d.cloud_dark, d.cloud_color, paint_clamp(0.3f + 0.5f * top + 0.2f * billow, 0, 1), cloud);

    paint_mix3(ground, cloud, cover, s->rgb);
    s->h = cover * (0.5f * top + fine * 0.12f * billow);
    s->glow = 0;
}

// Ice floes on a cold sea: plates of ice in shades between "color2" and
// "lines", covering "clouds" of the water ("color"), with dark cracks and
// slush at their edges.
static void floes_at(const image_desc &d, float u, float v, float fine, ground_sample *s)
{
    const int n = d.count;
    noise_cell c = noise_cells(u, v, n, n, 0.9f, seed_of(d, 51));
    float big  = noise_fbm(u, v, 4, 4, 4, 0.5f, seed_of(d, 52));
    float keep = noise_rand(c.id, 0, seed_of(d, 53));
    float tint = noise_rand(c.id, 1, seed_of(d, 53));
    float snow = noise_fbm(u, v, 8 * n, 8 * n, 2, 0.5f, seed_of(d, 54));

    // Floes crowd where the large pattern is high, and open water between.
    bool ice = keep < d.clouds + 0.6f * (big - 0.5f);
    float rim = paint_smooth(0.02f, 0.08f + 0.04f * snow, c.edge);

    // Far off, the floes are smaller than a pixel: ice and water blend into
    // one grey as the fine detail goes.
    float water[3], plate[3], blend[3];
    paint_mix3(d.color, d.color2, d.clouds, blend);
    paint_mix3(d.color, d.lines, 0.15f * snow * fine, water);
    paint_mix3(d.color2, d.lines, tint * 0.6f + d.noise * (snow - 0.5f) * fine, plate);
    paint_mix3(water, blend, 1 - fine, water);
    paint_mix3(plate, blend, 1 - fine, plate);

    if (!ice)
    {
        for (int i = 0; i < 3; i++)
            s->rgb[i] = water[i];
        s->h = 0;
    }
    else
    {
        paint_mix3(water, plate, rim, s->rgb);
        s->h = rim * (0.5f + 0.5f * tint) * fine;
    }
    s->glow = 0;
}

static const struct
{
    const char *kind;
    ground_fn   at;
} kinds[] = {
    { "sea",      sea_at      },
    { "dunes",    dunes_at    },
    { "canopy",   canopy_at   },
    { "streets",  streets_at  },
    { "cloudsea", cloudsea_at },
    { "floes",    floes_at    },
};

bool ground_is_kind(const std::string &kind)
{
    for (const auto &k : kinds)
        if (kind == k.kind)
            return true;
    return false;
}

// How much fine detail shows r widths away from under the camera: all of
// it there, a quarter where the picture fades out, and none far beyond,
// towards the horizon.
static float ground_fine(const image_desc &d, float r)
{
    return (1 - 0.75f * paint_smooth(0.0f, d.outer, r)) * (1 - paint_smooth(d.outer, 3 * d.outer, r));
}

// The ground at (u, v), r widths from under the camera, lit by the slope of
// its height from the upper left of the picture, and its opacity there.
static void ground_lit(const image_desc &d, ground_fn at, float u, float v, float r, float e,
                       float *rgba)
{
    const float L[3] = { -0.5f, -0.5f, 0.7071f };
    const float fine = ground_fine(d, r);
    ground_sample s, sx, sy;

    at(d, u, v, fine, &s);
    at(d, u + e, v, fine, &sx);
    at(d, u, v + e, fine, &sy);

    // Slopes in heights per width of the picture.
    float gx = (sx.h - s.h) / e * d.relief;
    float gy = (sy.h - s.h) / e * d.relief;
    float lit = paint_clamp((-gx * L[0] - gy * L[1] + L[2]) / sqrtf(gx * gx + gy * gy + 1) / L[2], 0, 1.6f);

    for (int i = 0; i < 3; i++)
        rgba[i] = s.rgb[i] * lit * (1 - s.glow) + d.light[i] * s.glow;
    rgba[3] = 255 * (1 - paint_smooth(d.inner, d.outer, r));
}

// Seen from straight above, the square picture of the ground under the
// camera: two by two samples a pixel.
static void draw_above(const image_desc &d, ground_fn at, float *sum)
{
    const int W = 2 * d.width, H = 2 * d.height;

    for (int r = 0; r < H; r++)
        for (int c = 0; c < W; c++)
        {
            const float u = (c + 0.5f) / W, v = (r + 0.5f) / H;
            float rgba[4];
            ground_lit(d, at, u, v, hypotf(u - 0.5f, v - 0.5f), 1.0f / W, rgba);

            float *q = &sum[((size_t) (r / 2) * d.width + c / 2) * 4];
            for (int i = 0; i < 4; i++)
                q[i] += rgba[i] / 4;
        }
}

// Seen towards the horizon from band[0] widths above the ground, for a
// ring of upright billboards round the camera that each stand from
// band[1] degrees below the horizon (the bottom row) up to it (the top
// row): the ground beyond the picture of it from above, which repeats as
// the ground does. The columns span one picture's width of ground, so the
// billboards of the ring join. A billboard's rows lie at depressions whose
// tangents run evenly from the bottom to the top; each pixel averages the
// ground down its height, which grows without end towards the horizon. It
// fades in at the bottom, over the picture from above, and out into the
// sky towards the horizon.
static void draw_band(const image_desc &d, ground_fn at, float *sum)
{
    const int across = 4, down = 8;                 // samples a pixel
    const float tan_low = tanf(d.band[1] * PI_F / 180);

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float *q = &sum[((size_t) r * d.width + c) * 4];

            for (int k = 0; k < down; k++)
            {
                float t = 1 - (r + (k + 0.5f) / down) / d.height;      // 0 bottom, 1 top
                float reach = d.band[0] / fmaxf((1 - t) * tan_low, 1e-4f);

                // A pixel covers more ground across, too, the farther it looks.
                float wide = fmaxf(1.0f, reach) / d.width;

                for (int j = 0; j < across; j++)
                {
                    float rgba[4];
                    ground_lit(d, at, (c + 0.5f) / d.width + wide * ((j + 0.5f) / across - 0.5f),
                               0.5f - reach, reach, 1.0f / d.width, rgba);
                    for (int i = 0; i < 3; i++)
                        q[i] += rgba[i] / (down * across);
                }
                q[3] += 255.0f * paint_smooth(0.0f, 0.15f, t) * (1 - paint_smooth(0.8f, 1.0f, t)) / down;
            }
        }
}

bool ground_draw(const image_desc &d, image_pixels *p, std::string *err)
{
    ground_fn at = nullptr;

    for (const auto &k : kinds)
        if (d.kind == k.kind)
            at = k.at;
    if (!at)
    {
        *err = "unknown kind '" + d.kind + "'";
        return false;
    }
    if (!(d.inner >= 0 && d.inner < d.outer))
    {
        *err = "the ground fades out from inner to outer: inner must be 0 or more and below outer";
        return false;
    }
    if (d.band[1] != 0 && !(d.band[0] > 0 && d.band[1] > 0 && d.band[1] < 90))
    {
        *err = "a band is seen from above the ground (a height above 0) down to 0 to 90 degrees";
        return false;
    }

    std::vector<float> sum((size_t) d.width * d.height * 4, 0.0f);

    if (d.band[1] > 0)
        draw_band(d, at, sum.data());
    else
        draw_above(d, at, sum.data());

    paint_store(sum, 4, p);
    return true;
}
