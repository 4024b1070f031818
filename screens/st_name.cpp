/*
 * Lets the player edit a name and stores it only on "OK". goto_name copies the setting into
 * name.player and notes the background before the state is entered, so st_name has to be opened
 * through it. Typed keys and the on-screen keyboard both end in name_action, which changes the
 * copy and the label together. "Cancel" pops the state and leaves the setting as it was.
 */
#include <SDL.h>

#include "core/config.h"
#include "core/text.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "presentation/audio.h"
#include "presentation/back.h"
#include "presentation/gui.h"
#include "screens/st_conf.h"
#include "screens/st_name.h"
#include "screens/st_shared.h"
#include "screens/util.h"

// Negative, so they cannot clash with characters, which reach name_action as positive codes.
#define NAME_OK     -1
#define NAME_CANCEL -2

static struct
{
    // Holds 8 bytes of text: eight ASCII letters, but only four characters of two bytes each.
    char player[NAME_SIZE];         // the name being edited, whole UTF-8 characters
    int draw_back;                  // 1: the menu background; 0: the game scene
    int name_id;                    // the label showing the name
    int enter_id;                   // the "OK" button
} name;

int goto_name(screen_state *ok, screen_state *cancel, int back)
{
    // Cut between characters, so a long setting never leaves half of one.
    text_copy(name.player, config_get_s(CONFIG_PLAYER), NAME_SIZE);

    name.draw_back = back;

    // Asked for while the entry is open, it is built again and returns where
    // it did.
    if (curr_state() == &st_name)
        goto_state(&st_name);
    else
        push_state(&st_name, ok, cancel);
    return 1;
}

// A name of blanks only would enter the score tables as nobody.
static int name_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case NAME_OK:
        if (text_is_blank(name.player))
            return 1;
        // Stored before the pop, so the screen that follows already finds the new name.
        config_set_s(CONFIG_PLAYER, name.player);
        pop_state(1);
        return 1;

    case NAME_CANCEL:
        pop_state(0);
        return 1;

    case GUI_BS:
        if (text_del_char(name.player))
            gui_set_label(name.name_id, name.player);
        break;

    case GUI_CL:
        gui_keyboard_lock();
        break;

    default:
        // The label is redrawn only when the character was really added.
        if (i > 0 && text_add_char((unsigned int) i, name.player, NAME_SIZE))
            gui_set_label(name.name_id, name.player);
        break;
    }
    return 1;
}

static int name_enter(void)
{
    int id, jd;

    if (name.draw_back)
    {
        // The menu background takes the place of the level, which is why name_paint must not draw
        // the game in this case.
        game_client_free();
        back_init("back/gui.png", config_get_d(CONFIG_GEOMETRY));
    }

    if ((id = gui_vstack(0)))
    {
        gui_label(id, "Player Name", GUI_FONT_MEDIUM, GUI_CORNER_ALL, NULL, NULL);
        gui_space(id);
        name.name_id = gui_label(id, " ", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_yel, gui_yel);
        gui_space(id);
        gui_keyboard(id);
        gui_space(id);

        if ((jd = gui_harray(id)))
        {
            name.enter_id = gui_start(jd, "OK", GUI_FONT_SMALL, NAME_OK, 0);
            gui_space(jd);
            gui_state(jd, "Cancel", GUI_FONT_SMALL, NAME_CANCEL, 0);
        }

        gui_layout(id, 0, 0);

        gui_set_trunc(name.name_id, GUI_TRUNC_HEAD);
        // The label was made with a blank; the name goes in after the layout, by the same call
        // that name_action uses for each change.
        gui_set_label(name.name_id, name.player);
    }

    // SDL fills in the character of a key event only while this is on. name_leave turns it off
    // again, as the translation costs time on each key.
    SDL_EnableUNICODE(1);
    return id;
}

static void name_leave(int id)
{
    if (name.draw_back)
        back_free();

    SDL_EnableUNICODE(0);
    gui_delete(id);
}

static void name_paint(int id, float t)
{
    if (name.draw_back)
        conf_paint_back();
    else
        game_draw(POSE_NONE, t);

    gui_paint(id);
}

static int name_keybd(int c, int d)
{
    return gui_keyboard_keybd(c, d, name.enter_id, name_action);
}

static int name_buttn(int b, int d)
{
    return gui_keyboard_buttn(b, d, name_action, NAME_CANCEL);
}

screen_state st_name = {
    name_enter,
    name_leave,
    name_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    name_keybd,
    name_buttn,
    0,
};
