/*
 * Encodes PNG and JPEG files into memory with libpng and libjpeg, moves bytes to and from host
 * files, and decodes PNG files to RGB for comparison. The scratch path is shared static state:
 * image_scratch_open sets it, image_scratch_path puts it before a name, and image_scratch_close
 * clears it, so scratch paths are good only between the two calls.
 */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <png.h>
#include <jpeglib.h>

#include "core/fs.h"
#include "image_fixtures.h"
#include "support/scratch.h"

static std::string scratch;

std::string image_scratch_open(void)
{
    return scratch = scratch_fs_open();
}

void image_scratch_close(void)
{
    fs_quit();
    scratch.clear();
}

std::string image_scratch_path(const char *name)
{
    return scratch + "/" + name;
}

// libpng hands over its output in pieces; the io pointer is the vector given to png_set_write_fn,
// so they collect there in order.
static void png_mem_write(png_structp png, png_bytep data, png_size_t n)
{
    std::vector<unsigned char> *out = (std::vector<unsigned char> *) png_get_io_ptr(png);
    out->insert(out->end(), data, data + n);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back to one
// that treats the io pointer as a FILE.
static void png_mem_flush(png_structp)
{
}

std::vector<unsigned char> png_fixture_bytes(const png_fixture &f)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop   info = png_create_info_struct(png);

    // libpng reports errors by jumping back here, so a refused fixture comes out as an empty
    // vector.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return std::vector<unsigned char>();
    }
    png_set_write_fn(png, &out, png_mem_write, png_mem_flush);
    png_set_IHDR(png, info, f.width, f.height, f.bit_depth, f.color_type, f.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, (png_colorp) f.palette.data(), (int) f.palette.size() / 3);
    if (!f.trans.empty())
        png_set_tRNS(png, info, (png_bytep) f.trans.data(), (int) f.trans.size(), NULL);

    // The row length is derived, not given: rows must hold exactly height packed rows of equal
    // length. An 8-bit RGB picture of 4 by 2 has 24 bytes, so the stride is 12.
    size_t stride = f.rows.size() / f.height;
    std::vector<png_bytep> rows(f.height);
    for (int i = 0; i < f.height; i++)
        rows[i] = (png_bytep) f.rows.data() + stride * i;

    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, NULL);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<unsigned char> jpg_fixture_bytes(int w, int h, int components,
                                             const std::vector<unsigned char> &top_first,
                                             int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr       jerr;
    // Starting from null and 0 makes jpeg_mem_dest allocate the buffer itself; it belongs to the
    // caller and is freed after the copy below.
    unsigned char       *mem = NULL;
    unsigned long        len = 0;

    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &len);
    cinfo.image_width      = w;
    cinfo.image_height     = h;
    cinfo.input_components = components;
    // Set before jpeg_set_defaults, which chooses its settings by the input color space. Anything
    // but 1 component is taken as RGB, so pass 1 or 3.
    cinfo.in_color_space   = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = (JSAMPROW) top_first.data() + (size_t) cinfo.next_scanline * w * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    std::vector<unsigned char> out(mem, mem + len);
    free(mem);
    return out;
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write, and an
    // error in the final flush counts too.
    return fclose(fp) == 0 && ok;
}

std::vector<unsigned char> read_file(const std::string &path)
{
    std::vector<unsigned char> out;
    FILE *fp = fopen(path.c_str(), "rb");
    int   c;

    if (fp)
    {
        while ((c = fgetc(fp)) != EOF)
            out.push_back((unsigned char) c);
        fclose(fp);
    }
    return out;
}

bool png_decode_rgb(const std::string &path, int *w, int *h, std::vector<unsigned char> *rgb)
{
    png_image img;

    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    img.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format, which therefore has to be set first.
    rgb->resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, NULL, rgb->data(), 0, NULL))
        return false;
    *w = (int) img.width;
    *h = (int) img.height;
    return true;
}
