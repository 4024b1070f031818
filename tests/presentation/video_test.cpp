/*
 * Opens real windows through the video module and compares what SDL, GL and the settings report
 * afterwards with what was asked for. The fixture starts SDL and a scratch folder but opens no
 * window, so a test calls video_mode or video_init itself before it touches GL. Settings act as
 * both input and output: a test writes them before opening a window, and the module writes back
 * the size and features it obtained. The frame measure outlives windows and tests, which is why
 * the timing tests first run it to a known point.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include <png.h>

#include "core/config.h"
#include "presentation/syswm.h"
#include "presentation/video.h"
#include "support/image_fixtures.h"
#include "image_window.h"

struct Video : public ::testing::Test
{
    // A fatal failure here skips the test body, but TearDown still runs. The settings are reset
    // for every test because opening a window changes them.
    void SetUp() override
    {
        ASSERT_FALSE(image_scratch_open().empty());
        gl_keep_driver_loaded();
        config_init();
        config_set_d(CONFIG_MULTISAMPLE, 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    }
    void TearDown() override
    {
        SDL_Quit();
        image_scratch_close();
    }
};

TEST_F(Video, ModeOpensTheWindowWithTheDefaultState)
{
    ASSERT_EQ(video_mode(0, 320, 240), 1);
    // Error flags raised while the window was set up are dropped, so the glGetError check at the
    // end judges only the queries made here.
    gl_clear_errors();

    SDL_Surface *s = SDL_GetVideoSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 240);
    EXPECT_EQ(config_get_d(CONFIG_WIDTH), 320);
    EXPECT_EQ(config_get_d(CONFIG_HEIGHT), 240);
    EXPECT_EQ(config_get_d(CONFIG_FULLSCREEN), 0);

    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], 320);
    EXPECT_EQ(vp[3], 240);

    for (GLenum cap : { GL_NORMALIZE, GL_CULL_FACE, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_BLEND })
        EXPECT_TRUE(glIsEnabled(cap)) << cap;

    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.0f);
    EXPECT_FLOAT_EQ(clear[1], 0.0f);
    EXPECT_NEAR(clear[2], 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(clear[3], 0.0f);

    GLint v;
    glGetIntegerv(GL_BLEND_SRC, &v);
    EXPECT_EQ(v, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &v);
    EXPECT_EQ(v, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LEQUAL);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &v);
    // With a separate specular colour, highlights are added after texturing, so a dark texture
    // does not dim them.
    EXPECT_EQ(v, GL_SEPARATE_SPECULAR_COLOR);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &v);
    EXPECT_EQ(v, 1);

    // Reflection is on by default: the window has a stencil buffer.
    glGetIntegerv(GL_STENCIL_BITS, &v);
    EXPECT_GE(v, 1);
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
}

TEST_F(Video, ModeWithoutASizeOpensTheDefaultWindow)
{
    // One unusable dimension discards both: 300 x -1 gives 800 x 600, not 300 x 600. The size used
    // is also written back to the settings.
    const int cases[][2] = { { 0, 0 }, { -5, 300 }, { 300, -1 } };
    for (const auto &c : cases)
    {
        ASSERT_EQ(video_mode(0, c[0], c[1]), 1);
        EXPECT_EQ(SDL_GetVideoSurface()->w, 800);
        EXPECT_EQ(SDL_GetVideoSurface()->h, 600);
        EXPECT_EQ(config_get_d(CONFIG_WIDTH), 800);
        EXPECT_EQ(config_get_d(CONFIG_HEIGHT), 600);
    }
}

// The X server offers no stereo and at most 4 samples.
static void check_fallbacks(void)
{
    // A request above the limit comes down to the limit, as 16 and 8 samples both end at 4, while
    // a request for 0 stays at 0. Losing stereo must not cost the samples: stereo with 4 samples
    // still gets all 4.
    const struct { int stereo, samples; int want_samples; } cases[] = {
        { 1, 4, 4 }, { 1, 16, 4 }, { 0, 8, 4 }, { 0, 4, 4 }, { 0, 0, 0 },
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stereo << " " << c.samples);
        // Restarting the video subsystem closes the window of the case before, so no case inherits
        // its buffers. The caption is set again before the mode, and the check at the end shows
        // that it survives the attempts.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        SDL_WM_SetCaption("Tiltorama 1.5.4", "Tiltorama 1.5.4");
        config_set_d(CONFIG_STEREO, c.stereo);
        config_set_d(CONFIG_MULTISAMPLE, c.samples);
        config_set_d(CONFIG_REFLECTION, 1);

        ASSERT_EQ(video_mode(0, 200, 100), 1);
        EXPECT_EQ(config_get_d(CONFIG_STEREO), 0);
        EXPECT_EQ(config_get_d(CONFIG_MULTISAMPLE), c.want_samples);
        EXPECT_EQ(config_get_d(CONFIG_REFLECTION), 1);

        // What the settings claim is what the window has.
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        // A driver may give more samples than were asked for, so only the lower bound is checked.
        EXPECT_GE(samples, c.want_samples);

        char *title = NULL, *icon = NULL;
        SDL_WM_GetCaption(&title, &icon);
        ASSERT_NE(title, nullptr);
        EXPECT_STREQ(title, "Tiltorama 1.5.4");
    }
}

TEST_F(Video, ModeGivesUpBufferFeaturesUntilOneWorks)
{
    check_fallbacks();
}

// A plain TEST, because the fixture would have called SDL_Init before the body could set the
// environment variable.
TEST(VideoScaled, ModeGivesUpFeaturesAWindowOpenedWithout)
{
    // sdl12-compat's scaled framebuffer opens a window for any sample count
    // and may deliver none: such a window counts as a failed mode.
    setenv("SDL12COMPAT_OPENGL_SCALING", "1", 1);
    gl_keep_driver_loaded();
    ASSERT_FALSE(image_scratch_open().empty());
    config_init();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);

    // A failed ASSERT in the helper returns from the helper only, so the clean-up below still
    // runs.
    check_fallbacks();

    SDL_Quit();
    image_scratch_close();
}

TEST_F(Video, InitOpensTheWindowWithItsCaption)
{
    config_set_d(CONFIG_WIDTH, 240);
    config_set_d(CONFIG_HEIGHT, 160);
    ASSERT_EQ(video_init("Tiltorama 1.5.4", "icon/none.png"), 1);

    char *title = NULL, *icon = NULL;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Tiltorama 1.5.4");
    EXPECT_EQ(SDL_GetVideoSurface()->w, 240);

    // A second start replaces the window and context.
    config_set_d(CONFIG_WIDTH, 300);
    ASSERT_EQ(video_init("Tiltorama 1.5.4", "icon/none.png"), 1);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 300);
}

// GL returns the matrix column by column: M[0] and M[5] scale x and y, and M[12] to M[14] hold the
// translation.
static void projection(GLfloat *M)
{
    glGetFloatv(GL_PROJECTION_MATRIX, M);
}

TEST_F(Video, PerspectiveFollowsTheFieldOfViewAndAspect)
{
    ASSERT_EQ(video_mode(0, 800, 600), 1);
    GLfloat M[16];

    video_push_persp(50.0f, 0.1f, 512.0f);
    projection(M);
    // The angle is the vertical one: 1 / tan(25 degrees) is 2.1445 for y, and x is that divided by
    // the aspect, 2.1445 / (800 / 600) = 1.6084.
    EXPECT_NEAR(M[5], 2.1445f, 1e-4);
    EXPECT_NEAR(M[0], 1.6084f, 1e-4);
    EXPECT_NEAR(M[10], -(512.0f + 0.1f) / (512.0f - 0.1f), 1e-5);
    EXPECT_FLOAT_EQ(M[11], -1.0f);
    EXPECT_NEAR(M[14], -2 * 512.0f * 0.1f / (512.0f - 0.1f), 1e-5);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The push must leave the modelview matrix selected, or the transforms that follow would
    // change the projection.
    EXPECT_EQ(mode, GL_MODELVIEW);

    video_pop_matrix();
    projection(M);
    EXPECT_FLOAT_EQ(M[0], 1.0f);
    EXPECT_FLOAT_EQ(M[5], 1.0f);

    // A closed field of view still gives a finite projection.
    video_push_persp(0.0f, 0.1f, 512.0f);
    projection(M);
    EXPECT_TRUE(isfinite(M[0]) && isfinite(M[5]));
    video_pop_matrix();
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
}

TEST_F(Video, OrthoMapsWindowPixels)
{
    ASSERT_EQ(video_mode(0, 400, 200), 1);
    GLfloat M[16];

    video_push_ortho();
    projection(M);
    // Pixel 0 maps to -1 and pixel 400 to 400 * 0.005 - 1 = 1. The positive y scale puts the
    // origin at the bottom left.
    EXPECT_FLOAT_EQ(M[0], 2.0f / 400);
    EXPECT_FLOAT_EQ(M[5], 2.0f / 200);
    EXPECT_FLOAT_EQ(M[12], -1.0f);
    EXPECT_FLOAT_EQ(M[13], -1.0f);
    video_pop_matrix();
    EXPECT_EQ(glGetError(), (GLenum) GL_NO_ERROR);
}

static GLint stencil_at_origin(void)
{
    GLubyte s = 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    return s;
}

TEST_F(Video, ClearTouchesTheStencilOnlyWithReflection)
{
    ASSERT_EQ(video_mode(0, 64, 64), 1);
    render_read_drawn();

    const struct { int reflection; GLint want; } cases[] = { { 0, 5 }, { 1, 0 } };
    for (const auto &c : cases)
    {
        glClearStencil(5);
        glClear(GL_STENCIL_BUFFER_BIT);
        // The buffer now holds 5 while the clear value is 0 again, so a 5 read back means
        // video_clear left the stencil alone, and a 0 means it cleared it.
        glClearStencil(0);
        config_set_d(CONFIG_REFLECTION, c.reflection);
        video_clear();
        EXPECT_EQ(stencil_at_origin(), c.want) << c.reflection;
    }
}

// Swaps frames a few milliseconds apart until ms have passed since start.
static void swap_until(Uint32 start, Uint32 ms)
{
    // The unsigned difference stays right even if the tick counter wraps around between the two
    // readings.
    while (SDL_GetTicks() - start < ms)
    {
        video_swap();
        SDL_Delay(5);
    }
}

TEST_F(Video, SwapMeasuresFramesOnceASecondHasPassed)
{
    ASSERT_EQ(video_mode(0, 64, 64), 1);
    config_set_d(CONFIG_VSYNC, 0);

    // The measure runs on across windows, and so across earlier cases of
    // the process: a second of swaps ends the one under way, leaving less
    // than a tenth of a second counted towards the next. Until that one
    // ends, the figure stays.
    swap_until(SDL_GetTicks(), 1100);
    const int before = video_perf();
    config_set_d(CONFIG_STATS, 1);

    testing::internal::CaptureStdout();
    // Less than 100 ms is already counted, so 600 ms more cannot complete a second and the figure
    // must stand still. Running on to 1300 ms from the same start completes exactly one: it ends
    // after 900 to 1000 ms, and the next would need about 1900.
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 600)
        video_swap();
    EXPECT_EQ(video_perf(), before);
    swap_until(start, 1300);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_GT(video_perf(), 0);
    int fps = -1;
    float ms = -1;
    ASSERT_EQ(sscanf(out.c_str(), "%d %f\n", &fps, &ms), 2) << out;
    EXPECT_EQ(fps, video_perf());
    char line[64];
    snprintf(line, sizeof line, "%4d %8.4f\n", fps, ms);
    // Formatting the parsed numbers again and comparing the whole output checks the column widths,
    // and also that just one line was printed.
    EXPECT_EQ(out, line);
    // The two figures describe the same second, as 200 frames at 5 ms make 1000; the margin allows
    // for fps being a whole number.
    EXPECT_NEAR(ms * fps, 1000.0f, 100.0f);
}

TEST_F(Video, GrabCentresThePointerWithoutAMotionEvent)
{
    ASSERT_EQ(video_mode(0, 200, 100), 1);
    SDL_PumpEvents();
    SDL_Event e;
    // Events left from opening the window are drained first, so that the count below covers only
    // what the grab causes.
    while (SDL_PollEvent(&e))
        ;

    video_set_grab(1);
    EXPECT_EQ(video_get_grab(), 1);
    SDL_PumpEvents();
    int motions = 0;
    while (SDL_PollEvent(&e))
        motions += e.type == SDL_MOUSEMOTION;
    EXPECT_EQ(motions, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    video_clr_grab();
    EXPECT_EQ(video_get_grab(), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// A new window holds no pointer, while the frame measure runs on.
TEST_F(Video, InitLetsGoOfTheGrabAndKeepsTheFrameMeasure)
{
    ASSERT_EQ(video_init("Tiltorama 1.5.4", "icon/none.png"), 1);
    config_set_d(CONFIG_VSYNC, 0);
    swap_until(SDL_GetTicks(), 1100);
    const int fps = video_perf();
    // A figure of zero would let the last comparison pass even if the measure had been reset.
    ASSERT_GT(fps, 0);
    // The argument is not an on/off switch: with 0 the pointer is grabbed all the same, as the
    // next check shows.
    video_set_grab(0);
    ASSERT_EQ(video_get_grab(), 1);

    ASSERT_EQ(video_init("Tiltorama 1.5.4", "icon/none.png"), 1);
    EXPECT_EQ(video_get_grab(), 0);
    EXPECT_EQ(video_perf(), fps);
}

TEST_F(Video, ExtensionsMatchWholeNames)
{
    ASSERT_EQ(video_mode(0, 64, 64), 1);
    std::string all = (const char *) glGetString(GL_EXTENSIONS);
    std::string first = all.substr(0, all.find(' '));
    // Leaves the shortened name below with more than the bare "GL_" prefix.
    ASSERT_GT(first.size(), (size_t) 4);

    EXPECT_EQ(check_extension(first.c_str()), 1);
    // The name without its last letter still occurs inside the list, so a plain substring search
    // would wrongly find it.
    EXPECT_EQ(check_extension(first.substr(0, first.size() - 1).c_str()), 0);
    EXPECT_EQ(check_extension("GL_no_such_extension"), 0);
    EXPECT_EQ(check_extension(""), 0);
}

TEST_F(Video, IconIsTakenFromAnImageOrLeftOut)
{
    png_fixture f = { 2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<unsigned char>(16, 200), {}, {}, 0 };
    ASSERT_TRUE(write_file(image_scratch_path("icon.png"), png_fixture_bytes(f)));
    // Only the first four of the eight signature bytes, so the file exists but cannot be decoded.
    ASSERT_TRUE(write_file(image_scratch_path("cut.png"), { 0x89, 'P', 'N', 'G' }));

    // The surface and its pixels are freed again (the sanitizer build checks).
    for (const char *icon : { "icon.png", "missing.png", "cut.png" })
    {
        SCOPED_TRACE(icon);
        set_SDL_icon(icon);
        set_EWMH_icon(icon);
        // The window must open whether the icon was read, missing or broken.
        ASSERT_EQ(video_init("Tiltorama 1.5.4", icon), 1);
    }
}

// The X server refuses a window property as large as a 2048 x 2048 icon,
// and Xlib ends the program over it: such a picture (a user-folder file can
// stand in for the game's) is refused with a word, and the window opens.
TEST_F(Video, IconBeyondASaneSizeIsRefusedAndTheWindowOpens)
{
    // The limit holds for each side, not for the area: 4096 x 16 has only 65536 pixels and is
    // refused, and 16 x 1025 is one row too tall. 1024 x 1024 is the largest accepted.
    const struct { int w, h; bool taken; } cases[] = {
        { 1024, 1024, true }, { 2048, 2048, false }, { 4096, 16, false }, { 16, 1025, false },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        png_fixture f = { c.w, c.h, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                          std::vector<unsigned char>((size_t) c.w * c.h * 4, 120), {}, {}, 0 };
        ASSERT_TRUE(write_file(image_scratch_path("big.png"), png_fixture_bytes(f)));

        testing::internal::CaptureStderr();
        int ok = video_init("Tiltorama 1.5.4", "big.png");
        // The capture ends before the assertions, since a failing ASSERT returns at once and would
        // leave stderr redirected.
        std::string err = testing::internal::GetCapturedStderr();

        ASSERT_EQ(ok, 1);
        if (c.taken)
            EXPECT_EQ(err, "");
        else
            EXPECT_EQ(err, "Failure to set window icon 'big.png': "
                           + std::to_string(c.w) + "x" + std::to_string(c.h)
                           + " pixels, at most 1024x1024\n");
    }
}
