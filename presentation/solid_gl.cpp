/*
 * Compiles the bodies of a sol_file into display lists and draws them, and draws its billboards
 * directly. sol_load_gl loads the textures first, because the lists record their names, and then
 * makes up to four lists per body; sol_draw, sol_refl and sol_shad place and call these lists
 * until sol_free_gl deletes them. Materials change through sol_draw_mtrl, which sets only what
 * differs between two of them. A pass that uses materials therefore starts from default_mtrl and
 * has to return to it, or the next one would begin with wrong assumptions.
 */
#include "presentation/solid_gl.h"

#include <GL/gl.h>
#include <math.h>
#include <string.h>

#include "core/solid_phys.h"
#include "presentation/image.h"

// Decals lie this far in front of the surface under them.
#define DECAL_OFFSET_FACTOR -1.0f
#define DECAL_OFFSET_UNITS  -2.0f

// The shadow pass draws the surfaces again over themselves, and where the
// clip plane that keeps the shadow below the ball cuts a sloped floor, the
// corners the GL makes there do not give back the floor's depths to the
// last bit: the shadow lost the depth test in bands. It lies this much in
// front of the surface it falls on (a decal's offset included), less than
// a decal's own offset, so that the floor's shadow stays behind a decal.
#define SHADOW_OFFSET_FACTOR -0.5f
#define SHADOW_OFFSET_UNITS  -1.0f

// Triangles of one body, in drawing order: its lumps' triangles, then its
// own. Index ranges come from the file: anything pointing outside its array
// is skipped rather than trusted.

static int geom_valid(const sol_file *fp, const sol_geom *gp)
{
    const int t[3] = { gp->ti, gp->tj, gp->tk };
    const int s[3] = { gp->si, gp->sj, gp->sk };
    const int v[3] = { gp->vi, gp->vj, gp->vk };

    // With this check, the functions that body_walk calls may index fp->mv by gp->mi unchecked.
    if (gp->mi < 0 || gp->mi >= fp->mc)
        return 0;
    for (int i = 0; i < 3; i++)
        if (t[i] < 0 || t[i] >= fp->tc ||
            s[i] < 0 || s[i] >= fp->sc ||
            v[i] < 0 || v[i] >= fp->vc)
            return 0;
    return 1;
}

// Entries g0 to g0 + gc - 1 of fp->iv are themselves indices into fp->gv, so both steps are
// checked before fn sees a triangle. A bad entry is passed over and the walk goes on.
template <class F>
static void geom_range(const sol_file *fp, int g0, int gc, F &fn)
{
    for (int k = 0; k < gc; k++)
    {
        // The sum is made in long so that, where long is wider than int, a huge g0 from the file
        // cannot overflow before the range check.
        long j = (long) g0 + k;

        if (j < 0 || j >= fp->ic)
            continue;

        int gi = fp->iv[j];

        if (gi >= 0 && gi < fp->gc && geom_valid(fp, fp->gv + gi))
            fn(fp->gv + gi);
    }
}

// Counting and drawing share this walk, so a count of 0 means that drawing would emit nothing
// either.
template <class F>
static void body_walk(const sol_file *fp, const sol_body *bp, F fn)
{
    for (int k = 0; k < bp->lc; k++)
    {
        long li = (long) bp->l0 + k;

        if (li >= 0 && li < fp->lc)
            geom_range(fp, fp->lv[li].g0, fp->lv[li].gc, fn);
    }
    geom_range(fp, bp->g0, bp->gc, fn);
}

static int sol_enum_mtrl(const sol_file *fp, const sol_body *bp, int mi)
{
    int c = 0;

    body_walk(fp, bp, [&](const sol_geom *gp) { if (gp->mi == mi) c++; });
    return c;
}

// A triangle counts when its material has at least one flag of the mask, so one triangle may be
// counted for several classes.
static int sol_enum_body(const sol_file *fp, const sol_body *bp, int mask)
{
    int c = 0;

    body_walk(fp, bp, [&](const sol_geom *gp) { if (fp->mv[gp->mi].fl & mask) c++; });
    return c;
}

static unsigned int sol_find_texture(const char *name)
{
    // The name field need not hold a NUL within its 64 bytes.
    char path[PATHMAX + 5];
    size_t n = strnlen(name, PATHMAX);
    unsigned int o;

    memcpy(path, name, n);

    // The 5 bytes beyond PATHMAX hold the extension and its NUL, so even a name that fills its
    // whole field fits.
    strcpy(path + n, ".png");
    if ((o = make_image_from_file(path)))
        return o;

    strcpy(path + n, ".jpg");
    return make_image_from_file(path);
}

// Colours count as equal at the 8-bit precision they are shown with. The
// value comes from a file, so it is range-checked before the conversion.
static int mtrl_step(float x)
{
    float y = 255.0f * x;

    // The test is negated so that NaN fails it too; converting such values to int would be
    // undefined. The codes 0x100, 0x200 and 0x300 lie above the normal 0 to 255 and so match no
    // ordinary colour.
    if (!(y > -2147483648.0f && y < 2147483648.0f))
        return y > 0.0f ? 0x100 : (y < 0.0f ? 0x200 : 0x300);
    // For example 0.5 gives 127.5 and 0.501 gives 127.755: both become 127 and count as equal.
    return (int) y & 0xFF;
}

static int mtrl_same(const float *a, const float *b, int n)
{
    for (int i = 0; i < n; i++)
        if (mtrl_step(a[i]) != mtrl_step(b[i]))
            return 0;
    return 1;
}

// Moves the GL state from material mq to material mp and returns mp, which the caller passes as mq
// next time. mq must be the material now in force: whatever the two have in common is not sent, so
// a wrong mq leaves old state behind.
const sol_mtrl *sol_draw_mtrl(const sol_file *fp, const sol_mtrl *mp, const sol_mtrl *mq)
{
    (void) fp;

    if (!mtrl_same(mp->a, mq->a, 4)) glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT,  mp->a);
    if (!mtrl_same(mp->d, mq->d, 4)) glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE,  mp->d);
    if (!mtrl_same(mp->s, mq->s, 4)) glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, mp->s);
    if (!mtrl_same(mp->e, mq->e, 4)) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, mp->e);

    if (!mtrl_same(mp->h, mq->h, 1))
        glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, mp->h);

    if (mp->tex != mq->tex)
        glBindTexture(GL_TEXTURE_2D, mp->tex);

    // Flags that both materials carry appear in neither set. Going from a decal to a two-sided
    // decal, on is MTRL_TWO_SIDED and off is 0, so the polygon offset stays as it is.
    int on  = mp->fl & ~mq->fl;
    int off = mq->fl & ~mp->fl;

    if (on & MTRL_ENVIRONMENT)
    {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    }
    if (off & MTRL_ENVIRONMENT)
    {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }

    if (on  & MTRL_ADDITIVE) glBlendFunc(GL_ONE, GL_ONE);
    // Ordinary alpha blending is what a material without the flag counts on, just as culling and
    // one-sided lighting are restored below.
    if (off & MTRL_ADDITIVE) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (on & MTRL_TWO_SIDED)
    {
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    }
    if (off & MTRL_TWO_SIDED)
    {
        glEnable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    }

    if (on & MTRL_DECAL)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(DECAL_OFFSET_FACTOR, DECAL_OFFSET_UNITS);
    }
    if (off & MTRL_DECAL)
        glDisable(GL_POLYGON_OFFSET_FILL);

    return mp;
}

// Emits one triangle between the caller's glBegin and glEnd, or nothing for another material. Each
// corner has separate indices for texture coordinate, normal and position.
static void sol_draw_geom(const sol_file *fp, const sol_geom *gp, int mi)
{
    if (gp->mi != mi)
        return;

    const int t[3] = { gp->ti, gp->tj, gp->tk };
    const int s[3] = { gp->si, gp->sj, gp->sk };
    const int v[3] = { gp->vi, gp->vj, gp->vk };

    for (int i = 0; i < 3; i++)
    {
        glTexCoord2fv(fp->tv[t[i]].u);
        glNormal3fv  (fp->sv[s[i]].n);
        glVertex3fv  (fp->vv[v[i]].p);
    }
}

// The shadow is projected straight down: a vertex's x and z serve as its texture coordinates. They
// are relative to the body, and sol_shad adds the body's place through the texture matrix.
static void sol_shad_geom(const sol_file *fp, const sol_geom *gp, int mi)
{
    if (gp->mi != mi)
        return;

    const int v[3] = { gp->vi, gp->vj, gp->vk };

    for (int i = 0; i < 3; i++)
    {
        const float *p = fp->vv[v[i]].p;

        glTexCoord2f(p[0], p[2]);
        glVertex3fv(p);
    }
}

// decal is 0 or MTRL_DECAL itself, not just any true value, since it is compared with the masked
// flag.
static int mtrl_selected(const sol_mtrl *mp, int mask, int decal)
{
    return (mp->fl & mask) && (mp->fl & MTRL_DECAL) == decal;
}

// Draws the triangles of one class, material by material, and returns the material left in force;
// that is the mq passed in when nothing was drawn.
static const sol_mtrl *sol_draw_body(const sol_file *fp, const sol_body *bp,
                                     const sol_mtrl *mq, int mask, int decal)
{
    for (int mi = 0; mi < fp->mc; mi++)
    {
        // A material that the body does not use is left out before sol_draw_mtrl, which saves
        // state changes in the list.
        if (!mtrl_selected(fp->mv + mi, mask, decal) || sol_enum_mtrl(fp, bp, mi) == 0)
            continue;

        mq = sol_draw_mtrl(fp, fp->mv + mi, mq);

        // Each material needs its own glBegin, because a texture cannot be bound between glBegin
        // and glEnd.
        glBegin(GL_TRIANGLES);
        body_walk(fp, bp, [&](const sol_geom *gp) { sol_draw_geom(fp, gp, mi); });
        glEnd();
    }
    return mq;
}

// Sets no material, so a single glBegin can span them all. The caller's bound texture and blending
// are used as they are.
static void sol_shad_body(const sol_file *fp, const sol_body *bp, int mask, int decal)
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The offsets add up to -1.5 and -3 for decals, against -0.5 and -1 for other surfaces.
    if (decal)
        glPolygonOffset(DECAL_OFFSET_FACTOR + SHADOW_OFFSET_FACTOR,
                        DECAL_OFFSET_UNITS + SHADOW_OFFSET_UNITS);
    else
        glPolygonOffset(SHADOW_OFFSET_FACTOR, SHADOW_OFFSET_UNITS);

    glBegin(GL_TRIANGLES);
    for (int mi = 0; mi < fp->mc; mi++)
    {
        if (!mtrl_selected(fp->mv + mi, mask, decal) || sol_enum_mtrl(fp, bp, mi) == 0)
            continue;

        body_walk(fp, bp, [&](const sol_geom *gp) { sol_shad_geom(fp, gp, mi); });
    }
    glEnd();

    glDisable(GL_POLYGON_OFFSET_FILL);
}

// A list of one class: two body passes, decal and non-decal in the order
// given, then back to the default material.
static unsigned int body_list(const sol_file *fp, const sol_body *bp, int mask,
                              int first, int second)
{
    unsigned int list = glGenLists(1);
    const sol_mtrl *mq = &default_mtrl;

    glNewList(list, GL_COMPILE);
    {
        mq = sol_draw_body(fp, bp, mq, mask, first);
        // A negative second leaves out the second pass, as the mirror list does.
        if (second >= 0)
            mq = sol_draw_body(fp, bp, mq, mask, second);
        sol_draw_mtrl(fp, &default_mtrl, mq);
    }
    glEndList();

    return list;
}

// Makes the lists of each body. A class without triangles gets 0 instead of an empty list, and the
// drawing functions skip a body on that 0.
static void sol_load_lists(sol_file *fp, int s)
{
    for (int i = 0; i < fp->bc; i++)
    {
        sol_body *bp = fp->bv + i;

        int on = sol_enum_body(fp, bp, MTRL_OPAQUE);
        int tn = sol_enum_body(fp, bp, MTRL_TRANSPARENT);
        int rn = sol_enum_body(fp, bp, MTRL_REFLECTIVE);
        int dn = sol_enum_body(fp, bp, MTRL_DECAL);

        // Reflective decals go into no mirror list: count only what the
        // mirror list would hold, so that a level is not taken for
        // reflective on account of an empty list.
        int rl = 0;

        body_walk(fp, bp, [&](const sol_geom *gp) {
            if (mtrl_selected(fp->mv + gp->mi, MTRL_REFLECTIVE, 0)) rl++;
        });

        // In the opaque list decals come last, so that their see-through parts blend with the
        // surface already drawn under them; in the transparent list they come first.
        bp->opaque_list = on ? body_list(fp, bp, MTRL_OPAQUE, 0, MTRL_DECAL) : 0;
        bp->trans_list  = tn ? body_list(fp, bp, MTRL_TRANSPARENT, MTRL_DECAL, 0) : 0;
        bp->refl_list   = rl ? body_list(fp, bp, MTRL_REFLECTIVE, 0, -1) : 0;
        bp->shadow_list = 0;

        // Shadows fall on opaque and reflective surfaces only: a body whose triangles are all
        // merely transparent gets no shadow list.
        if (s && (on || rn))
        {
            bp->shadow_list = glGenLists(1);

            glNewList(bp->shadow_list, GL_COMPILE);
            {
                if (on) sol_shad_body(fp, bp, MTRL_OPAQUE, 0);
                if (rn) sol_shad_body(fp, bp, MTRL_REFLECTIVE, 0);
                if (dn) sol_shad_body(fp, bp, MTRL_OPAQUE, MTRL_DECAL);
            }
            glEndList();
        }
    }
}

// Returns 0 without making any GL object when the file cannot be loaded. k has no effect here, as
// make_texture reads the texture setting itself. s asks for shadow lists.
int sol_load_gl(sol_file *fp, const char *path, int k, int s)
{
    (void) k;

    if (!sol_load_only_file(fp, path))
        return 0;

    for (int i = 0; i < fp->mc; i++)
    {
        sol_mtrl *mp = fp->mv + i;

        // A material whose picture is not found keeps texture 0 and is drawn untextured.
        if ((mp->tex = sol_find_texture(mp->f)))
        {
            // make_texture left the new texture bound with GL_CLAMP, so these calls apply to it;
            // GL_REPEAT lets coordinates outside 0 to 1 tile the picture.
            GLint wrap = (mp->fl & MTRL_CLAMP) ? GL_CLAMP : GL_REPEAT;

            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
    }

    // The upload leaves the last texture bound; the lists assume none is.
    glBindTexture(GL_TEXTURE_2D, 0);

    sol_load_lists(fp, s);
    return 1;
}

// The GL objects go first, since their names are stored in the materials and bodies that sol_free
// is then given. Needs the GL context current. Names that are 0 or unknown to the context are
// passed over.
void sol_free_gl(sol_file *fp)
{
    for (int i = 0; i < fp->mc; i++)
        if (fp->mv[i].tex && glIsTexture(fp->mv[i].tex))
            glDeleteTextures(1, &fp->mv[i].tex);

    for (int i = 0; i < fp->bc; i++)
    {
        const sol_body *bp = fp->bv + i;
        const unsigned int lists[4] = {
            bp->opaque_list, bp->trans_list, bp->refl_list, bp->shadow_list
        };

        for (unsigned int list : lists)
            if (list && glIsList(list))
                glDeleteLists(list, 1);
    }

    sol_free(fp);
}

// Rests on sol_load_lists leaving refl_list 0 where the mirror list would be empty, so the answer
// matches what sol_refl draws.
int sol_reflective(const sol_file *fp)
{
    for (int i = 0; i < fp->bc; i++)
        if (fp->bv[i].refl_list)
            return 1;
    return 0;
}

// The body's position is asked for at every call and not compiled into the list, so a body can
// move without its list being rebuilt.
static void sol_draw_list(const sol_file *fp, const sol_body *bp, unsigned int list)
{
    float p[3];

    sol_body_p(p, fp, bp);

    glPushMatrix();
    {
        glTranslatef(p[0], p[1], p[2]);
        glCallList(list);
    }
    glPopMatrix();
}

// All opaque lists come before any transparent one, so that transparent surfaces blend over the
// opaque ones of every body. mask and test affect only the transparent part: mask 0 stops it
// writing depth, test 0 makes it ignore depth. Both settings are switched on again afterwards.
void sol_draw(const sol_file *fp, int mask, int test)
{
    for (int i = 0; i < fp->bc; i++)
        if (fp->bv[i].opaque_list)
            sol_draw_list(fp, fp->bv + i, fp->bv[i].opaque_list);

    if (test == 0) glDisable(GL_DEPTH_TEST);
    if (mask == 0) glDepthMask(GL_FALSE);

    for (int i = 0; i < fp->bc; i++)
        if (fp->bv[i].trans_list)
            sol_draw_list(fp, fp->bv + i, fp->bv[i].trans_list);

    if (mask == 0) glDepthMask(GL_TRUE);
    if (test == 0) glEnable(GL_DEPTH_TEST);
}

void sol_refl(const sol_file *fp)
{
    for (int i = 0; i < fp->bc; i++)
        if (fp->bv[i].refl_list)
            sol_draw_list(fp, fp->bv + i, fp->bv[i].refl_list);
}

void sol_shad(const sol_file *fp)
{
    // The shadow repeats surfaces that are already drawn. Its depths are shifted towards the
    // viewer, and writing them could hide things drawn later close to a surface.
    glDepthMask(GL_FALSE);

    for (int i = 0; i < fp->bc; i++)
    {
        const sol_body *bp = fp->bv + i;
        float p[3];

        if (!bp->shadow_list)
            continue;

        sol_body_p(p, fp, bp);

        glPushMatrix();
        glTranslatef(p[0], p[1], p[2]);

        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        // Adds the body's x and z to the coordinates from sol_shad_geom: a vertex at x 2 in a body
        // at x 5 looks up 7, before whatever the caller's texture matrix does. Without this the
        // shadow would travel along with a moving body.
        glTranslatef(p[0], p[2], 0.0f);
        glMatrixMode(GL_MODELVIEW);

        glCallList(bp->shadow_list);

        // glPopMatrix acts on the stack chosen last, so each stack is selected before its pop, and
        // the loop goes on in GL_MODELVIEW.
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }

    glDepthMask(GL_TRUE);
}

static void bill_quad(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    {
        glTexCoord2f(0.0f, 0.0f); glVertex2f(x0, y0);
        glTexCoord2f(1.0f, 0.0f); glVertex2f(x1, y0);
        glTexCoord2f(1.0f, 1.0f); glVertex2f(x1, y1);
        glTexCoord2f(0.0f, 1.0f); glVertex2f(x0, y1);
    }
    glEnd();
}

// The material index comes from the file; null tells both billboard passes to skip the entry.
static const sol_mtrl *bill_mtrl(const sol_file *fp, const sol_billboard *rp)
{
    return (rp->mi >= 0 && rp->mi < fp->mc) ? fp->mv + rp->mi : NULL;
}

// Draws the billboards standing in the scene. M turns each quad after it is moved to its place,
// unless BILL_NOFACE is set or M is null.
void sol_bill(const sol_file *fp, const float *M, float t)
{
    const sol_mtrl *mq = &default_mtrl;

    for (int ri = 0; ri < fp->rc; ri++)
    {
        const sol_billboard *rp = fp->rv + ri;
        const sol_mtrl *mp = bill_mtrl(fp, rp);

        if (!mp)
            continue;

        float T = t * rp->t;
        float S = sinf(T);

        // Each value is a constant, a part growing with T and a part swinging with its sine: w of
        // { 2, 0, 0.5 } swings between 1.5 and 2.5. T is in radians for sinf, while rx, ry and rz
        // are degrees for glRotatef.
        float w  = rp->w [0] + rp->w [1] * T + rp->w [2] * S;
        float h  = rp->h [0] + rp->h [1] * T + rp->h [2] * S;
        float rx = rp->rx[0] + rp->rx[1] * T + rp->rx[2] * S;
        float ry = rp->ry[0] + rp->ry[1] * T + rp->ry[2] * S;
        float rz = rp->rz[0] + rp->rz[1] * T + rp->rz[2] * S;

        mq = sol_draw_mtrl(fp, mp, mq);

        glPushMatrix();
        {
            glTranslatef(rp->p[0], rp->p[1], rp->p[2]);

            if (M && (rp->fl & BILL_NOFACE) == 0)
                glMultMatrixf(M);

            if (fabsf(rx) > 0.0f) glRotatef(rx, 1.0f, 0.0f, 0.0f);
            if (fabsf(ry) > 0.0f) glRotatef(ry, 0.0f, 1.0f, 0.0f);
            if (fabsf(rz) > 0.0f) glRotatef(rz, 0.0f, 0.0f, 1.0f);

            bill_quad(-w / 2, -h / 2, w / 2, h / 2);
        }
        glPopMatrix();
    }

    sol_draw_mtrl(fp, &default_mtrl, mq);
}

// Draws the billboards of the background whose distance lies from n up to but not including f.
// Calls for 0 to 100 and 100 to 200 thus draw one at distance 100 once. It runs unlit and writes
// no depth, so that the scene can be drawn over it.
void sol_back(const sol_file *fp, float n, float f, float t)
{
    const sol_mtrl *mq = &default_mtrl;

    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);

    for (int ri = 0; ri < fp->rc; ri++)
    {
        const sol_billboard *rp = fp->rv + ri;
        const sol_mtrl *mp = bill_mtrl(fp, rp);

        if (!mp || !(n <= rp->d && rp->d < f))
            continue;

        // Time repeats with the period rp->t and is centred on 0: a period of 10 at t 13 gives 3 -
        // 5 = -2. Without a positive period T stays 0 and only the constant terms count.
        float T = rp->t > 0.0f ? fmodf(t, rp->t) - rp->t / 2 : 0.0f;

        // Unlike sol_bill, the last term is quadratic: with a period of 10, w of { 4, 0, -0.1 } is
        // 4 at mid-period and 1.5 at either end.
        float w  = rp->w [0] + rp->w [1] * T + rp->w [2] * T * T;
        float h  = rp->h [0] + rp->h [1] * T + rp->h [2] * T * T;

        // The curves may fall to zero or below, and the quad is then gone for that part of the
        // period. The negated test also drops NaN.
        if (!(w > 0.0f && h > 0.0f))
            continue;

        float rx = rp->rx[0] + rp->rx[1] * T + rp->rx[2] * T * T;
        float ry = rp->ry[0] + rp->ry[1] * T + rp->ry[2] * T * T;
        float rz = rp->rz[0] + rp->rz[1] * T + rp->rz[2] * T * T;

        glPushMatrix();
        {
            // The two turns aim the -z axis and the quad is pushed out along it: ry 90, rx 0 and
            // distance 100 put it at (-100, 0, 0). Turns after the translation no longer move it,
            // only orient it in place.
            glRotatef(ry, 0.0f, 1.0f, 0.0f);
            glRotatef(rx, 1.0f, 0.0f, 0.0f);
            glTranslatef(0.0f, 0.0f, -rp->d);

            if (rp->fl & BILL_FLAT)
            {
                glRotatef(-90.0f - rx, 1.0f, 0.0f, 0.0f);
                glRotatef(-ry, 0.0f, 1.0f, 0.0f);
            }
            // With BILL_UPRIGHT alone this cancels the tilt rx that raised the quad to its place,
            // leaving the heading ry. Its quad stands on that point instead of being centred on
            // it.
            if (rp->fl & BILL_UPRIGHT)
                glRotatef(-rx, 1.0f, 0.0f, 0.0f);

            glRotatef(rz, 0.0f, 0.0f, 1.0f);

            mq = sol_draw_mtrl(fp, mp, mq);

            if (rp->fl & BILL_UPRIGHT)
                bill_quad(-w / 2, 0.0f, w / 2, h);
            else
                bill_quad(-w / 2, -h / 2, w / 2, h / 2);
        }
        glPopMatrix();
    }

    // The display lists were compiled on the assumption that default_mtrl is in force.
    sol_draw_mtrl(fp, &default_mtrl, mq);

    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
}
