/*
 * Tests the image code against a real GL window and real files: textures from memory, from PNG
 * files and from rendered text, surfaces for SDL, and screenshots. Most tests make a picture with
 * known pixels, pass it through one function and read the result back from GL, the surface or the
 * written file. The fixture provides a scratch folder and a 101 by 61 window, and a second fixture
 * built on it adds a font.
 */
#include <stdlib.h>
#include <string.h>

#include <filesystem>

#include <gtest/gtest.h>

#include <png.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/base_image.h"
#include "presentation/image.h"
#include "support/disk_full.h"
#include "support/image_fixtures.h"
#include "image_window.h"

#define FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

struct Image : public ::testing::Test
{
    void SetUp() override
    {
        ASSERT_FALSE(image_scratch_open().empty());
        ASSERT_TRUE(image_window_open(101, 61));
    }
    void TearDown() override
    {
        image_window_close();
        image_scratch_close();
    }
};

// Maps a channel count to its pixel format; b has to be from 1 to 4.
static GLenum format_of(int b)
{
    const GLenum f[] = { GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA };
    return f[b - 1];
}

// Level 0 of the bound texture, rows without gaps.
static std::vector<unsigned char> texture_pixels(int b, int *w, int *h)
{
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
    std::vector<unsigned char> p((size_t) *w * *h * b);
    // GL pads rows to 4 bytes by default. A row of 3 single bytes would then take 4 and the read
    // would run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format_of(b), GL_UNSIGNED_BYTE, p.data());
    return p;
}

static std::vector<unsigned char> pattern(size_t n)
{
    std::vector<unsigned char> p(n);
    // The step 37 is odd, so all 256 values come up before the series repeats: 11, 48, 85 and so
    // on. A shifted or padded row therefore shows up as a difference.
    for (size_t i = 0; i < n; i++)
        p[i] = (unsigned char) ((i * 37 + 11) % 256);
    return p;
}

TEST_F(Image, TexturesOfEveryFormatAndWidthReadBackExactly)
{
    for (int b = 1; b <= 4; b++)
        for (int w : { 1, 2, 3, 5, 6, 7, 64 })
        {
            SCOPED_TRACE(testing::Message() << b << " channels, width " << w);
            std::vector<unsigned char> src = pattern((size_t) w * 3 * b);
            GLuint o = make_texture(src.data(), w, 3, b);
            ASSERT_NE(o, 0u);

            // The new texture has to stay bound, since the reads below work on the bound texture
            // and not on o.
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ((GLuint) bound, o);

            GLint tw, th, fmt;
            std::vector<unsigned char> got = texture_pixels(b, &tw, &th);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &fmt);
            EXPECT_EQ(tw, w);
            EXPECT_EQ(th, 3);
            EXPECT_EQ((GLenum) fmt, format_of(b));
            EXPECT_EQ(got, src);
            glDeleteTextures(1, &o);
        }
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
}

TEST_F(Image, TexturesAreClampedAndLinear)
{
    const unsigned char p[4] = { 1, 2, 3, 4 };
    GLuint o = make_texture(p, 1, 1, 4);
    GLint v;

    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
    EXPECT_EQ(v, GL_CLAMP);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
    EXPECT_EQ(v, GL_CLAMP);
    // GL's default filter for shrinking expects mipmaps, and a texture with only level 0 would
    // then be incomplete and not be drawn.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
    EXPECT_EQ(v, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
    EXPECT_EQ(v, GL_LINEAR);
    glDeleteTextures(1, &o);
}

TEST_F(Image, TexturesShrinkByTheDetailSetting)
{
    // 2048 x 1024 luminance: each 2 x 2 block holds 0, 0, 0 and 8.
    std::vector<unsigned char> src((size_t) 2048 * 1024, 0);
    for (int r = 1; r < 1024; r += 2)
        for (int c = 1; c < 2048; c += 2)
            src[(size_t) r * 2048 + c] = 8;

    // A setting of 2 halves both sides, while 1, 0 and a negative value all leave the full size.
    const struct { int textures; int w; int h; } cases[] = {
        { 2, 1024, 512 }, { 1, 2048, 1024 }, { 0, 2048, 1024 }, { -3, 2048, 1024 },
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.textures);
        config_set_d(CONFIG_TEXTURES, c.textures);
        GLuint o = make_texture(src.data(), 2048, 1024, 1);
        GLint w, h;
        std::vector<unsigned char> got = texture_pixels(1, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // A halved picture averages each block, (0 + 0 + 0 + 8) / 4 = 2; at full size the first
        // pixel is the 0 of the source.
        EXPECT_EQ(got[0], c.w == 1024 ? 2 : 0);
        glDeleteTextures(1, &o);
    }
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
}

TEST_F(Image, TexturesShrinkToTheSizeLimit)
{
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);

    // Twice as wide as GL allows, one byte a pixel. One halving brings the width to the limit and
    // the height from 4 to 2, so both sides shrink together.
    std::vector<unsigned char> src((size_t) max * 2 * 4, 200);
    GLuint o = make_texture(src.data(), max * 2, 4, 1);
    GLint w, h;
    texture_pixels(1, &w, &h);
    EXPECT_EQ(w, max);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
    glDeleteTextures(1, &o);
}

TEST_F(Image, TextureFromAFile)
{
    png_fixture f = { 2, 2, PNG_COLOR_TYPE_RGB, 8, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, {}, {}, 0 };
    ASSERT_TRUE(write_file(image_scratch_path("pic.png"), png_fixture_bytes(f)));

    GLuint o = make_image_from_file("pic.png");
    ASSERT_NE(o, 0u);
    GLint w, h;
    std::vector<unsigned char> got = texture_pixels(3, &w, &h);
    // GL puts the first row at the bottom while PNG starts at the top, so the lower row, 7 to 12,
    // comes first.
    EXPECT_EQ(got, (std::vector<unsigned char>{ 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6 }));
    glDeleteTextures(1, &o);

    std::vector<unsigned char> whole = png_fixture_bytes(f);
    // The first 40 bytes hold the signature and the header chunk, 8 + 25 = 33, and 7 bytes more.
    // The size of the picture can be read, its pixels cannot.
    ASSERT_TRUE(write_file(image_scratch_path("cut.png"),
                           std::vector<unsigned char>(whole.begin(), whole.begin() + 40)));
    EXPECT_EQ(make_image_from_file("cut.png"), 0u);
    EXPECT_EQ(make_image_from_file("missing.png"), 0u);
    EXPECT_EQ(make_image_from_file(NULL), 0u);
}

struct TextImage : public Image
{
    TTF_Font *font = NULL;

    void SetUp() override
    {
        Image::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        font = TTF_OpenFont(FONT_PATH, 24);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        // The font is null when the set-up stopped early. It has to be closed before TTF_Quit, and
        // the window goes last.
        if (font)
            TTF_CloseFont(font);
        TTF_Quit();
        Image::TearDown();
    }
};

TEST_F(TextImage, NoTextOrNoFontGivesNoTextureAndZeroSizes)
{
    const struct { const char *text; bool with_font; } cases[] = {
        { "", true }, { NULL, true }, { "Play", false },
    };
    for (const auto &c : cases)
    {
        // Starting from 9, a sum of 0 shows that the sizes were written even though no texture was
        // made.
        int W = 9, H = 9, w = 9, h = 9;
        EXPECT_EQ(make_image_from_font(&W, &H, &w, &h, c.text, c.with_font ? font : NULL), 0u);
        EXPECT_EQ(W + H + w + h, 0);
    }
}

TEST_F(TextImage, TextSitsWhiteInTheMiddleTopRowFirst)
{
    const char *text = "Tilt Ay";
    SDL_Color white = { 255, 255, 255, 0 };
    SDL_Surface *ref = TTF_RenderUTF8_Blended(font, text, white);
    ASSERT_NE(ref, nullptr);
    // The loop below reads each reference pixel as one 32 bit value.
    ASSERT_EQ(ref->format->BytesPerPixel, 4);

    int W, H, w, h;
    GLuint o = make_image_from_font(&W, &H, &w, &h, text, font);
    ASSERT_NE(o, 0u);
    EXPECT_EQ(w, ref->w);
    EXPECT_EQ(h, ref->h);
    int W2, H2;
    image_size(&W2, &H2, w, h);
    EXPECT_EQ(W, W2);
    EXPECT_EQ(H, H2);

    GLint tw, th;
    std::vector<unsigned char> got = texture_pixels(4, &tw, &th);
    ASSERT_EQ(tw, W);
    ASSERT_EQ(th, H);

    // The text is centred with the division rounded down: 29 rows in 64 start at row 17 and leave
    // 18 after them.
    int r0 = (H - h) / 2, c0 = (W - w) / 2;
    int coverage = 0;
    for (int r = 0; r < H; r++)
        for (int c = 0; c < W; c++)
        {
            const unsigned char *t = &got[((size_t) r * W + c) * 4];
            // The three bytes give 255 only if each is 255, so pixels outside the glyphs have to
            // be white too and differ in alpha alone.
            EXPECT_EQ(t[0] & t[1] & t[2], 255);
            unsigned char want = 0;
            if (r >= r0 && r < r0 + h && c >= c0 && c < c0 + w)
            {
                // Rows are stepped by the pitch, which may be larger than the width times 4.
                // Texture row r0 is matched with row 0 of the surface, so this picture is not
                // turned over as the file textures are.
                Uint32 px = *(Uint32 *) ((unsigned char *) ref->pixels + (r - r0) * ref->pitch + (c - c0) * 4);
                Uint8 R, G, B, A;
                SDL_GetRGBA(px, ref->format, &R, &G, &B, &A);
                want = A;
            }
            ASSERT_EQ(t[3], want) << r << "," << c;
            coverage += t[3];
        }
    // Two blank pictures would agree at every pixel, so some of the text has to be visible.
    EXPECT_GT(coverage, 0);
    SDL_FreeSurface(ref);
    glDeleteTextures(1, &o);
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
}

TEST_F(TextImage, TextFollowsTheDetailSetting)
{
    config_set_d(CONFIG_TEXTURES, 2);
    int W, H, w, h;
    GLuint o = make_image_from_font(&W, &H, &w, &h, "Options", font);
    ASSERT_NE(o, 0u);
    GLint tw, th;
    texture_pixels(4, &tw, &th);
    // The sizes handed back are those of the full picture; only the texture behind them is halved,
    // so layout does not depend on the setting.
    EXPECT_EQ(tw, W / 2);
    EXPECT_EQ(th, H / 2);
    glDeleteTextures(1, &o);
}

TEST_F(Image, SurfacesRunTopDownInRgbaByteOrder)
{
    // 1 x 2: the top pixel (10, 20, 30, 40), the bottom one (50, 60, 70, 80).
    png_fixture rgba = { 1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, { 10, 20, 30, 40, 50, 60, 70, 80 }, {}, {}, 0 };
    png_fixture rgb  = { 1, 2, PNG_COLOR_TYPE_RGB, 8, { 10, 20, 30, 50, 60, 70 }, {}, {}, 0 };
    png_fixture gray = { 1, 2, PNG_COLOR_TYPE_GRAY, 8, { 10, 50 }, {}, {}, 0 };
    ASSERT_TRUE(write_file(image_scratch_path("rgba.png"), png_fixture_bytes(rgba)));
    ASSERT_TRUE(write_file(image_scratch_path("rgb.png"), png_fixture_bytes(rgb)));
    ASSERT_TRUE(write_file(image_scratch_path("gray.png"), png_fixture_bytes(gray)));

    // A picture without alpha reads as opaque. Gray is widened to 32 bits, while RGB stays at 24.
    const struct { const char *name; int bpp; Uint8 top[4]; Uint8 bottom[4]; } cases[] = {
        { "rgba.png", 32, { 10, 20, 30, 40 }, { 50, 60, 70, 80 } },
        { "rgb.png",  24, { 10, 20, 30, 255 }, { 50, 60, 70, 255 } },
        { "gray.png", 32, { 10, 10, 10, 255 }, { 50, 50, 50, 255 } },
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        SDL_Surface *s = load_surface(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 1);
        EXPECT_EQ(s->h, 2);
        EXPECT_EQ(s->format->BitsPerPixel, c.bpp);

        int bpp = s->format->BytesPerPixel;
        for (int r = 0; r < 2; r++)
        {
            const unsigned char *q = (unsigned char *) s->pixels + r * s->pitch;
            // With 24 bits only 3 bytes are copied, so the fourth has to be 0 beforehand.
            Uint32 px = 0;
            memcpy(&px, q, bpp);
            Uint8 R, G, B, A;
            SDL_GetRGBA(px, s->format, &R, &G, &B, &A);
            const Uint8 *want = r == 0 ? c.top : c.bottom;
            EXPECT_EQ(R, want[0]);
            EXPECT_EQ(G, want[1]);
            EXPECT_EQ(B, want[2]);
            EXPECT_EQ(A, want[3]);
            EXPECT_EQ(q[0], want[0]);           // red is the first byte in memory
        }
        // SDL does not free pixels that a surface was created from, so they are freed here. The
        // pointer is taken first because the surface is gone after the next call.
        void *pixels = s->pixels;
        SDL_FreeSurface(s);
        free(pixels);
    }
    EXPECT_EQ(load_surface("missing.png"), nullptr);
}

// Paints the window: top half red, bottom left green, bottom right blue.
static void paint_quarters(int w, int h)
{
    // The scissor box limits each clear to one part of the window. With y pointing up, the top
    // part starts at h / 2; for 61 rows it gets 31 and the bottom 30.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, h / 2, w, h - h / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, w / 2, h / 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(w / 2, 0, w - w / 2, h / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(Image, ScreenshotIsAnUprightRgbPngOfTheShownFrame)
{
    const int w = 101, h = 61;                  // 303 bytes a row: not a multiple of 4
    paint_quarters(w, h);
    // The picture is painted into the back buffer, so it has to be swapped to the front before the
    // screenshot can find it there.
    SDL_GL_SwapBuffers();

    ASSERT_EQ(image_snap("shot.png"), 1);

    std::vector<unsigned char> file = read_file(image_scratch_path("shot.png"));
    // The signature, the chunk length and type, the width and the height take 8 + 8 + 8 = 24
    // bytes, which puts the bit depth at 24 and the colour type at 25.
    ASSERT_GT(file.size(), (size_t) 26);
    EXPECT_EQ(file[24], 8);                     // bit depth
    EXPECT_EQ(file[25], PNG_COLOR_TYPE_RGB);

    int fw, fh;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(png_decode_rgb(image_scratch_path("shot.png"), &fw, &fh, &rgb));
    ASSERT_EQ(fw, w);
    ASSERT_EQ(fh, h);

    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++)
        {
            const unsigned char *p = &rgb[((size_t) r * w + c) * 3];
            // The first 61 - 30 = 31 rows of the file are the red half.
            bool top = r < h - h / 2;           // PNG rows run top down
            unsigned char want[3] = { 0, 0, 0 };
            if (top)
                want[0] = 255;
            else if (c < w / 2)
                want[1] = 255;
            else
                want[2] = 255;
            ASSERT_EQ(memcmp(p, want, 3), 0) << r << "," << c;
        }
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
}

// A screenshot the disk has no room for leaves no broken picture behind,
// and the next one, with room again, is whole.
TEST_F(Image, ScreenshotOnAFullDiskLeavesNoFile)
{
    paint_quarters(101, 61);
    SDL_GL_SwapBuffers();

    {
        // The limit holds only inside this block, so the second screenshot below has room again.
        disk_full full(60);
        EXPECT_EQ(image_snap("full.png"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(image_scratch_path("full.png")));
    // The temporary name next to the target must be gone as well, not just the final one.
    EXPECT_FALSE(std::filesystem::exists(image_scratch_path("full.png.tmp")));

    ASSERT_EQ(image_snap("full.png"), 1);
    int fw, fh;
    std::vector<unsigned char> rgb;
    EXPECT_TRUE(png_decode_rgb(image_scratch_path("full.png"), &fw, &fh, &rgb));
}

TEST_F(Image, ScreenshotIntoAMissingFolderWritesNothing)
{
    SDL_GL_SwapBuffers();
    // Nothing has made this folder, so the file cannot be opened and the call reports 0, as it
    // does on a full disk.
    EXPECT_EQ(image_snap("no-such-folder/shot.png"), 0);
}
