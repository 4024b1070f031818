#ifndef IMAGE_WINDOW_H
#define IMAGE_WINDOW_H

// A real window with a GL context for the image, video and state tests
// (tests/run.sh provides the X server). Settings start from their defaults
// without multisampling; the GL error flag left by set-up is cleared.

#include <SDL.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include "core/config.h"
#include "presentation/video.h"
#include "support/render_gl.h"

static inline void gl_clear_errors(void)
{
    while (glGetError() != GL_NO_ERROR)
        ;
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
