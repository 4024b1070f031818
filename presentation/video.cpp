#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/config.h"
#include "core/vec3.h"
#include "presentation/syswm.h"
#include "presentation/video.h"

// The size a window takes when the settings hold none or no mode works.
#define DEFAULT_WIDTH  800
#define DEFAULT_HEIGHT 600

// Everything the video module holds. video_init resets the window's part
// whole; the frame measure runs on across windows and mode changes.
static struct
{
    struct
    {
        int  grabbed;               // 1 while the window holds the pointer
        char icon_path[256];        // the window icon video_init was given
    } window;

    struct
    {
        int   fps;                  // frames per second of the last measure, 0 before
        float ms;                   // milliseconds per frame of the last measure
        int   frames;               // frames swapped since the last measure
        int   ticks;                // milliseconds counted since the last measure
        int   last;                 // SDL ticks at the previous swap
    } measure;
} video;

// Settings change only when they differ, so that an unchanged mode does
// not mark the settings file for rewriting.
static void video_store(int i, int v)
{
    if (config_get_d(i) != v)
        config_set_d(i, v);
}

// Some SDL builds open a window without the buffers asked for (sdl12-compat
// gives a visual without the requested samples): such a mode counts as
// failed, so that the fallback chain runs on them too.
static int video_has_features(int stereo, int reflection, int samples)
{
    GLboolean s = GL_FALSE;
    GLint     v = 0;

    if (stereo)
    {
        glGetBooleanv(GL_STEREO, &s);
        if (!s)
            return 0;
    }
    if (reflection)
    {
        glGetIntegerv(GL_STENCIL_BITS, &v);
        if (v < 1)
            return 0;
    }
    if (samples)
    {
        v = 0;
        glGetIntegerv(GL_SAMPLES, &v);
        if (v < samples)
            return 0;
    }
    return 1;
}

static int probe_matches(const GLubyte *p, const GLubyte *q)
{
    for (int i = 0; i < 3; i++)
        if (abs((int) p[i] - (int) q[i]) > 3)
            return 0;
    return 1;
}

// Screenshots read the frame last shown. The front buffer holds it where
// reading it works; Mesa's software renderer under X reads it back black
// but keeps the shown frame in the back buffer after a swap; sdl12-compat's
// own framebuffer holds it in its colour buffer. One probe frame of the
// clear colour (which reads back far from black) decides.
static void video_read_buffer(void)
{
    static const GLubyte want[3] = { 0, 0, 25 };
    GLubyte got[3] = { 0, 0, 0 };
    GLint   fbo = 0;

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    while (glGetError() != GL_NO_ERROR)
        ;
    if (fbo != 0)
        return;

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();

    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, got);

    if (!probe_matches(got, want))
    {
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, got);

        if (!probe_matches(got, want))
            glReadBuffer(GL_FRONT);
    }

    while (glGetError() != GL_NO_ERROR)
        ;
}

static void video_default_state(int w, int h)
{
    glViewport(0, 0, w, h);
    glClearColor(0.0f, 0.0f, 0.1f, 0.0f);

    glEnable(GL_NORMALIZE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);

    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);

    video_read_buffer();
}

// SDL keeps a GL context across mode changes, so a window that lacks a
// buffer feature keeps lacking it: only a fresh start of SDL's video brings
// a new context. The window's caption and icon are set again.
static int video_restart(void)
{
    char *title = NULL, *icon = NULL;
    char  caption[256] = "";

    SDL_WM_GetCaption(&title, &icon);
    if (title)
        snprintf(caption, sizeof caption, "%s", title);

    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == -1)
        return 0;

    if (video.window.icon_path[0])
        set_SDL_icon(video.window.icon_path);
    if (caption[0])
        SDL_WM_SetCaption(caption, caption);
    return 1;
}

int video_mode(int f, int w, int h)
{
    SDL_Surface *s;
    int tried_default = 0;

    if (w <= 0 || h <= 0)
    {
        w = DEFAULT_WIDTH;
        h = DEFAULT_HEIGHT;
    }

    for (;;)
    {
        int stereo      = config_get_d(CONFIG_STEREO);
        int reflection  = config_get_d(CONFIG_REFLECTION);
        int multisample = config_get_d(CONFIG_MULTISAMPLE);
        int vsync       = config_get_d(CONFIG_VSYNC);

        SDL_GL_SetAttribute(SDL_GL_STEREO,             stereo ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE,       reflection ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample);
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL,       vsync ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE,           5);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE,         5);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE,          5);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE,         16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER,       1);

        s = SDL_SetVideoMode(w, h, 0, SDL_OPENGL | (f ? SDL_FULLSCREEN : 0));

        if (s && video_has_features(stereo, reflection, multisample))
            break;
        if (s && !video_restart())
            return 0;

        if (stereo)
            config_set_d(CONFIG_STEREO, 0);
        else if (multisample)
            config_set_d(CONFIG_MULTISAMPLE, multisample / 2);
        else if (reflection)
            config_set_d(CONFIG_REFLECTION, 0);
        else if (!tried_default && (f || w != DEFAULT_WIDTH || h != DEFAULT_HEIGHT))
        {
            // A mode the display cannot show must not stop every later start.
            tried_default = 1;
            f = 0;
            w = DEFAULT_WIDTH;
            h = DEFAULT_HEIGHT;
        }
        else
            return 0;
    }

    video_store(CONFIG_FULLSCREEN, f);
    video_store(CONFIG_WIDTH,      s->w);
    video_store(CONFIG_HEIGHT,     s->h);

    video_default_state(s->w, s->h);

    // Start-up time is no frame time.
    video.measure.last = (int) SDL_GetTicks();
    return 1;
}

int video_init(const char *title, const char *icon)
{
    // The old window goes, and its grab with it.
    video.window = {};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == -1)
    {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 0;
    }

    snprintf(video.window.icon_path, sizeof video.window.icon_path, "%s", icon ? icon : "");
    set_SDL_icon(video.window.icon_path);

    if (!video_mode(config_get_d(CONFIG_FULLSCREEN),
                    config_get_d(CONFIG_WIDTH),
                    config_get_d(CONFIG_HEIGHT)))
    {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 0;
    }

    set_EWMH_icon(icon);
    SDL_WM_SetCaption(title, title);
    return 1;
}

void video_clear(void)
{
    if (config_get_d(CONFIG_REFLECTION))
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    else
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void video_swap(void)
{
    SDL_GL_SwapBuffers();

    auto &m = video.measure;
    int now = (int) SDL_GetTicks();

    m.ticks += now - m.last;
    m.last   = now;
    m.frames += 1;

    if (m.ticks > 1000)
    {
        long num = 1000L * m.frames;

        // Nearest whole frame rate; an exact half rounds down.
        m.fps = (int) (num / m.ticks);
        if (2 * (num % m.ticks) > m.ticks)
            m.fps += 1;
        m.ms = (float) m.ticks / (float) m.frames;

        m.ticks  = 0;
        m.frames = 0;

        if (config_get_d(CONFIG_STATS))
            printf("%4d %8.4f\n", m.fps, m.ms);
    }
}

int video_perf(void)
{
    return video.measure.fps;
}

static void window_size(float *W, float *H)
{
    int w = config_get_d(CONFIG_WIDTH);
    int h = config_get_d(CONFIG_HEIGHT);

    *W = (float) (w > 0 ? w : 1);
    *H = (float) (h > 0 ? h : 1);
}

void video_push_persp(float fov, float n, float f)
{
    float W, H;

    window_size(&W, &H);

    // A field of view of 0 or 180 degrees has no projection.
    if (fov < 1.0f)
        fov = 1.0f;
    if (fov > 179.0f)
        fov = 179.0f;

    float a = v_rad(fov * 0.5f);
    float c = cosf(a) / sinf(a);

    GLfloat M[16] = {
        c * H / W, 0, 0, 0,
        0, c, 0, 0,
        0, 0, -(f + n) / (f - n), -1,
        0, 0, -2 * f * n / (f - n), 0,
    };

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMultMatrixf(M);
    glMatrixMode(GL_MODELVIEW);
}

void video_push_ortho(void)
{
    float W, H;

    window_size(&W, &H);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, W, 0.0, H, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

void video_pop_matrix(void)
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void video_set_grab(int centre)
{
    if (centre)
    {
        // The warp itself must not reach the screens as motion.
        SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
        SDL_WarpMouse((Uint16) (config_get_d(CONFIG_WIDTH) / 2),
                      (Uint16) (config_get_d(CONFIG_HEIGHT) / 2));
        SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
    }

    SDL_WM_GrabInput(SDL_GRAB_ON);
    SDL_ShowCursor(SDL_DISABLE);
    video.window.grabbed = 1;
}

void video_clr_grab(void)
{
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    SDL_ShowCursor(SDL_ENABLE);
    video.window.grabbed = 0;
}

int video_get_grab(void)
{
    return video.window.grabbed;
}

int check_extension(const char *name)
{
    const char *ext = (const char *) glGetString(GL_EXTENSIONS);
    size_t      n;

    if (ext == NULL || name == NULL || (n = strlen(name)) == 0)
        return 0;

    for (const char *p = ext; (p = strstr(p, name)); p += n)
        if ((p == ext || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
            return 1;
    return 0;
}
