/*
 * Loads up to three level files as nested layers and draws them around one another, each by the
 * options in its dictionary. ball_init fills the shared record, ball_draw works out the billboard
 * matrices and nests the layers, outer around solid around inner, and ball_free releases them. A
 * layer whose file did not load draws nothing, but what lies inside it still appears. ball_free
 * has to come before another ball_init, which resets the record without releasing it.
 */
#include "presentation/ball.h"

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <initializer_list>
#include <string>

#include "core/config.h"
#include "core/vec3.h"
#include "presentation/solid_gl.h"

struct ball_layer
{
    int      has;                   // 1 when the layer's file loaded
    int      flags;                 // F_* bits from its dictionary
    float    alpha;                 // alpha-test threshold, 1.0: none
    sol_file file;                  // its level record with GL objects
};

// The layers of the ball model; ball_init resets them whole.
static struct
{
    ball_layer inner;
    ball_layer solid;
    ball_layer outer;
} ball;

// Starts from depth testing alone and applies the dictionary in order, so the last entry for a key
// wins. alpha is written only when an alphatest value parses, so the caller must preset it.
int ball_opts(const sol_file *fp, float *alpha)
{
    static const struct { const char *key; int bit; } keys[] = {
        { "pendulum",  F_PENDULUM  },
        { "drawback",  F_DRAWBACK  },
        { "drawclip",  F_DRAWCLIP  },
        { "depthmask", F_DEPTHMASK },
        { "depthtest", F_DEPTHTEST },
    };

    int flags = F_DEPTHTEST;

    for (int i = 0; i < fp->dc; i++)
    {
        const char *k = sol_dict_key(fp, i);
        const char *v = sol_dict_value(fp, i);

        if (!k || !v)
            continue;

        for (const auto &o : keys)
            if (strcmp(k, o.key) == 0)
            {
                // Text that is no number reads as 0 and clears the bit.
                if (atoi(v))
                    flags |=  o.bit;
                else
                    flags &= ~o.bit;
            }

        if (strcmp(k, "alphatest") == 0)
            sscanf(v, "%f", alpha);
    }
    return flags;
}

static void layer_load(ball_layer *L, const std::string &path, int k)
{
    if ((L->has = sol_load_gl(&L->file, path.c_str(), k, 0)))
        L->flags = ball_opts(&L->file, &L->alpha);
}

void ball_init(void)
{
    int k = config_get_d(CONFIG_TEXTURES);
    const char *name = config_get_s(CONFIG_BALL_FILE);
    std::string base = name ? name : "";

    ball = {};
    for (ball_layer *L : { &ball.solid, &ball.inner, &ball.outer })
        L->alpha = 1.0f;

    layer_load(&ball.solid, base + "-solid.sol", k);
    layer_load(&ball.inner, base + "-inner.sol", k);
    layer_load(&ball.outer, base + "-outer.sol", k);
}

void ball_free(void)
{
    for (ball_layer *L : { &ball.outer, &ball.inner, &ball.solid })
    {
        if (L->has)
            sol_free_gl(&L->file);
        // Clearing has makes a later draw or a second free skip the layer.
        L->has = 0;
    }
}

// One layer. X turns the layer (null: it stays upright); N turns its
// billboards toward the viewer inside that frame. The solid layer draws its
// billboards under its geometry, the shells over it.
static void layer_draw(const ball_layer *L, const float *X, const float *N,
                       int bill_first, float t)
{
    if (!L->has)
        return;

    int test = L->flags & F_DEPTHTEST;
    int mask = L->flags & F_DEPTHMASK;

    if (L->alpha < 1.0f)
    {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, L->alpha);
    }

    if (X)
    {
        glPushMatrix();
        glMultMatrixf(X);
    }

    for (int pass = 0; pass < 2; pass++)
    {
        // With bill_first 0, pass 0 draws the geometry and pass 1 the billboards; with bill_first
        // 1 the two swap.
        if ((pass == 0) != (bill_first != 0))
        {
            sol_draw(&L->file, mask, test);
            continue;
        }
        if (L->file.rc == 0)
            continue;

        // sol_draw is handed the two depth flags but sol_bill is not, so the depth state is set
        // around it and put back afterwards.
        if (!test) glDisable(GL_DEPTH_TEST);
        if (!mask) glDepthMask(GL_FALSE);
        glDisable(GL_LIGHTING);
        {
            sol_bill(&L->file, N, t);
        }
        glEnable(GL_LIGHTING);
        if (!mask) glDepthMask(GL_TRUE);
        if (!test) glEnable(GL_DEPTH_TEST);
    }

    if (X)
        glPopMatrix();

    if (L->alpha < 1.0f)
        glDisable(GL_ALPHA_TEST);
}

// The matrices of one ball_draw call. BM and PM point into its local arrays, so a frame must not
// outlive that call.
struct ball_frame
{
    const float *B, *P, *M;         // as given to ball_draw
    const float *BM, *PM;           // billboard matrices inside B and P
    float t;
};

static void shell_draw(const ball_layer *L, const ball_frame &f)
{
    int pendulum = L->flags & F_PENDULUM;

    layer_draw(L, pendulum ? f.P : NULL, pendulum ? f.PM : f.M, 0, f.t);
}

// Draws a layer around what lies inside it, by the layer's flags.
template <class A, class B>
static void layer_around(const ball_layer *L, A draw_layer, B draw_inside)
{
    // Clipping wins when a layer sets both this flag and F_DRAWBACK.
    if (L->flags & F_DRAWCLIP)
    {
        glEnable(GL_CLIP_PLANE1);
        draw_layer();
        glDisable(GL_CLIP_PLANE1);

        draw_inside();

        glEnable(GL_CLIP_PLANE2);
        draw_layer();
        glDisable(GL_CLIP_PLANE2);
    }
    else if (L->flags & F_DRAWBACK)
    {
        // The two halves are told apart by face culling, which must already be enabled. GL_BACK
        // has to return before the inside is drawn, or that would show its far faces.
        glCullFace(GL_FRONT);
        draw_layer();
        glCullFace(GL_BACK);

        draw_inside();

        draw_layer();
    }
    else
    {
        draw_inside();
        draw_layer();
    }
}

static void ball_pass_inner(const ball_frame &f)
{
    layer_around(&ball.inner, [&]() { shell_draw(&ball.inner, f); }, []() {});
}

static void ball_pass_solid(const ball_frame &f)
{
    layer_around(&ball.solid, [&]() { layer_draw(&ball.solid, f.B, f.BM, 1, f.t); },
                         [&]() { ball_pass_inner(f); });
}

void ball_draw(const float *B, const float *P, const float *M, float t)
{
    float X[16], BM[16], PM[16];

    ball_frame f = { B, P, M, NULL, NULL, t };

    // The layers that turn draw their billboards inside a frame already turned by B or P, where M
    // alone would aim them wrong; BM and PM allow for that turn. Without M both pointers stay
    // null.
    if (M)
    {
        m_xps(X, B);
        m_mult(BM, X, M);
        m_xps(X, P);
        m_mult(PM, X, M);
        f.BM = BM;
        f.PM = PM;
    }

    layer_around(&ball.outer, [&]() { shell_draw(&ball.outer, f); },
                         [&]() { ball_pass_solid(f); });
}
