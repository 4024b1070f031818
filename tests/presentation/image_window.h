#ifndef IMAGE_WINDOW_H
#define IMAGE_WINDOW_H

// A real window with a GL context for the image, video and state tests
// (tests/run.sh provides the X server). Settings start from their defaults
// without multisampling; the GL error flag left by set-up is cleared.

#include <dlfcn.h>

#include <SDL.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include "core/config.h"
#include "presentation/video.h"

static inline void gl_clear_errors(void)
{
    while (glGetError() != GL_NO_ERROR)
        ;
}

// SDL unloads the GL driver when video stops; the leak checker then cannot
// name the driver's own allocations, so keep the driver in memory.
static inline void gl_keep_driver_loaded(void)
{
    const char *libs[] = { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" };

    for (const char *lib : libs)
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}

static inline bool image_window_open(int w, int h)
{
    gl_keep_driver_loaded();
    config_init();
    config_set_d(CONFIG_MULTISAMPLE, 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    if (!video_mode(0, w, h))
        return false;
    gl_clear_errors();
    return true;
}

static inline void image_window_close(void)
{
    SDL_Quit();
}

#endif
