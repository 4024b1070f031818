#include "presentation/geom.h"

#include <GL/gl.h>
#include <math.h>

#include "core/config.h"
#include "core/vec3.h"
#include "presentation/image.h"

// The objects of this module, each made by its own init and freed by its
// own free; a name of 0 is an object not made or already freed.
static struct
{
    unsigned int shad_text;         // "png/shadow.png", 0 when it does not load
    unsigned int goal_list;         // the goal beam
    unsigned int jump_list;         // first of two: jump beam idle, pending
    unsigned int swch_list;         // first of four: off, off and inside, on, on and inside
    unsigned int flag_list;
    unsigned int mark_list;
} geom;

// Bottom and top colour of each switch list.
static const float swch_colors[8][4] = {
    { 1.0f, 0.0f, 0.0f, 0.5f }, { 1.0f, 0.0f, 0.0f, 0.0f },
    { 1.0f, 0.0f, 0.0f, 0.8f }, { 1.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 1.0f, 0.0f, 0.5f }, { 0.0f, 1.0f, 0.0f, 0.0f },
    { 0.0f, 1.0f, 0.0f, 0.8f }, { 0.0f, 1.0f, 0.0f, 0.0f },
};

static const float goal_colors[2][4] = {
    { 1.0f, 1.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.0f, 0.0f },
};

static const float jump_colors[4][4] = {
    { 0.75f, 0.5f, 1.0f, 0.5f }, { 1.0f, 1.0f, 1.0f, 0.0f },
    { 0.75f, 0.5f, 1.0f, 0.8f }, { 1.0f, 1.0f, 1.0f, 0.0f },
};

static int shadow_clipped(void)
{
    return config_get_d(CONFIG_SHADOW) != 3;
}

void shad_init(void)
{
    geom.shad_text = make_image_from_file("png/shadow.png");
    glBindTexture(GL_TEXTURE_2D, 0);
}

void shad_free(void)
{
    if (geom.shad_text && glIsTexture(geom.shad_text))
        glDeleteTextures(1, &geom.shad_text);
    geom.shad_text = 0;
}

void shad_draw_set(const float *p, float r)
{
    float k = 0.25f / r;

    glMatrixMode(GL_TEXTURE);
    {
        glBindTexture(GL_TEXTURE_2D, geom.shad_text);
        glLoadIdentity();
        glTranslatef(0.5f - k * p[0], 0.5f - k * p[2], 0.0f);
        glScalef(k, k, 1.0f);
    }
    glMatrixMode(GL_MODELVIEW);

    if (shadow_clipped())
        glEnable(GL_CLIP_PLANE3);
}

void shad_draw_clr(void)
{
    glMatrixMode(GL_TEXTURE);
    {
        glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);

    // The level's lists expect no texture bound.
    glBindTexture(GL_TEXTURE_2D, 0);

    if (shadow_clipped())
        glDisable(GL_CLIP_PLANE3);
}

// An open cylinder of radius 1 around the y axis, in one colour at its base
// and another at its top.
static void beam_list(unsigned int list, int n, float height,
                      const float *bottom, const float *top)
{
    glNewList(list, GL_COMPILE);
    {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= n; j++)
        {
            float a = j * 2.0f * V_PI / n;
            float x = cosf(a);
            float z = sinf(a);

            glColor4fv(bottom);
            glVertex3f(x, 0.0f, z);
            glColor4fv(top);
            glVertex3f(x, height, z);
        }
        glEnd();
    }
    glEndList();
}

static int beam_segments(int b)
{
    return b ? 32 : 8;
}

// Deletes count lists starting at *list, only when *list still names one:
// a name of 0 (already freed) must not delete someone else's list 1.
static void beam_free(unsigned int *list, int count)
{
    if (*list && glIsList(*list))
        glDeleteLists(*list, count);
    *list = 0;
}

void goal_init(int b)
{
    geom.goal_list = glGenLists(1);
    beam_list(geom.goal_list, beam_segments(b), 3.0f, goal_colors[0], goal_colors[1]);
}

void jump_init(int b)
{
    geom.jump_list = glGenLists(2);
    for (int i = 0; i < 2; i++)
        beam_list(geom.jump_list + i, beam_segments(b), 2.0f,
                  jump_colors[2 * i], jump_colors[2 * i + 1]);
}

void swch_init(int b)
{
    geom.swch_list = glGenLists(4);
    for (int i = 0; i < 4; i++)
        beam_list(geom.swch_list + i, beam_segments(b), 2.0f,
                  swch_colors[2 * i], swch_colors[2 * i + 1]);
}

void goal_free(void) { beam_free(&geom.goal_list, 1); }
void jump_free(void) { beam_free(&geom.jump_list, 2); }
void swch_free(void) { beam_free(&geom.swch_list, 4); }

void goal_draw(void)
{
    if (geom.goal_list)
        glCallList(geom.goal_list);
}

// The states come from level files and commands: anything non-zero is on,
// so the call never strays into another module's lists.
void jump_draw(int i)
{
    if (geom.jump_list)
        glCallList(geom.jump_list + (i ? 1 : 0));
}

void swch_draw(int f, int e)
{
    if (geom.swch_list)
        glCallList(geom.swch_list + 2 * (f ? 1 : 0) + (e ? 1 : 0));
}

void flag_init(int b)
{
    int n = b ? 8 : 4;

    geom.flag_list = glGenLists(1);

    glNewList(geom.flag_list, GL_COMPILE);
    {
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        {
            glColor3f(1.0f, 1.0f, 1.0f);
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i <= n; i++)
            {
                float a = i * 2.0f * V_PI / n;
                float x = 0.01f * cosf(a);
                float z = 0.01f * sinf(a);

                glVertex3f(x, 0.0f, z);
                glVertex3f(x, 3.0f, z);
            }
            glEnd();

            glColor3f(1.0f, 0.0f, 0.0f);
            glBegin(GL_TRIANGLES);
            {
                glVertex3f(0.0f, 3.0f, 0.0f);
                glVertex3f(0.6f, 2.7f, 0.0f);
                glVertex3f(0.0f, 2.4f, 0.0f);

                glVertex3f(0.0f, 3.0f, 0.0f);
                glVertex3f(0.0f, 2.4f, 0.0f);
                glVertex3f(0.6f, 2.7f, 0.0f);
            }
            glEnd();

            glColor3f(1.0f, 1.0f, 1.0f);
        }
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }
    glEndList();
}

void flag_free(void) { beam_free(&geom.flag_list, 1); }

void flag_draw(void)
{
    if (geom.flag_list)
    {
        // Colour material leaves its colour in the material: keep ours.
        glPushAttrib(GL_LIGHTING_BIT);
        glCallList(geom.flag_list);
        glPopAttrib();
    }
}

void mark_init(int b)
{
    int n = b ? 32 : 16;

    geom.mark_list = glGenLists(1);

    glNewList(geom.mark_list, GL_COMPILE);
    {
        glBegin(GL_TRIANGLE_FAN);
        {
            glNormal3f(0.0f, 1.0f, 0.0f);
            for (int i = 0; i < n; i++)
            {
                float a = -i * 2.0f * V_PI / n;
                glVertex3f(cosf(a), 0.0f, sinf(a));
            }
        }
        glEnd();
    }
    glEndList();
}

void mark_free(void) { beam_free(&geom.mark_list, 1); }

void mark_draw(void)
{
    if (geom.mark_list)
    {
        glPushAttrib(GL_LIGHTING_BIT);
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glDepthMask(GL_FALSE);
        {
            glCallList(geom.mark_list);
        }
        glDepthMask(GL_TRUE);
        glEnable(GL_TEXTURE_2D);
        glPopAttrib();
    }
}
