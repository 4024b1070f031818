/*
 * Shows the score tables of a completed set and leads on to the level selection or the name entry.
 * Clicks, buttons and the score key all end as a token in done_action, which changes the screen or
 * picks another table. Picking a table enters st_done again, so done_enter rebuilds the whole
 * widget tree each time.
 */
#include <stddef.h>

#include "core/config.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "screens/st_done.h"
#include "screens/st_name.h"
#include "screens/st_shared.h"
#include "screens/st_start.h"
#include "screens/util.h"

#define DONE_START 1                // "Select Level", and the Exit button

static int done_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case DONE_START:
        return goto_state(&st_start);

    case GUI_NAME:
        return goto_name(&st_done, &st_done, 0);

    case GUI_SCORE_COIN:
    case GUI_SCORE_TIME:
    case GUI_SCORE_GOAL:
        // The choice is stored before the screen is entered again, as goto_state carries no table.
        gui_score_set(i);
        return goto_state(&st_done);
    }
    return 1;
}

// Back from the name screen the new name goes into the tables; built again
// for another table the title is not pulsed.
static int done_enter(void)
{
    const int high = progress_set_high();
    int id, td = 0;

    // Renaming comes first so that the board below is filled after the name has changed.
    if (resume_state() == &st_name)
        progress_rename(1);

    if ((id = gui_vstack(0)))
    {
        if (high)
            td = gui_label(id, "New Set Record", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_grn, gui_grn);
        else
            td = gui_label(id, "Set Complete", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_blu, gui_grn);

        gui_space(id);
        gui_score_board(id, GUI_SCORE_COIN | GUI_SCORE_TIME, 1, high);
        gui_space(id);
        gui_start(id, "Select Level", GUI_FONT_SMALL, DONE_START, 0);

        if (resume_state() != &st_done)
            gui_pulse(td, GUI_PULSE);

        gui_layout(id, 0, 0);
    }

    // Fills the board once it is laid out; the goal table gets no scores, hence NULL and rank -1.
    set_score_board(set_coin_score(curr_set()), progress_score_rank(),
                    set_time_score(curr_set()), progress_times_rank(),
                    NULL, -1);
    return id;
}

static int done_buttn(int b, int d)
{
    return shared_buttn(b, d, done_action, DONE_START);
}

static int done_keybd(int c, int d)
{
    // The next table's token takes the same path as a click on its button.
    if (d && config_tst_d(CONFIG_KEY_SCORE_NEXT, c))
        return done_action(gui_score_next(gui_score_get()));
    return 1;
}

screen_state st_done = {
    done_enter,
    shared_leave,
    shared_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    done_keybd,
    done_buttn,
    0,
};
