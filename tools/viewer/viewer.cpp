// tiltorama-viewer: draws one level as the game shows it at rest, with its
// items, beams, particles, shadow and ball, and writes the frame as PNG.
//
//   tiltorama-viewer [options] LEVEL OUT.png
//     --data DIR      data directory (default: the build's data)
//     --size WxH      picture size (default 800x600)
//     --time T        animation time in seconds (default 0)
//     --eye X,Y,Z     camera position     } default: the level's first
//     --at X,Y,Z      point looked at     } view point, else an overview
//     --ball NAME     ball model, as the ball_file setting
//     --grad IMAGE    background image when the level names none
//     --no-reflection, --no-shadow, --no-background
//
// LEVEL is a host file, or a name inside the data directory.

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/image.h"
#include "presentation/video.h"
#include "viewer_scene.h"

static int usage(void)
{
    fprintf(stderr,
            "Usage: tiltorama-viewer [--data DIR] [--size WxH] [--time T]\n"
            "       [--eye X,Y,Z] [--at X,Y,Z] [--ball NAME] [--grad IMAGE]\n"
            "       [--no-reflection] [--no-shadow] [--no-background] LEVEL OUT.png\n");
    return 1;
}

static int parse_vec(const char *s, float *v)
{
    return s && sscanf(s, "%f,%f,%f", v, v + 1, v + 2) == 3;
}

int main(int argc, char *argv[])
{
    std::string data = VIEWER_DATA_DIR;
    const char *level = NULL, *out = NULL, *ball = NULL, *grad = NULL;
    int w = 800, h = 600;
    int reflection = 1, shadow = 1, background = 1;
    int has_eye = 0, has_at = 0;
    float eye[3], at[3], t = 0.0f;

    for (int i = 1; i < argc; i++)
    {
        const char *a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : NULL;

        if      (!strcmp(a, "--data") && v)  { data = v; i++; }
        else if (!strcmp(a, "--size") && v)  { if (sscanf(v, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return usage(); i++; }
        else if (!strcmp(a, "--time") && v)  { t = (float) atof(v); i++; }
        else if (!strcmp(a, "--eye"))        { if (!parse_vec(v, eye)) return usage(); has_eye = 1; i++; }
        else if (!strcmp(a, "--at"))         { if (!parse_vec(v, at))  return usage(); has_at  = 1; i++; }
        else if (!strcmp(a, "--ball") && v)  { ball = v; i++; }
        else if (!strcmp(a, "--grad") && v)  { grad = v; i++; }
        else if (!strcmp(a, "--no-reflection")) reflection = 0;
        else if (!strcmp(a, "--no-shadow"))     shadow = 0;
        else if (!strcmp(a, "--no-background")) background = 0;
        else if (a[0] == '-')   return usage();
        else if (!level)        level = a;
        else if (!out)          out = a;
        else                    return usage();
    }
    if (!level || !out)
        return usage();

    namespace fsys = std::filesystem;
    std::error_code ec;

    fsys::path out_path = fsys::absolute(out, ec);
    std::string level_name = level;

    if (!fs_init(argv[0]))
    {
        fprintf(stderr, "Failure to initialize virtual file system: %s\n", fs_error());
        return 1;
    }

    // A host file is opened from its own folder, after the data.
    if (fsys::is_regular_file(level, ec))
    {
        fsys::path p = fsys::absolute(level, ec);
        fs_add_path(p.parent_path().c_str());
        level_name = p.filename().string();
    }
    fs_add_path(data.c_str());

    if (!fs_set_write_dir(out_path.parent_path().c_str()))
    {
        fprintf(stderr, "Cannot write into '%s'\n", out_path.parent_path().c_str());
        return 1;
    }

    config_init();
    config_set_d(CONFIG_REFLECTION, reflection);
    config_set_d(CONFIG_SHADOW, shadow);
    config_set_d(CONFIG_BACKGROUND, background);
    config_set_d(CONFIG_MULTISAMPLE, 0);
    if (ball)
        config_set_s(CONFIG_BALL_FILE, ball);

    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !video_mode(0, w, h))
    {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("tiltorama-viewer", "tiltorama-viewer");

    viewer_objects_init();

    viewer_scene scene;
    int status = 0;

    if (!viewer_load(&scene, level_name.c_str(), grad))
    {
        fprintf(stderr, "Failure to load level file '%s'\n", level);
        status = 1;
    }
    else
    {
        if (has_eye) memcpy(scene.eye, eye, sizeof (eye));
        if (has_at)  memcpy(scene.at,  at,  sizeof (at));

        viewer_draw(&scene, t);
        video_swap();

        if (!image_snap(out_path.filename().c_str()))
        {
            fprintf(stderr, "Cannot write '%s'\n", out);
            status = 1;
        }
        viewer_free(&scene);
    }

    viewer_objects_free();
    fs_quit();

    // No SDL_Quit: it unloads the GL driver, whose own allocations would
    // then be reported as leaks of unknown origin. The process ends here.
    return status;
}
