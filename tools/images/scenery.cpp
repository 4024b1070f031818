#include "scenery.h"

#include <math.h>

#include "noise.h"
#include "paint.h"

static const float PI_F = 3.14159265f;

static unsigned seed_of(const image_desc &d, unsigned k)
{
    return (unsigned) d.seed * 7919u + k;
}

static float *pixel(std::vector<float> &buf, const image_desc &d, int x, int y, int channels)
{
    return &buf[((size_t) y * d.width + x) * channels];
}

static void put_rgba(float *q, const float *rgb, float a)
{
    q[0] = rgb[0];
    q[1] = rgb[1];
    q[2] = rgb[2];
    q[3] = a;
}

// The colour of the stops at height t, blended linearly between them.
static void sky_color(const image_desc &d, float t, float *rgb)
{
    const std::vector<float> *lo = &d.stops.front(), *hi = &d.stops.back();

    for (const std::vector<float> &s : d.stops)
    {
        if (s[0] <= t && s[0] >= (*lo)[0])
            lo = &s;
        if (s[0] >= t && s[0] <= (*hi)[0])
            hi = &s;
    }
    float span = (*hi)[0] - (*lo)[0];
    float k = span > 0 ? paint_clamp((t - (*lo)[0]) / span, 0, 1) : 0;
    for (int i = 0; i < 3; i++)
        rgb[i] = (*lo)[i + 1] + k * ((*hi)[i + 1] - (*lo)[i + 1]);
}

// The direction of a point of the sky: s once around, t from straight down
// (0) through the horizon (0.5) to straight up (1).
static void sky_dir(float s, float t, float *v)
{
    float el = (t - 0.5f) * PI_F, az = 2 * PI_F * s;
    v[0] = cosf(el) * cosf(az);
    v[1] = sinf(el);
    v[2] = cosf(el) * sinf(az);
}

// Degrees between the point of the sky and the sun.
static float sun_angle(const image_desc &d, const float *v)
{
    float sv[3];
    sky_dir(d.sun[0], 0.5f + d.sun[1] / 180.0f, sv);
    float c = paint_clamp(v[0] * sv[0] + v[1] * sv[1] + v[2] * sv[2], -1, 1);
    return acosf(c) * 180.0f / PI_F;
}

// The gradient, its swirl and the sun with the light around it.
static void sky_base(const image_desc &d, std::vector<float> &buf)
{
    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float s = (c + 0.5f) / d.width;
            float t = 1 - (r + 0.5f) / d.height;
            float *q = pixel(buf, d, c, r, 3);
            sky_color(d, t, q);

            // Whole turns around keep the left and right edges seamless; the
            // pattern fades towards the poles, where the sphere pinches.
            float wave = sinf(2 * PI_F * (d.swirls * s + 1.5f * t)) * sinf(PI_F * t);
            paint_scale3(q, 1 + d.swirl * wave);

            if (d.sun[2] > 0)
            {
                float v[3];
                sky_dir(s, t, v);
                float a = sun_angle(d, v), R = d.sun[2];
                float halo = d.glow * (0.6f * expf(-a / (4 * R)) + 0.4f * expf(-a / 35.0f));
                float core = 1 - paint_smooth(R * 0.8f, R, a);
                float disc[3];
                for (int i = 0; i < 3; i++)
                {
                    q[i] += d.sun_color[i] * halo;
                    disc[i] = fmaxf(q[i], d.sun_color[i] + (255 - d.sun_color[i]) * 0.7f);
                }
                paint_mix3(q, disc, core, q);
            }
        }
}

// Stars spread evenly over the sphere down to the height star_reach,
// fainter near it. A star is a soft dot, widened along the rows as the
// sphere widens it.
static void sky_stars(const image_desc &d, std::vector<float> &buf)
{
    const float low = sinf(d.star_reach * PI_F / 180);

    for (int k = 0; k < d.stars; k++)
    {
        float s  = noise_rand(k, 0, seed_of(d, 11));
        float el = asinf(low + (1 - low) * noise_rand(k, 1, seed_of(d, 11)));
        float b  = (0.25f + 0.75f * powf(noise_rand(k, 2, seed_of(d, 11)), 3))
                 * paint_smooth(d.star_reach * PI_F / 180, d.star_reach * PI_F / 180 + 0.25f, el);
        float warm = noise_rand(k, 3, seed_of(d, 11)) - 0.5f;
        float cx = s * d.width, cy = (0.5f - el / PI_F) * d.height;
        float rx = 0.75f / fmaxf(cosf(el), 0.05f), ry = 0.75f;

        for (int y = (int) floorf(cy - 2); y <= (int) ceilf(cy + 2); y++)
            for (int x = (int) floorf(cx - 2 * rx); x <= (int) ceilf(cx + 2 * rx); x++)
            {
                if (y < 0 || y >= d.height)
                    continue;
                float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                float g = b * expf(-(dx * dx + dy * dy));
                float *q = pixel(buf, d, ((x % d.width) + d.width) % d.width, y, 3);
                // Stars fade out where the sky is bright.
                g *= 1 - paint_smooth(60.0f, 200.0f, (q[0] + q[1] + q[2]) / 3);
                q[0] += 255 * g * (1 + 0.2f * warm);
                q[1] += 255 * g;
                q[2] += 255 * g * (1 - 0.2f * warm);
            }
    }
}

// A layer of cloud seen from below: each point of the sky looks up at the
// layer's plane, so that the clouds crowd together towards the horizon,
// and the plane's coordinates come from the direction, so that the clouds
// go round without a seam. Thick cloud is darker; the sun lights the thin.
static void sky_clouds(const image_desc &d, std::vector<float> &buf)
{
    for (int r = 0; r < d.height / 2; r++)
        for (int c = 0; c < d.width; c++)
        {
            float s = (c + 0.5f) / d.width;
            float t = 1 - (r + 0.5f) / d.height;
            float el = (t - 0.5f) * PI_F;
            float reach = cosf(el) / fmaxf(sinf(el), 1e-3f);
            float az = 2 * PI_F * s;
            float u = 0.5f + 0.12f * reach * cosf(az), v = 0.5f + 0.12f * reach * sinf(az);
            float f = noise_fbm(u, v, 6, 6, 5, 0.5f, seed_of(d, 21));

            float thr = 1 - d.clouds;
            float dens = paint_smooth(thr - 0.05f, thr + 0.25f, f) * paint_smooth(0.02f, 0.15f, el);
            if (dens <= 0)
                continue;

            float thick = paint_smooth(thr, thr + 0.45f, f);
            float col[3];
            paint_mix3(d.cloud_color, d.cloud_dark, thick, col);
            if (d.sun[2] > 0)
            {
                float dir[3];
                sky_dir(s, t, dir);
                float lit = d.glow * expf(-sun_angle(d, dir) / 25.0f) * (1 - thick);
                for (int i = 0; i < 3; i++)
                    col[i] += d.sun_color[i] * lit;
            }
            float *q = pixel(buf, d, c, r, 3);
            paint_mix3(q, col, dens, q);
        }
}

// Glowing gas all round the sphere in the two cloud colours, added to the
// sky: patches of noise that repeat once around, thinning towards the
// poles where the sphere pinches them.
static void sky_nebula(const image_desc &d, std::vector<float> &buf)
{
    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float s = (c + 0.5f) / d.width, t = 1 - (r + 0.5f) / d.height;
            float f = noise_fbm(s, t, 6, 3, 6, 0.55f, seed_of(d, 91));
            float g = noise_fbm(s, t, 4, 2, 4, 0.5f, seed_of(d, 92));
            float k = d.nebula * paint_smooth(0.4f, 0.85f, f) * sinf(PI_F * t);
            float col[3];
            paint_mix3(d.cloud_dark, d.cloud_color, paint_smooth(0.3f, 0.7f, g), col);
            float *q = pixel(buf, d, c, r, 3);
            for (int i = 0; i < 3; i++)
                q[i] += col[i] * k;
        }
}

static bool draw_sky(const image_desc &d, image_pixels *p, std::string *err)
{
    if (d.stops.empty())
    {
        *err = "a sky needs at least one stop";
        return false;
    }
    std::vector<float> buf((size_t) d.width * d.height * 3);
    sky_base(d, buf);
    if (d.nebula > 0)
        sky_nebula(d, buf);
    sky_stars(d, buf);
    if (d.clouds > 0)
        sky_clouds(d, buf);
    paint_store(buf, 3, p);
    return true;
}

// Outlines that repeat across: a function g of u with g(0) = g(1), moved so
// that every picture meets its neighbours at the height "edge".

static float ridge_shape(const image_desc &d, float u)
{
    float sum = 0, w = 1, total = 0;
    for (int o = 0; o < 5; o++)
    {
        float n = noise_value(u, 0.31f, d.count << o, 1, seed_of(d, 31 + o));
        float r = 1 - fabsf(2 * n - 1);
        sum += w * r * r;
        total += w;
        w *= 0.4f;
    }
    return sum / total;
}

static float ridge_top(const image_desc &d, float u)
{
    return d.edge + d.amplitude * (ridge_shape(d, u) - ridge_shape(d, 0)) * 2;
}

// The mountains' faces: spurs and gullies running down from the crest, as a
// field of noise stretched downwards; a face is lit where the field rises
// to the right (it faces the light on the left).
static float ridge_field(const image_desc &d, float u, float y)
{
    return noise_fbm(u, y * 0.6f, 6 * d.count, 2, 4, 0.5f, seed_of(d, 41));
}

// Mountains: lit on the faces that look to the left, snow above the snow
// line, fading into haze at the foot.
static void draw_ridge(const image_desc &d, image_pixels *p)
{
    std::vector<float> buf((size_t) d.width * d.height * 4);
    const float du = 1.0f / d.width;

    for (int c = 0; c < d.width; c++)
    {
        float u = (c + 0.5f) / d.width;
        float top = ridge_top(d, u);
        float slope = (ridge_top(d, u + 2 * du) - ridge_top(d, u - 2 * du)) / (4 * du) * d.height / d.width;
        float crest = tanhf(slope * 1.5f);

        for (int r = 0; r < d.height; r++)
        {
            float y = 1 - (r + 0.5f) / d.height;
            float inside = top - y;
            float a = paint_smooth(-0.5f / d.height, 0.5f / d.height, inside);
            float *q = pixel(buf, d, c, r, 4);
            if (a <= 0)
                continue;

            float depth = paint_clamp(inside / fmaxf(top, 1e-3f), 0, 1);
            float field = (ridge_field(d, u + 3 * du, y) - ridge_field(d, u - 3 * du, y)) * d.width / 30;
            float face = tanhf(field);
            float k = paint_smooth(0.0f, 0.25f, depth);
            float light = 1 + 0.22f * ((1 - k) * crest + 0.7f * k * face) * (1 - depth);

            float rgb[3];
            paint_mix3(d.color, d.color2, powf(depth, 0.8f), rgb);
            paint_scale3(rgb, light * (1 + d.noise * 0.3f * (ridge_field(d, u, y * 4) - 0.5f)));

            if (d.snow > 0)
            {
                float line = d.snow + 0.1f * (ridge_field(d, u, y) - 0.5f) - 0.06f * face;
                float s = paint_smooth(line, line + 0.015f, y);
                float snow[3] = { d.snow_color[0], d.snow_color[1], d.snow_color[2] };
                paint_scale3(snow, 0.82f + 0.18f * light);
                paint_mix3(rgb, snow, s, rgb);
            }

            put_rgba(q, rgb, 255 * a * paint_smooth(0.0f, d.margin, y));
        }
    }
    paint_store(buf, 4, p);
}

// Buildings of random widths and heights, dark, with some windows lit.
static void draw_skyline(const image_desc &d, image_pixels *p)
{
    struct building { float x0, x1, h, tint; int mast; };
    std::vector<building> bs;

    for (float x = 0; x < 1; )
    {
        int k = (int) bs.size();
        float w = (0.5f + noise_rand(k, 0, seed_of(d, 51))) / d.count;
        float h = d.edge + d.amplitude * (2 * noise_rand(k, 1, seed_of(d, 51)) - 1);
        building b = { x, fminf(x + w, 1.0f), paint_clamp(h, 0.05f, 0.97f),
                       0.9f + 0.2f * noise_rand(k, 2, seed_of(d, 51)),
                       noise_rand(k, 3, seed_of(d, 51)) < 0.25f };
        bs.push_back(b);
        x += w;
    }

    std::vector<float> buf((size_t) d.width * d.height * 4);
    const int cw = 6, ch = 8;                   // window cells, pixels

    for (size_t k = 0; k < bs.size(); k++)
    {
        const building &b = bs[k];
        int c0 = (int) floorf(b.x0 * d.width), c1 = (int) ceilf(b.x1 * d.width);
        for (int c = c0; c < c1 && c < d.width; c++)
            for (int r = 0; r < d.height; r++)
            {
                float y = 1 - (r + 0.5f) / d.height;
                int mid = (c0 + c1) / 2;
                bool mast = b.mast && abs(c - mid) <= 0 && y < b.h + 0.08f;
                if (y >= b.h && !mast)
                    continue;

                float rgb[3];
                paint_mix3(d.color, d.color2, 1 - paint_clamp(y / b.h, 0, 1), rgb);
                paint_scale3(rgb, b.tint);

                int lx = c - c0 - 2, ly = r - (int) ((1 - b.h) * d.height) - 3;
                if (!mast && lx >= 0 && ly >= 0 && c < c1 - 2 && lx % cw < 3 && ly % ch < 4 &&
                    noise_rand(lx / cw + (int) k * 97, ly / ch, seed_of(d, 52)) < d.noise)
                    paint_mix3(rgb, d.lines, 0.9f, rgb);

                float *q = pixel(buf, d, c, r, 4);
                put_rgba(q, rgb, 255 * paint_smooth(0.0f, d.margin, y));
            }
    }
    paint_store(buf, 4, p);
}

// Pointed trees in tiers over a band of undergrowth, repeating across.
static void draw_trees(const image_desc &d, image_pixels *p)
{
    const int n = d.count * 3;
    std::vector<float> buf((size_t) d.width * d.height * 4);
    const float ground = d.edge * 0.4f;

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float u = (c + 0.5f) / d.width, y = 1 - (r + 0.5f) / d.height;
            float cover = 0, tint = 1;
            float rough = noise_fbm(u, 0.5f, 8 * d.count, 1, 3, 0.5f, seed_of(d, 61));

            if (y < ground + 0.06f * (rough - 0.5f))
                cover = 1;
            for (int k = 0; k < n; k++)
            {
                float x = noise_rand(k, 0, seed_of(d, 62));
                float h = paint_clamp(d.edge + d.amplitude * (2 * noise_rand(k, 1, seed_of(d, 62)) - 1),
                                      0.1f, 0.98f);
                float w = (0.7f + 0.6f * noise_rand(k, 2, seed_of(d, 62))) / d.count * 0.8f;
                float dx = fabsf(u - x);
                dx = fminf(dx, 1 - dx) * d.width / d.height;
                if (y >= h)
                    continue;
                float down = (h - y) / h;
                float tier = paint_fract(down * 5);
                float half = w * d.width / d.height * 0.5f * down * (0.65f + 0.35f * tier);
                float e = half - dx;
                if (e > -1.0f / d.height)
                {
                    float a = paint_smooth(-1.0f / d.height, 1.0f / d.height, e);
                    if (a > cover)
                    {
                        cover = a;
                        tint = 0.85f + 0.3f * noise_rand(k, 3, seed_of(d, 62)) + 0.15f * (1 - tier);
                    }
                }
            }
            if (cover <= 0)
                continue;

            float rgb[3];
            paint_mix3(d.color2, d.color, paint_clamp(y / fmaxf(d.edge + d.amplitude, 0.01f), 0, 1), rgb);
            paint_scale3(rgb, tint * (1 + d.noise * (rough - 0.5f)));
            float *q = pixel(buf, d, c, r, 4);
            put_rgba(q, rgb, 255 * cover * paint_smooth(0.0f, d.margin, y));
        }
    paint_store(buf, 4, p);
}

// A cloud: a flat-bottomed heap of noise, lit from above, clear well
// inside the picture's edges.
static void draw_puff(const image_desc &d, image_pixels *p)
{
    std::vector<float> buf((size_t) d.width * d.height * 4);

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float u = (c + 0.5f) / d.width, v = (r + 0.5f) / d.height;
            float x = (u - 0.5f) * 2, y = (0.5f - v) * 2;       // y up
            float yy = y < -0.2f ? (y + 0.2f) * 3.0f - 0.2f : y;
            float dist = sqrtf(x * x + yy * yy * 1.6f);
            float f = noise_fbm(u, v, d.count, d.count, 5, 0.5f, seed_of(d, 71));
            float dens = paint_smooth(0.45f, 0.62f, f + 0.55f * (1 - dist) - 0.15f);
            dens *= 1 - paint_smooth(0.8f, 0.98f, fmaxf(fabsf(x), fabsf(y)));

            float lit = paint_smooth(-0.7f, 0.7f, y + 0.8f * (f - 0.5f));
            float rgb[3];
            paint_mix3(d.cloud_dark, d.cloud_color, lit, rgb);
            float *q = pixel(buf, d, c, r, 4);
            put_rgba(q, rgb, 255 * d.alpha * dens);
        }
    paint_store(buf, 4, p);
}

// A banded planet lit from the upper left, with a thin glowing air.
static void draw_planet(const image_desc &d, image_pixels *p)
{
    std::vector<float> buf((size_t) d.width * d.height * 4);
    const float R = d.outer > 0 && d.outer < 0.5f ? d.outer : 0.42f;
    const float L[3] = { -0.6f, 0.45f, 0.66f };

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x = (c + 0.5f) / d.width - 0.5f, y = 0.5f - (r + 0.5f) / d.height;
            float rr = sqrtf(x * x + y * y) / R;
            float *q = pixel(buf, d, c, r, 4);
            float rgb[3] = { d.lines[0], d.lines[1], d.lines[2] };
            float a = 0;

            if (rr < 1)
            {
                float n[3] = { x / R, y / R, sqrtf(1 - rr * rr) };
                float lat = asinf(paint_clamp(n[1], -1, 1));
                float warp = noise_fbm((c + 0.5f) / d.width, (r + 0.5f) / d.height, 4, 4, 4, 0.5f,
                                       seed_of(d, 81));
                float band = 0.5f + 0.5f * sinf(lat * d.count * 2 + 4 * d.noise * warp);
                float lit = fmaxf(0.0f, n[0] * L[0] + n[1] * L[1] + n[2] * L[2]) * 1.1f + 0.04f;
                paint_mix3(d.color, d.color2, band, rgb);
                paint_scale3(rgb, lit);
                // The air shows against the lit limb.
                float limb = powf(1 - n[2], 3) * paint_clamp(lit, 0, 1);
                paint_mix3(rgb, d.lines, paint_clamp(limb, 0, 1), rgb);
                a = 1 - paint_smooth(1.0f - 2.0f / (R * d.width), 1.0f, rr);
            }
            float glow = expf(-(rr - 1) * 14) * paint_clamp(0.3f - 0.7f * (x * L[0] + y * L[1]) / R, 0.1f, 1)
                       * (1 - paint_smooth(0.5f * (R + 0.5f), 0.49f, rr * R));
            if (rr >= 1 - 2.0f / (R * d.width))
            {
                float ga = paint_clamp(glow, 0, 1) * d.alpha;
                float k = ga / fmaxf(a + ga * (1 - a), 1e-4f);
                paint_mix3(rgb, d.lines, k * (1 - a), rgb);
                a = a + ga * (1 - a);
            }
            put_rgba(q, rgb, 255 * a);
        }
    paint_store(buf, 4, p);
}

// A sphere map of the sky of the description, for shiny surfaces: the
// picture is what a mirror ball shows of its surroundings, seen from far
// away along -z, up being up. A point of the disc has the normal of the
// ball there; the colour is the sky's in the direction the view reflects
// to. Outside the disc the picture keeps the rim's colour.
static void draw_mirror(const image_desc &d, image_pixels *p)
{
    std::vector<float> buf((size_t) d.width * d.height * 3);

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x = 2 * (c + 0.5f) / d.width - 1, y = 1 - 2 * (r + 0.5f) / d.height;
            float rr = x * x + y * y;
            if (rr > 0.998f)
            {
                float k = sqrtf(0.998f / rr);
                x *= k;
                y *= k;
                rr = 0.998f;
            }
            float n[3] = { x, y, sqrtf(1 - rr) };
            // The view (0, 0, 1) reflected about the normal.
            float R[3] = { 2 * n[2] * n[0], 2 * n[2] * n[1], 2 * n[2] * n[2] - 1 };
            float t = 0.5f + asinf(paint_clamp(R[1], -1, 1)) / PI_F;
            float *q = pixel(buf, d, c, r, 3);
            sky_color(d, t, q);
            if (d.sun[2] > 0)
            {
                float s = atan2f(R[2], R[0]) / (2 * PI_F);
                float v[3];
                sky_dir(s - floorf(s), t, v);
                float a = sun_angle(d, v), rad = d.sun[2];
                float light = d.glow * expf(-a / (3 * rad)) + (1 - paint_smooth(rad * 0.7f, rad, a));
                for (int i = 0; i < 3; i++)
                    q[i] += (d.sun_color[i] - q[i] * 0.5f) * paint_clamp(light, 0, 1);
            }
        }
    paint_store(buf, 3, p);
}

static const struct
{
    const char *kind;
    void (*draw)(const image_desc &, image_pixels *);
} kinds[] = {
    { "ridge",   draw_ridge   },
    { "skyline", draw_skyline },
    { "trees",   draw_trees   },
    { "puff",    draw_puff    },
    { "planet",  draw_planet  },
    { "mirror",  draw_mirror  },
};

bool scenery_is_kind(const std::string &kind)
{
    if (kind == "sky")
        return true;
    for (const auto &k : kinds)
        if (kind == k.kind)
            return true;
    return false;
}

bool scenery_draw(const image_desc &d, image_pixels *p, std::string *err)
{
    if (d.kind == "sky")
        return draw_sky(d, p, err);
    if (d.kind == "mirror" && d.stops.empty())
    {
        *err = "a mirror needs at least one stop";
        return false;
    }
    for (const auto &k : kinds)
        if (d.kind == k.kind)
        {
            k.draw(d, p);
            return true;
        }
    *err = "unknown kind '" + d.kind + "'";
    return false;
}
