#include <stdio.h>
#include <string.h>

#include <SDL.h>

#include "core/common.h"
#include "core/config.h"
#include "core/text.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/progress.h"
#include "game/level.h"
#include "game/set.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "screens/st_save.h"
#include "screens/st_shared.h"
#include "screens/util.h"

#define SAVE_OK     -1              // "Save" and "Yes"
#define SAVE_CANCEL -2              // "Cancel" and "No"

#define SAVE_NAME_SIZE (DEMO_SAVE_NAME_MAX + 1)    // bytes of a name with its terminator

static struct
{
    char filename[SAVE_NAME_SIZE];  // the name being edited, whole UTF-8 characters
    int failed;                     // 1 after a save that did not happen: the heading says so
    int file_id;                    // the label showing the name
    int enter_id;                   // the "Save" button
} save;

// Characters a replay name never holds: path separators, the drive
// separator the file system refuses, and control characters.
static int save_char_ok(unsigned int c)
{
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return 0;
    if (c == ':' || c == '\\' || path_is_sep((int) c))
        return 0;
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

int goto_save(screen_state *ok, screen_state *cancel)
{
    const char *name = demo_format_name(config_get_s(CONFIG_REPLAY_NAME),
                                        set_id(curr_set()), level_name(curr_level()));

    text_copy(save.filename, name ? name : "", SAVE_NAME_SIZE);

    // A set or level name may bring control characters along.
    for (char *p = save.filename; *p; p++)
        if ((unsigned char) *p < 0x20 || *p == 0x7F)
            *p = '_';

    // An attempt whose recording did not reach the disk leaves nothing to
    // save: the heading says so from the start.
    save.failed = !demo_saved();

    // Asked for while the entry is open, under the overwrite question too,
    // the entry is built again and returns where it did.
    if (curr_state() == &st_clobber)
        pop_state(0);
    else if (curr_state() == &st_save)
        goto_state(&st_save);
    else
        push_state(&st_save, ok, cancel);
    return 1;
}

// Renames "Last" to the name; from the overwrite question, the question
// closes with the entry. A rename that fails keeps the player on the name
// entry, told so, with the replay still "Last".
static int save_commit(void)
{
    const int question = curr_state() == &st_clobber;

    if (demo_rename(save.filename))
    {
        save.failed = 0;

        if (question)
            pop_state(1);
        pop_state(1);
        return 1;
    }

    fprintf(stderr, "Failure to save replay '%s'\n", save.filename);
    save.failed = 1;

    if (question)
        pop_state(0);
    else
        goto_state(&st_save);
    return 1;
}

static int save_action(int c)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (c)
    {
    case SAVE_OK:
        // A name of blanks only names nothing the player could find again.
        if (text_is_blank(save.filename))
            break;
        if (demo_exists(save.filename) && strcmp(save.filename, DEMO_LAST) != 0)
        {
            push_state(&st_clobber, &st_save, &st_save);
            return 1;
        }
        return save_commit();

    case SAVE_CANCEL:
        pop_state(0);
        return 1;

    case GUI_BS:
        if (text_del_char(save.filename))
            gui_set_label(save.file_id, save.filename);
        break;

    case GUI_CL:
        gui_keyboard_lock();
        break;

    default:
        if (c > 0 && save_char_ok((unsigned int) c) &&
            text_add_char((unsigned int) c, save.filename, SAVE_NAME_SIZE))
            gui_set_label(save.file_id, save.filename);
        break;
    }
    return 1;
}

static int save_enter(void)
{
    int id, jd;

    if ((id = gui_vstack(0)))
    {
        if (save.failed)
            gui_pulse(gui_label(id, "Replay Not Saved", GUI_FONT_MEDIUM, GUI_CORNER_ALL,
                                gui_red, gui_red), GUI_PULSE);
        else
            gui_label(id, "Replay Name", GUI_FONT_MEDIUM, GUI_CORNER_ALL, NULL, NULL);

        gui_space(id);
        save.file_id = gui_label(id, " ", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_yel, gui_yel);
        gui_space(id);
        gui_keyboard(id);
        gui_space(id);

        if ((jd = gui_harray(id)))
        {
            save.enter_id = gui_start(jd, "Save", GUI_FONT_SMALL, SAVE_OK, 0);
            gui_space(jd);
            gui_state(jd, "Cancel", GUI_FONT_SMALL, SAVE_CANCEL, 0);
        }

        gui_layout(id, 0, 0);

        gui_set_trunc(save.file_id, GUI_TRUNC_HEAD);
        gui_set_label(save.file_id, save.filename);
    }

    SDL_EnableUNICODE(1);
    return id;
}

static void save_leave(int id)
{
    SDL_EnableUNICODE(0);
    gui_delete(id);
}

static int save_keybd(int c, int d)
{
    return gui_keyboard_keybd(c, d, save.enter_id, save_action);
}

static int save_buttn(int b, int d)
{
    return gui_keyboard_buttn(b, d, save_action, SAVE_CANCEL);
}

static int clobber_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    if (i == SAVE_OK)
        return save_commit();

    pop_state(0);
    return 1;
}

static int clobber_enter(void)
{
    int id, jd, kd, file_id;

    if (!(id = gui_vstack(0)))
        return 0;

    kd = gui_label(id, "Overwrite?", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_red, gui_red);
    file_id = gui_label(id, "MMMMMMMM", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_yel, gui_yel);

    if ((jd = gui_harray(id)))
    {
        gui_start(jd, "No", GUI_FONT_SMALL, SAVE_CANCEL, 1);
        gui_state(jd, "Yes", GUI_FONT_SMALL, SAVE_OK, 0);
    }

    gui_pulse(kd, GUI_PULSE);
    gui_layout(id, 0, 0);

    gui_set_trunc(file_id, GUI_TRUNC_TAIL);
    gui_set_label(file_id, save.filename);
    return id;
}

static int clobber_buttn(int b, int d)
{
    return shared_buttn(b, d, clobber_action, SAVE_CANCEL);
}

screen_state st_save = {
    save_enter,
    save_leave,
    shared_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    save_keybd,
    save_buttn,
    0,
};

screen_state st_clobber = {
    clobber_enter,
    shared_leave,
    shared_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    NULL,
    clobber_buttn,
    0,
};
