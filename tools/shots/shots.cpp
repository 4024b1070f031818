/*
 * Turns a PNG file into a JPEG file through libpng and libjpeg. shots_png_to_jpg checks the
 * quality, has read_png decode the whole picture into one RGB buffer, and only then opens the
 * output for write_jpg. The steps return 1 or 0, and fail puts the path and the reason into the
 * caller's err. Errors inside libjpeg come back by longjmp, so write_jpg keeps to plain data while
 * the vectors live in its caller.
 */
#include "shots.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jpeglib.h>

#include <string>
#include <vector>

static int fail(char *err, const char *what, const char *path)
{
    std::string all = std::string(path) + ": " + what;

    snprintf(err, SHOTS_ERROR_MAX, "%s", all.c_str());
    return 0;
}

// Decoded RGB pixels, top row first.
static int read_png(const char *in, std::vector<unsigned char> *rgb, int *w, int *h, char *err)
{
    png_image img;

    memset(&img, 0, sizeof (img));
    img.version = PNG_IMAGE_VERSION;

    if (!png_image_begin_read_from_file(&img, in))
        return fail(err, img.message[0] ? img.message : "cannot be read", in);

    // Read with its alpha, which is then dropped: libpng would otherwise
    // lay the picture over black.
    std::vector<unsigned char> rgba;

    img.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(img));

    if (!png_image_finish_read(&img, NULL, rgba.data(), 0, NULL))
    {
        png_image_free(&img);
        return fail(err, img.message[0] ? img.message : "cannot be decoded", in);
    }

    *w = (int) img.width;
    *h = (int) img.height;

    // Four bytes a pixel become three: a 2 x 2 picture shrinks from 16 bytes to 12.
    rgb->resize(rgba.size() / 4 * 3);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3)
    {
        (*rgb)[j + 0] = rgba[i + 0];
        (*rgb)[j + 1] = rgba[i + 1];
        (*rgb)[j + 2] = rgba[i + 2];
    }
    return 1;
}

// libjpeg reports an error by a jump back to write_jpg, with its message.
struct jpeg_failure
{
    // Must stay the first member: jpeg_fail gets a pointer to this part and casts it to the whole
    // jpeg_failure.
    jpeg_error_mgr pub;
    jmp_buf        back;
    char           msg[JMSG_LENGTH_MAX];
};

static void jpeg_fail(j_common_ptr cinfo)
{
    jpeg_failure *f = (jpeg_failure *) cinfo->err;

    (*cinfo->err->format_message)(cinfo, f->msg);
    longjmp(f->back, 1);
}

static void jpeg_quiet(j_common_ptr, int)
{
}

// Compresses w x h RGB pixels into fp. Nothing in here has a destructor,
// so the jump of an error leaves nothing behind but what it frees.
static int write_jpg(FILE *fp, const unsigned char *rgb, int w, int h, int quality, char *msg)
{
    jpeg_compress_struct cinfo;
    jpeg_failure         jerr;

    memset(&jerr, 0, sizeof (jerr));
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit   = jpeg_fail;
    jerr.pub.emit_message = jpeg_quiet;

    // Set before the first libjpeg call that can fail, since jpeg_fail jumps here and must not
    // return to libjpeg.
    if (setjmp(jerr.back))
    {
        jpeg_destroy_compress(&cinfo);
        snprintf(msg, SHOTS_ERROR_MAX, "%s", jerr.msg);
        return 0;
    }

    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, fp);

    cinfo.image_width      = (JDIMENSION) w;
    cinfo.image_height     = (JDIMENSION) h;
    cinfo.input_components = 3;
    cinfo.in_color_space   = JCS_RGB;

    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = (JSAMPROW) (rgb + (size_t) cinfo.next_scanline * (size_t) w * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }

    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

int shots_png_to_jpg(const char *in, const char *out, int quality, char *err)
{
    std::vector<unsigned char> rgb;
    char msg[SHOTS_ERROR_MAX];
    int w = 0, h = 0;

    // Checked before the output is opened, so a bad quality leaves an existing picture there
    // untouched.
    if (quality < 1 || quality > 100)
        return fail(err, "the quality must be 1 to 100", out);
    if (!read_png(in, &rgb, &w, &h, err))
        return 0;

    FILE *fp = fopen(out, "wb");

    if (!fp)
        return fail(err, "cannot be written", out);

    const int written = write_jpg(fp, rgb.data(), w, h, quality, msg);
    // The file is closed whether or not writing worked, and the result counts: buffered bytes may
    // fail to reach the disk only at this point.
    const int closed  = fclose(fp) == 0;

    if (!written || !closed)
    {
        remove(out);
        return fail(err, written ? "cannot be written" : msg, out);
    }
    return 1;
}
