/*
 * Opens a real window over a scratch file system, writes small levels and pictures there, and
 * reads back what GL drew as pixels, state differences or feedback values. A successful
 * render_open comes first: it sets the scratch path the picture writers use and makes the context
 * the GL queries need. The level helpers append to a render_level and hand out indices, so a
 * material and a body come before the quad that names them. render_store then completes a copy of
 * the level and writes it.
 */
#include "support/render_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>
#include <SDL.h>
#include <png.h>
#include <jpeglib.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/solid_gl.h"
#include "presentation/video.h"
#include "support/scratch.h"

static std::string scratch;

const std::string &render_scratch(void)
{
    return scratch;
}

// Held from the start of the process, so that its reports stay readable
// when the cases of one process open windows of their own.
void gl_keep_driver_loaded(void)
{
    static const char *const libs[] = {
        "libX11.so.6", "libXext.so.6", "libXrandr.so.2", "libXi.so.6", "libXcursor.so.1",
        "libXfixes.so.3", "libXrender.so.1", "libXss.so.1", "libXxf86vm.so.1",
        "libGL.so.1", "libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
    };
    static bool pinned;

    if (!pinned)
    {
        pinned = true;
        // RTLD_NODELETE keeps a library mapped after its last dlclose. A name this machine lacks
        // makes dlopen return null, which is ignored.
        for (const char *lib : libs)
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    }
}

// The comma expression makes the call while the program's statics are initialised. The function's
// own flag is zero before that, so a call from another file's initialiser works too.
static const bool render_pinned = (gl_keep_driver_loaded(), true);

int render_open(int w, int h, const char *data_dir)
{
    (void) render_pinned;

    if ((scratch = scratch_fs_open()).empty())
        return 0;
    if (data_dir)
        fs_add_path(data_dir);

    config_init();

    // A new context for every case: no list, texture or state of an earlier
    // case may survive into this one.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 0;
    if (!video_mode(0, w, h))
        return 0;

    // Video set-up may leave an error flag behind.
    while (glGetError() != GL_NO_ERROR)
        ;
    return 1;
}

static void diff_colour(std::string &out, GLenum face, GLenum pname,
                        const char *name, const float *want, int n)
{
    // GL_SHININESS fills just the first value, yet the report prints four; the zeros stand in for
    // the rest.
    float got[4] = { 0, 0, 0, 0 };

    glGetMaterialfv(face, pname, got);

    // The tolerance is about half a step of an 8-bit channel. The first component beyond it
    // reports the whole property once, with the values found.
    for (int i = 0; i < n; i++)
        if (fabsf(got[i] - want[i]) > 1.0f / 512)
        {
            char line[160];
            snprintf(line, sizeof (line), "%s %s: (%g %g %g %g)\n",
                     face == GL_FRONT ? "front" : "back", name,
                     got[0], got[1], got[2], got[3]);
            out += line;
            return;
        }
}

// The text tells the state found, not the one wanted: culling wanted as 1 but disabled gives "face
// culling off".
static void diff_flag(std::string &out, GLenum cap, int want, const char *name)
{
    if ((glIsEnabled(cap) ? 1 : 0) != want)
        out += std::string(name) + (want ? " off\n" : " on\n");
}

// Serves boolean state such as the depth write mask as well, since glGetIntegerv turns it into 0
// or 1.
static void diff_int(std::string &out, GLenum pname, int want, const char *name)
{
    GLint got = 0;

    glGetIntegerv(pname, &got);
    if (got != want)
        out += std::string(name) + " " + std::to_string(got) + "\n";
}

std::string render_state_diff(void)
{
    std::string out;

    for (GLenum face : { GL_FRONT, GL_BACK })
    {
        diff_colour(out, face, GL_AMBIENT,   "ambient",   default_mtrl.a, 4);
        diff_colour(out, face, GL_DIFFUSE,   "diffuse",   default_mtrl.d, 4);
        diff_colour(out, face, GL_SPECULAR,  "specular",  default_mtrl.s, 4);
        diff_colour(out, face, GL_EMISSION,  "emission",  default_mtrl.e, 4);
        diff_colour(out, face, GL_SHININESS, "shininess", default_mtrl.h, 1);
    }

    diff_int(out, GL_TEXTURE_BINDING_2D, 0, "texture bound");
    diff_flag(out, GL_TEXTURE_GEN_S, 0, "texture generation s");
    diff_flag(out, GL_TEXTURE_GEN_T, 0, "texture generation t");
    diff_int(out, GL_BLEND_SRC, GL_SRC_ALPHA, "blend source");
    diff_int(out, GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA, "blend destination");
    diff_flag(out, GL_CULL_FACE, 1, "face culling");
    diff_int(out, GL_CULL_FACE_MODE, GL_BACK, "culled face");
    diff_int(out, GL_LIGHT_MODEL_TWO_SIDE, 0, "two-sided lighting");
    diff_flag(out, GL_POLYGON_OFFSET_FILL, 0, "polygon offset");

    diff_flag(out, GL_LIGHTING, 1, "lighting");
    diff_flag(out, GL_DEPTH_TEST, 1, "depth test");
    diff_flag(out, GL_TEXTURE_2D, 1, "texturing");
    diff_flag(out, GL_COLOR_MATERIAL, 0, "colour material");
    diff_flag(out, GL_ALPHA_TEST, 0, "alpha test");
    diff_int(out, GL_DEPTH_WRITEMASK, 1, "depth writes");
    diff_int(out, GL_MATRIX_MODE, GL_MODELVIEW, "matrix mode");
    // A matrix stack at rest has depth 1, so a push without its pop shows as 2; the attribute
    // stack rests at 0.
    diff_int(out, GL_MODELVIEW_STACK_DEPTH, 1, "model-view stack depth");
    diff_int(out, GL_TEXTURE_STACK_DEPTH, 1, "texture stack depth");
    diff_int(out, GL_ATTRIB_STACK_DEPTH, 0, "attribute stack depth");

    GLenum e = glGetError();
    if (e != GL_NO_ERROR)
        out += "GL error " + std::to_string(e) + "\n";

    return out;
}

void render_read_drawn(void)
{
    GLint fbo = 0;

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    if (fbo == 0)
        glReadBuffer(GL_BACK);
}

// y counts from the bottom, as GL does, so (0, 0) is the lower left pixel.
render_rgb render_pixel(int x, int y)
{
    unsigned char p[4] = { 0, 0, 0, 0 };

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    render_read_drawn();
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return render_rgb{ p[0], p[1], p[2] };
}

int render_mtrl(render_level &L, float r, float g, float b, float a, int fl, const char *tex)
{
    sol_mtrl m;

    memset(&m, 0, sizeof (m));
    // GL takes the alpha of a lit vertex from the diffuse colour, so a goes here while r, g and b
    // go to the emission.
    m.d[3] = a;
    m.a[3] = 1.0f;
    m.s[3] = 1.0f;
    m.e[0] = r; m.e[1] = g; m.e[2] = b; m.e[3] = 1.0f;
    m.fl = fl;
    strncpy(m.f, tex, PATHMAX - 1);

    L.mv.push_back(m);
    return (int) L.mv.size() - 1;
}

int render_body(render_level &L)
{
    sol_body b;

    memset(&b, 0, sizeof (b));
    b.pi = -1;
    L.bv.push_back(b);
    // Keeps body_geoms in step with bv, because level_build_make pairs the two by index.
    L.body_geoms.emplace_back();
    return (int) L.bv.size() - 1;
}

// The corners run around the quad, and body must come from render_body, as it indexes body_geoms
// unchecked. Indices start at the current vector sizes: the second quad of a fresh level uses
// vertices 4 to 7 and side 1.
void render_quad(render_level &L, int body, int mi, const float (*p)[3], const float *n)
{
    static const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };

    int v0 = (int) L.vv.size();
    int t0 = (int) L.tv.size();
    int s0 = (int) L.sv.size();

    for (int i = 0; i < 4; i++)
    {
        sol_vert v = { { p[i][0], p[i][1], p[i][2] } };
        sol_texc t = { { uv[i][0], uv[i][1] } };
        L.vv.push_back(v);
        L.tv.push_back(t);
    }
    sol_side s = { { n[0], n[1], n[2] }, 0.0f };
    L.sv.push_back(s);

    const int tri[2][3] = { { 0, 1, 2 }, { 0, 2, 3 } };

    for (const auto &c : tri)
    {
        // The material comes first, then texture coordinate, side and vertex for each corner; all
        // three corners share the one side, so the quad is flat shaded by n.
        sol_geom g = {
            mi,
            t0 + c[0], s0, v0 + c[0],
            t0 + c[1], s0, v0 + c[1],
            t0 + c[2], s0, v0 + c[2],
        };
        L.gv.push_back(g);
        L.body_geoms[body].push_back((int) L.gv.size() - 1);
    }
}

// Expects x0 < x1 and z0 < z1; swapping one pair reverses the winding while the normal still
// points up.
void render_floor(render_level &L, int body, int mi, float x0, float z0,
                  float x1, float z1, float h)
{
    // Counter-clockwise seen from above.
    const float p[4][3] = {
        { x0, h, z1 }, { x1, h, z1 }, { x1, h, z0 }, { x0, h, z0 },
    };
    const float n[3] = { 0.0f, 1.0f, 0.0f };

    render_quad(L, body, mi, p, n);
}

// The reference points into L.rv, so use it before another billboard is added, which may move the
// array.
sol_billboard &render_bill(render_level &L, int mi, float w, float h)
{
    sol_billboard r;

    memset(&r, 0, sizeof (r));
    r.mi = mi;
    r.w[0] = w;
    r.h[0] = h;
    L.rv.push_back(r);
    return L.rv.back();
}

int render_store(const render_level &L, const char *name)
{
    // The additions below go into a copy, so the caller can go on building L and store it again.
    render_level M = L;

    // Every body needs a tree root: one empty node on the first side.
    if (M.sv.empty())
        M.sv.push_back(sol_side{ { 0.0f, 1.0f, 0.0f }, 0.0f });
    M.nv.assign(1, sol_node{ 0, -1, -1, 0, 0 });

    if (!M.xv.empty() && M.pv.empty())
        M.pv.push_back(sol_path{ { 0.0f, 0.0f, 0.0f }, 1.0f, 0, 0, 0 });

    for (sol_body &b : M.bv)
        b.ni = 0;

    return level_build_store(M, name);
}

static std::vector<float> *feedback_buf;

// GL keeps the buffer's address, so buf must not be resized or destroyed before
// render_feedback_end. Culling is off so that triangles facing away are counted too.
void render_feedback_begin(std::vector<float> &buf)
{
    feedback_buf = &buf;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glFeedbackBuffer((GLsizei) buf.size(), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
}

int render_feedback_end(void)
{
    // Gives the number of values written, or a negative number if the buffer overflowed, which
    // render_feedback_parse turns into an empty result.
    int n = glRenderMode(GL_RENDER);
    glPopAttrib();
    return n;
}

// Relies on the GL_3D layout of three values per vertex. A triangle takes 11 values: token, count
// 3 and nine coordinates. Clipping can raise the count. An unknown token ends the walk, since its
// length is unknown.
render_feedback render_feedback_parse(const std::vector<float> &buf, int n)
{
    render_feedback out = { 0, {} };

    for (int i = 0; i < n; )
    {
        int token = (int) buf[i++];

        if (token == GL_POLYGON_TOKEN)
        {
            int k = (int) buf[i++];
            out.polygons++;
            for (int j = 0; j < k; j++, i += 3)
                out.vertices.push_back({ buf[i], buf[i + 1], buf[i + 2] });
        }
        else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                 token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN)
            i += 3;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            i += 6;
        else if (token == GL_PASS_THROUGH_TOKEN)
            i += 1;
        else
            break;
    }
    return out;
}

int render_store_png(const char *name, int w, int h, const std::vector<unsigned char> &rgba)
{
    std::string path = scratch + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");

    if (!fp)
        return 0;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png ? png_create_info_struct(png) : NULL;

    // libpng reports an error by jumping back here, so one branch cleans up for every later png
    // call.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        fclose(fp);
        return 0;
    }

    png_init_io(png, fp);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first and rgba holds the bottom row first: with w 3 and h 2, the row
    // at byte 12 goes out before the one at 0.
    for (int i = h - 1; i >= 0; i--)
        png_write_row(png, (png_const_bytep) rgba.data() + (size_t) i * w * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    // Buffered bytes may reach the disk only at the close, so its result decides success.
    return fclose(fp) == 0;
}

int render_store_jpg(const char *name, int w, int h, const std::vector<unsigned char> &rgb)
{
    std::string path = scratch + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");

    if (!fp)
        return 0;

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;

    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, fp);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and set a quality of their own, so this call stands
    // between the two.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int i = h - 1; i >= 0; i--)
    {
        JSAMPROW row = (JSAMPROW) rgb.data() + (size_t) i * w * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    return fclose(fp) == 0;
}
