#ifndef TOOL_PAINT_H
#define TOOL_PAINT_H

// Small colour and blending helpers shared by the picture kinds.

#include <math.h>

#include <vector>

#include "images.h"

inline float paint_clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// 0 below a, 1 above b, a smooth S between; a step at a when b <= a.
inline float paint_smooth(float a, float b, float x)
{
    if (b <= a)
        return x < a ? 0.0f : 1.0f;
    float t = paint_clamp((x - a) / (b - a), 0, 1);
    return t * t * (3 - 2 * t);
}

inline float paint_fract(float x)
{
    return x - floorf(x);
}

inline void paint_mix3(const float *a, const float *b, float k, float *out)
{
    for (int i = 0; i < 3; i++)
        out[i] = a[i] + (b[i] - a[i]) * k;
}

inline void paint_scale3(float *c, float k)
{
    for (int i = 0; i < 3; i++)
        c[i] *= k;
}

// A channel value from 0 to 255, rounded and clamped.
inline unsigned char paint_byte(float x)
{
    return (unsigned char) lroundf(paint_clamp(x, 0, 255));
}

// A picture drawn in channel values from 0 to 255, stored as its bytes.
inline void paint_store(const std::vector<float> &buf, int channels, image_pixels *p)
{
    p->channels = channels;
    p->data.resize(buf.size());
    for (size_t i = 0; i < buf.size(); i++)
        p->data[i] = paint_byte(buf[i]);
}

#endif
