/*
 * Builds the help pages and plays the two demo replays. The variable tab holds the token of the
 * current page: help_action stores a new one and enters st_help again, and help_enter then builds
 * the tab row and the one page that matches. A demo token opens its replay first and moves to
 * st_help_demo only if that worked. That state has no GUI of its own; it steps the replay from its
 * timer until the end or the exit button, closes it on leaving, and st_help is built again with
 * tab unchanged.
 */
#include <stddef.h>

#include <SDL.h>

#include "core/config.h"
#include "core/keynames.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "screens/st_help.h"
#include "screens/st_shared.h"
#include "screens/st_title.h"

#define HELP_BACK       0
// The four page tokens double as the values of tab. A new page needs a token of its own here, a
// button in help_enter and a case in the switch there.
#define HELP_RULES      1
#define HELP_CONTROLS   2
#define HELP_MODES      3
#define HELP_TECHNIQUES 4
#define HELP_DEMO_A     6
#define HELP_DEMO_B     7

static int tab = HELP_RULES;        // the page shown, kept across the demos

static int help_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case HELP_BACK:
        tab = HELP_RULES;
        return goto_state(&st_title);

    case HELP_DEMO_A:
        // The replay has to be open before the state changes, since the timer of st_help_demo
        // steps it without a check. If it cannot be opened, the help stays as it is and the press
        // has no other effect than the sound.
        if (demo_replay_init(HELP_DEMO_1, NULL, NULL, NULL, NULL, NULL))
            return goto_state(&st_help_demo);
        break;

    case HELP_DEMO_B:
        if (demo_replay_init(HELP_DEMO_2, NULL, NULL, NULL, NULL, NULL))
            return goto_state(&st_help_demo);
        break;

    // The tabs arrive here. Entering the state again, even from itself, is what rebuilds the GUI
    // with the new page. Any token without a case above ends up in tab, so a button that is not a
    // page needs its own case.
    default:
        tab = i;
        return goto_state(&st_help);
    }
    return 1;
}

// A tab; the current one is highlighted and takes the focus.
static int help_button(int pd, const char *text, int token)
{
    // The last argument is 1 for the current page and 0 for the others. With tab at HELP_MODES,
    // the "Modes" button alone is lit and gets the focus.
    int id = gui_state(pd, text, GUI_FONT_SMALL, token, token == tab);

    if (token == tab)
        gui_focus(id);
    return id;
}

static int help_text(int pd, const char *text)
{
    return gui_multi(pd, text, GUI_FONT_SMALL, GUI_CORNER_ALL, gui_wht, gui_wht);
}

// A cell of a two-row column: a space above what it holds and a filler
// below. Returns the cell, 0 when it could not be made.
static int help_cell(int pd)
{
    int id;

    if ((id = gui_vstack(pd)))
        gui_space(id);
    return id;
}

static void help_text_cell(int pd, const char *text)
{
    int id;

    // The filler goes in last, below the text, to take up the rest of the cell. Nothing is added
    // when the cell could not be made.
    if ((id = help_cell(pd)))
    {
        help_text(id, text);
        gui_filler(id);
    }
}

static void help_image_cell(int pd, const char *path, int w, int h)
{
    int id;

    if ((id = help_cell(pd)))
    {
        gui_image(id, path, w, h);
        gui_filler(id);
    }
}

// Two columns side by side, text and pictures, between fillers that keep them in the middle. Each
// column has two cells, so a text and its picture stand in the same row and must be added in the
// same order.
static void help_rules(int pd)
{
    int w = config_get_d(CONFIG_WIDTH);
    int h = config_get_d(CONFIG_HEIGHT);
    int id, jd;

    if ((id = gui_hstack(pd)))
    {
        gui_filler(id);

        if ((jd = gui_varray(id)))
        {
            // The literals join into one string. Each doubled backslash leaves a single one in it,
            // which marks the end of a line for gui_multi.
            help_text_cell(jd, "Move the mouse or joystick\\"
                               "or use keyboard arrows to\\"
                               "tilt the floor causing the\\"
                               "ball to roll.\\");
            help_text_cell(jd, "Roll over coins to collect\\"
                               "them.  Collect coins to\\"
                               "unlock the goal and finish\\"
                               "the level.\\");
        }

        gui_space(id);

        if ((jd = gui_varray(id)))
        {
            // Multiplied before it is divided, as 5 / 16 alone is 0 in integers. An 800 by 600
            // window gives a picture of 250 by 187, the half pixel being dropped.
            help_image_cell(jd, "gui/help1.jpg", w * 5 / 16, h * 5 / 16);
            help_image_cell(jd, "gui/help2.jpg", w * 5 / 16, h * 5 / 16);
        }

        gui_filler(id);
    }
}

// One row of the key table: the key's name at the left, in yellow, and its
// action at the right, in white; the corner masks curve the table's outer
// corners.
static void help_key(int pd, const char *action, int key, int key_rect, int action_rect)
{
    int id;

    if ((id = gui_harray(pd)))
    {
        // A horizontal row fills from right to left, so the action, added first, stands at the
        // right and the key's name at the left.
        gui_label(id, action, GUI_FONT_SMALL, action_rect, gui_wht, gui_wht);
        gui_label(id, pretty_keyname(key), GUI_FONT_SMALL, key_rect, gui_yel, gui_yel);
    }
}

static void help_controls(int pd)
{
    int id;

    if ((id = gui_vstack(pd)))
    {
        gui_space(id);

        // Keys the player can change are read from the settings whenever the page is built, so it
        // shows the current ones. Escape and F10 are written in as constants. The first and last
        // rows carry the corner masks, and a row added above or below them has to take these over.
        help_key(id, "Pause / Release Pointer", config_get_d(CONFIG_KEY_PAUSE),
                 GUI_CORNER_TOP_LEFT, GUI_CORNER_TOP_RIGHT);
        help_key(id, "Exit / Cancel Menu", SDLK_ESCAPE, 0, 0);
        help_key(id, "Chase View",  config_get_d(CONFIG_KEY_CAMERA_1), 0, 0);
        help_key(id, "Lazy View",   config_get_d(CONFIG_KEY_CAMERA_2), 0, 0);
        help_key(id, "Manual View", config_get_d(CONFIG_KEY_CAMERA_3), 0, 0);
        help_key(id, "Screenshot",  SDLK_F10,
                 GUI_CORNER_BOTTOM_LEFT, GUI_CORNER_BOTTOM_RIGHT);

        gui_space(id);

        gui_label(id, "Left and right mouse buttons rotate the view.",
                  GUI_FONT_SMALL, GUI_CORNER_TOP, gui_wht, gui_wht);
        gui_label(id, "Hold Shift for faster view rotation.",
                  GUI_FONT_SMALL, GUI_CORNER_BOTTOM, gui_wht, gui_wht);
    }
}

static void help_modes(int pd)
{
    int id, jd, kd;

    if ((id = gui_vstack(pd)))
    {
        gui_space(id);

        if ((jd = gui_hstack(id)))
        {
            // The fillers on both sides keep the inner stack at its own width in the middle,
            // instead of letting it take the whole row.
            gui_filler(jd);

            if ((kd = gui_vstack(jd)))
            {
                gui_label(kd, "Normal Mode", GUI_FONT_SMALL, GUI_CORNER_TOP, NULL, NULL);
                gui_multi(kd, "Finish a level before the time runs out.\\"
                              "You need to collect coins in order to open the goal.",
                          GUI_FONT_SMALL, GUI_CORNER_BOTTOM, gui_wht, gui_wht);

                gui_space(kd);

                gui_label(kd, "Challenge Mode", GUI_FONT_SMALL, GUI_CORNER_TOP, NULL, NULL);
                gui_multi(kd, "Start playing from the first level of the set.\\"
                              "You start with only three balls, do not lose them.\\"
                              "Earn an extra ball for each 100 coins collected.",
                          GUI_FONT_SMALL, GUI_CORNER_BOTTOM, gui_wht, gui_wht);
            }

            gui_filler(jd);
        }
    }
}

// A picture with its "Watch demo" button, selectable as a whole: the
// pointer and the stick focus the cell, whose token starts the demo.
static void help_demo_cell(int pd, const char *image, int token)
{
    int w = config_get_d(CONFIG_WIDTH);
    int h = config_get_d(CONFIG_HEIGHT);
    int id;

    if ((id = help_cell(pd)))
    {
        // A quarter of the window each way, so the picture keeps the window's proportions: 200 by
        // 150 at 800 by 600.
        gui_image(id, image, w / 4, h / 4);
        gui_state(id, "Watch demo", GUI_FONT_SMALL, token, 0);
        gui_filler(id);
        // The cell gets the same token as the button inside it, so choosing either one reaches the
        // same case in help_action.
        gui_active(id, token, 0);
    }
}

static void help_techniques(int pd)
{
    int id, jd;

    if ((id = gui_hstack(pd)))
    {
        gui_filler(id);

        // The pictures are added before the texts and so form the right column, while in
        // help_rules the texts come first.
        if ((jd = gui_varray(id)))
        {
            help_demo_cell(jd, "gui/help3.jpg", HELP_DEMO_A);
            help_demo_cell(jd, "gui/help4.jpg", HELP_DEMO_B);
        }

        gui_space(id);

        if ((jd = gui_varray(id)))
        {
            help_text_cell(jd, "Corners can be used to jump.\\"
                               "Get rolling and take aim\\"
                               "at the angle. You may be able\\"
                               "to reach new places.\\");
            help_text_cell(jd, "Tilting in 2 directions increases\\"
                               "the slope. Use the manual view\\"
                               "and turn the camera by 45\\"
                               "degrees for best results.\\");
        }

        gui_filler(id);
    }
}

static int help_enter(void)
{
    int id, jd;

    if ((id = gui_vstack(0)))
    {
        gui_space(id);

        if ((jd = gui_harray(id)))
        {
            // Added from the right end of the row to the left: "Back" comes last and stands
            // leftmost, with "Rules", the first page, next to it.
            help_button(jd, "Techniques", HELP_TECHNIQUES);
            help_button(jd, "Modes",      HELP_MODES);
            help_button(jd, "Controls",   HELP_CONTROLS);
            help_button(jd, "Rules",      HELP_RULES);
            help_button(jd, "Back",       HELP_BACK);
        }

        // Runs after the tab row, so the page is stacked below it. A value of tab without a case
        // leaves the tabs with no page under them.
        switch (tab)
        {
        case HELP_RULES:      help_rules(id);      break;
        case HELP_CONTROLS:   help_controls(id);   break;
        case HELP_MODES:      help_modes(id);      break;
        case HELP_TECHNIQUES: help_techniques(id); break;
        default:                                   break;
        }

        gui_layout(id, 0, +1);
    }
    return id;
}

static int help_buttn(int b, int d)
{
    return shared_buttn(b, d, help_action, HELP_BACK);
}

// Demo playback

static int help_demo_enter(void)
{
    // Sets the view before the first frame. The 0 returned is the id of a GUI that does not exist,
    // which is why the other handlers of this state ignore id.
    game_client_fly(0.0f);
    return 0;
}

static void help_demo_leave(int id)
{
    (void) id;
    // Both ways out, the end of the replay and the exit button, change the state and so pass
    // through here. The replay is closed in this one place.
    demo_replay_stop(0);
}

static void help_demo_paint(int id, float t)
{
    (void) id;
    game_draw(POSE_NONE, t);
}

static void help_demo_timer(int id, float dt)
{
    (void) id;

    game_step_fade(dt);

    // The replay moves on by one step per call and is not given dt; only the fade above follows
    // the frame time. A result of 0 ends the demo.
    if (!demo_replay_step())
        goto_state(&st_help);
}

static int help_demo_buttn(int b, int d)
{
    if (d && config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
        return goto_state(&st_help);
    return 1;
}

screen_state st_help = {
    help_enter,
    shared_leave,
    shared_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    NULL,
    help_buttn,
    0,
};

screen_state st_help_demo = {
    help_demo_enter,
    help_demo_leave,
    help_demo_paint,
    help_demo_timer,
    NULL,
    NULL,
    NULL,
    NULL,
    NULL,
    help_demo_buttn,
    0,
};
