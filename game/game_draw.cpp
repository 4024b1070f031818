#include <GL/gl.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include "core/cmd.h"
#include "core/common.h"
#include "core/config.h"
#include "core/solid.h"
#include "core/vec3.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "game/level.h"
#include "presentation/back.h"
#include "presentation/ball.h"
#include "presentation/geom.h"
#include "presentation/image.h"
#include "presentation/item.h"
#include "presentation/part.h"
#include "presentation/solid_gl.h"
#include "presentation/video.h"

#define FOV_MIN 1.0f                // degrees: the narrowest view of a jump

// Ball 0 of the client's level, or null for a level without balls (a title
// level, a snapshot, a replay that cleared them): then no ball and no
// shadow are drawn, and the tilt turns about the origin.
static const sol_ball *draw_ball(void)
{
    const sol_file *fp = game_client_file();

    return fp->uc > 0 ? fp->uv : nullptr;
}

void game_draw_light(void)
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

// The level turns by the negated tilt about the ball's centre, so the ball
// stays where it is while gravity looks straight down.
void game_draw_tilt(int d)
{
    const tilt_record *tilt = &game_client_get()->tilt;
    const sol_ball *up = draw_ball();
    const float p[3] = {
        up ? up->p[0] : 0.0f,
        up ? up->p[1] : 0.0f,
        up ? up->p[2] : 0.0f,
    };

    glTranslatef(+p[0], +p[1] * d, +p[2]);
    glRotatef(-tilt->rz * d, tilt->z[0], tilt->z[1], tilt->z[2]);
    glRotatef(-tilt->rx * d, tilt->x[0], tilt->x[1], tilt->x[2]);
    glTranslatef(-p[0], -p[1] * d, -p[2]);
}

void game_refl_all(void)
{
    glPushMatrix();
    {
        game_draw_tilt(1);
        sol_refl(game_client_file());
    }
    glPopMatrix();
}

void game_draw_back(int pose, int d, float t)
{
    const client_record *c = game_client_get();

    if (pose == POSE_BALL)
        return;

    glPushMatrix();
    {
        // In a mirror tilted with the floor the sky turns twice as far.
        if (d < 0)
        {
            glRotatef(c->tilt.rz * 2, c->tilt.z[0], c->tilt.z[1], c->tilt.z[2]);
            glRotatef(c->tilt.rx * 2, c->tilt.x[0], c->tilt.x[1], c->tilt.x[2]);
        }

        glTranslatef(c->view_p[0], c->view_p[1] * d, c->view_p[2]);

        if (config_get_d(CONFIG_BACKGROUND))
        {
            sol_back(&c->back, 256.0f, 512.0f, t);
            back_draw(0.0f);
            sol_back(&c->back, 0.0f, 256.0f, t);
        }
        else
            back_draw(0.0f);
    }
    glPopMatrix();
}

static void draw_clip_planes(int d)
{
    const client_record *c = game_client_get();
    const sol_ball *up = draw_ball();

    static const double e0[4] = { 0.0, 1.0, 0.0, -0.00001 };

    glClipPlane(GL_CLIP_PLANE0, e0);

    if (up == nullptr)
        return;

    const double P[3] = { up->p[0], d * up->p[1], up->p[2] };
    double n[3] = { c->view_p[0] - P[0], c->view_p[1] - P[1], c->view_p[2] - P[2] };
    const double l = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);

    // A camera at the ball's centre has no near half: the planes pass
    // through the centre facing up.
    if (l > 0.0)
        for (double &x : n)
            x /= l;
    else
        n[1] = 1.0;

    const double nP = n[0] * P[0] + n[1] * P[1] + n[2] * P[2];

    const double e1[4] = { -n[0], -d * n[1], -n[2],  nP };
    const double e2[4] = { +n[0], +d * n[1], +n[2], -nP };
    const double e3[4] = { 0.0, (double) -d, 0.0, d * (double) up->p[1] };

    glClipPlane(GL_CLIP_PLANE1, e1);
    glClipPlane(GL_CLIP_PLANE2, e2);
    glClipPlane(GL_CLIP_PLANE3, e3);
}

// Coins, then shrink items, then grow items; taken items and coins worth
// nothing are not drawn.
static void draw_items(const sol_file *fp, float t)
{
    static const int types[3] = { ITEM_COIN, ITEM_SHRINK, ITEM_GROW };

    glPushAttrib(GL_LIGHTING_BIT);

    for (int type : types)
    {
        item_push(type);

        for (int i = 0; i < fp->hc; i++)
        {
            const sol_item *hp = fp->hv + i;

            if (hp->t != type || (type == ITEM_COIN && hp->n <= 0))
                continue;

            glPushMatrix();
            {
                glTranslatef(hp->p[0], hp->p[1], hp->p[2]);
                glRotatef(360.0f * t, 0.0f, 1.0f, 0.0f);
                item_draw(hp);
            }
            glPopMatrix();
        }

        item_pull();
    }

    glPopAttrib();
}

static void draw_ball_and_shadow(const sol_file *fp, const sol_ball *up,
                                 const float *M, int d, float t)
{
    // Never in the mirror.
    if (d > 0 && config_get_d(CONFIG_SHADOW))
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

// Billboards, particles and the goal, jump and switch beams: unlit, without
// depth writes, in every pose.
static void draw_tail(const client_record *c, const float *M, float t)
{
    const sol_file *fp = &c->file;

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

        // The beam rises with the goal's opening and the ring fades in with it.
        if (c->goal_e)
        {
            glEnable(GL_TEXTURE_2D);
            for (int i = 0; i < fp->zc; i++)
            {
                const sol_goal *zp = fp->zv + i;

                glPushMatrix();
                glTranslatef(zp->p[0], zp->p[1], zp->p[2]);
                part_draw_goal(M, zp->r, c->goal_k, t);
                glPopMatrix();
            }
            glDisable(GL_TEXTURE_2D);
            for (int i = 0; i < fp->zc; i++)
            {
                const sol_goal *zp = fp->zv + i;

                glPushMatrix();
                glTranslatef(zp->p[0], zp->p[1], zp->p[2]);
                glScalef(zp->r, c->goal_k, zp->r);
                goal_draw();
                glPopMatrix();
            }
        }

        glEnable(GL_TEXTURE_2D);
        for (int i = 0; i < fp->jc; i++)
        {
            const sol_jump *jp = fp->jv + i;

            glPushMatrix();
            glTranslatef(jp->p[0], jp->p[1], jp->p[2]);
            part_draw_jump(M, jp->r, t);
            glPopMatrix();
        }
        glDisable(GL_TEXTURE_2D);
        for (int i = 0; i < fp->jc; i++)
        {
            const sol_jump *jp = fp->jv + i;

            glPushMatrix();
            glTranslatef(jp->p[0], jp->p[1], jp->p[2]);
            glScalef(jp->r, 1.0f, jp->r);
            jump_draw(c->jump_e ? 0 : 1);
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

void game_draw_fore(int pose, const float *M, int d, float t)
{
    const client_record *c = game_client_get();
    const sol_file *fp = &c->file;
    const sol_ball *up = draw_ball();

    glPushMatrix();
    {
        game_draw_tilt(d);
        draw_clip_planes(d);

        if (d < 0)
            glEnable(GL_CLIP_PLANE0);

        switch (pose)
        {
        case POSE_NONE:
            draw_items(fp, t);
            sol_draw(fp, 0, 1);
            if (up)
                draw_ball_and_shadow(fp, up, M, d, t);
            break;

        case POSE_LEVEL:
            sol_draw(fp, 0, 1);
            break;

        case POSE_BALL:
            if (up)
                draw_ball_and_shadow(fp, up, M, d, t);
            break;
        }

        draw_tail(c, M, t);

        if (d < 0)
            glDisable(GL_CLIP_PLANE0);
    }
    glPopMatrix();
}

// The view narrows to nothing half-way through a jump and widens again; it
// never reaches a field of view of 0, which has no projection.
static float draw_fov(const client_record *c)
{
    float fov = (float) config_get_d(CONFIG_VIEW_FOV);

    if (c->jump_b)
        fov *= fabsf(c->jump_dt - 0.5f) * 2.0f;

    return fov < FOV_MIN ? FOV_MIN : fov;
}

// Mirrors first: their pixels are marked in the stencil buffer, and the
// scene is drawn upside down through them.
static void draw_mirrored(int pose, const float *M, float t)
{
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFF);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);

    game_refl_all();

    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_EQUAL, 1, 0xFFFFFFFF);

    glFrontFace(GL_CW);
    glPushMatrix();
    {
        glScalef(1.0f, -1.0f, 1.0f);
        game_draw_light();
        game_draw_back(pose, -1, t);
        game_draw_fore(pose, M, -1, t);
    }
    glPopMatrix();
    glFrontFace(GL_CCW);

    glDisable(GL_STENCIL_TEST);
}

static void draw_back_and_mirrors(int pose, int reflective, int reflection, float t)
{
    if (reflective && reflection)
    {
        // The background everywhere but on the mirrors, which show the
        // mirrored scene under their own blended surface.
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NOTEQUAL, 1, 0xFFFFFFFF);
        game_draw_back(pose, 1, t);
        glDisable(GL_STENCIL_TEST);
        game_refl_all();
    }
    else if (reflective)
    {
        // Without reflections the mirrors are laid down dark blue, then
        // drawn with their own materials over that.
        game_draw_back(pose, 1, t);
        glPushAttrib(GL_LIGHTING_BIT);
        glEnable(GL_COLOR_MATERIAL);
        glColor4f(0.0f, 0.0f, 0.05f, 1.0f);
        game_refl_all();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glDisable(GL_COLOR_MATERIAL);
        glPopAttrib();
        game_refl_all();
    }
    else
    {
        game_draw_back(pose, 1, t);
        game_refl_all();
    }
}

void game_draw(int pose, float t)
{
    const client_record *c = game_client_get();

    const float fov = draw_fov(c);

    if (!c->loaded)
        return;

    const int reflection = config_get_d(CONFIG_REFLECTION);
    const float *up = c->view_e[1];
    const float mirror_p[3] = { c->view_p[0], -c->view_p[1], c->view_p[2] };
    const float dv[3] = {
        c->view_c[0] - c->view_p[0],
        c->view_c[1] - c->view_p[1],
        c->view_c[2] - c->view_p[2],
    };
    float M[16], N[16], X[16];

    video_push_persp(fov, 0.1f, 512.0f);
    glPushMatrix();
    {
        // The camera's basis, and the one mirrored in the floor plane.
        m_view(M, c->view_c, c->view_p, up);
        m_view(N, c->view_c, mirror_p, up);

        // The eye stands its distance back from the point it looks at.
        glTranslatef(0.0f, 0.0f, -sqrtf(dv[0] * dv[0] + dv[1] * dv[1] + dv[2] * dv[2]));
        m_xps(X, M);
        glMultMatrixf(X);
        glTranslatef(-c->view_c[0], -c->view_c[1], -c->view_c[2]);

        if (c->reflective && reflection)
            draw_mirrored(pose, N, t);

        game_draw_light();
        draw_back_and_mirrors(pose, c->reflective, reflection, t);

        game_draw_fore(pose, M, 1, t);
    }
    glPopMatrix();
    video_pop_matrix();

    fade_draw(c->fade_k);
}

void game_draw_objects_init(void)
{
    const int g = config_get_d(CONFIG_GEOMETRY);

    part_init(GOAL_PART_HEIGHT, JUMP_PART_HEIGHT);
    shad_init();
    ball_init();
    item_init();
    goal_init(g);
    jump_init(g);
    swch_init(g);
}

void game_draw_objects_free(void)
{
    swch_free();
    jump_free();
    goal_free();
    item_free();
    ball_free();
    shad_free();
    part_free();
}

void level_snap(int i, const char *dir)
{
    const char  *file = level_file(i);
    char        *path;

    if (!file || !dir)
        return;

    // The level file's base name can be as long as its path.
    if (!(path = concat_string(dir, "/", base_name(file, ".sol"), ".png", (char *) NULL)))
        return;

    if (game_client_init(file))
    {
        // The goal shows open, the view is the level's first view point.
        game_proxy_enq_type(CMD_GOAL_OPEN);

        video_clear();
        game_kill_fade();
        game_client_fly(1.0f);

        game_draw(POSE_LEVEL, 0.0f);
        SDL_GL_SwapBuffers();
        image_snap(path);
    }
    free(path);
}
