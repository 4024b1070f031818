#ifndef SOLID_GL_H
#define SOLID_GL_H

// Level records as GL objects: one texture per material, up to four display
// lists per body, and the passes that draw them (bodies, mirrors, shadow,
// billboards, background billboards). Serves the client's level and its
// background level, the item models and the ball layers.
//
// Every list made here and every pass drawn here starts in the default
// material state and leaves it: the colours of default_mtrl (core/solid.h)
// on both faces, no texture bound, no texture-coordinate generation, blend
// function (source alpha, one minus source alpha), face culling on with
// one-sided lighting, polygon offset off.

#include "core/solid.h"

// k is the texture quality of the caller (the upload reads the setting
// itself); s non-zero asks for shadow lists. 1 on success, 0 when the file
// does not load (then no GL object is made).
int  sol_load_gl(sol_file *fp, const char *path, int k, int s);
void sol_free_gl(sol_file *fp);
int  sol_reflective(const sol_file *fp);

// Makes mp current when mq is, changing only the GL state that differs;
// returns mp.
const sol_mtrl *sol_draw_mtrl(const sol_file *fp, const sol_mtrl *mp, const sol_mtrl *mq);

// Opaque lists, then transparent lists; mask 0 draws the transparent lists
// without depth writes, test 0 without the depth test.
void sol_draw(const sol_file *fp, int mask, int test);
void sol_refl(const sol_file *fp);
void sol_shad(const sol_file *fp);

// M turns a quad in the x-y plane toward the viewer (16 floats, column
// major) or is null; t in seconds.
void sol_bill(const sol_file *fp, const float *M, float t);

// The background billboards with n <= distance < f, around the origin.
void sol_back(const sol_file *fp, float n, float f, float t);

#endif
