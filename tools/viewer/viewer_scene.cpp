#include "viewer_scene.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include <initializer_list>

#include "core/config.h"
#include "core/vec3.h"
#include "presentation/back.h"
#include "presentation/ball.h"
#include "presentation/geom.h"
#include "presentation/item.h"
#include "presentation/part.h"
#include "presentation/solid_gl.h"
#include "presentation/video.h"

void viewer_objects_init(void)
{
    int g = config_get_d(CONFIG_GEOMETRY);

    part_init(3.0f, 2.0f);
    shad_init();
    ball_init();
    item_init();
    goal_init(g);
    jump_init(g);
    swch_init(g);
}

void viewer_objects_free(void)
{
    swch_free();
    jump_free();
    goal_free();
    item_free();
    ball_free();
    shad_free();
    part_free();
}

// A dictionary value of the level, or null.
static const char *dict_get(const sol_file *fp, const char *key)
{
    for (int i = 0; i < fp->dc; i++)
        if (strcmp(fp->av + fp->dv[i].ai, key) == 0)
            return fp->av + fp->dv[i].aj;
    return NULL;
}

// Without a view point the camera looks at the whole level from above and
// in front, as a player would first see it.
static void viewer_aim(viewer_scene *s)
{
    const sol_file *fp = &s->level;

    if (fp->wc > 0)
    {
        memcpy(s->eye, fp->wv[0].p, sizeof (s->eye));
        memcpy(s->at,  fp->wv[0].q, sizeof (s->at));
        return;
    }

    float lo[3] = { 0, 0, 0 }, hi[3] = { 0, 0, 0 };

    for (int i = 0; i < fp->vc; i++)
        for (int k = 0; k < 3; k++)
        {
            float v = fp->vv[i].p[k];
            if (i == 0 || v < lo[k]) lo[k] = v;
            if (i == 0 || v > hi[k]) hi[k] = v;
        }

    float size = 1.0f;
    for (int k = 0; k < 3; k++)
    {
        s->at[k] = (lo[k] + hi[k]) / 2;
        if (hi[k] - lo[k] > size)
            size = hi[k] - lo[k];
    }

    s->eye[0] = s->at[0];
    s->eye[1] = s->at[1] + 0.8f * size;
    s->eye[2] = s->at[2] + 1.0f * size;
}

int viewer_load(viewer_scene *s, const char *path, const char *fallback)
{
    int k = config_get_d(CONFIG_TEXTURES);
    int g = config_get_d(CONFIG_GEOMETRY);

    memset(s, 0, sizeof (*s));

    if (!sol_load_gl(&s->level, path, k, 1))
        return 0;

    const char *back = dict_get(&s->level, "back");
    const char *grad = dict_get(&s->level, "grad");

    if (back)
        sol_load_gl(&s->back, back, k, 0);
    back_init(grad ? grad : fallback, g);

    // Let the goal ring and the squiggles spread out a little.
    const float down[3] = { 0.0f, -9.8f, 0.0f };

    part_reset(3.0f, 2.0f);
    for (int i = 0; i < 90; i++)
        part_step(down, 1.0f / 90);

    s->goal_k     = 1.0f;
    s->reflection = config_get_d(CONFIG_REFLECTION);
    s->shadow     = config_get_d(CONFIG_SHADOW);
    s->background = config_get_d(CONFIG_BACKGROUND);

    viewer_aim(s);
    return 1;
}

void viewer_free(viewer_scene *s)
{
    back_free();
    sol_free_gl(&s->back);
    sol_free_gl(&s->level);
}

static void scene_light(void)
{
    static const float p0[4] = { -8.0f, 32.0f, -8.0f, 0.0f };
    static const float c0[4] = {  1.0f,  0.8f,  0.8f, 1.0f };
    static const float p1[4] = {  8.0f, 32.0f,  8.0f, 0.0f };
    static const float c1[4] = {  0.8f,  1.0f,  0.8f, 1.0f };

    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, p0);
    glLightfv(GL_LIGHT0, GL_DIFFUSE,  c0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, c0);

    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT1, GL_POSITION, p1);
    glLightfv(GL_LIGHT1, GL_DIFFUSE,  c1);
    glLightfv(GL_LIGHT1, GL_SPECULAR, c1);
}

static void scene_back(const viewer_scene *s, float d, float t)
{
    glPushMatrix();
    {
        glTranslatef(s->eye[0], d * s->eye[1], s->eye[2]);

        if (s->background)
        {
            sol_back(&s->back, 256.0f, 512.0f, t);
            back_draw(0.0f);
            sol_back(&s->back, 0.0f, 256.0f, t);
        }
        else
            back_draw(0.0f);
    }
    glPopMatrix();
}

static void scene_items(const sol_file *fp, float t)
{
    glPushAttrib(GL_LIGHTING_BIT);

    for (int type : { ITEM_COIN, ITEM_SHRINK, ITEM_GROW })
    {
        item_push(type);

        for (int i = 0; i < fp->hc; i++)
        {
            const sol_item *hp = fp->hv + i;

            if (hp->t != type || (type == ITEM_COIN && hp->n <= 0))
                continue;

            glPushMatrix();
            glTranslatef(hp->p[0], hp->p[1], hp->p[2]);
            glRotatef(360.0f * t, 0.0f, 1.0f, 0.0f);
            item_draw(hp);
            glPopMatrix();
        }

        item_pull();
    }

    glPopAttrib();
}

static void scene_ball(const viewer_scene *s, const float *M, float d, float t)
{
    const sol_file *fp = &s->level;
    const sol_ball *up = fp->uv;

    if (d > 0 && s->shadow)
    {
        shad_draw_set(up->p, up->r);
        sol_shad(fp);
        shad_draw_clr();
    }

    float B[16], P[16];

    m_basis(B, up->e[0], up->e[1], up->e[2]);
    m_basis(P, up->E[0], up->E[1], up->E[2]);

    glPushAttrib(GL_LIGHTING_BIT);
    glPushMatrix();
    {
        glTranslatef(up->p[0], up->p[1] + 0.001f, up->p[2]);
        glScalef(up->r, up->r, up->r);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        ball_draw(B, P, M, t);
    }
    glPopMatrix();
    glPopAttrib();
}

static void scene_zones(const viewer_scene *s, const float *M, float t)
{
    const sol_file *fp = &s->level;

    // Colour material would leave the last colour in the materials.
    glPushAttrib(GL_LIGHTING_BIT);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    {
        sol_bill(fp, M, t);
        part_draw_coin(M, t);

        glDisable(GL_TEXTURE_2D);

        if (s->goal_k > 0.0f)
        {
            glEnable(GL_TEXTURE_2D);
            for (int i = 0; i < fp->zc; i++)
            {
                glPushMatrix();
                glTranslatef(fp->zv[i].p[0], fp->zv[i].p[1], fp->zv[i].p[2]);
                part_draw_goal(M, fp->zv[i].r, s->goal_k, t);
                glPopMatrix();
            }
            glDisable(GL_TEXTURE_2D);
            for (int i = 0; i < fp->zc; i++)
            {
                glPushMatrix();
                glTranslatef(fp->zv[i].p[0], fp->zv[i].p[1], fp->zv[i].p[2]);
                glScalef(fp->zv[i].r, s->goal_k, fp->zv[i].r);
                goal_draw();
                glPopMatrix();
            }
        }

        glEnable(GL_TEXTURE_2D);
        for (int i = 0; i < fp->jc; i++)
        {
            glPushMatrix();
            glTranslatef(fp->jv[i].p[0], fp->jv[i].p[1], fp->jv[i].p[2]);
            part_draw_jump(M, fp->jv[i].r, t);
            glPopMatrix();
        }
        glDisable(GL_TEXTURE_2D);
        for (int i = 0; i < fp->jc; i++)
        {
            glPushMatrix();
            glTranslatef(fp->jv[i].p[0], fp->jv[i].p[1], fp->jv[i].p[2]);
            glScalef(fp->jv[i].r, 1.0f, fp->jv[i].r);
            jump_draw(0);
            glPopMatrix();
        }

        for (int i = 0; i < fp->xc; i++)
        {
            const sol_swch *xp = fp->xv + i;

            if (xp->i)
                continue;

            glPushMatrix();
            glTranslatef(xp->p[0], xp->p[1], xp->p[2]);
            glScalef(xp->r, 1.0f, xp->r);
            swch_draw(xp->f, xp->e);
            glPopMatrix();
        }
    }
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
}

static void scene_fore(const viewer_scene *s, const float *M, float d, float t)
{
    const sol_file *fp = &s->level;

    glPushMatrix();

    if (fp->uc > 0)
    {
        const float *p = fp->uv->p;
        double P[3] = { p[0], d * p[1], p[2] };
        double n[3] = { s->eye[0] - P[0], s->eye[1] - P[1], s->eye[2] - P[2] };
        double l = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);

        if (l > 0.0)
            for (double &x : n)
                x /= l;

        double nP = n[0] * P[0] + n[1] * P[1] + n[2] * P[2];

        const double e0[4] = { 0.0, 1.0, 0.0, -0.00001 };
        const double e1[4] = { -n[0], -d * n[1], -n[2],  nP };
        const double e2[4] = {  n[0],  d * n[1],  n[2], -nP };
        const double e3[4] = { 0.0, -d, 0.0, d * p[1] };

        glClipPlane(GL_CLIP_PLANE0, e0);
        glClipPlane(GL_CLIP_PLANE1, e1);
        glClipPlane(GL_CLIP_PLANE2, e2);
        glClipPlane(GL_CLIP_PLANE3, e3);
    }
    if (d < 0)
        glEnable(GL_CLIP_PLANE0);

    scene_items(fp, t);
    sol_draw(fp, 0, 1);

    if (fp->uc > 0)
        scene_ball(s, M, d, t);

    scene_zones(s, M, t);

    if (d < 0)
        glDisable(GL_CLIP_PLANE0);

    glPopMatrix();
}

static void scene_view(float *M, const float *at, const float *eye)
{
    float z[3] = { eye[0] - at[0], eye[1] - at[1], eye[2] - at[2] };
    float up[3] = { 0.0f, 1.0f, 0.0f };

    // Straight down the up vector no basis exists: look north instead.
    if (fabsf(z[0]) < 1e-6f && fabsf(z[2]) < 1e-6f)
    {
        up[1] = 0.0f;
        up[2] = -1.0f;
    }
    m_view(M, at, eye, up);
}

void viewer_draw(const viewer_scene *s, float t)
{
    const sol_file *fp = &s->level;
    float M[16], N[16], X[16];
    float mirror[3] = { s->eye[0], -s->eye[1], s->eye[2] };
    float dz[3] = { s->at[0] - s->eye[0], s->at[1] - s->eye[1], s->at[2] - s->eye[2] };

    video_clear();

    scene_view(M, s->at, s->eye);
    scene_view(N, s->at, mirror);

    video_push_persp((float) config_get_d(CONFIG_VIEW_FOV), 0.1f, 512.0f);
    glPushMatrix();
    {
        glTranslatef(0.0f, 0.0f, -sqrtf(dz[0] * dz[0] + dz[1] * dz[1] + dz[2] * dz[2]));
        m_xps(X, M);
        glMultMatrixf(X);
        glTranslatef(-s->at[0], -s->at[1], -s->at[2]);

        int mirrors = sol_reflective(fp);

        if (mirrors && s->reflection)
        {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFF);
            glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);

            sol_refl(fp);

            glDepthMask(GL_TRUE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glStencilFunc(GL_EQUAL, 1, 0xFFFFFFFF);

            glFrontFace(GL_CW);
            glPushMatrix();
            {
                glScalef(1.0f, -1.0f, 1.0f);
                scene_light();
                scene_back(s, -1.0f, t);
                scene_fore(s, N, -1.0f, t);
            }
            glPopMatrix();
            glFrontFace(GL_CCW);
            glDisable(GL_STENCIL_TEST);
        }

        scene_light();

        if (mirrors && s->reflection)
        {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_NOTEQUAL, 1, 0xFFFFFFFF);
            scene_back(s, 1.0f, t);
            glDisable(GL_STENCIL_TEST);
            sol_refl(fp);
        }
        else if (mirrors)
        {
            scene_back(s, 1.0f, t);
            glPushAttrib(GL_LIGHTING_BIT);
            glEnable(GL_COLOR_MATERIAL);
            glColor4f(0.0f, 0.0f, 0.05f, 1.0f);
            sol_refl(fp);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glDisable(GL_COLOR_MATERIAL);
            glPopAttrib();
            sol_refl(fp);
        }
        else
        {
            scene_back(s, 1.0f, t);
            sol_refl(fp);
        }

        scene_fore(s, M, 1.0f, t);
    }
    glPopMatrix();
    video_pop_matrix();
}
