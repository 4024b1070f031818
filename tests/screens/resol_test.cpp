/*
 * Tests the resolution screen from two sides: fill_row is called directly on made-up mode lists,
 * and st_resol is driven through pointer, key and button input on the modes SDL reports. The
 * driven tests ask SDL for the list themselves and expect one button per entry, so no display size
 * is fixed in them. The effect of a choice is read from the fixture's conf_ records, SDL's video
 * surface and the stored configuration.
 */
#include <stdio.h>

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/st_conf.h"
#include "screens/st_resol.h"
#include "conf_fixture.h"
#include "label_pixels.h"

namespace {

class Resolution : public ConfScreens
{
protected:
    static void enter(void)
    {
        // The base is named because this enter hides the one it inherits.
        ConfScreens::enter(&st_resol);
    }

    // The display's modes as SDL lists them for the screen.
    static std::vector<SDL_Rect> display_modes(void)
    {
        std::vector<SDL_Rect> out;
        SDL_Rect **modes = SDL_ListModes(NULL, SDL_FULLSCREEN | SDL_OPENGL);

        // SDL_ListModes gives NULL when no mode fits and -1 when any size will do. Neither is an
        // array to walk, so both give an empty vector, which the tests on real modes refuse before
        // they index it.
        if (modes && modes != (SDL_Rect **) -1)
            for (int i = 0; modes[i]; i++)
                out.push_back(*modes[i]);
        return out;
    }

    // Buttons are looked up by this text, for example "800 x 600", so its spacing must match the
    // screen's labels exactly.
    static std::string size_text(const SDL_Rect &r)
    {
        return std::to_string(r.w) + " x " + std::to_string(r.h);
    }
};

// Rows as the screen builds them, read back left to right: a mode button
// as its token, a space as "_", with "*" after a highlighted button.
std::vector<std::string> rows_of(std::vector<SDL_Rect> &rects)
{
    std::vector<SDL_Rect *> list;
    std::vector<std::string> rows;
    int root = gui_vstack(0);

    for (SDL_Rect &r : rects)
        list.push_back(&r);
    // fill_row gets no length, so the null pointer marks the end, as in SDL's own list.
    list.push_back(nullptr);

    // Only a row that fill_row reports as incomplete ends the loop. With four modes the first row
    // is full, so a second starts at index 4, finds the null there and becomes "_ _ _ _". A full
    // row never reaches the null, so the next start is at most the null itself.
    for (int i = 0; ; i += RESOL_PER_ROW)
    {
        int row = gui_harray(root);
        int complete = fill_row(row, list.data(), i, RESOL_PER_ROW);
        std::string text;

        for (int c = gui_peek(row)->car; c; c = gui_peek(c)->cdr)
        {
            const widget_rec *w = gui_peek(c);

            if (!text.empty())
                text += " ";
            if ((w->type & ~GUI_SELECT) == GUI_SPACE)
                text += "_";
            else
                text += std::to_string(w->token) + (w->value ? "*" : "");
        }
        rows.push_back(text);

        if (!complete)
            break;
    }
    gui_delete(root);
    return rows;
}

TEST_F(Resolution, ModesFillRowsOfFourInListOrder)
{
    struct Case
    {
        int modes;
        std::vector<std::string> rows;
    };
    // The star sits on index 2, so it first appears in the case of four modes.
    const Case cases[] = {
        { 0, { "_ _ _ _" } },
        { 1, { "0 _ _ _" } },
        { 4, { "0 1 2* 3", "_ _ _ _" } },
        { 6, { "0 1 2* 3", "4 5 _ _" } },
        { 8, { "0 1 2* 3", "4 5 6 7", "_ _ _ _" } },
    };

    for (const Case &c : cases)
    {
        // The third mode is the window's size.
        std::vector<SDL_Rect> rects;
        // The other sizes run 1600 x 1200, 1500 x 1125 and so on down to 900 x 675 for index 7.
        // None may equal the window's size, or a second star would appear.
        for (int i = 0; i < c.modes; i++)
            rects.push_back(SDL_Rect{ 0, 0, (Uint16) (i == 2 ? SCREENS_W : 1600 - 100 * i),
                                      (Uint16) (i == 2 ? SCREENS_H : 1200 - 75 * i) });

        EXPECT_EQ(rows_of(rects), c.rows) << c.modes << " modes";
    }
}

TEST_F(Resolution, ScreenShowsTheDisplayModesWithTheWindowSizeHighlighted)
{
    std::vector<SDL_Rect> modes = display_modes();

    enter();
    EXPECT_EQ(curr_state(), &st_resol);
    EXPECT_EQ(gui_click(), choice("Back"));

    // One button for each mode, which carries the mode's place in the list,
    // and no other but Back.
    ASSERT_FALSE(modes.empty());
    // The lookup goes by size, so a size listed twice would find one button for two places and
    // fail on the token.
    for (int i = 0; i < (int) modes.size(); i++)
    {
        int id = choice(size_text(modes[i]).c_str());
        ASSERT_NE(id, 0) << size_text(modes[i]);
        EXPECT_EQ(gui_token(id), i);
        EXPECT_EQ(gui_value(id), modes[i].w == SCREENS_W && modes[i].h == SCREENS_H) << i;
    }
    int buttons = 0;
    // Ids start at 1, as 0 means no widget. Unused ids are skipped, and selectable widgets outside
    // the current screen's tree don't count.
    for (int id = 1; id < GUI_MAX_WIDGETS; id++)
        buttons += gui_peek(id) && (gui_peek(id)->type & GUI_SELECT) &&
                   label_in_tree(curr_state()->gui, id);
    EXPECT_EQ(buttons, (int) modes.size() + 1);
}

TEST_F(Resolution, ChoosingAModeInAWindowOpensAWindowOfThatSizeThroughTheNullScreen)
{
    std::vector<SDL_Rect> modes = display_modes();

    ASSERT_FALSE(modes.empty());
    // SDL sorts its modes from largest to smallest, so this is the smallest one.
    int i = (int) modes.size() - 1;
    const std::string text = size_text(modes[i]);
    enter();

    // The size now shown is chosen again: the window is opened all the same.
    for (int pass = 0; pass < 2; pass++)
    {
        EXPECT_EQ(screens_choose_label(text.c_str()), 1);

        // The count is 1 after the first pass and 2 after the second, and it is asserted before
        // the record is indexed.
        ASSERT_EQ(conf_mode_calls.size(), (size_t) pass + 1);
        EXPECT_EQ(conf_mode_calls[pass].f, 0);
        EXPECT_EQ(conf_mode_calls[pass].w, modes[i].w);
        EXPECT_EQ(conf_mode_calls[pass].h, modes[i].h);
        EXPECT_EQ(conf_null_enters, pass + 1);
        EXPECT_EQ(conf_null_leaves, pass + 1);

        // Fetched again on each pass, since setting a mode may replace the surface.
        SDL_Surface *s = SDL_GetVideoSurface();
        EXPECT_EQ(s->w, modes[i].w);
        EXPECT_EQ(s->h, modes[i].h);
        EXPECT_FALSE(s->flags & SDL_FULLSCREEN);
        EXPECT_EQ(config_get_d(CONFIG_WIDTH), modes[i].w);
        EXPECT_EQ(config_get_d(CONFIG_HEIGHT), modes[i].h);
        EXPECT_EQ(config_get_d(CONFIG_FULLSCREEN), 0);

        EXPECT_EQ(curr_state(), &st_resol);
        EXPECT_EQ(gui_value(choice(text.c_str())), 1);
        screens_frame();
    }

    // The options show the new size.
    screens_press_exit();
    EXPECT_TRUE(label_shows(beside("Resolution", 0), text.c_str(), GUI_FONT_SMALL));
}

TEST_F(Resolution, FailedModeChangeEndsTheProgramWithoutSharedObjects)
{
    std::vector<SDL_Rect> modes = display_modes();

    ASSERT_FALSE(modes.empty());
    enter();
    conf_video_fails = true;

    // The captured text is dropped; this only keeps the expected failure's message out of the test
    // output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(screens_choose_label(size_text(modes[0]).c_str()), 0);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(curr_state(), &st_null);
    // The null screen was entered but not left, so nothing tried to rebuild the old screen without
    // a window.
    EXPECT_EQ(conf_null_leaves, 0);
    EXPECT_TRUE(no_widgets());
}

TEST_F(Resolution, BackExitAndButtonBReturnToTheOptions)
{
    const int buttons[] = {
        config_get_d(CONFIG_JOYSTICK_BUTTON_EXIT),
        config_get_d(CONFIG_JOYSTICK_BUTTON_B),
    };

    for (int b : buttons)
    {
        // Each button leaves the screen, so every round has to enter it again.
        enter();
        EXPECT_EQ(screens_button(b), 1);
        EXPECT_EQ(curr_state(), &st_conf) << b;
    }

    enter();
    EXPECT_EQ(screens_choose_label("Back"), 1);
    EXPECT_EQ(curr_state(), &st_conf);

    // Keys do nothing here; Escape arrives as the Exit button.
    enter();
    EXPECT_EQ(st_keybd(SDLK_ESCAPE, 1), 1);
    EXPECT_EQ(st_keybd('a', 1), 1);
    EXPECT_EQ(curr_state(), &st_resol);
    EXPECT_EQ(conf_mode_calls.size(), 0u);
}

TEST_F(Resolution, ButtonAWithoutAFocusedWidgetChoosesNoMode)
{
    enter();
    // Token 0 belongs to the first mode, so a missing focus must not be taken for a choice of
    // token 0.
    gui_focus(0);

    EXPECT_EQ(screens_press_a(), 1);
    EXPECT_EQ(st_click(SDL_BUTTON_LEFT, 1), 1);
    EXPECT_EQ(curr_state(), &st_resol);
    EXPECT_EQ(conf_mode_calls.size(), 0u);
}

} // namespace
