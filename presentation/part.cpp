#include "presentation/part.h"

#include <GL/gl.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/vec3.h"
#include "presentation/image.h"

// Everything the particles hold; part_init resets it whole.
static struct
{
    particle coin[PART_MAX_COIN];           // bursts of taken items
    particle goal[PART_MAX_GOAL];           // the ring around an open goal
    particle jump[PART_MAX_JUMP];           // squiggles rising in jump zones

    unsigned int list;                      // the sprite quad
    unsigned int text_star;                 // "png/part.png": coin and goal sprites
    unsigned int text_squiggle;             // "png/squiggle.png": jump sprites

    float goal_height;                      // heights of the last reset
    float jump_height;
    int   coin_top;                         // one past the last coin particle that may live
} part;

// Shares rand with the rest of the game and is never seeded, as the game
// relies on for its look; RAND_MAX is 2^31 - 1 here.
static float rnd(float a, float b)
{
    return a + (b - a) * ((float) rand() / 2147483648.0f);
}

void part_reset(float zh, float jh)
{
    part.goal_height = zh;
    part.jump_height = jh;

    for (particle &q : part.coin)
        q.alpha = 0.0f;
    part.coin_top = 0;

    for (particle &q : part.goal)
    {
        float b = rnd(0.1f, 1.0f);
        float a = rnd(-V_PI, V_PI);
        float s = rnd(-2.0f * V_PI, 2.0f * V_PI);

        q.alpha = b;
        q.c[0] = 1.0f; q.c[1] = 1.0f; q.c[2] = 0.0f;
        q.w = v_deg(s);
        q.t = v_deg(a);
        q.p[0] = sinf(a);
        q.p[1] = (1.0f - b) * zh;
        q.p[2] = cosf(a);
        q.v[0] = q.v[1] = q.v[2] = 0.0f;
    }

    for (particle &q : part.jump)
    {
        float b = rnd(0.1f, 1.0f);
        float a = rnd(-V_PI, V_PI);
        float w = rnd(0.5f, 2.5f);
        float s = rnd(0.025f, 0.25f);

        q.alpha = b;
        q.c[0] = q.c[1] = q.c[2] = 1.0f;
        q.w = w;
        q.t = v_deg(a);
        q.p[0] = sinf(a);
        q.p[1] = (1.0f - b) * jh;
        q.p[2] = cosf(a);
        q.v[0] = 0.0f;
        q.v[1] = s;
        q.v[2] = 0.0f;
    }
}

void part_init(float zh, float jh)
{
    memset(&part, 0, sizeof (part));

    part.text_star     = make_image_from_file("png/part.png");
    part.text_squiggle = make_image_from_file("png/squiggle.png");
    glBindTexture(GL_TEXTURE_2D, 0);

    part.list = glGenLists(1);

    glNewList(part.list, GL_COMPILE);
    {
        glBegin(GL_QUADS);
        {
            glTexCoord2f(0.0f, 0.0f); glVertex2f(-PART_SIZE, -PART_SIZE);
            glTexCoord2f(1.0f, 0.0f); glVertex2f(+PART_SIZE, -PART_SIZE);
            glTexCoord2f(1.0f, 1.0f); glVertex2f(+PART_SIZE, +PART_SIZE);
            glTexCoord2f(0.0f, 1.0f); glVertex2f(-PART_SIZE, +PART_SIZE);
        }
        glEnd();
    }
    glEndList();

    part_reset(zh, jh);
}

// Names are cleared after deleting so that a second free cannot delete
// objects that another module has since been given the same names for.
void part_free(void)
{
    if (part.list && glIsList(part.list))
        glDeleteLists(part.list, 1);
    if (part.text_star && glIsTexture(part.text_star))
        glDeleteTextures(1, &part.text_star);
    if (part.text_squiggle && glIsTexture(part.text_squiggle))
        glDeleteTextures(1, &part.text_squiggle);

    part.list          = 0;
    part.text_star     = 0;
    part.text_squiggle = 0;
}

void part_burst(const float *p, const float *c)
{
    int n = 0;

    for (int i = 0; i < PART_MAX_COIN && n < 10; i++)
    {
        particle &q = part.coin[i];

        if (q.alpha > 0.0f)
            continue;

        float a = rnd(-V_PI, V_PI);
        float e = rnd(0.3f * V_PI, 0.5f * V_PI);
        float s = rnd(-4.0f * V_PI, 4.0f * V_PI);

        q.p[0] = p[0];
        q.p[1] = p[1];
        q.p[2] = p[2];

        q.v[0] = 4.0f * cosf(a) * cosf(e);
        q.v[1] = 4.0f * sinf(e);
        q.v[2] = 4.0f * sinf(a) * cosf(e);

        q.c[0] = c[0];
        q.c[1] = c[1];
        q.c[2] = c[2];

        q.alpha = 1.0f;
        q.t = 0.0f;
        q.w = v_deg(s);
        n++;

        if (part.coin_top < i + 1)
            part.coin_top = i + 1;
    }
}

// Steps the first n particles of a pool; returns one past the last that
// still lives.
static int part_fall(particle *pool, int n, const float *g, float dt)
{
    int top = 0;

    for (int i = 0; i < n; i++)
    {
        particle &q = pool[i];

        if (q.alpha <= 0.0f)
            continue;

        q.alpha -= dt;

        for (int k = 0; k < 3; k++)
        {
            q.v[k] += g[k] * dt;
            q.p[k] += q.v[k] * dt;
        }

        if (q.alpha > 0.0f)
            top = i + 1;
    }
    return top;
}

void part_step(const float *g, float dt)
{
    // The client steps the particles every update: only the coin particles
    // that may live are visited.
    part.coin_top = part_fall(part.coin, part.coin_top, g, dt);

    if (g[1] > 0.0f)
        part_fall(part.goal, PART_MAX_GOAL, g, dt);
    else
    {
        // The whole ring turns by the same angle: one sine and cosine serve
        // every particle, (sin t, cos t) turning into (sin, cos) of t + a.
        const float a = v_rad(30.0f * dt);
        const float c = cosf(a);
        const float s = sinf(a);

        for (particle &q : part.goal)
        {
            if (q.alpha <= 0.0f)
                continue;

            const float x = q.p[0];
            const float z = q.p[2];

            q.t += 30.0f * dt;
            q.p[0] = x * c + z * s;
            q.p[2] = z * c - x * s;
        }
    }

    for (particle &q : part.jump)
    {
        q.p[1] += q.v[1] * dt;

        if (q.p[1] > part.jump_height)
            q.p[1] = 0.0f;
    }
}

static void part_draw(const float *M, const float *p, float k, float angle, float scale)
{
    glPushMatrix();
    {
        glTranslatef(k * p[0], p[1], k * p[2]);
        glMultMatrixf(M);
        glRotatef(angle, 0.0f, 0.0f, 1.0f);
        glScalef(scale, scale, 1.0f);
        glCallList(part.list);
    }
    glPopMatrix();
}

// Each pool binds its sprite and unbinds it afterwards: the level's lists
// expect no texture bound.

void part_draw_coin(const float *M, float t)
{
    glBindTexture(GL_TEXTURE_2D, part.text_star);

    for (const particle &q : part.coin)
        if (q.alpha > 0.0f)
        {
            glColor4f(q.c[0], q.c[1], q.c[2], q.alpha);
            part_draw(M, q.p, 1.0f, t * q.w, 1.0f);
        }

    glBindTexture(GL_TEXTURE_2D, 0);
}

void part_draw_goal(const float *M, float radius, float alpha, float t)
{
    glBindTexture(GL_TEXTURE_2D, part.text_star);
    glColor4f(1.0f, 1.0f, 0.0f, alpha);

    for (const particle &q : part.goal)
        if (q.alpha > 0.0f)
            part_draw(M, q.p, radius - 0.05f, t * q.w, 1.0f);

    glBindTexture(GL_TEXTURE_2D, 0);
}

void part_draw_jump(const float *M, float radius, float t)
{
    glBindTexture(GL_TEXTURE_2D, part.text_squiggle);

    for (const particle &q : part.jump)
    {
        glColor4f(q.c[0], q.c[1], q.c[2], 1.0f - q.p[1] / part.jump_height);
        part_draw(M, q.p, radius - 0.05f, 0.0f,
                  fabsf(sinf(V_PI * (t / q.w + 0.5f))));
    }

    glBindTexture(GL_TEXTURE_2D, 0);
}

const particle *part_coin_pool(void) { return part.coin; }
const particle *part_goal_pool(void) { return part.goal; }
const particle *part_jump_pool(void) { return part.jump; }
