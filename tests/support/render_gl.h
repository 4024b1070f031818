#ifndef RENDER_GL_H
#define RENDER_GL_H

// Fixtures for tests of the level renderer and the scene objects: a real
// window with the game's default GL state, a description of how the GL
// state differs from the default material state, pixel reads, and small
// level files built from readable descriptions into a scratch directory.

#include <string>
#include <utility>
#include <vector>

#include "core/solid.h"
#include "support/level_build.h"

// SDL unloads the window system's and GL's libraries when its video stops,
// and the leak checker then cannot name or pass over what they allocated:
// this keeps them loaded for the rest of the process. Every program that
// links these fixtures does it at its start; calling it again does nothing.
void gl_keep_driver_loaded(void);

// Starts the file system with a fresh scratch directory as write directory
// and first search path, then data_dir (may be null), the settings, and a
// window of w x h pixels. 1 on success.
int render_open(int w, int h, const char *data_dir);

// Host path of the scratch directory, the case's own (scratch.h).
const std::string &render_scratch(void);

// Empty when the default material state holds, else one line per
// difference. Also checks the lighting, depth writes and depth test that
// every pass must give back, and that GL reported no error.
std::string render_state_diff(void);

// Points pixel reads at the frame being drawn. That is the back buffer of
// the window, except under sdl12-compat's defaults, where the program draws
// into a framebuffer object of sdl12-compat's: its one colour buffer is
// read already, and naming GL_BACK there is an error.
void render_read_drawn(void);

// RGB of one pixel of the frame being drawn, 0 to 255 each.
struct render_rgb { int r, g, b; };
render_rgb render_pixel(int x, int y);

// A level under construction, in the shared level builder. Materials made
// with render_mtrl are flat: no diffuse, ambient or specular reflectance, so
// that a lit triangle shows exactly its emission. Each body's triangles go
// in body_geoms.
typedef level_build render_level;

int  render_mtrl(render_level &L, float r, float g, float b, float a, int fl,
                 const char *tex = "");
int  render_body(render_level &L);
void render_quad(render_level &L, int body, int mi, const float (*p)[3], const float *n);

// A quad in the plane y = h from (x0, z0) to (x1, z1), facing up.
void render_floor(render_level &L, int body, int mi, float x0, float z0,
                  float x1, float z1, float h);

// A billboard of constant size w x h.
sol_billboard &render_bill(render_level &L, int mi, float w, float h);

// Writes an RGBA picture (bottom row first) as a PNG file of the scratch
// directory; 1 on success.
int render_store_png(const char *name, int w, int h, const std::vector<unsigned char> &rgba);

// The same for an RGB picture as a JPEG file.
int render_store_jpg(const char *name, int w, int h, const std::vector<unsigned char> &rgb);

// Writes the level to name in the scratch directory; 1 on success.
int render_store(const render_level &L, const char *name);

// Counts of what a display list or a drawing call emits, by feedback: the
// polygons and the vertices with their window positions.
struct render_feedback
{
    int polygons;
    std::vector<std::vector<float>> vertices;   // x, y, z per vertex
};

void            render_feedback_begin(std::vector<float> &buf);
int             render_feedback_end(void);
render_feedback render_feedback_parse(const std::vector<float> &buf, int n);

// Feedback of whatever draw() emits, with culling off.
template <class F>
render_feedback render_capture(F draw)
{
    std::vector<float> buf(1 << 20);

    render_feedback_begin(buf);
    draw();
    return render_feedback_parse(buf, render_feedback_end());
}

#endif
