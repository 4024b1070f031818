#ifndef IMAGE_FIXTURES_H
#define IMAGE_FIXTURES_H

// Picture fixtures for the image tests: a scratch directory mounted as the
// search path and write directory of the virtual file system, and writers
// of small PNG and JPEG files made with libpng and libjpeg themselves.

#include <string>
#include <vector>

// Makes a fresh host directory, starts the file system over it and returns
// its path; image_scratch_close removes it again.
std::string image_scratch_open(void);
void        image_scratch_close(void);
std::string image_scratch_path(const char *name);

struct png_fixture
{
    int width;
    int height;
    int color_type;                         // PNG_COLOR_TYPE_*
    int bit_depth;
    std::vector<unsigned char> rows;        // packed rows, top row first, as libpng takes them
    std::vector<unsigned char> palette;     // RGB triples for palette pictures
    std::vector<unsigned char> trans;       // tRNS alpha per palette entry
    int interlace;                          // PNG_INTERLACE_NONE or PNG_INTERLACE_ADAM7
};

// Returns the whole file; write_file puts bytes on the host.
std::vector<unsigned char> png_fixture_bytes(const png_fixture &f);
std::vector<unsigned char> jpg_fixture_bytes(int w, int h, int components,
                                             const std::vector<unsigned char> &top_first,
                                             int quality);
bool write_file(const std::string &path, const std::vector<unsigned char> &bytes);
std::vector<unsigned char> read_file(const std::string &path);

// Decodes a PNG file on the host into 8-bit RGB, top row first.
bool png_decode_rgb(const std::string &path, int *w, int *h, std::vector<unsigned char> *rgb);

#endif
