/*
 * Turns pixel buffers into GL textures and SDL surfaces, and the frame buffer into a PNG. Picture
 * files and rendered text both end in make_texture, which shrinks them where needed and uploads
 * them. Buffers made on the way are freed before the public function returns, except the pixels
 * that load_surface leaves behind its surface. Pixels have 1 to 4 bytes: grey, grey with alpha,
 * RGB and RGBA.
 */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <png.h>

#include "core/config.h"
#include "core/fs.h"
#include "core/fs_png.h"
#include "presentation/base_image.h"
#include "presentation/image.h"

// Channel masks that lay out pixels as bytes R, G, B, A in memory on any
// host, for surfaces of 3 and 4 bytes per pixel.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
static const Uint32 RMASK4 = 0xFF000000, GMASK4 = 0x00FF0000,
                    BMASK4 = 0x0000FF00, AMASK4 = 0x000000FF;
static const Uint32 RMASK3 = 0xFF0000, GMASK3 = 0x00FF00, BMASK3 = 0x0000FF;
#else
static const Uint32 RMASK4 = 0x000000FF, GMASK4 = 0x0000FF00,
                    BMASK4 = 0x00FF0000, AMASK4 = 0xFF000000;
static const Uint32 RMASK3 = 0x0000FF, GMASK3 = 0x00FF00, BMASK3 = 0xFF0000;
#endif

static GLenum image_format(int b)
{
    switch (b)
    {
    case 1:  return GL_LUMINANCE;
    case 2:  return GL_LUMINANCE_ALPHA;
    case 3:  return GL_RGB;
    default: return GL_RGBA;
    }
}

// The new texture is still bound on return, so that a caller such as sol_load_gl can change its
// wrap mode at once. The pixels at p stay the caller's.
GLuint make_texture(const void *p, int w, int h, int b)
{
    GLint  max = 0;
    GLuint o   = 0;
    int    n   = config_get_d(CONFIG_TEXTURES);
    int    W   = w;
    int    H   = h;
    void  *q   = NULL;

    if (n < 1)
        n = 1;

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    // Doubles n until both sides fit: with a limit of 2048 and n 1, a picture 5000 wide goes to 2
    // (2500, still too wide) and then to 4 (1250). A limit still 0 after the query is ignored, as
    // it would shrink the picture to nothing.
    if (max > 0)
        while (w / n > max || h / n > max)
            n *= 2;

    if (n > 1 && (q = image_scale(p, w, h, b, &W, &H, n)) == NULL)
    {
        // Without a shrunk copy the pixels at p are uploaded, so the size must be theirs again.
        W = w;
        H = h;
    }

    glGenTextures(1, &o);
    glBindTexture(GL_TEXTURE_2D, o);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    // Our rows have no gaps; GL's default would skew rows of odd bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    GLenum f = image_format(b);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint) f, W, H, 0, f, GL_UNSIGNED_BYTE, q ? q : p);

    free(q);
    return o;
}

GLuint make_image_from_file(const char *path)
{
    void  *p;
    int    w, h, b;
    GLuint o = 0;

    if ((p = image_load(path, &w, &h, &b)))
    {
        o = make_texture(p, w, h, b);
        free(p);
    }
    return o;
}

static void store_sizes(int *W, int *H, int *w, int *h, int TW, int TH, int tw, int th)
{
    if (W) *W = TW;
    if (H) *H = TH;
    if (w) *w = tw;
    if (h) *h = th;
}

// The pixels of a surface as one block of rows without gaps, or null.
static void *surface_pixels(SDL_Surface *s, int b, int *copied)
{
    size_t row = (size_t) s->w * b;
    unsigned char *p;

    *copied = 0;
    // A surface may pad its rows: 5 pixels of 3 bytes take 15 bytes, but the pitch may be 16. Only
    // then is a copy made, and copied tells the caller to free it; otherwise the block belongs to
    // the surface.
    if (s->pitch == (int) row)
        return s->pixels;

    if (!(p = (unsigned char *) malloc(row * (size_t) s->h)))
        return NULL;
    for (int r = 0; r < s->h; r++)
        memcpy(p + row * r, (unsigned char *) s->pixels + (size_t) s->pitch * r, row);
    *copied = 1;
    return p;
}

// W and H receive the size of the block handed to make_texture, before any shrinking there; w and
// h that of the rendered text. Each may be null. All are zeroed for empty input, and left alone
// when rendering or the pixel copy fails.
GLuint make_image_from_font(int *W, int *H, int *w, int *h,
                            const char *text, TTF_Font *font)
{
    SDL_Color    fg = { 0xFF, 0xFF, 0xFF, 0 };
    SDL_Surface *orig, *src, *fmt;
    GLuint       o = 0;

    // SDL_ttf crashes on a missing font and fails on empty text.
    if (text == NULL || text[0] == 0 || font == NULL)
    {
        store_sizes(W, H, w, h, 0, 0, 0, 0);
        return 0;
    }

    if (!(orig = TTF_RenderUTF8_Blended(font, text, fg)))
        return 0;

    src = NULL;
    // The 1 x 1 surface only carries the wanted channel order for SDL_ConvertSurface. If either
    // step fails, the text is used as SDL_ttf rendered it.
    if ((fmt = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, orig->format->BitsPerPixel,
                                    RMASK4, GMASK4, BMASK4, AMASK4)))
    {
        src = SDL_ConvertSurface(orig, fmt->format, orig->flags);
        SDL_FreeSurface(fmt);
    }
    if (src)
        SDL_FreeSurface(orig);
    else
    {
        fprintf(stderr, "Failed to convert SDL_ttf surface: %s\n", SDL_GetError());
        src = orig;
    }

    int   b = src->format->BytesPerPixel;
    int   copied, TW, TH;
    void *pixels = surface_pixels(src, b, &copied);
    void *p = pixels ? image_next2(pixels, src->w, src->h, b, &TW, &TH) : NULL;

    if (copied)
        free(pixels);

    if (p)
    {
        store_sizes(W, H, w, h, TW, TH, src->w, src->h);
        image_white(p, TW, TH, b);
        o = make_texture(p, TW, TH, b);
        free(p);
    }
    SDL_FreeSurface(src);
    return o;
}

SDL_Surface *load_surface(const char *path)
{
    void *p, *q;
    int   w, h, b;

    if (!(p = image_load(path, &w, &h, &b)))
        return NULL;

    // An SDL surface of one or two bytes per pixel would be read as a
    // palette: grey pictures become RGBA.
    if (b < 3)
    {
        unsigned char *s = (unsigned char *) p;
        unsigned char *d = (unsigned char *) malloc((size_t) w * h * 4);

        if (d == NULL)
        {
            free(p);
            return NULL;
        }
        for (size_t i = 0; i < (size_t) w * h; i++)
        {
            // A grey pixel with alpha (80, 200) becomes (80, 80, 80, 200); one without gets alpha
            // 255.
            d[i * 4 + 0] = d[i * 4 + 1] = d[i * 4 + 2] = s[i * b];
            d[i * 4 + 3] = b == 2 ? s[i * b + 1] : 0xFF;
        }
        free(p);
        p = d;
        b = 4;
    }

    q = image_flip(p, w, h, b, 0, 1);
    free(p);
    if (q == NULL)
        return NULL;

    SDL_Surface *s = b == 4
        ? SDL_CreateRGBSurfaceFrom(q, w, h, 32, w * 4, RMASK4, GMASK4, BMASK4, AMASK4)
        : SDL_CreateRGBSurfaceFrom(q, w, h, 24, w * 3, RMASK3, GMASK3, BMASK3, 0);

    // SDL keeps a pointer to q instead of copying it, so q is freed here only when no surface took
    // it.
    if (s == NULL)
        free(q);
    return s;
}

int image_snap(const char *path)
{
    int         w = config_get_d(CONFIG_WIDTH);
    int         h = config_get_d(CONFIG_HEIGHT);
    fs_file     fh;
    png_structp png  = NULL;
    png_infop   info = NULL;

    // Both pointers change between setjmp and a possible longjmp; without volatile their values in
    // the error branch would be indeterminate.
    png_bytep *volatile rows = NULL;
    GLubyte   *volatile p = NULL;

    // Written beside its name and renamed once whole: a full disk leaves no
    // broken picture.
    if (w <= 0 || h <= 0 || !(fh = fs_open_temp(path)))
        return 0;

    if (!(png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL)) ||
        !(info = png_create_info_struct(png)))
    {
        png_destroy_write_struct(png ? &png : NULL, NULL);
        fs_close(fh);
        return 0;
    }

    // A libpng error, or the png_error call for lack of memory, lands here. Buffers not yet
    // allocated are null, which free accepts, and the file is closed without fs_commit.
    if (setjmp(png_jmpbuf(png)))
    {
        free(rows);
        free(p);
        png_destroy_write_struct(&png, &info);
        fs_close(fh);
        return 0;
    }

    png_set_write_fn(png, fh, fs_png_write, fs_png_flush);
    png_set_IHDR(png, info, (png_uint_32) w, (png_uint_32) h, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    if (!(p = (GLubyte *) malloc((size_t) w * h * 3)) ||
        !(rows = (png_bytep *) malloc(sizeof (png_bytep) * (size_t) h)))
        png_error(png, "Out of memory");

    // The frame comes bottom row first: the PNG's first row is the last.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack alignment of 1 a row takes exactly w * 3 bytes, as allocated. GL's default of 4
    // would pad a row of 1366 pixels from 4098 to 4100 bytes and write past the end of p.
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, p);

    // Only the row pointers are reversed: with h 3, the rows read as 0, 1, 2 become PNG rows 2, 1,
    // 0.
    for (int i = 0; i < h; i++)
        rows[h - 1 - i] = p + (size_t) i * w * 3;

    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, NULL);

    free(rows);
    free(p);
    png_destroy_write_struct(&png, &info);
    return fs_commit(fh) ? 1 : 0;
}
