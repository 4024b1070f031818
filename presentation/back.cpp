/*
 * Compiles a sphere, textured when its image loads, into a display list and draws it swaying
 * slowly with time, and blends a black quad over the window for fades. back_init fills the shared
 * record, back_draw replays its list and back_free releases both objects. back_init frees the
 * former sphere itself, so it can be called again for another image.
 */
#include "presentation/back.h"

#include <GL/gl.h>
#include <math.h>

#include "core/config.h"
#include "core/vec3.h"
#include "presentation/image.h"
#include "presentation/video.h"

// The sphere of the last back_init; back_free clears it whole.
static struct
{
    unsigned int list;              // the sphere, 0 when none is loaded
    unsigned int text;              // its texture, 0 when none
} back;

static void back_vertex(int j, int k, int n, int m)
{
    // Slices 0 and n meet at the same points but carry s = 0 and s = 1, which closes the texture
    // around the sphere. With m = 8, band edge 0 lies at -90 degrees, 4 on the equator and 8 at
    // +90.
    float theta = 2.0f * V_PI * j / n;
    float phi   = ((float) k / m - 0.5f) * V_PI;

    glTexCoord2f((float) j / n, 1.0f - (float) k / m);
    glVertex3f(sinf(theta) * cosf(phi),
               cosf(theta) * cosf(phi),
               sinf(phi));
}

void back_init(const char *image, int b)
{
    int n = b ? 32 : 16;
    int m = b ? 16 : 8;

    back_free();

    if (image && (back.text = make_image_from_file(image)))
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);

    back.list = glGenLists(1);

    glNewList(back.list, GL_COMPILE);
    {
        glBindTexture(GL_TEXTURE_2D, back.text);
        glColor3f(1.0f, 1.0f, 1.0f);

        for (int k = 1; k <= m; k++)
        {
            glBegin(GL_QUAD_STRIP);
            for (int j = 0; j <= n; j++)
            {
                // Upper edge before lower makes the quads counter-clockwise when seen from inside,
                // where the camera stands.
                back_vertex(j, k,     n, m);
                back_vertex(j, k - 1, n, m);
            }
            glEnd();
        }

        // Whatever is drawn next expects no texture bound.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glEndList();

    // GL_COMPILE only recorded the unbind above, so a new texture is still bound here.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void back_free(void)
{
    if (back.list && glIsList(back.list))
        glDeleteLists(back.list, 1);
    if (back.text && glIsTexture(back.text))
        glDeleteTextures(1, &back.text);

    back.list = 0;
    back.text = 0;
}

void back_draw(float t)
{
    glPushMatrix();
    {
        glDisable(GL_LIGHTING);
        // With no depth written, whatever is drawn later covers the sphere.
        glDepthMask(GL_FALSE);

        glScalef(BACK_RADIUS, BACK_RADIUS, BACK_RADIUS);
        glRotatef(180.0f * sinf(t / 12.0f), 0.0f, 0.0f, 1.0f);
        glRotatef(90.0f + 60.0f * sinf(t / 10.0f), 1.0f, 0.0f, 0.0f);

        if (back.list)
            glCallList(back.list);

        glDepthMask(GL_TRUE);
        glEnable(GL_LIGHTING);
    }
    glPopMatrix();
}

void fade_draw(float k)
{
    // Written this way round, the test also turns away a NaN.
    if (!(k > 0.0f))
        return;

    int w = config_get_d(CONFIG_WIDTH);
    int h = config_get_d(CONFIG_HEIGHT);

    // Colour material would leave the materials white: keep them.
    glPushAttrib(GL_LIGHTING_BIT);

    video_push_ortho();
    {
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);

        glColor4f(0.0f, 0.0f, 0.0f, k);

        glBegin(GL_QUADS);
        {
            glVertex2i(0, 0);
            glVertex2i(w, 0);
            glVertex2i(w, h);
            glVertex2i(0, h);
        }
        glEnd();

        // The attribute pop covers neither the current colour nor the depth test and texturing, so
        // they are set back by hand.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }
    video_pop_matrix();

    glPopAttrib();
}
