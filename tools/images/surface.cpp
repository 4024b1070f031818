#include "surface.h"

#include <math.h>

#include "noise.h"
#include "paint.h"

// Samples per pixel along each side.
static const int SURFACE_SAMPLES = 2;

struct surface_sample
{
    float rgb[3];                   // colour, 0 to 255
    float h;                        // height, in picture widths
};

typedef surface_sample (*surface_fn)(const image_desc &d, float u, float v);

// A factor around 1 that varies with f (0 to 1) by the description's noise.
static float vary(const image_desc &d, float f)
{
    return 1.0f + d.noise * (f - 0.5f) * 2.0f;
}

// The cell of coordinate x (in cells) on a ring of n cells.
static int cell_of(float x, int n)
{
    return (((int) floorf(x)) % n + n) % n;
}

static unsigned seed_of(const image_desc &d, unsigned k)
{
    return (unsigned) d.seed * 7919u + k;
}

// Square cells with joints between them, raised by a bevel: tiles, checker
// and metal panels. e is the distance to the cell's border, in cells.
static float cell_edge(float fx, float fy)
{
    return fminf(fminf(fx, 1 - fx), fminf(fy, 1 - fy));
}

// How far up the bevel a point at distance e from the joint's middle lies:
// 0 in the joint, 1 on the top.
static float bevel_rise(const image_desc &d, float e)
{
    return paint_smooth(d.joint / 2, d.joint / 2 + d.bevel, e);
}

// A jointed surface at one point: the face's colour where t is 1, the
// joints' colour (varied by fine noise of `cells` times `grain` cells)
// where it is 0, and a bevel rising with t across a cell of 1/cells.
static surface_sample jointed(const image_desc &d, const float *face, float u, float v, int cells,
                              int grain, float t, unsigned seed)
{
    surface_sample s;
    float joint[3];

    for (int i = 0; i < 3; i++)
        joint[i] = d.lines[i] * vary(d, noise_fbm(u, v, grain * cells, grain * cells, 3, 0.5f, seed));
    paint_mix3(joint, face, t, s.rgb);
    s.h = t * d.bevel * 0.5f / cells;
    return s;
}

static surface_sample tiles_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    float x = u * n, y = v * n;
    int   ix = cell_of(x, n), iy = cell_of(y, n);
    float t = bevel_rise(d, cell_edge(paint_fract(x), paint_fract(y)));

    float tile[3];
    float k = d.kind == "checker" ? (float) ((ix + iy) & 1) : noise_rand(ix, iy, seed_of(d, 1));
    paint_mix3(d.color, d.color2, k, tile);
    paint_scale3(tile, vary(d, noise_fbm(u, v, 4 * n, 4 * n, 4, 0.5f, seed_of(d, 2))));
    // Each tile its own faint cloud, so that tiles differ in more than colour.
    paint_scale3(tile, 1.0f + 0.5f * d.noise * (noise_fbm(u, v, n, n, 2, 0.5f, seed_of(d, 3 + ix + iy * n)) - 0.5f));

    return jointed(d, tile, u, v, n, 8, t, seed_of(d, 4));
}

static surface_sample stone_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    noise_cell c = noise_cells(u, v, n, n, 0.85f, seed_of(d, 1));
    float t = bevel_rise(d, c.edge);
    float rough = noise_fbm(u, v, 8 * n, 8 * n, 3, 0.5f, seed_of(d, 2));
    surface_sample s;

    float stone[3], mortar[3];
    paint_mix3(d.color, d.color2, noise_rand(c.id, 0, seed_of(d, 3)), stone);
    paint_scale3(stone, vary(d, rough));
    paint_scale3(stone, 0.85f + 0.15f * t);
    for (int i = 0; i < 3; i++)
        mortar[i] = d.lines[i] * vary(d, noise_fbm(u, v, 16 * n, 16 * n, 2, 0.5f, seed_of(d, 4)));

    paint_mix3(mortar, stone, t, s.rgb);
    // Stones are domed: highest at their point, falling towards their border.
    float dome = sqrtf(fmaxf(0.0f, 1.0f - c.f1 * c.f1));
    s.h = (t * (d.bevel + 0.15f * dome) + 0.02f * rough) * 0.5f / n;
    return s;
}

static surface_sample brick_at(const image_desc &d, float u, float v)
{
    const int rows = d.count, cols = d.count / 2;
    float y = v * rows;
    int   iy = cell_of(y, rows);
    float x = u * cols + ((iy & 1) ? 0.5f : 0.0f);
    int   ix = cell_of(x, cols);

    // Distances in brick heights: a brick is two heights long.
    float ex = fminf(paint_fract(x), 1 - paint_fract(x)) * 2, ey = fminf(paint_fract(y), 1 - paint_fract(y));
    float t = bevel_rise(d, fminf(ex, ey));

    float brick[3];
    paint_mix3(d.color, d.color2, noise_rand(ix, iy, seed_of(d, 1)), brick);
    paint_scale3(brick, vary(d, noise_fbm(u, v, 4 * rows, 4 * rows, 4, 0.55f, seed_of(d, 2))));

    return jointed(d, brick, u, v, rows, 16, t, seed_of(d, 3));
}

// Planks along the picture's height, `count` across, each with one end
// joint; the grain runs along the plank and wavers.
static surface_sample wood_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    float x = u * n;
    int   ip = cell_of(x, n);
    float fx = paint_fract(x);
    float dv = paint_fract(v - noise_rand(ip, 0, seed_of(d, 1)));
    float e  = fminf(fminf(fx, 1 - fx), fminf(dv, 1 - dv) * n);
    float t  = bevel_rise(d, e);
    surface_sample s;

    float warp = noise_fbm(u, v, 2 * n, 3, 4, 0.5f, seed_of(d, 2));
    float g = (fx * 0.7f + noise_rand(ip, 1, seed_of(d, 1)) * 7.0f) * d.grain + 2.0f * warp;
    float ring = powf(0.5f + 0.5f * sinf(2 * (float) M_PI * g), 3.0f);
    float streak = noise_fbm(u, v, 16 * n, 4, 3, 0.6f, seed_of(d, 3));
    float k = paint_clamp(0.6f * ring + d.noise * (streak - 0.5f) * 2.0f + 0.2f, 0, 1);

    float wood[3];
    paint_mix3(d.color, d.color2, k, wood);
    paint_scale3(wood, 0.88f + 0.24f * noise_rand(ip, 2, seed_of(d, 1)));

    paint_mix3(d.lines, wood, t, s.rgb);
    s.h = t * d.bevel * 0.5f / n;
    return s;
}

// Brushed plates with a groove between them and a rivet in each corner.
static surface_sample metal_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    float x = u * n, y = v * n;
    float fx = paint_fract(x), fy = paint_fract(y);
    float t = bevel_rise(d, cell_edge(fx, fy));
    surface_sample s;

    float brush = noise_fbm(u, v, 2 * n, 64 * n, 3, 0.6f, seed_of(d, 1));
    float stain = noise_fbm(u, v, 2 * n, 2 * n, 4, 0.5f, seed_of(d, 2));
    float plate[3];
    paint_mix3(d.color, d.color2, paint_smooth(0.35f, 0.75f, stain), plate);
    paint_scale3(plate, vary(d, brush));

    const float inset = 0.12f, radius = d.bevel > 0 ? fmaxf(0.035f, d.bevel * 0.8f) : 0.035f;
    float rx = fminf(fabsf(fx - inset), fabsf(fx - (1 - inset)));
    float ry = fminf(fabsf(fy - inset), fabsf(fy - (1 - inset)));
    float r  = sqrtf(rx * rx + ry * ry) / radius;
    float dome = r < 1 ? sqrtf(1 - r * r) : 0.0f;

    paint_mix3(d.lines, plate, t, s.rgb);
    if (dome > 0)
        paint_scale3(s.rgb, 1.0f + 0.15f * dome);
    s.h = (t * d.bevel * 0.5f + dome * radius * 0.6f) / n;
    return s;
}

static surface_sample grass_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    float clump = noise_fbm(u, v, n, n, 5, 0.55f, seed_of(d, 1));
    float fine  = noise_fbm(u, v, 16 * n, 16 * n, 2, 0.5f, seed_of(d, 2));
    surface_sample s;

    paint_mix3(d.color2, d.color, paint_smooth(0.3f, 0.7f, clump), s.rgb);
    paint_scale3(s.rgb, vary(d, fine));
    s.h = 0.004f * fine;
    return s;
}

static surface_sample ice_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    noise_cell big   = noise_cells(u, v, n, n, 0.9f, seed_of(d, 1));
    noise_cell small = noise_cells(u, v, 3 * n, 3 * n, 0.9f, seed_of(d, 2));
    float mask  = paint_smooth(0.45f, 0.65f, noise_fbm(u, v, 2 * n, 2 * n, 3, 0.5f, seed_of(d, 3)));
    float crack = fmaxf(1 - paint_smooth(0.0f, 0.02f * (1 + d.joint * 20), big.edge),
                        0.6f * mask * (1 - paint_smooth(0.0f, 0.03f, small.edge)));
    float deep  = noise_fbm(u, v, 3, 3, 4, 0.5f, seed_of(d, 4));
    float frost = noise_fbm(u, v, 16 * n, 16 * n, 3, 0.5f, seed_of(d, 5));
    surface_sample s;

    paint_mix3(d.color, d.color2, paint_smooth(0.35f, 0.7f, deep), s.rgb);
    paint_scale3(s.rgb, vary(d, frost));
    paint_mix3(s.rgb, d.lines, 0.75f * crack, s.rgb);
    s.h = -crack * 0.002f;
    return s;
}

// Ripples across the picture, `count` of them, bent by low noise.
static surface_sample sand_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    float bend = noise_fbm(u, v, 3, 3, 3, 0.5f, seed_of(d, 1)) - 0.5f;
    float w = v * n + 1.5f * bend + 0.25f * sinf(2 * (float) M_PI * u * 2);
    float ripple = 0.5f + 0.5f * sinf(2 * (float) M_PI * w);
    float tone = noise_fbm(u, v, 4, 4, 4, 0.5f, seed_of(d, 2));
    int   gx = cell_of(u * 512, 512), gy = cell_of(v * 512, 512);
    surface_sample s;

    paint_mix3(d.color, d.color2, paint_smooth(0.3f, 0.7f, tone), s.rgb);
    paint_scale3(s.rgb, vary(d, 0.5f + 0.4f * (noise_rand(gx, gy, seed_of(d, 3)) - 0.5f)));
    s.h = ripple * d.bevel * 0.25f / (float) M_PI / n;
    return s;
}

// Veins bent by noise, a strong family and a fainter one across it, over
// a cloudy ground.
static surface_sample marble_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    float turb  = noise_fbm(u, v, 3, 3, 5, 0.5f, seed_of(d, 1));
    float turb2 = noise_fbm(u, v, 4, 4, 5, 0.5f, seed_of(d, 2));
    float t1 = u * n + v + 2.2f * turb;
    float t2 = 2 * n * u - 2 * v + 3.0f * turb2;
    float sharp = 6 + 10 * (1 - d.noise);
    float vein = fmaxf(powf(1 - fabsf(sinf((float) M_PI * t1)), sharp),
                       0.45f * powf(1 - fabsf(sinf((float) M_PI * t2)), sharp * 1.5f));
    float cloud = noise_fbm(u, v, 3, 3, 4, 0.5f, seed_of(d, 3));
    surface_sample s;

    float base[3];
    paint_mix3(d.color, d.lines, paint_smooth(0.35f, 0.75f, cloud), base);
    paint_mix3(base, d.color2, paint_clamp(vein, 0, 1), s.rgb);
    s.h = 0;
    return s;
}

// Diagonal stripes, `count` pairs along each edge, worn and scuffed.
static surface_sample stripes_at(const image_desc &d, float u, float v)
{
    const int n = d.count;
    const float px = 2.0f * n / (float) fmaxf((float) d.width, 1.0f) / SURFACE_SAMPLES;
    float t = paint_fract((u + v) * n);
    float edge = fminf(fminf(t, fabsf(t - 0.5f)), 1 - t);
    float band = t < 0.5f ? 0.0f : 1.0f;
    float k = band + (0.5f - band) * (1 - paint_smooth(0.0f, px, edge));
    float dirt = noise_fbm(u, v, 4, 4, 5, 0.55f, seed_of(d, 1));
    surface_sample s;

    paint_mix3(d.color, d.color2, k, s.rgb);
    paint_scale3(s.rgb, vary(d, dirt));
    paint_mix3(s.rgb, d.lines, 0.6f * d.noise * paint_smooth(0.62f, 0.8f, dirt), s.rgb);
    s.h = 0;
    return s;
}

static const struct
{
    const char *kind;
    surface_fn  fn;
    int         even;               // count must be even for the pattern to tile
} kinds[] = {
    { "tiles",   tiles_at,   0 },
    { "checker", tiles_at,   1 },
    { "stone",   stone_at,   0 },
    { "brick",   brick_at,   1 },
    { "wood",    wood_at,    0 },
    { "metal",   metal_at,   0 },
    { "grass",   grass_at,   0 },
    { "ice",     ice_at,     0 },
    { "sand",    sand_at,    0 },
    { "marble",  marble_at,  0 },
    { "stripes", stripes_at, 0 },
};

static surface_fn find_kind(const std::string &kind, int *even)
{
    for (const auto &k : kinds)
        if (kind == k.kind)
        {
            if (even)
                *even = k.even;
            return k.fn;
        }
    return NULL;
}

bool surface_is_kind(const std::string &kind)
{
    return find_kind(kind, NULL) != NULL;
}

bool surface_sample_at(const image_desc &d, float u, float v, float *rgb, float *h)
{
    surface_fn fn = find_kind(d.kind, NULL);
    if (!fn)
        return false;
    surface_sample s = fn(d, u, v);
    for (int i = 0; i < 3; i++)
        rgb[i] = s.rgb[i];
    *h = s.h;
    return true;
}

static float sample_rgb(const std::vector<surface_sample> &s, int gw, int x, int y, int i)
{
    return s[(size_t) y * gw + x].rgb[i];
}

// Grass blades: short strokes, lighter or darker than the ground, drawn on
// the samples with wrapping.
static void add_blades(const image_desc &d, std::vector<surface_sample> &s, int gw, int gh)
{
    const int count = (int) (d.grain * gw * gh / 64);
    const float scale = (float) gw / 256.0f;

    for (int k = 0; k < count; k++)
    {
        float x0 = noise_rand(k, 0, seed_of(d, 9)) * gw;
        float y0 = noise_rand(k, 1, seed_of(d, 9)) * gh;
        float a  = noise_rand(k, 2, seed_of(d, 9)) * 2 * (float) M_PI;
        float len = (4 + 8 * noise_rand(k, 3, seed_of(d, 9))) * scale;
        float light = noise_rand(k, 4, seed_of(d, 9));
        const float *tone = light > 0.45f ? d.color : d.color2;
        float gain = light > 0.45f ? 1.0f + 0.4f * light : 0.6f + 0.3f * light;
        float alpha = 0.35f + 0.4f * noise_rand(k, 5, seed_of(d, 9));

        int steps = (int) ceilf(len);
        for (int i = 0; i <= steps; i++)
        {
            float f = (float) i / (float) (steps > 0 ? steps : 1);
            int x = cell_of(x0 + cosf(a) * len * f, gw);
            int y = cell_of(y0 + sinf(a) * len * f, gh);
            surface_sample &p = s[(size_t) y * gw + x];
            float w = alpha * (1 - 0.5f * f);
            for (int c = 0; c < 3; c++)
                p.rgb[c] += (tone[c] * gain - p.rgb[c]) * w;
            p.h += 0.002f * w;
        }
    }
}

bool surface_draw(const image_desc &d, image_pixels *p, std::string *err)
{
    int even = 0;
    surface_fn fn = find_kind(d.kind, &even);

    if (!fn)
    {
        *err = "unknown kind '" + d.kind + "'";
        return false;
    }
    if (even && d.count % 2 != 0)
    {
        *err = "a " + d.kind + " needs an even count to tile";
        return false;
    }
    if (d.count > 64)
    {
        *err = "a " + d.kind + " has 64 cells across at most";
        return false;
    }

    const int S = SURFACE_SAMPLES, gw = d.width * S, gh = d.height * S;
    std::vector<surface_sample> s((size_t) gw * gh);

    for (int y = 0; y < gh; y++)
        for (int x = 0; x < gw; x++)
            s[(size_t) y * gw + x] = fn(d, (x + 0.5f) / gw, (y + 0.5f) / gh);

    if (d.kind == "grass")
        add_blades(d, s, gw, gh);

    // Light from the upper left, by the slope of the height across
    // neighbouring samples (wrapping, as the picture does).
    const float L[3] = { -0.5f, -0.5f, 0.70710678f };
    std::vector<float> shade((size_t) gw * gh);
    for (int y = 0; y < gh; y++)
        for (int x = 0; x < gw; x++)
        {
            float hl = s[(size_t) y * gw + (x + gw - 1) % gw].h;
            float hr = s[(size_t) y * gw + (x + 1) % gw].h;
            float hu = s[(size_t) ((y + gh - 1) % gh) * gw + x].h;
            float hd = s[(size_t) ((y + 1) % gh) * gw + x].h;
            float gx = (hr - hl) * gw / 2 * d.relief;
            float gy = (hd - hu) * gw / 2 * d.relief;
            float len = sqrtf(gx * gx + gy * gy + 1);
            float dot = (-gx * L[0] - gy * L[1] + L[2]) / len;
            shade[(size_t) y * gw + x] = fmaxf(0.0f, dot) / L[2];
        }

    p->channels = 3;
    p->data.assign((size_t) d.width * d.height * 3, 0);
    for (int y = 0; y < d.height; y++)
        for (int x = 0; x < d.width; x++)
            for (int c = 0; c < 3; c++)
            {
                float sum = 0;
                for (int j = 0; j < S; j++)
                    for (int i = 0; i < S; i++)
                    {
                        int sx = x * S + i, sy = y * S + j;
                        sum += sample_rgb(s, gw, sx, sy, c) * shade[(size_t) sy * gw + sx];
                    }
                float v = sum / (S * S);
                p->data[((size_t) y * d.width + x) * 3 + c] = paint_byte(v);
            }
    return true;
}
