#include <string.h>
#include <time.h>

#include <SDL.h>

#include "core/array.h"
#include "core/common.h"
#include "core/config.h"
#include "core/dir.h"
#include "core/text.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_draw.h"
#include "game/game_server.h"
#include "game/hud.h"
#include "game/progress.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "screens/st_demo.h"
#include "screens/st_shared.h"
#include "screens/st_title.h"
#include "screens/util.h"

#define DEMO_STEP 8                 // thumbnails on one page, in two rows of four
#define DEMO_ROW  4

// Buttons of the end and pause menu.
#define END_KEEP     0
#define END_DELETE   1
#define END_QUIT     2
#define END_REPEAT   3
#define END_CONTINUE 4

// Buttons of the delete confirmation.
#define DEL_NO  0
#define DEL_YES 1

// One place of the page. Replay i of the page sits in slot i % DEMO_STEP.
struct replay_thumb
{
    // Set even for a place past the end of the listing; demo_item answers null for such an index.
    int item;                       // index of the replay in the listing
    int image;                      // its picture, 0 for an empty place
    int label;                      // its name button, 0 for an empty place
};

static struct
{
    int standalone;                 // 1 when the playback came from the command line: it ends with Quit
    int check_compat;               // 1 when the next playback start compares the level versions
    int show_hud;                   // 1 while the heads-up display is drawn during playback

    array *items;                   // the listing of the last list entry; null before the first
    int    total;                   // replays in it
    int    first;                   // index of the first replay on the page, a multiple of DEMO_STEP
    // Not adjusted when replays are deleted, so it may point past the end of a new listing;
    // demo_update_status copes with that.
    int    last_viewed;             // the replay last started from the list

    int name_id, date_id, player_id, status_id, coin_id, time_id;  // the status panel

    replay_thumb thumbs[DEMO_STEP];
} demo;

static const replay_record *demo_item(int i)
{
    return demo_dir_replay(demo.items, i);
}

void demo_play_goto(int standalone)
{
    demo.standalone   = standalone;
    demo.check_compat = 1;
}

// The end menu serves as the pause menu when it opened over the playback,
// which it then returns to.
static int demo_paused(void)
{
    return resume_state() == &st_demo_end;
}

static int demo_pause(void)
{
    push_state(&st_demo_end, &st_demo_play, &st_demo_play);
    return 1;
}

// The longest of the status names, so that the label fits every one.
static const char *longest_status(void)
{
    const char *s = status_to_str(0);

    // Covers the values 0 to STATUS_FALL_OUT; a status numbered above that would not be measured.
    for (int i = 1; i <= STATUS_FALL_OUT; i++)
        if (strlen(status_to_str(i)) > strlen(s))
            s = status_to_str(i);
    return s;
}

// Writes into the widgets made by demo_status_panel, so that panel must have been built for the
// current screen.
static void demo_update_status(int i)
{
    const replay_record *rp;

    // An empty listing has no replay 0 to fall back on, and demo_enter builds no panel for it.
    if (demo.total < 1)
        return;
    // An index that is no longer valid shows the first replay. If replay 9 was viewed last and a
    // deletion leaves 9 replays, the valid indices are 0 to 8, so replay 0 is shown.
    if (!(rp = demo_item(i)))
        rp = demo_item(0);

    const float *c = rp->status == STATUS_GOAL ? gui_grn : gui_red;

    gui_set_label(demo.name_id, rp->name);
    gui_set_label(demo.date_id, date_to_str(rp->date));
    gui_set_label(demo.player_id, rp->player);
    gui_set_label(demo.status_id, status_to_str(rp->status));
    gui_set_color(demo.status_id, c, c);
    gui_set_count(demo.coin_id, rp->coins);
    gui_set_clock(demo.time_id, rp->time);
}

static int demo_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case GUI_BACK:
        return goto_state(&st_title);

    case GUI_PREV:
        demo.first -= DEMO_STEP;
        return goto_state(&st_demo);

    case GUI_NEXT:
        demo.first += DEMO_STEP;
        return goto_state(&st_demo);

    case GUI_NULL:
        break;

    default:
        // A replay that cannot start leaves the list as it was.
        if (demo_item(i) && shared_replay_music(progress_replay(demo_item(i)->path)))
        {
            demo.last_viewed = i;
            demo_play_goto(0);
            return goto_state(&st_demo_play);
        }
        break;
    }
    return 1;
}

// The places of replays first to first + DEMO_ROW - 1 in a row, left to right.
static void demo_thumb_row(int pd, int first)
{
    // A sixth of the window each way keeps the picture in the window's shape: 1920 by 1080 gives
    // 320 by 180, and four of them take two thirds of the width.
    int w = config_get_d(CONFIG_WIDTH);
    int h = config_get_d(CONFIG_HEIGHT);

    // Horizontal containers take their children from right to left, so the row is built from its
    // highest index down. With first at 8 the order is 11, 10, 9, 8, and replay 8 ends up on the
    // left.
    for (int i = first + DEMO_ROW - 1; i >= first; i--)
    {
        // The page starts at a multiple of DEMO_STEP, so its places map to slots 0 to 7 without a
        // clash: replay 13 on the page from 8 gets slot 5, in the second row.
        replay_thumb *thumb = demo.thumbs + i % DEMO_STEP;
        int kd;

        thumb->item  = i;
        thumb->image = 0;
        thumb->label = 0;

        // A place without a replay still gets a space, which keeps the remaining ones in their
        // columns.
        if (i < demo.total && (kd = gui_vstack(pd)))
        {
            gui_space(kd);
            // Picture and name are blanks here; demo_fill_thumbs puts in the real ones after the
            // layout.
            thumb->image = gui_image(kd, " ", w / 6, h / 6);
            thumb->label = gui_state(kd, " ", GUI_FONT_SMALL, i, 0);
            gui_set_trunc(thumb->label, GUI_TRUNC_TAIL);
            // The column carries the same token as its name button, so choosing either means
            // replay i.
            gui_active(kd, i, 0);
        }
        else
            gui_space(pd);
    }
}

// A column of the status panel: fillers around three widgets made by make.
template <class F> static int demo_column(int pd, F make)
{
    // make gets the column's id and runs between the two fillers, so the order of these calls is
    // the order in the column. It is not called when the column could not be made.
    int id = gui_vstack(pd);

    if (id)
    {
        gui_filler(id);
        make(id);
        gui_filler(id);
    }
    return id;
}

static void demo_status_panel(int pd)
{
    int id, jd;

    if (!(id = gui_hstack(pd)))
        return;

    gui_filler(id);

    if ((jd = gui_hstack(id)))
    {
        // Values come before their captions because of the right-to-left order: they end up on the
        // right, which is why they have the right-hand corners. The sample values are replaced by
        // demo_update_status.
        demo_column(jd, [](int kd) {
            demo.time_id   = gui_clock(kd, 35000, GUI_FONT_SMALL, GUI_CORNER_TOP_RIGHT);
            demo.coin_id   = gui_count(kd, 100, GUI_FONT_SMALL, GUI_CORNER_NONE);
            demo.status_id = gui_label(kd, longest_status(), GUI_FONT_SMALL,
                                       GUI_CORNER_BOTTOM_RIGHT, gui_red, gui_red);
        });
        demo_column(jd, [](int kd) {
            gui_label(kd, "Time",   GUI_FONT_SMALL, GUI_CORNER_TOP_LEFT,    gui_wht, gui_wht);
            gui_label(kd, "Coins",  GUI_FONT_SMALL, GUI_CORNER_NONE,        gui_wht, gui_wht);
            gui_label(kd, "Status", GUI_FONT_SMALL, GUI_CORNER_BOTTOM_LEFT, gui_wht, gui_wht);
        });
    }

    gui_space(id);

    demo_column(id, [](int kd) {
        demo.name_id   = gui_label(kd, " ", GUI_FONT_SMALL, GUI_CORNER_TOP_RIGHT, NULL, NULL);
        demo.player_id = gui_label(kd, " ", GUI_FONT_SMALL, GUI_CORNER_NONE, NULL, NULL);
        // Today's date gives the label a text in the format that a replay's date will have.
        demo.date_id   = gui_label(kd, date_to_str(time(NULL)), GUI_FONT_SMALL,
                                   GUI_CORNER_BOTTOM_RIGHT, NULL, NULL);
        gui_set_trunc(demo.name_id, GUI_TRUNC_TAIL);
        gui_set_trunc(demo.player_id, GUI_TRUNC_TAIL);
    });
    demo_column(id, [](int kd) {
        gui_label(kd, "Replay", GUI_FONT_SMALL, GUI_CORNER_TOP_LEFT,    gui_wht, gui_wht);
        gui_label(kd, "Player", GUI_FONT_SMALL, GUI_CORNER_NONE,        gui_wht, gui_wht);
        gui_label(kd, "Date",   GUI_FONT_SMALL, GUI_CORNER_BOTTOM_LEFT, gui_wht, gui_wht);
    });

    gui_filler(id);
}

// Needs the ids stored by demo_thumb_row. Slots fill from 0 upwards, so the first empty one ends
// the page: with 10 replays, the page from 8 fills slots 0 and 1 and stops at slot 2.
static void demo_fill_thumbs(void)
{
    for (int s = 0; s < DEMO_STEP && demo.thumbs[s].image && demo.thumbs[s].label; s++)
    {
        const replay_record *rp = demo_item(demo.thumbs[s].item);

        if (!rp)
            break;

        gui_set_image(demo.thumbs[s].image, rp->shot);
        gui_set_label(demo.thumbs[s].label, rp->name);
    }
}

static int demo_enter(void)
{
    int id, jd;

    // The listing outlives the list screen, since playback may return here, and is released only
    // now, before its pointer is replaced.
    if (demo.items)
        demo_dir_free(demo.items);

    demo.items = demo_dir_scan();
    demo.total = demo.items ? array_len(demo.items) : 0;
    // A page that a deletion left empty gives way to the last page with a replay.
    demo.first = shared_page_first(demo.first, demo.total, DEMO_STEP);

    // With no replays the rows are not built, so ids from an earlier visit would otherwise stay in
    // the slots.
    memset(demo.thumbs, 0, sizeof (demo.thumbs));

    if ((id = gui_vstack(0)))
    {
        if (demo.total == 0)
        {
            gui_label(id, "No Replays", GUI_FONT_MEDIUM, GUI_CORNER_ALL, NULL, NULL);
            gui_layout(id, 0, 0);
        }
        else
        {
            if ((jd = gui_hstack(id)))
            {
                gui_label(jd, "Select Replay", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
                gui_filler(jd);
                // Next is offered only if a replay lies beyond this page: from 8, a total of 16
                // gives no next page, 17 does.
                gui_navig(jd, demo.first > 0, demo.first + DEMO_STEP < demo.total);
            }

            if ((jd = gui_varray(id)))
            {
                int kd;

                if ((kd = gui_harray(jd)))
                    demo_thumb_row(kd, demo.first);
                if ((kd = gui_harray(jd)))
                    demo_thumb_row(kd, demo.first + DEMO_ROW);
            }

            gui_filler(id);
            demo_status_panel(id);
            gui_layout(id, 0, 0);

            // These two come last because they write to widgets whose ids the rows and the panel
            // have just stored.
            demo_fill_thumbs();
            demo_update_status(demo.last_viewed);
        }
    }

    audio_music_fade_to("bgm/inter.ogg", 0.5f);
    return id;
}

static void demo_timer(int id, float dt)
{
    // Nothing to choose: back to the title after a moment.
    if (demo.total == 0 && time_state() > 4.0f)
    {
        goto_state(&st_title);
        // The screen is being left, so its GUI timer is not run any more.
        return;
    }
    gui_timer(id, dt);
}

// The status panel follows the focus; the navigation row leaves it.
static void demo_focus_moved(int jd)
{
    int i = gui_token(jd);

    // A token counts as a replay only if it is not negative and lacks the GUI_NULL bit. Without
    // this test demo_update_status would jump to replay 0 for other tokens.
    if (jd && i >= 0 && !(i & GUI_NULL))
        demo_update_status(i);
}

static void demo_point(int id, int x, int y, int dx, int dy)
{
    (void) dx;
    (void) dy;
    demo_focus_moved(shared_point_basic(id, x, y));
}

static void demo_stick(int id, int a, int v)
{
    demo_focus_moved(shared_stick_basic(id, a, v));
}

static int demo_buttn(int b, int d)
{
    if (d)
    {
        // An empty list has nothing to choose, so the A button then leads back to the title.
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
            return demo_action(demo.total == 0 ? GUI_BACK : gui_token(gui_click()));
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
            return demo_action(GUI_BACK);
    }
    return 1;
}

static int demo_play_enter(void)
{
    int id;

    // Back from the pause menu: the playback goes on where it stopped.
    if (resume_state() == &st_demo_end)
    {
        audio_music_fade_in(0.5f);
        return 0;
    }

    game_client_fly(0.0f);

    // The warning goes on to the playback or to the replay's end.
    if (demo.check_compat && !game_client_compat())
    {
        push_state(&st_demo_compat, &st_demo_play, &st_demo_end);
        return 0;
    }

    if ((id = gui_vstack(0)))
    {
        gui_label(id, "Replay", GUI_FONT_LARGE, GUI_CORNER_ALL, gui_blu, gui_grn);
        gui_layout(id, 0, 0);
        gui_pulse(id, GUI_PULSE);
    }

    demo.show_hud = 1;
    hud_update(0);
    return id;
}

static void demo_play_paint(int id, float t)
{
    game_draw(POSE_NONE, t);

    if (demo.show_hud)
        hud_paint();
    // The same second for which demo_play_timer holds the recording back.
    if (time_state() < 1.0f)
        gui_paint(id);
}

static void demo_play_timer(int id, float dt)
{
    game_step_fade(dt);
    gui_timer(id, dt);
    hud_timer(dt);

    // Playback starts after the label's second; a resume, which brings no
    // label, goes on at once.
    if (id && time_state() < 1.0f)
        return;

    if (demo_replay_step())
        progress_step();
    else
        goto_state(&st_demo_end);
}

static int demo_play_keybd(int c, int d)
{
    if (d)
    {
        if (config_tst_d(CONFIG_KEY_PAUSE, c))
            return demo_pause();
        if (c == SDLK_F6)
            demo.show_hud = !demo.show_hud;
    }
    return 1;
}

static int demo_play_buttn(int b, int d)
{
    if (d && config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
    {
        // Escape arrives as the Exit button: as the pause key it pauses.
        if (config_tst_d(CONFIG_KEY_PAUSE, SDLK_ESCAPE))
            return demo_pause();
        return goto_state(&st_demo_end);
    }
    return 1;
}

static int demo_compat_enter(void)
{
    int id;

    // Must be cleared before returning to playback, or the two screens would send the player back
    // and forth. Repeat does not set it again, so the warning comes once per opened replay.
    demo.check_compat = 0;

    if ((id = gui_vstack(0)))
    {
        gui_label(id, "Warning!", GUI_FONT_MEDIUM, GUI_CORNER_ALL, NULL, NULL);
        gui_space(id);
        gui_multi(id, "The current replay was recorded with a\\"
                      "different (or unknown) version of this level.\\"
                      "Be prepared to encounter visual errors.\\",
                  GUI_FONT_SMALL, GUI_CORNER_ALL, gui_wht, gui_wht);
        gui_layout(id, 0, 0);
    }
    return id;
}

static void demo_compat_timer(int id, float dt)
{
    game_step_fade(dt);
    gui_timer(id, dt);
}

static int demo_compat_buttn(int b, int d)
{
    if (d)
    {
        // A goes on to the playback, Exit to the replay's end.
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
        {
            audio_play("snd/menu.ogg", 1.0f);
            pop_state(1);
        }
        else if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
        {
            audio_play("snd/menu.ogg", 1.0f);
            pop_state(0);
        }
    }
    return 1;
}

static int demo_end_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case END_KEEP:
        demo_replay_stop(0);
        return goto_state(&st_demo);

    case END_DELETE:
        return goto_state(&st_demo_del);

    case END_QUIT:
        demo_replay_stop(0);
        return 0;

    case END_REPEAT:
    {
        // Closing the replay is about to reuse the record the path lives in.
        char path[DEMO_PATH_SIZE];

        text_copy(path, curr_demo_replay()->path, sizeof (path));
        demo_replay_stop(0);

        // A replay that cannot start again leaves the menu as it is.
        if (shared_replay_music(progress_replay(path)))
            return goto_state(&st_demo_play);
        break;
    }

    case END_CONTINUE:
        pop_state(1);
        return 1;

    default:
        break;
    }
    return 1;
}

static int demo_end_enter(void)
{
    int id, jd, kd;

    if ((id = gui_vstack(0)))
    {
        kd = gui_label(id, demo_paused() ? "Replay Paused" : "Replay Ends",
                       GUI_FONT_LARGE, GUI_CORNER_ALL, gui_gry, gui_red);

        if ((jd = gui_harray(id)))
        {
            int first;

            if (demo.standalone)
                first = gui_start(jd, "Quit", GUI_FONT_SMALL, END_QUIT, 1);
            else
            {
                first = gui_start(jd, "Keep", GUI_FONT_SMALL, END_KEEP, 1);
                gui_state(jd, "Delete", GUI_FONT_SMALL, END_DELETE, 0);
            }

            if (demo_paused())
            {
                gui_start(jd, "Continue", GUI_FONT_SMALL, END_CONTINUE, 1);
                gui_toggle(first);
            }
            else
                gui_state(jd, "Repeat", GUI_FONT_SMALL, END_REPEAT, 0);
        }

        gui_pulse(kd, GUI_PULSE);
        gui_layout(id, 0, 0);
    }

    audio_music_fade_out(demo_paused() ? 0.2f : 2.0f);
    return id;
}

static void demo_end_paint(int id, float t)
{
    game_draw(POSE_NONE, t);
    gui_paint(id);

    if (demo_paused())
        hud_paint();
}

static int demo_end_keybd(int c, int d)
{
    if (d && demo_paused() && config_tst_d(CONFIG_KEY_PAUSE, c))
        return demo_end_action(END_CONTINUE);
    return 1;
}

static int demo_end_buttn(int b, int d)
{
    return shared_buttn(b, d, demo_end_action,
                        demo_paused() ? END_CONTINUE : demo.standalone ? END_QUIT : END_KEEP);
}

static int demo_del_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);
    // Deletes only on a definite Yes; any other token closes the replay and keeps it.
    demo_replay_stop(i == DEL_YES);
    return goto_state(&st_demo);
}

static int demo_del_enter(void)
{
    int id, jd, kd;

    if ((id = gui_vstack(0)))
    {
        kd = gui_label(id, "Delete Replay?", GUI_FONT_MEDIUM, GUI_CORNER_ALL, gui_red, gui_red);

        if ((jd = gui_harray(id)))
        {
            gui_start(jd, "No", GUI_FONT_SMALL, DEL_NO, 1);
            gui_state(jd, "Yes", GUI_FONT_SMALL, DEL_YES, 0);
        }

        gui_pulse(kd, GUI_PULSE);
        gui_layout(id, 0, 0);
    }

    audio_music_fade_out(2.0f);
    return id;
}

static int demo_del_buttn(int b, int d)
{
    return shared_buttn(b, d, demo_del_action, DEL_NO);
}

screen_state st_demo = {
    demo_enter,
    shared_leave,
    shared_paint,
    demo_timer,
    demo_point,
    demo_stick,
    shared_angle,
    shared_click,
    NULL,
    demo_buttn,
    0,
};

// Playback has no buttons to point at, so the pointer, stick and click handlers are left out.
screen_state st_demo_play = {
    demo_play_enter,
    shared_leave,
    demo_play_paint,
    demo_play_timer,
    NULL,
    NULL,
    NULL,
    NULL,
    demo_play_keybd,
    demo_play_buttn,
    0,
};

screen_state st_demo_compat = {
    demo_compat_enter,
    shared_leave,
    shared_paint,
    demo_compat_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    NULL,
    demo_compat_buttn,
    0,
};

// Has its own paint handler because the last view of the game stays visible behind the menu.
screen_state st_demo_end = {
    demo_end_enter,
    shared_leave,
    demo_end_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    demo_end_keybd,
    demo_end_buttn,
    0,
};

screen_state st_demo_del = {
    demo_del_enter,
    shared_leave,
    shared_paint,
    shared_timer,
    shared_point,
    shared_stick,
    shared_angle,
    shared_click,
    NULL,
    demo_del_buttn,
    0,
};
