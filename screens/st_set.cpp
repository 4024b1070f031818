#include <string>

#include "core/config.h"
#include "game/set.h"
#include "presentation/audio.h"
#include "presentation/gui.h"
#include "screens/st_set.h"
#include "screens/st_shared.h"
#include "screens/st_start.h"
#include "screens/st_title.h"
#include "screens/util.h"

// Five blank lines reserve the height of the description.
#define DESC_LINES 5
#define DESC_BLANK " \\ \\ \\ \\ \\"

static struct
{
    int first;                      // index of the first set on the page, a multiple of SET_STEP
    int total;                      // sets the last set_init found
    int do_init;                    // 1 when the next entry loads the list
    int shot_id;                    // the screenshot
    int desc_id;                    // the description lines
} set_list = { 0, 0, 1, 0, 0 };

// The description always fills the five lines: the lines a short one left
// alone would keep the text of the set shown before.
static void set_over(int i)
{
    char lines[GUI_MAX_LINES][GUI_LINE_SIZE];
    std::string text;
    int n = set_desc(i) ? gui_split_lines(set_desc(i), lines) : 0;

    for (int j = 0; j < DESC_LINES; j++)
    {
        text += j < n && lines[j][0] ? lines[j] : " ";
        text += j + 1 < DESC_LINES ? "\\" : "";
    }

    gui_set_image(set_list.shot_id, set_shot(i));
    gui_set_multi(set_list.desc_id, text.c_str());
}

static int set_action(int i)
{
    audio_play("snd/menu.ogg", 1.0f);

    switch (i)
    {
    case GUI_BACK:
        set_quit();
        return goto_state(&st_title);

    case GUI_PREV:
        set_list.first -= SET_STEP;
        set_list.do_init = 0;
        return goto_state(&st_set);

    case GUI_NEXT:
        set_list.first += SET_STEP;
        set_list.do_init = 0;
        return goto_state(&st_set);

    default:
        if (!(i & GUI_NULL) && set_exists(i))
        {
            set_goto(i);
            return goto_state(&st_start);
        }
        break;
    }
    return 1;
}

static void set_row(int pd, int i)
{
    if (set_exists(i))
        gui_state(pd, set_name(i), GUI_FONT_SMALL, i, 0);
    else
        gui_label(pd, "", GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
}

static int set_enter(void)
{
    int w = config_get_d(CONFIG_WIDTH);
    int h = config_get_d(CONFIG_HEIGHT);
    int id, jd, kd;

    if (set_list.do_init)
    {
        set_list.total = set_init();
        set_list.first = shared_page_first(set_list.first, set_list.total, SET_STEP);

        audio_music_fade_to("bgm/inter.ogg", 0.5f);
        audio_play("snd/select.ogg", 1.0f);
    }
    else
        set_list.do_init = 1;

    if (!(id = gui_vstack(0)))
        return 0;

    if ((jd = gui_hstack(id)))
    {
        gui_label(jd, "Level Set", GUI_FONT_SMALL, GUI_CORNER_ALL, gui_yel, gui_red);
        gui_filler(jd);
        gui_navig(jd, set_list.first > 0, set_list.first + SET_STEP < set_list.total);
    }

    gui_space(id);

    if ((jd = gui_harray(id)))
    {
        set_list.shot_id = gui_image(jd, set_shot(set_list.first), w * 7 / 16, h * 7 / 16);

        if ((kd = gui_varray(jd)))
            for (int i = set_list.first; i < set_list.first + SET_STEP; i++)
                set_row(kd, i);
    }

    gui_space(id);
    set_list.desc_id = gui_multi(id, DESC_BLANK, GUI_FONT_SMALL, GUI_CORNER_ALL, gui_yel, gui_wht);

    gui_layout(id, 0, 0);
    return id;
}

// The picture and description follow the focus onto a set's button.
static void set_focus_moved(int jd)
{
    int i = gui_token(jd);

    if (jd && !(i & GUI_NULL) && set_exists(i))
        set_over(i);
}

static void set_point(int id, int x, int y, int dx, int dy)
{
    (void) dx;
    (void) dy;
    set_focus_moved(shared_point_basic(id, x, y));
}

static void set_stick(int id, int a, int v)
{
    set_focus_moved(shared_stick_basic(id, a, v));
}

static int set_buttn(int b, int d)
{
    return shared_buttn(b, d, set_action, GUI_BACK);
}

screen_state st_set = {
    set_enter,
    shared_leave,
    shared_paint,
    shared_timer,
    set_point,
    set_stick,
    shared_angle,
    shared_click,
    NULL,
    set_buttn,
    0,
};
