// What the GUI costs a frame and a screen change, in a 1024 x 768 window:
// painting a menu of some forty widgets, one fixed step of the heads-up
// display (new counter and clock values, pulses, painting), building and
// laying out the menu as a screen's enter handler does, and cutting a long
// name to its label.

#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <SDL.h>
#include <stdio.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/gui.h"
#include "presentation/video.h"

// Builds and lays out a fresh menu and returns its root id. The caller owns it and must pass it to
// gui_delete, as both menu benchmarks do.
static int build_menu(void)
{
    int root = gui_vstack(0);

    gui_label(root, "Level Set", GUI_FONT_LARGE, GUI_CORNER_ALL, NULL, NULL);
    gui_space(root);
    gui_multi(root, "Twenty-five levels\\of rolling, jumping\\and falling", GUI_FONT_SMALL,
              GUI_CORNER_ALL, gui_wht, gui_wht);
    gui_space(root);
    int grid = gui_varray(root);
    for (int r = 0; r < 5; r++)
    {
        int row = gui_harray(grid);
        // Columns are added from 4 down to 0, so row 1 gets the tokens 9, 8, 7, 6, 5. The last
        // argument is 1 on every third diagonal: in row 0 for c = 3 and c = 0.
        for (int c = 4; c >= 0; c--)
            gui_state(row, "00", GUI_FONT_SMALL, r * 5 + c, (r + c) % 3 == 0);
    }
    gui_space(root);
    int nav = gui_harray(root);
    gui_state(nav, "Next", GUI_FONT_SMALL, GUI_NEXT, 0);
    gui_state(nav, "Back", GUI_FONT_SMALL, GUI_BACK, 0);
    gui_start(nav, "Prev", GUI_FONT_SMALL, GUI_PREV, 0);
    gui_layout(root, 0, 0);
    return root;
}

static void BM_PaintMenu(benchmark::State &state)
{
    int root = build_menu();

    for (auto _ : state)
    {
        gui_paint(root);
        // GL may only queue the drawing, so waiting here keeps the cost of executing it inside the
        // iteration that issued it.
        glFinish();
    }
    gui_delete(root);
}
BENCHMARK(BM_PaintMenu)->Unit(benchmark::kMicrosecond);

// The clock and the panel are separate roots, so each is laid out, timed, painted and deleted on
// its own.
static void BM_HudStep(benchmark::State &state)
{
    int clock = gui_clock(0, 59999, GUI_FONT_MEDIUM, GUI_CORNER_TOP);
    int panel = gui_hstack(0);
    int names = gui_vstack(panel);
    gui_label(names, "Coins", GUI_FONT_SMALL, GUI_CORNER_NONE, gui_wht, gui_wht);
    gui_label(names, "Goal", GUI_FONT_SMALL, GUI_CORNER_NONE, gui_wht, gui_wht);
    int numbers = gui_vstack(panel);
    int coins = gui_count(numbers, 100, GUI_FONT_SMALL, GUI_CORNER_TOP_LEFT);
    int goal  = gui_count(numbers, 10, GUI_FONT_SMALL, GUI_CORNER_NONE);
    gui_layout(clock, 0, -1);
    gui_layout(panel, 1, -1);

    int t = 0;
    for (auto _ : state)
    {
        // Counting starts at 1, so the first step shows 1 coin and goal 9. At t = 100 the coins
        // wrap to 0 and the goal is back at 10; it never drops below 1.
        t++;
        gui_set_clock(clock, t);
        gui_set_count(coins, t % 100);
        gui_set_count(goal, 10 - t % 10);
        if (t % 30 == 0)
            gui_pulse(coins, 1.5f);
        // The step is a fixed 1/90 s however long the frame took, so the pulse every 30 steps
        // comes three times per simulated second.
        gui_timer(panel, 1.0f / 90.0f);
        gui_timer(clock, 1.0f / 90.0f);
        gui_paint(panel);
        gui_paint(clock);
        glFinish();
    }
    gui_delete(panel);
    gui_delete(clock);
}
BENCHMARK(BM_HudStep)->Unit(benchmark::kMicrosecond);

static void BM_BuildMenu(benchmark::State &state)
{
    for (auto _ : state)
    {
        int root = build_menu();
        // Deleting inside the loop stops menus from piling up, and its cost is part of the
        // measured time.
        gui_delete(root);
        glFinish();
    }
}
BENCHMARK(BM_BuildMenu)->Unit(benchmark::kMillisecond);

static void BM_CutLongName(benchmark::State &state)
{
    int id = gui_label(0, "A player name", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    gui_layout(id, 0, 0);
    gui_set_trunc(id, GUI_TRUNC_TAIL);

    for (auto _ : state)
        gui_set_label(id, "An unusually long player name that cannot possibly fit here");
    gui_delete(id);
}
BENCHMARK(BM_CutLongName)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);

    if (!fs_init("/proc/self/exe") || !fs_add_path(BENCH_DATA_DIR))
        return 1;
    config_init();
    // Both settings are stored before video_mode opens the window.
    config_set_d(CONFIG_MULTISAMPLE, 0);
    config_set_d(CONFIG_VSYNC, 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !video_mode(0, 1024, 768))
    {
        fprintf(stderr, "gui benchmark: no window: %s\n", SDL_GetError());
        return 1;
    }
    gui_init();

    // glGetString needs a current GL context, hence its place after video_mode.
    printf("GUI on %s\n", (const char *) glGetString(GL_RENDERER));
    benchmark::RunSpecifiedBenchmarks();

    gui_free();
    SDL_Quit();
    return 0;
}
