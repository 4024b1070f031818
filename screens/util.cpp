/*
 * Builds the score board, the on-screen keyboard and the navigation row out of gui widgets and
 * turns input on them into tokens. The static util record links the building calls to the later
 * ones: gui_score_board stores the ids that set_score_board fills, and gui_keyboard stores those
 * that gui_keyboard_lock relabels. Building therefore comes first, and a new board or keyboard
 * takes over the record from the one before. The chosen score type is not tied to a board and
 * carries over from one to the next.
 */
#include <string.h>

#include "core/config.h"
#include "presentation/gui.h"
#include "screens/util.h"

#define SCORE_ROWS 4                // three shown rows and the extra one
// Covers codes 0 to 126. The keys made below go no higher than 'Z', which is 90.
#define KEYD_SIZE  127              // key ids indexed by character code

// The initialiser is positional: the type starts as coins and the lock as on, so a new field must
// be added to both lists at the same place.
static struct
{
    int score_type;                 // GUI_SCORE_* the boards show
    int score_extra_row;            // 1 when the last board has the fourth row
    int score_label;                // title label of the last board
    int score_coin[SCORE_ROWS];     // counters of the last board
    int score_name[SCORE_ROWS];     // name labels
    int score_time[SCORE_ROWS];     // clocks
    int coin_btn_id;                // type buttons of the last board that had that type
    int time_btn_id;
    int goal_btn_id;
    int lock;                       // caps lock of the keyboard, 1 upper case
    int keyd[KEYD_SIZE];            // key buttons of the last keyboard, by character code
} util = { GUI_SCORE_COIN, 0, 0, {}, {}, {}, 0, 0, 0, 1, {} };

// Score type

void gui_score_set(int type)
{
    util.score_type = type;
}

int gui_score_get(void)
{
    return util.score_type;
}

int gui_score_next(int type)
{
    switch (type)
    {
    case GUI_SCORE_COIN: return GUI_SCORE_TIME;
    case GUI_SCORE_TIME: return GUI_SCORE_GOAL;
    case GUI_SCORE_GOAL: return GUI_SCORE_COIN;
    default:             return GUI_SCORE_COIN;
    }
}

// Asks for all bits of type and not just one of them, so a token sharing a bit with another is not
// taken for it.
static int mask_has(int mask, int type)
{
    return (mask & type) == type;
}

// Score board

static void score_buttons(int pd, int mask, int change_name)
{
    static const struct { int token; const char *text; } types[] = {
        { GUI_SCORE_COIN, "Most Coins"  },
        { GUI_SCORE_TIME, "Best Times"  },
        { GUI_SCORE_GOAL, "Fast Unlock" },
    };
    // Same order as types, so the button made for types[i] leaves its id in the matching field.
    int *ids[] = { &util.coin_btn_id, &util.time_btn_id, &util.goal_btn_id };
    int jd, kd;

    if (!(jd = gui_hstack(pd)))
        return;

    gui_filler(jd);

    if ((kd = gui_vstack(jd)))
    {
        gui_filler(kd);

        for (int i = 0; i < 3; i++)
            if (mask_has(mask, types[i].token))
                *ids[i] = gui_state(kd, types[i].text, GUI_FONT_SMALL, types[i].token,
                                    util.score_type == types[i].token);

        if (change_name)
        {
            int ld;

            gui_space(kd);

            if ((ld = gui_hstack(kd)))
            {
                gui_filler(ld);
                gui_state(ld, "Change Name", GUI_FONT_SMALL, GUI_NAME, 0);
                gui_filler(ld);
            }
        }
        gui_filler(kd);
    }
    gui_filler(jd);
}

static int score_name_label(int pd, int rect)
{
    // The sample text sets the width of the column; a longer name put in later is cut at its end.
    int id = gui_label(pd, "1234567", GUI_FONT_SMALL, rect, gui_yel, gui_wht);

    gui_set_trunc(id, GUI_TRUNC_TAIL);
    return id;
}

// One cell of a column: a counter or a clock made at its widest value, so
// that the column keeps its width whatever it shows later, or a name.
static int score_cell(int pd, int kind, int rect)
{
    switch (kind)
    {
    case GUI_COUNT: return gui_count(pd, 1000, GUI_FONT_SMALL, rect);
    case GUI_CLOCK: return gui_clock(pd, 359999, GUI_FONT_SMALL, rect);
    default:        return score_name_label(pd, rect);
    }
}

// Makes one column top to bottom and stores its cell ids by row. Without room it stores nothing,
// and the ids stay at the zeros gui_score_board wrote.
static void score_column(int pd, int kind, const int rect[SCORE_ROWS], int ids[SCORE_ROWS])
{
    int jd;

    if (!(jd = gui_vstack(pd)))
        return;

    for (int i = 0; i < 3; i++)
        ids[i] = score_cell(jd, kind, rect[i]);

    // The fourth row is set apart by a gap, which is why the corner tables below round it at top
    // and bottom while row 2 closes the block above.
    if (util.score_extra_row)
    {
        gui_space(jd);
        ids[3] = score_cell(jd, kind, rect[3]);
    }
}

static void score_table_widgets(int pd)
{
    int jd, kd, ld;

    if (!(jd = gui_hstack(pd)))
        return;

    gui_filler(jd);

    if ((kd = gui_vstack(jd)))
    {
        util.score_label = gui_label(kd, "Unavailable", GUI_FONT_SMALL, GUI_CORNER_TOP,
                                     gui_yel, gui_red);

        if ((ld = gui_hstack(kd)))
        {
            // An hstack places its first child rightmost, so the coins made first take the right
            // edge and its rounded corners, and the clocks made last take the left. The names lie
            // between them and round nothing.
            static const int coin_rect[SCORE_ROWS] = {
                0, 0, GUI_CORNER_BOTTOM_RIGHT, GUI_CORNER_TOP_RIGHT | GUI_CORNER_BOTTOM_RIGHT,
            };
            static const int time_rect[SCORE_ROWS] = {
                0, 0, GUI_CORNER_BOTTOM_LEFT, GUI_CORNER_TOP_LEFT | GUI_CORNER_BOTTOM_LEFT,
            };

            static const int name_rect[SCORE_ROWS] = { 0, 0, 0, 0 };

            score_column(ld, GUI_COUNT, coin_rect, util.score_coin);
            score_column(ld, GUI_LABEL, name_rect, util.score_name);
            score_column(ld, GUI_CLOCK, time_rect, util.score_time);
        }
    }
    gui_filler(jd);
}

int gui_score_board(int pd, int mask, int extra_row, int change_name)
{
    int id;

    // A board that fails half-way must not leave ids of the one before,
    // which the table may by now have given to other widgets.
    util.score_label = 0;
    memset(util.score_coin, 0, sizeof util.score_coin);
    memset(util.score_name, 0, sizeof util.score_name);
    memset(util.score_time, 0, sizeof util.score_time);
    if (mask_has(mask, GUI_SCORE_COIN)) util.coin_btn_id = 0;
    if (mask_has(mask, GUI_SCORE_TIME)) util.time_btn_id = 0;
    if (mask_has(mask, GUI_SCORE_GOAL)) util.goal_btn_id = 0;

    // The current type moves on to one the board offers; a mask that
    // offers none falls back to coins.
    for (int tries = 0; tries < 3 && !mask_has(mask, util.score_type); tries++)
        util.score_type = gui_score_next(util.score_type);
    // Three steps are enough to try all the types, even from a value that is none of them:
    // gui_score_next then gives coins, times and fast unlock in turn. With coins current and a
    // mask of fast unlock alone, two steps reach it.
    if (!mask_has(mask, util.score_type))
        util.score_type = GUI_SCORE_COIN;

    // Reduced to 0 or 1 because gui_set_scores adds it to the row count. It has to be set before
    // the table is built, as score_column reads it.
    util.score_extra_row = extra_row ? 1 : 0;

    if (!(id = gui_hstack(pd)))
        return 0;

    gui_filler(id);
    score_buttons(id, mask, change_name);
    gui_filler(id);
    score_table_widgets(id);
    gui_filler(id);

    return id;
}

// Ranks 0 to 2 turn the widget green, 3 and above give it c, and a negative rank leaves its colour
// as it was.
static void gui_set_rank_color(int id, int rank, const float *c)
{
    if (rank < 0)
        return;
    if (rank < 3)
        gui_set_color(id, gui_grn, gui_grn);
    else
        gui_set_color(id, c, c);
}

static void gui_set_scores(const char *title, const score_table *table, int rank)
{
    // Matches the rows score_column made, 3 or 4, so no cell id is used that the board did not
    // have.
    int rows = 3 + util.score_extra_row;

    gui_set_label(util.score_label, table ? title : "Unavailable");

    for (int i = 0; i < rows; i++)
    {
        if (table)
        {
            // A rank of 0 to 2 marks its row green. Rank 3 is the extra row and turns red, or
            // marks nothing on a board of three rows. The other rows are set back to plain
            // colours, which clears the mark of an earlier call.
            if (i == rank)
                gui_set_rank_color(util.score_name[i], i, gui_red);
            else
                gui_set_color(util.score_name[i], gui_yel, gui_wht);

            gui_set_count(util.score_coin[i], table->coins[i]);
            gui_set_label(util.score_name[i], table->player[i]);
            gui_set_clock(util.score_time[i], table->time[i]);
        }
        else
        {
            gui_set_count(util.score_coin[i], -1);
            gui_set_label(util.score_name[i], "");
            gui_set_clock(util.score_time[i], -1);
        }
    }
}

void set_score_board(const score_table *coin, int coin_rank,
                     const score_table *time, int time_rank,
                     const score_table *goal, int goal_rank)
{
    switch (util.score_type)
    {
    case GUI_SCORE_TIME: gui_set_scores("Best Times",  time, time_rank); break;
    case GUI_SCORE_GOAL: gui_set_scores("Fast Unlock", goal, goal_rank); break;
    default:             gui_set_scores("Most Coins",  coin, coin_rank); break;
    }

    // The ranks colour all three buttons, whichever table is shown, so the player sees where else
    // the result counted.
    gui_set_rank_color(util.coin_btn_id, coin_rank, gui_wht);
    gui_set_rank_color(util.time_btn_id, time_rank, gui_wht);
    gui_set_rank_color(util.goal_btn_id, goal_rank, gui_wht);
}

// On-screen keyboard

static void keyboard_key(int pd, int c)
{
    char text[2] = { (char) c, 0 };

    // The character is both the token and the index into keyd, so c must lie within 0 and
    // KEYD_SIZE - 1.
    util.keyd[c] = gui_state(pd, text, GUI_FONT_SMALL, c, 0);
}

// One row of keys, given left to right as they appear; made right to left.
static int keyboard_row(int pd, const char *keys)
{
    int jd;

    if (!(jd = gui_hstack(pd)))
        return 0;

    gui_filler(jd);
    for (int i = (int) strlen(keys) - 1; i >= 0; i--)
        keyboard_key(jd, keys[i]);
    // The row is still open on its left: the caller adds the second filler that centres the keys.
    return jd;
}

void gui_keyboard(int pd)
{
    int id, jd, kd;

    // The keys are made with capital labels, so the lock has to start on to agree with them.
    util.lock = 1;
    memset(util.keyd, 0, sizeof util.keyd);

    if (!(id = gui_hstack(pd)))
        return;

    gui_filler(id);

    if ((jd = gui_vstack(id)))
    {
        if ((kd = keyboard_row(jd, "0123456789"))) gui_filler(kd);
        if ((kd = keyboard_row(jd, "ABCDEFGHIJ"))) gui_filler(kd);
        if ((kd = keyboard_row(jd, "KLMNOPQRST"))) gui_filler(kd);

        if ((kd = gui_hstack(jd)))
        {
            gui_filler(kd);
            // This row is also made right to left and reads caps, U to Z, then "<".
            gui_state(kd, "<", GUI_FONT_SMALL, GUI_BS, 0);
            for (int c = 'Z'; c >= 'U'; c--)
                keyboard_key(kd, c);
            gui_state(kd, "caps", GUI_FONT_SMALL, GUI_CL, 0);
            gui_filler(kd);
        }
    }
    gui_filler(id);
}

// Changes the labels alone. The tokens and the keyd index stay upper case, and gui_keyboard_char
// applies the lock when a key is pressed.
void gui_keyboard_lock(void)
{
    util.lock = !util.lock;

    for (int c = 'A'; c <= 'Z'; c++)
    {
        // Lower case lies 32 above upper case in ASCII: 'A' is 65 and 'a' is 97.
        char text[2] = { (char) (util.lock ? c : c + 32), 0 };

        gui_set_label(util.keyd[c], text);
    }
}

int gui_keyboard_char(int c)
{
    if (util.lock && c >= 'a' && c <= 'z')
        c -= 32;
    else if (!util.lock && c >= 'A' && c <= 'Z')
        c += 32;
    // The unsigned step keeps the result within 0 to 255 for a negative code too: -1 gives 255.
    return (int) ((unsigned) c % 256);
}

int gui_keyboard_keybd(int c, int d, int enter_id, int (*action)(int token))
{
    if (d)
    {
        // The focus moves on every press, even for a key that is then ignored.
        gui_focus(enter_id);

        // Has to precede the test for printable codes, which 127 would pass as well. Control codes
        // other than backspace reach neither call.
        if (c == '\b' || c == 127)
            return action(GUI_BS);
        // A character from the real keyboard goes through as typed; the on-screen caps lock has no
        // say in it.
        if (c >= ' ')
            return action(c);
    }
    return 1;
}

int gui_keyboard_buttn(int b, int d, int (*action)(int token), int cancel)
{
    if (d)
    {
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_A, b))
        {
            // Negative tokens and those with a GUI_NULL bit reach action unchanged. The rest are
            // cut to their low byte and given the current case: with the lock off, the key for 'B'
            // (66) sends 98.
            int c = gui_token(gui_click());

            // A keyboard key types its character under the caps lock.
            if (c >= 0 && !(c & GUI_NULL))
                c = gui_keyboard_char(c & 0xFF);

            return action(c);
        }
        if (config_tst_d(CONFIG_JOYSTICK_BUTTON_EXIT, b))
            return action(cancel);
    }
    return 1;
}

// Navigation

int gui_maybe(int pd, const char *label, int token, int etoken, int enabled)
{
    int id;

    if (enabled)
        return gui_state(pd, label, GUI_FONT_SMALL, token, 0);

    // The greyed button can still be clicked, so etoken must be a value the screen handles or
    // ignores.
    id = gui_state(pd, label, GUI_FONT_SMALL, etoken, 0);
    gui_set_color(id, gui_gry, gui_gry);
    return id;
}

int gui_navig(int pd, int prev, int next)
{
    int id;

    if (!(id = gui_hstack(pd)))
        return 0;

    if (prev || next)
    {
        // Made from right to left, so the row reads Back, Prev, Next. Each flag that opens this
        // block also decides whether its own button is enabled.
        gui_maybe(id, "Next", GUI_NEXT, GUI_NULL, next);
        gui_maybe(id, "Prev", GUI_PREV, GUI_NULL, prev);
    }

    gui_space(id);
    gui_start(id, "Back", GUI_FONT_SMALL, GUI_BACK, 0);
    return id;
}
