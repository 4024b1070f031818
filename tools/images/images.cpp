#include <math.h>
#include <string.h>

#include <sstream>

#include <png.h>

#include "images.h"

static bool read_floats(std::istringstream &in, float *v, int n)
{
    for (int i = 0; i < n; i++)
        if (!(in >> v[i]))
            return false;
    return true;
}

bool image_parse(const std::string &text, image_desc *d, std::string *err)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;

    *d = image_desc();
    while (std::getline(lines, line))
    {
        number++;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);

        std::istringstream in(line);
        std::string key;
        if (!(in >> key))
            continue;

        bool ok = true;
        if (key == "kind")
            ok = (bool) (in >> d->kind);
        else if (key == "size")
            ok = (bool) (in >> d->width >> d->height);
        else if (key == "color")
            ok = read_floats(in, d->color, 3);
        else if (key == "alpha")
            ok = read_floats(in, &d->alpha, 1);
        else if (key == "inner")
            ok = read_floats(in, &d->inner, 1);
        else if (key == "outer")
            ok = read_floats(in, &d->outer, 1);
        else if (key == "power")
            ok = read_floats(in, &d->power, 1);
        else if (key == "waves")
            ok = read_floats(in, &d->waves, 1);
        else if (key == "amplitude")
            ok = read_floats(in, &d->amplitude, 1);
        else if (key == "thickness")
            ok = read_floats(in, &d->thickness, 1);
        else if (key == "margin")
            ok = read_floats(in, &d->margin, 1);
        else if (key == "stop")
        {
            std::vector<float> s(4);
            ok = read_floats(in, s.data(), 4);
            d->stops.push_back(s);
        }
        else if (key == "swirl")
            ok = (bool) (in >> d->swirls >> d->swirl);
        else if (key == "floor")
            ok = read_floats(in, d->floor_color, 3);
        else if (key == "ball")
            ok = read_floats(in, d->ball_color, 3);
        else
        {
            *err = "line " + std::to_string(number) + ": unknown key '" + key + "'";
            return false;
        }

        std::string rest;
        if (!ok || (in >> rest))
        {
            *err = "line " + std::to_string(number) + ": bad values for '" + key + "'";
            return false;
        }
    }

    if (d->width < 1 || d->height < 1 || d->width > 4096 || d->height > 4096)
    {
        *err = "size must be from 1 to 4096 in each direction";
        return false;
    }
    return true;
}

static float clamp01(float x)
{
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

static float smoothstep(float a, float b, float x)
{
    if (b <= a)
        return x < a ? 0.0f : 1.0f;
    float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

static unsigned char byte(float x)
{
    return (unsigned char) lroundf(clamp01(x / 255.0f) * 255.0f);
}

// Pixel centres in the unit square, x to the right and y downwards.
static void unit(const image_desc &d, float c, float r, float *x, float *y)
{
    *x = (c + 0.5f) / (float) d.width;
    *y = (r + 0.5f) / (float) d.height;
}

static void draw_disc(const image_desc &d, image_pixels *p)
{
    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x, y;
            unit(d, (float) c, (float) r, &x, &y);
            float dist = hypotf(x - 0.5f, (y - 0.5f) * d.height / d.width);
            float a = d.alpha * powf(1 - smoothstep(d.inner, d.outer, dist), d.power);
            unsigned char *q = &p->data[((size_t) r * d.width + c) * 4];
            q[0] = byte(d.color[0]);
            q[1] = byte(d.color[1]);
            q[2] = byte(d.color[2]);
            q[3] = byte(a * 255);
        }
}

static void draw_squiggle(const image_desc &d, image_pixels *p)
{
    const float k = 2 * (float) M_PI * d.waves;
    const float aspect = (float) d.height / (float) d.width;

    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float x, y;
            unit(d, (float) c, (float) r, &x, &y);

            // Distance to the curve x = 0.5 + A sin(k y), measured across it.
            float f  = 0.5f + d.amplitude * sinf(k * y);
            float df = d.amplitude * k * cosf(k * y) / aspect;
            float dist = fabsf(x - f) / sqrtf(1 + df * df);

            float a = 1 - smoothstep(d.thickness * 0.5f, d.thickness, dist);
            // The first and last rows stay clear of the stroke.
            float end = 1.0f / d.height;
            a *= smoothstep(end, d.margin, y) * smoothstep(end, d.margin, 1 - y);

            unsigned char *q = &p->data[((size_t) r * d.width + c) * 4];
            q[0] = byte(d.color[0]);
            q[1] = byte(d.color[1]);
            q[2] = byte(d.color[2]);
            q[3] = byte(a * 255);
        }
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
    float k = span > 0 ? clamp01((t - (*lo)[0]) / span) : 0;
    for (int i = 0; i < 3; i++)
        rgb[i] = (*lo)[i + 1] + k * ((*hi)[i + 1] - (*lo)[i + 1]);
}

static void draw_sky(const image_desc &d, image_pixels *p)
{
    for (int r = 0; r < d.height; r++)
        for (int c = 0; c < d.width; c++)
        {
            float s = (c + 0.5f) / d.width;
            float t = 1 - (r + 0.5f) / d.height;
            float rgb[3];
            sky_color(d, t, rgb);

            // Whole turns around keep the left and right edges seamless; the
            // pattern fades towards the poles, where the sphere pinches.
            float wave = sinf(2 * (float) M_PI * (d.swirls * s + 1.5f * t))
                       * sinf((float) M_PI * t);
            float k = 1 + d.swirl * wave;

            unsigned char *q = &p->data[((size_t) r * d.width + c) * 3];
            for (int i = 0; i < 3; i++)
                q[i] = byte(rgb[i] * k);
        }
}

struct icon_sample
{
    float rgb[3];
    float a;
};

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
    static const float side[6][2] = { { 0.04f, 0.70f }, { 0.48f, 0.86f }, { 0.96f, 0.64f },
                                      { 0.96f, 0.71f }, { 0.48f, 0.94f }, { 0.04f, 0.77f } };
    const float cx = 0.5f, cy = 0.43f, radius = 0.27f;
    icon_sample s = { { 0, 0, 0 }, 0 };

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
        if (sh < 1)
            for (int i = 0; i < 3; i++)
                s.rgb[i] *= 0.45f + 0.55f * sh * sh;
    }

    float nx = (x - cx) / radius, ny = (y - cy) / radius;
    float rr = nx * nx + ny * ny;
    if (rr < 1)
    {
        float nz = sqrtf(1 - rr);
        const float L[3] = { -0.45f, -0.6f, 0.66f };
        float diff = fmaxf(0, nx * L[0] + ny * L[1] + nz * L[2]);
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
                q[k] = a > 0 ? byte(rgb[k] / a) : 0;
            q[3] = byte(a / (n * n) * 255);
        }
}

bool image_draw(const image_desc &d, image_pixels *out, std::string *err)
{
    out->width    = d.width;
    out->height   = d.height;
    out->channels = d.kind == "sky" ? 3 : 4;
    out->data.assign((size_t) d.width * d.height * out->channels, 0);

    if (d.kind == "disc")
        draw_disc(d, out);
    else if (d.kind == "squiggle")
        draw_squiggle(d, out);
    else if (d.kind == "sky")
    {
        if (d.stops.empty())
        {
            *err = "a sky needs at least one stop";
            return false;
        }
        draw_sky(d, out);
    }
    else if (d.kind == "icon")
        draw_icon(d, out);
    else
    {
        *err = "unknown kind '" + d.kind + "'";
        return false;
    }
    return true;
}

bool image_write_png(const image_pixels &p, const char *path, std::string *err)
{
    png_image img;

    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width   = (png_uint_32) p.width;
    img.height  = (png_uint_32) p.height;
    img.format  = p.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

    if (!png_image_write_to_file(&img, path, 0, p.data.data(), 0, NULL))
    {
        *err = std::string("cannot write '") + path + "': " + img.message;
        return false;
    }
    return true;
}
