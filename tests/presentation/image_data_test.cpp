/*
 * Reads the shipped pictures, the window icon and the font through the game's file layer and
 * checks properties that drawing depends on, such as clear borders, white colour and a seamless
 * wrap. The fixture opens the file layer on the data directory before each test and closes it
 * afterwards. Picture tests load into an owning holder, then examine single pixels or the largest
 * alpha over a region. The limits are ranges where the exact art may vary.
 */
#include <math.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "core/fs.h"
#include "presentation/base_image.h"
#include "presentation/image.h"

// The shipped pictures and font, read from the built data directory the way
// the game reads them.
struct ImageData : public ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(fs_init(NULL));
        ASSERT_TRUE(fs_add_path(TEST_DATA_DIR));
    }
    void TearDown() override { fs_quit(); }
};

// Owns the buffer from image_load and releases it with free. A copy would release the same buffer
// twice, so it is handed on by pointer or reference.
struct picture
{
    unsigned char *p = NULL;
    int w = 0, h = 0, b = 0;

    ~picture() { free(p); }
    // Rows follow each other without padding. The cast widens the product before it is scaled by
    // the b bytes of a pixel.
    const unsigned char *at(int r, int c) const { return p + ((size_t) r * w + c) * b; }
};

// A failed assertion returns from this function only. The calling test then goes on to its own
// check of the channel count.
static void load(const char *path, picture *pic)
{
    pic->p = (unsigned char *) image_load(path, &pic->w, &pic->h, &pic->b);
    ASSERT_NE(pic->p, nullptr) << path;
}

// Largest alpha at a distance of at least d (a fraction of the width) from the centre.
static int alpha_beyond(const picture &pic, float d)
{
    int most = 0;
    // Half a pixel is added to measure from pixel centres, so the offsets lie evenly between -0.5
    // and 0.5. The last channel is taken as alpha.
    for (int r = 0; r < pic.h; r++)
        for (int c = 0; c < pic.w; c++)
            if (hypotf((c + 0.5f) / pic.w - 0.5f, (r + 0.5f) / pic.h - 0.5f) >= d)
                most = std::max(most, (int) pic.at(r, c)[pic.b - 1]);
    return most;
}

// Walks the two outer rows, then the two outer columns. Clear borders matter because a clamped,
// filtered texture would otherwise show a hard edge.
static int edge_alpha(const picture &pic)
{
    int most = 0;
    for (int i = 0; i < pic.w; i++)
        most = std::max({ most, (int) pic.at(0, i)[pic.b - 1], (int) pic.at(pic.h - 1, i)[pic.b - 1] });
    for (int i = 0; i < pic.h; i++)
        most = std::max({ most, (int) pic.at(i, 0)[pic.b - 1], (int) pic.at(i, pic.w - 1)[pic.b - 1] });
    return most;
}

TEST_F(ImageData, ShadowIsABallSizedBlackDiscWithClearEdges)
{
    picture s;
    load("png/shadow.png", &s);
    ASSERT_EQ(s.b, 4);
    EXPECT_EQ(s.w, s.h);

    for (int r = 0; r < s.h; r++)
        for (int c = 0; c < s.w; c++)
            ASSERT_EQ(s.at(r, c)[0] | s.at(r, c)[1] | s.at(r, c)[2], 0);

    // Four ball radii wide: dark under the ball, gone just past its rim.
    EXPECT_GE(s.at(s.h / 2, s.w / 2)[3], 150);
    // With the width at four radii, an eighth of it is half a radius from the centre. The rim lies
    // at 0.25 of the width, so 0.30 is just outside.
    EXPECT_GE(s.at(s.h / 2, s.w / 2 + s.w / 8)[3], 100);
    EXPECT_EQ(alpha_beyond(s, 0.30f), 0);
    EXPECT_EQ(edge_alpha(s), 0);
}

TEST_F(ImageData, ParticleIsASoftWhiteRoundSprite)
{
    picture p;
    load("png/part.png", &p);
    ASSERT_EQ(p.b, 4);
    EXPECT_EQ(p.at(p.h / 2, p.w / 2)[3], 255);
    // The AND of the three channels is 255 only if each of them is 255.
    EXPECT_EQ(p.at(p.h / 2, p.w / 2)[0] & p.at(p.h / 2, p.w / 2)[1] & p.at(p.h / 2, p.w / 2)[2], 255);
    EXPECT_EQ(edge_alpha(p), 0);

    // Round: the same fade in every direction.
    int a = p.at(p.h / 2, p.w / 2 + p.w / 4)[3];
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 255);
    EXPECT_NEAR(p.at(p.h / 2 + p.h / 4, p.w / 2)[3], a, 2);
    // The extra 1 makes up for the half pixel: in a height of 64, rows 48 and 15 both have their
    // centres 16.5 from the middle.
    EXPECT_NEAR(p.at(p.h / 2 - p.h / 4 - 1, p.w / 2 - 1)[3], a, 8);   // pixel centres mirror about the middle
}

TEST_F(ImageData, SquiggleIsAWhiteStrokeFadedAtItsEnds)
{
    picture q;
    load("png/squiggle.png", &q);
    ASSERT_EQ(q.b, 4);
    int most = 0;
    for (int r = 0; r < q.h; r++)
        for (int c = 0; c < q.w; c++)
        {
            // The colour is white even where alpha is 0, so filtering blends no dark fringe into
            // the stroke.
            EXPECT_EQ(q.at(r, c)[0] & q.at(r, c)[1] & q.at(r, c)[2], 255);
            most = std::max(most, (int) q.at(r, c)[3]);
        }
    EXPECT_GE(most, 250);
    EXPECT_EQ(edge_alpha(q), 0);
}

TEST_F(ImageData, MenuBackgroundWrapsAroundWithoutASeam)
{
    picture g;
    load("back/gui.png", &g);
    ASSERT_EQ(g.b, 3);
    EXPECT_EQ(g.w, 2 * g.h);
    EXPECT_EQ(g.w & (g.w - 1), 0);          // powers of two, no padding needed

    // Across the seam the picture changes no more than between neighbours.
    int seam = 0, inside = 0;
    for (int r = 0; r < g.h; r++)
        for (int k = 0; k < 3; k++)
        {
            seam   = std::max(seam,   abs(g.at(r, 0)[k] - g.at(r, g.w - 1)[k]));
            // The reference step is between the first two columns, taken as the largest over all
            // rows and channels, just like the seam.
            inside = std::max(inside, abs(g.at(r, 1)[k] - g.at(r, 0)[k]));
        }
    EXPECT_LE(seam, inside + 1);
}

TEST_F(ImageData, IconMakesAWindowIconSurface)
{
    SDL_Surface *s = load_surface("icon/tiltorama.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 64);
    EXPECT_EQ(s->h, 64);
    EXPECT_EQ(s->format->BitsPerPixel, 32);

    Uint8 r, g, b, a;
    SDL_GetRGBA(*(Uint32 *) s->pixels, s->format, &r, &g, &b, &a);
    EXPECT_EQ(a, 0);                                    // the corner is clear
    SDL_GetRGBA(*(Uint32 *) ((Uint8 *) s->pixels + 24 * s->pitch + 32 * 4), s->format, &r, &g, &b, &a);
    EXPECT_EQ(a, 255);                                  // the ball is solid
    // The pointer is saved first because the surface is gone after SDL_FreeSurface. The pixel
    // buffer is released separately, by the caller.
    void *pixels = s->pixels;
    SDL_FreeSurface(s);
    free(pixels);
}

TEST_F(ImageData, FontOpensFromMemory)
{
    int size = 0;
    void *data = fs_load("ttf/DejaVuSans-Bold.ttf", &size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(TTF_Init(), 0);

    // The 1 lets SDL_ttf close the memory stream with the font. The font goes on reading from data
    // while it is open, so data is freed last.
    TTF_Font *font = TTF_OpenFontRW(SDL_RWFromConstMem(data, size), 1, 20);
    ASSERT_NE(font, nullptr);
    int w = 0, h = 0;
    EXPECT_EQ(TTF_SizeUTF8(font, "Tiltorama", &w, &h), 0);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    TTF_CloseFont(font);
    TTF_Quit();
    free(data);
}
