#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <png.h>
#include <jpeglib.h>

#include "core/fs.h"
#include "core/fs_jpg.h"
#include "core/fs_png.h"
#include "presentation/base_image.h"

// Pictures come from untrusted files: a header may claim any size. No
// buffer larger than the biggest texture GL can hold (16384 squared RGBA)
// is made, so a forged size fails cleanly instead of exhausting memory.
#define IMAGE_MAX_BYTES ((size_t) 16384 * 16384 * 4)

// The byte size of a w x h x b buffer, or 0 when it is empty or too large.
static size_t image_bytes(long w, long h, long b)
{
    if (w <= 0 || h <= 0 || b <= 0)
        return 0;
    if ((size_t) w > IMAGE_MAX_BYTES / (size_t) h / (size_t) b)
        return 0;
    return (size_t) w * (size_t) h * (size_t) b;
}

static void image_store(int *w, int *h, int *b, int W, int H, int B)
{
    if (w) *w = W;
    if (h) *h = H;
    if (b) *b = B;
}

void *image_load(const char *path, int *w, int *h, int *b)
{
    size_t n;
    const char *ext;

    if (path == NULL || (n = strlen(path)) < 4)
        return NULL;
    ext = path + n - 4;

    if (strcmp(ext, ".png") == 0 || strcmp(ext, ".PNG") == 0)
        return image_load_png(path, w, h, b);
    if (strcmp(ext, ".jpg") == 0 || strcmp(ext, ".JPG") == 0)
        return image_load_jpg(path, w, h, b);
    return NULL;
}

void *image_load_png(const char *path, int *w, int *h, int *b)
{
    fs_file     fh;
    png_structp png  = NULL;
    png_infop   info = NULL;

    // Changed after setjmp, so kept in memory for the error return.
    png_bytep *volatile rows = NULL;
    unsigned char *volatile p = NULL;

    if (!(fh = fs_open(path, "r")))
        return NULL;

    if (!(png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL)) ||
        !(info = png_create_info_struct(png)))
    {
        png_destroy_read_struct(png ? &png : NULL, NULL, NULL);
        fs_close(fh);
        return NULL;
    }

    if (setjmp(png_jmpbuf(png)))
    {
        png_free(png, rows);
        free(p);
        png_destroy_read_struct(&png, &info, NULL);
        fs_close(fh);
        return NULL;
    }

    png_set_read_fn(png, fh, fs_png_read);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    {
        int W = (int) png_get_image_width(png, info);
        int H = (int) png_get_image_height(png, info);
        int B = 0;

        switch (png_get_color_type(png, info))
        {
        case PNG_COLOR_TYPE_GRAY:       B = 1; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: B = 2; break;
        case PNG_COLOR_TYPE_RGB:        B = 3; break;
        case PNG_COLOR_TYPE_RGB_ALPHA:  B = 4; break;
        default: png_error(png, "Unsupported PNG color type");
        }

        size_t bytes = image_bytes(W, H, B);

        // libpng writes rowbytes per row: it must be exactly our row.
        if (bytes == 0 || png_get_rowbytes(png, info) != (size_t) W * B)
            png_error(png, "Unsupported PNG size");

        rows = (png_bytep *) png_malloc(png, sizeof (png_bytep) * (size_t) H);

        if (!(p = (unsigned char *) malloc(bytes)))
            png_error(png, "Out of memory");

        // The first PNG row is the top of the picture: it goes last.
        for (int i = 0; i < H; i++)
            rows[i] = p + (size_t) (H - 1 - i) * (size_t) W * B;

        png_read_image(png, rows);
        png_read_end(png, NULL);

        image_store(w, h, b, W, H, B);
    }

    png_free(png, rows);
    png_destroy_read_struct(&png, &info, NULL);
    fs_close(fh);
    return p;
}

// A picture that cannot be decoded is left out like a broken PNG, after
// libjpeg's own message: one damaged file in the user directory must not
// end the game and lose the unsaved settings and the replay in progress.
struct jpg_error
{
    jpeg_error_mgr pub;
    jmp_buf        jump;
};

static void jpg_error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(((jpg_error *) cinfo->err)->jump, 1);
}

void *image_load_jpg(const char *path, int *w, int *h, int *b)
{
    jpeg_decompress_struct cinfo;
    jpg_error              jerr;
    fs_file                fh;

    unsigned char *volatile p = NULL;

    if (!(fh = fs_open(path, "r")))
        return NULL;

    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = jpg_error_exit;

    if (setjmp(jerr.jump))
    {
        free(p);
        jpeg_destroy_decompress(&cinfo);
        fs_close(fh);
        return NULL;
    }

    jpeg_create_decompress(&cinfo);
    fs_jpg_src(&cinfo, fh);
    jpeg_read_header(&cinfo, TRUE);

    // A progressive picture is gathered whole inside jpeg_start_decompress,
    // in memory for every pixel its header claims: refuse a forged size
    // before libjpeg allocates and clears it.
    if (image_bytes(cinfo.image_width, cinfo.image_height, cinfo.num_components) == 0)
    {
        jpeg_destroy_decompress(&cinfo);
        fs_close(fh);
        return NULL;
    }

    jpeg_start_decompress(&cinfo);

    {
        int    W = (int) cinfo.output_width;
        int    H = (int) cinfo.output_height;
        int    B = cinfo.output_components;
        size_t bytes = image_bytes(W, H, B);

        if (bytes == 0 || !(p = (unsigned char *) malloc(bytes)))
        {
            jpeg_destroy_decompress(&cinfo);
            fs_close(fh);
            return NULL;
        }

        // The top line of the picture goes last.
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW row = p + (size_t) (H - 1 - (int) cinfo.output_scanline) * W * B;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }

        image_store(w, h, b, W, H, B);
    }

    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fs_close(fh);
    return p;
}

static int image_next_pow2(int n)
{
    int k = 1;

    if (n <= 0)
        return 0;
    while (k < n && k < (1 << 30))
        k <<= 1;
    return k;
}

void image_size(int *W, int *H, int w, int h)
{
    if (W) *W = image_next_pow2(w);
    if (H) *H = image_next_pow2(h);
}

void *image_next2(const void *p, int w, int h, int b, int *W, int *H)
{
    const unsigned char *src = (const unsigned char *) p;
    unsigned char *dst;
    int w2, h2;

    image_size(&w2, &h2, w, h);

    size_t bytes = image_bytes(w2, h2, b);

    if (src == NULL || bytes == 0 || !(dst = (unsigned char *) calloc(bytes, 1)))
        return NULL;

    int r0 = (h2 - h) / 2;
    int c0 = (w2 - w) / 2;

    for (int r = 0; r < h; r++)
        memcpy(dst + ((size_t) (r0 + r) * w2 + c0) * b,
               src + (size_t) r * w * b, (size_t) w * b);

    if (W) *W = w2;
    if (H) *H = h2;
    return dst;
}

void *image_scale(const void *p, int w, int h, int b, int *W, int *H, int n)
{
    const unsigned char *src = (const unsigned char *) p;
    unsigned char *dst;

    if (src == NULL || n < 1)
        return NULL;

    int w2 = w / n;
    int h2 = h / n;
    size_t bytes = image_bytes(w2, h2, b);

    if (bytes == 0 || !(dst = (unsigned char *) malloc(bytes)))
        return NULL;

    for (int r = 0; r < h2; r++)
        for (int c = 0; c < w2; c++)
            for (int k = 0; k < b; k++)
            {
                unsigned long sum = 0;

                for (int i = 0; i < n; i++)
                    for (int j = 0; j < n; j++)
                        sum += src[((size_t) (r * n + i) * w + (c * n + j)) * b + k];

                dst[((size_t) r * w2 + c) * b + k] =
                    (unsigned char) (sum / ((unsigned long) n * n));
            }

    if (W) *W = w2;
    if (H) *H = h2;
    return dst;
}

void *image_flip(const void *p, int w, int h, int b, int flip_x, int flip_y)
{
    const unsigned char *src = (const unsigned char *) p;
    unsigned char *dst;
    size_t bytes = image_bytes(w, h, b);

    if (src == NULL || bytes == 0 || !(dst = (unsigned char *) malloc(bytes)))
        return NULL;

    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
        {
            int rs = flip_y ? h - 1 - r : r;
            int cs = flip_x ? w - 1 - c : c;

            memcpy(dst + ((size_t) r  * w + c)  * b,
                   src + ((size_t) rs * w + cs) * b, (size_t) b);
        }

    return dst;
}

void image_white(void *p, int w, int h, int b)
{
    unsigned char *q = (unsigned char *) p;
    size_t bytes = image_bytes(w, h, b);

    if (q == NULL)
        return;

    for (size_t i = 0; i < bytes; i += (size_t) b)
    {
        q[i] = 0xFF;
        if (b > 2)
        {
            q[i + 1] = 0xFF;
            q[i + 2] = 0xFF;
        }
    }
}
