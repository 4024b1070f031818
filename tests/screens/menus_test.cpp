/*
 * Drives the menu screens as a player would, with keys, focus and clicks on buttons found by token
 * or label, and reads the outcome from the settings, the current state and the widget tree. The
 * fixtures for name entry, set list and level select bring up the shared screen fixture first,
 * then prepare settings and data and enter their screen. Settings, cheat mode, the chosen score
 * table and the set list are global, so tests set what they depend on and switch cheat mode off
 * again when they have used it. Later tests build single widgets in a bare window, and the last
 * one opens the program with no data at all.
 */
#include <fstream>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/common.h"
#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_common.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/gui.h"
#include "presentation/state.h"
#include "screens/main.h"
#include "screens/st_name.h"
#include "screens/st_level.h"
#include "screens/st_over.h"
#include "screens/st_set.h"
#include "screens/st_start.h"
#include "screens/st_title.h"
#include "screens/util.h"
#include "presentation/gui_fixture.h"
#include "screens_fixture.h"
#include "data_overlay.h"

namespace {

class Menus : public ScreensTest
{
protected:

    // Page buttons by token: a greyed one shows its name but carries GUI_NULL.
    static int find(int token)
    {
        // The search starts from the root of the state current at the call, so it follows every
        // change of screen or page. 0 means no such button.
        return screens_find_token(curr_state()->gui, token);
    }

    // A name that is shown but takes no click also gives 0, which the level select tests use to
    // tell locked levels from open ones.
    static int find(const char *label)
    {
        return screens_find_label(curr_state()->gui, label);
    }
};

// Player-name entry

class Name : public Menus
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Cleared before the screen is entered, because the entry starts out with the stored name.
        // The first state passed to goto_name follows OK, the second follows a cancel.
        config_set_s(CONFIG_PLAYER, "");
        goto_name(&st_set, &st_title, 0);
    }

    // Sends one key code a byte, so it suits ASCII text. A character such as 0xE9 has to be sent
    // as a single code by the test.
    static void type(const char *text)
    {
        for (const char *p = text; *p; p++)
            st_keybd((unsigned char) *p, 1);
    }

    // Button A acts on the focused widget, and after the on-screen keyboard that may be a letter
    // key, so the focus is put on OK first.
    static void ok(void)
    {
        gui_focus(find("OK"));
        screens_press_a();
    }
};

TEST_F(Name, TypedNameIsStoredOnOk)
{
    type("Ada");
    EXPECT_EQ(gui_click(), find("OK")); // a key press gives OK the focus
    screens_press_a();

    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Ada");
    EXPECT_EQ(curr_state(), &st_set);
}

TEST_F(Name, NameKeepsItsFirstEightBytesAndWholeCharacters)
{
    // extra is a character code sent after the text, 0 for none. 0xE9 takes two bytes in UTF-8:
    // after seven letters that would make nine, so the whole character is dropped, and after six
    // it makes exactly eight.
    struct { const char *typed; unsigned extra; const char *want; } cases[] = {
        { "abcdefghi", 0, "abcdefgh" },
        { "abcdefg", 0xE9, "abcdefg" },         // a two-byte character does not fit
        { "abcdef", 0xE9, "abcdef\xC3\xA9" },   // it fits after six
    };

    for (const auto &c : cases)
    {
        // The name stored by the previous case would otherwise stand in the entry already.
        config_set_s(CONFIG_PLAYER, "");
        goto_name(&st_set, &st_title, 0);
        type(c.typed);
        if (c.extra)
            st_keybd((int) c.extra, 1);
        ok();

        EXPECT_STREQ(config_get_s(CONFIG_PLAYER), c.want) << c.typed;
    }
}

TEST_F(Name, BlankNamesAreRefused)
{
    // Both an empty entry and one of spaces alone must keep the player on this screen and leave
    // the setting empty.
    for (const char *typed : { "", "   " })
    {
        goto_name(&st_set, &st_title, 0);
        type(typed);
        ok();

        EXPECT_EQ(curr_state(), &st_name) << "'" << typed << "'";
        EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "");
    }
}

TEST_F(Name, BackspaceRemovesTheLastCharacter)
{
    type("Ab");
    // Codes 8 and 127 both delete: the first takes the "b", the second the "A", and the third
    // finds nothing left.
    st_keybd('\b', 1);
    st_keybd(127, 1);
    st_keybd(127, 1);               // on an empty name: nothing
    type("Cy");
    ok();

    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Cy");
}

TEST_F(Name, OnScreenKeyboardTypesUnderCapsLock)
{
    // The letter keys show what they type: capitals until caps is pressed.
    const char *steps[] = { "A", "caps", "a", "7", "caps", "B", "<", "Z" };

    // The entry grows as "A", "Aa", "Aa7", "Aa7B"; "<" takes the B away again and Z follows, as
    // caps is back on.
    for (const char *s : steps)
        EXPECT_EQ(screens_choose_label(s), 1) << s;
    ok();

    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Aa7Z");
}

TEST_F(Name, EscapeCancelsWithoutChangingTheSetting)
{
    config_set_s(CONFIG_PLAYER, "Bob");
    goto_name(&st_set, &st_title, 0);
    // The entry already holds "Bob", so the keys change the text on the screen but must not reach
    // the setting before OK.
    type("ert");
    screens_press_exit();

    EXPECT_EQ(curr_state(), &st_title);
    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "Bob");
}

TEST_F(Name, LongSettingIsCutBetweenCharacters)
{
    // The two-byte character fills bytes eight and nine. A cut at eight would leave half of it, so
    // the cut falls back to seven.
    config_set_s(CONFIG_PLAYER, "abcdefg\xC3\xA9xyz");
    goto_name(&st_set, &st_title, 0);
    ok();

    EXPECT_STREQ(config_get_s(CONFIG_PLAYER), "abcdefg");
}

// Level-set list: the data's own sets and as many of the test's as make
// the last page hold a single set.

class SetList : public Menus
{
protected:
    int total = 0;

    void SetUp() override
    {
        ScreensTest::SetUp();

        // Loaded just to count the data's own sets and released at once, as the test sets are
        // written afterwards and entering st_set has to find them too.
        int data_sets = set_init();
        set_quit();

        total = data_sets + 1;
        // At least one test set is added, and more until there are two pages or more with a single
        // set on the last. With six sets a page, one data set leads to a total of 7, and seven
        // lead to 13.
        while (total < 7 || total % SET_STEP != 1)
            total++;

        for (int i = 1; i <= total - data_sets; i++)
        {
            std::string id = "t" + std::to_string(i);

            // The backslash inside the second line of the set file parts the lines of the
            // description. Adding 100 keeps the numbers in the file names at three digits, so they
            // sort in the order of i.
            screens_write("set-t" + std::to_string(100 + i) + ".txt",
                          "Test Set " + std::to_string(i) + "\nLine one\\line two\n" + id +
                          "\nshot/none.jpg\n36000 54000 90000 200 150 100\nmap-easy/01.sol\n");
        }
        config_set_s(CONFIG_PLAYER, "Ada");
        goto_state(&st_set);

        // The page is kept for the whole run: start from the first.
        while (find(GUI_PREV))
            screens_choose(GUI_PREV);
    }

    // The sets listed, found by their names.
    static int sets_on_page(void)
    {
        // Counts by looking up every loaded set on the page, so it needs the list loaded and the
        // names distinct.
        int n = 0;
        for (int i = 0; set_exists(i); i++)
            n += find(set_name(i)) != 0;
        return n;
    }

    // Gives -1 when no set has the name; callers check for it before they use the index.
    static int index_of(const char *name)
    {
        for (int i = 0; set_exists(i); i++)
            if (std::string(set_name(i)) == name)
                return i;
        return -1;
    }
};

TEST_F(SetList, LastPageHoldsTheOddSetWithTheRightPageButtons)
{
    // Pins the length of the list from both sides: the last index exists and the one after it does
    // not.
    ASSERT_EQ(set_exists(total - 1), 1);
    ASSERT_EQ(set_exists(total), 0);

    EXPECT_EQ(sets_on_page(), 6);
    EXPECT_EQ(gui_click(), find("Back"));
    EXPECT_EQ(find(GUI_PREV), 0);       // greyed: it carries GUI_NULL
    EXPECT_NE(find(GUI_NULL), 0);
    EXPECT_NE(find(GUI_NEXT), 0);

    // Ends on the last page, where the next button is greyed and its token can no longer be found.
    while (find(GUI_NEXT))
        screens_choose(GUI_NEXT);

    EXPECT_EQ(curr_state(), &st_set);
    EXPECT_EQ(sets_on_page(), 1);
    EXPECT_NE(find(set_name(total - 1)), 0);
    EXPECT_NE(find(GUI_PREV), 0);
    EXPECT_NE(find(GUI_NULL), 0);

    // The greyed button does nothing.
    screens_choose(GUI_NULL);
    EXPECT_EQ(sets_on_page(), 1);

    screens_choose(GUI_PREV);
    EXPECT_EQ(sets_on_page(), 6);
}

TEST_F(SetList, PageSurvivesAVisitToTheLevelSelect)
{
    while (find(GUI_NEXT))
        screens_choose(GUI_NEXT);
    // A copy, so the lookup after the return does not depend on the list still holding the same
    // string.
    const std::string last = set_name(total - 1);
    screens_choose_label(last.c_str());
    EXPECT_EQ(curr_state(), &st_start);
    // The set's index counts through all pages, not from the top of the page shown.
    EXPECT_EQ(curr_set(), total - 1);

    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_set);
    EXPECT_NE(find(last.c_str()), 0);
}

TEST_F(SetList, BackFreesTheListAndReturnsToTheTitle)
{
    screens_press_exit();

    EXPECT_EQ(curr_state(), &st_title);
    EXPECT_EQ(set_exists(0), 0);
}

TEST_F(SetList, FocusOnASetShowsItsDescription)
{
    int i = index_of("Test Set 1");

    ASSERT_GE(i, 0);
    // Stops at the page that shows the set, or at the last page if none does; the assertion on id
    // below catches that case.
    while (!find("Test Set 1") && find(GUI_NEXT))
        screens_choose(GUI_NEXT);

    int id = find("Test Set 1");
    int x, y;

    ASSERT_NE(id, 0);
    gui_centre(id, &x, &y);
    // Moves the pointer to the middle of the button, which must give it the focus without a click.
    st_point(x, y, 0, 0);
    EXPECT_EQ(gui_click(), id);

    // The description is a column of five labels; the first shows line one.
    const widget_rec *desc = nullptr;
    // The description has no token to search for, so it is known by its shape: a vertical array
    // wider than 600 whose first child is a label. GUI_SELECT is masked out because it is a flag
    // added to the type. Slot 0 stands for no widget, so the search starts at 1.
    for (int k = 1; k < GUI_MAX_WIDGETS && !desc; k++)
    {
        const widget_rec *w = gui_peek(k);
        if (w && (w->type & ~GUI_SELECT) == GUI_VARRAY && w->car && gui_peek(w->car) &&
            (gui_peek(w->car)->type & ~GUI_SELECT) == GUI_LABEL && w->w > 600)
            desc = w;
    }
    ASSERT_NE(desc, nullptr);

    int lines = 0, top = 0;
    // The children are chained from the bottom up, so the last one visited is the top label.
    for (int c = desc->car; c; c = gui_peek(c)->cdr)
    {
        lines++;
        top = c;
    }
    EXPECT_EQ(lines, 5);
    EXPECT_TRUE(screens_label_is(top, "Line one", GUI_FONT_SMALL));
}

// Level select of the data's own set.

class Start : public Menus
{
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        config_set_s(CONFIG_PLAYER, "Ada");
        // The set list must be loaded before a set can be chosen, and the set chosen before the
        // level select can show its levels.
        set_init();
        set_goto(0);
        goto_state(&st_start);
        screens_frame();
    }

    void TearDown() override
    {
        // Ends the attempt a test may have left running before the base fixture takes the rest
        // down.
        progress_stop();
        ScreensTest::TearDown();
    }
};

TEST_F(Start, OnlyOpenLevelsCanBeChosenOutsideCheatMode)
{
    // Levels by their names; one that is not open shows its name but takes
    // no click.
    EXPECT_EQ(gui_click(), find("Back"));
    EXPECT_NE(find(level_name(0)), 0);
    EXPECT_EQ(find(level_name(1)), 0);
    EXPECT_EQ(curr_mode(), MODE_NORMAL);

    config_set_cheat();
    // Entered again so that the buttons are built with cheat mode on.
    goto_state(&st_start);
    EXPECT_NE(find(level_name(1)), 0);
    EXPECT_NE(find(level_name(24)), 0);
    config_clr_cheat();
}

// Levels whose header reads and whose body does not: the first one (open)
// and the second (locked). Neither is offered, not even in cheat mode, so
// no click on them leads nowhere.
TEST_F(Start, LevelsThatDoNotLoadAreNeverOffered)
{
    for (const char *name : { "map-easy/01.sol", "map-easy/02.sol" })
    {
        std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
        std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened reads as an empty string and is caught here, before a
        // useless half is written.
        ASSERT_GT(whole.size(), 100u);
        overlay_write(name, whole.substr(0, whole.size() / 2));
    }

    testing::internal::CaptureStderr();
    // SetUp loaded the set with whole files. Choosing it again makes it read the cut ones and
    // report them.
    set_goto(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failure to load level file 'map-easy/01.sol'\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Failure to load level file 'map-easy/02.sol'\n"), std::string::npos) << err;

    for (int cheat : { 0, 1 })
    {
        SCOPED_TRACE(cheat);
        if (cheat)
            config_set_cheat();
        goto_state(&st_start);

        // The token of a level is its index, so this 0 asks for the first level, while the
        // expected 0 means not found.
        EXPECT_EQ(find(0), 0);
        EXPECT_EQ(find(1), 0);
        // The third level loads but is locked. That it appears in cheat mode shows that the other
        // two are missing because of their files and not because of the lock.
        EXPECT_EQ(find(2) != 0, cheat == 1);
    }
    config_clr_cheat();
}

TEST_F(Start, CheatKeysOpenTheSetAndPictureItsLevels)
{
    int F12 = SDLK_F12;

    // Outside cheat mode neither key does anything.
    st_keybd('c', 1);
    st_keybd(F12, 1);
    EXPECT_EQ(level_opened(1), 0);
    // The folder for the set's pictures must not even be created.
    EXPECT_FALSE(fs_exists((std::string("Screenshots/shot-") + set_id(0)).c_str()));

    config_set_cheat();
    goto_state(&st_start);
    st_keybd('c', 1);
    EXPECT_EQ(level_opened(1), 1);
    EXPECT_EQ(level_completed(1), 1);

    st_keybd(F12, 1);
    // Pictures go into a folder named after the set's id, one PNG for a level, named after the
    // level file without its ending.
    std::string dir = std::string("Screenshots/shot-") + set_id(0) + "/";
    for (int i : { 0, 1 })
        EXPECT_TRUE(fs_exists((dir + base_name(level_file(i), ".sol") + ".png").c_str())) << i;
    config_clr_cheat();
}

// Outside cheat mode the same button starts the first level at once; here it flips the mode back
// and forth and stays on the screen. The button's value shows which mode is on.
TEST_F(Start, ChallengeInCheatModeOnlySwitchesTheMode)
{
    config_set_cheat();
    goto_state(&st_start);

    screens_choose_label("Challenge");
    EXPECT_EQ(curr_state(), &st_start);
    EXPECT_EQ(curr_mode(), MODE_CHALLENGE);
    EXPECT_EQ(gui_value(find("Challenge")), 1);

    screens_choose_label("Challenge");
    EXPECT_EQ(curr_mode(), MODE_NORMAL);
    EXPECT_EQ(gui_value(find("Challenge")), 0);
    config_clr_cheat();
}

TEST_F(Start, LockGoalsChoiceIsStoredAndShown)
{
    const char *question = "Lock Goals of Completed Levels?";

    // The question tells this pair of buttons apart from any other "Yes" and "No" on the screen.
    screens_choose_label("Yes", question);
    EXPECT_EQ(config_get_d(CONFIG_LOCK_GOALS), 1);
    EXPECT_EQ(gui_value(screens_find_label(curr_state()->gui, "Yes", question)), 1);
    EXPECT_EQ(gui_value(screens_find_label(curr_state()->gui, "No", question)), 0);

    screens_choose_label("No", question);
    EXPECT_EQ(config_get_d(CONFIG_LOCK_GOALS), 0);
    EXPECT_EQ(gui_value(screens_find_label(curr_state()->gui, "No", question)), 1);
}

TEST_F(Start, ScoreNextKeyCyclesTheTablesAndKeepsTheFocus)
{
    int key = config_get_d(CONFIG_KEY_SCORE_NEXT);
    // The id is kept over all three key presses, so the focus check also fails if the screen is
    // rebuilt with other ids.
    int cell = find(level_name(0));

    gui_focus(cell);
    // The score type outlives a screen, so the cycle is given a known start.
    gui_score_set(GUI_SCORE_COIN);

    const struct { int type; const char *button; } steps[] = {
        { GUI_SCORE_TIME, "Best Times" }, { GUI_SCORE_GOAL, "Fast Unlock" },
        { GUI_SCORE_COIN, "Most Coins" },
    };
    for (const auto &s : steps)
    {
        EXPECT_EQ(st_keybd(key, 1), 1);
        EXPECT_EQ(gui_score_get(), s.type);
        EXPECT_EQ(gui_click(), cell);
        EXPECT_EQ(gui_value(find(s.button)), 1) << s.button;
    }
}

TEST_F(Start, ChoosingALevelPlaysItAndRecordsItsReplay)
{
    screens_choose_label(level_name(0));
    EXPECT_EQ(curr_state(), &st_level);
    // A recording is open from the moment the level screen is entered, before play begins.
    EXPECT_NE(demo_file(), nullptr);

    screens_frame();
    screens_steps(0.5f);
    EXPECT_EQ(curr_state(), &st_level);

    // Exit abandons the attempt: its replay is closed and kept, and the
    // game-over screen of a Normal game passes on to the level select.
    screens_press_exit();
    EXPECT_EQ(curr_state(), &st_over);
    screens_frame();
    screens_steps(0.1f);
    EXPECT_EQ(curr_state(), &st_start);
    EXPECT_EQ(demo_file(), nullptr);
    EXPECT_TRUE(fs_exists("Replays/Last.tlr"));
}

TEST_F(Start, QuittingDuringPlayLeavesTheReplayWholeAndReadable)
{
    // Past the level intro and "Ready?" into play.
    screens_choose_label(level_name(0));
    screens_press_a();
    screens_press_a();
    screens_frame();
    screens_steps(1.0f);
    ASSERT_NE(demo_file(), nullptr);

    // Closes the recording in the middle of play. The file must then load like any other, with
    // STATUS_NONE because the attempt had no end, and with the player name set in SetUp.
    main_quit_replay();
    EXPECT_EQ(demo_file(), nullptr);

    replay_record *r = demo_load("Replays/Last.tlr");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, STATUS_NONE);
    EXPECT_GT(r->time, 0);
    EXPECT_STREQ(r->player, "Ada");
    demo_free(r);
}

TEST_F(Start, ChallengeStartsTheFirstLevel)
{
    screens_choose_label("Challenge");
    EXPECT_EQ(curr_state(), &st_level);
    EXPECT_EQ(curr_mode(), MODE_CHALLENGE);
    EXPECT_EQ(curr_level(), 0);
}

// Compositions

TEST(ScoreType, NextCyclesTheThreeTypes)
{
    EXPECT_EQ(gui_score_next(GUI_SCORE_COIN), GUI_SCORE_TIME);
    EXPECT_EQ(gui_score_next(GUI_SCORE_TIME), GUI_SCORE_GOAL);
    EXPECT_EQ(gui_score_next(GUI_SCORE_GOAL), GUI_SCORE_COIN);
    // Values that are no score type start the cycle at coins.
    EXPECT_EQ(gui_score_next(0), GUI_SCORE_COIN);
    EXPECT_EQ(gui_score_next(GUI_BACK), GUI_SCORE_COIN);
}

TEST(ScoreBoard, TypeMovesOnToOneTheBoardOffers)
{
    // A type missing from the mask is replaced by the next one in the cycle that it holds: goals
    // with a mask of coins and times move on to coins, and coins with times alone move on to
    // times. A type the mask holds stays.
    struct { int type; int mask; int want; } cases[] = {
        { GUI_SCORE_GOAL, GUI_SCORE_COIN | GUI_SCORE_TIME, GUI_SCORE_COIN },
        { GUI_SCORE_COIN, GUI_SCORE_TIME, GUI_SCORE_TIME },
        { GUI_SCORE_TIME, GUI_SCORE_ALL, GUI_SCORE_TIME },
        { GUI_SCORE_TIME, 0, GUI_SCORE_COIN },          // no type at all: no endless search
        { GUI_SCORE_TIME, GUI_NULL, GUI_SCORE_COIN },
    };

    gui_open_bare(800, 600);
    for (const auto &c : cases)
    {
        gui_score_set(c.type);
        int id = gui_score_board(0, c.mask, 0, 0);

        EXPECT_NE(id, 0);
        EXPECT_EQ(gui_score_get(), c.want) << std::hex << c.mask;
        gui_delete(id);
    }
    gui_free();
}

TEST(Keyboard, KeysTypeUnderCapsLock)
{
    gui_open_bare(800, 600);
    gui_keyboard(0);

    EXPECT_EQ(gui_keyboard_char('A'), 'A');
    EXPECT_EQ(gui_keyboard_char('a'), 'A');
    EXPECT_EQ(gui_keyboard_char('7'), '7');

    gui_keyboard_lock();
    EXPECT_EQ(gui_keyboard_char('A'), 'a');
    EXPECT_EQ(gui_keyboard_char('z'), 'z');
    EXPECT_EQ(gui_keyboard_char('7'), '7');
    // 0x141 is 321, and 321 - 256 is 65, the code of "A". It stays a capital although caps is off,
    // so the lock does not touch it.
    EXPECT_EQ(gui_keyboard_char(0x141), 0x41);          // no letter: only taken modulo 256

    gui_keyboard_lock();
    EXPECT_EQ(gui_keyboard_char('q'), 'Q');

    // A new keyboard starts with caps on.
    gui_keyboard_lock();
    // Caps was switched off just before, so the capital Q below can come only from the reset done
    // here.
    gui_keyboard(0);
    EXPECT_EQ(gui_keyboard_char('q'), 'Q');
    gui_free();
}

TEST(Navigation, PageButtonsOnlyWhenAPageExists)
{
    // The row has one button or three, never two: if either page exists both page buttons are
    // shown, the missing one greyed.
    struct { int prev, next; int buttons; int back_focused; } cases[] = {
        { 0, 0, 1, 1 },
        { 1, 0, 3, 1 },
        { 0, 1, 3, 1 },
        { 1, 1, 3, 1 },
    };

    gui_open_bare(800, 600);
    for (const auto &c : cases)
    {
        int id = gui_navig(0, c.prev, c.next);
        int n = 0;

        // Counts the direct children that can be selected. A greyed button is among them.
        for (int k = gui_peek(id)->car; k; k = gui_peek(k)->cdr)
            n += (gui_peek(k)->type & GUI_SELECT) != 0;

        EXPECT_EQ(n, c.buttons);
        EXPECT_EQ(screens_find_token(id, GUI_PREV) != 0, c.prev != 0);
        EXPECT_EQ(screens_find_token(id, GUI_NEXT) != 0, c.next != 0);
        // The greyed button must be there exactly when one page exists and the other does not.
        EXPECT_EQ(screens_find_token(id, GUI_NULL) != 0, c.buttons == 3 && !(c.prev && c.next));
        EXPECT_EQ(gui_click(), screens_find_token(id, GUI_BACK));
        gui_delete(id);
    }
    gui_free();
}

} // namespace

namespace {

// Without any data: no sets, no title level, no font.
TEST(EmptyData, SetListWithoutSetsOffersOnlyBack)
{
    gl_keep_driver_loaded();
    ASSERT_TRUE(render_open(SCREENS_W, SCREENS_H, nullptr));
    init_state(&st_null);
    // Starting without data may print complaints. They are held back here and dropped at the end
    // of the test.
    testing::internal::CaptureStderr();
    goto_state(&st_set);
    st_paint(0.0f);
    st_timer(0.011111111f);

    int root = curr_state()->gui;
    int selectable = 0;

    for (int i = 1; i < GUI_MAX_WIDGETS; i++)
        selectable += gui_peek(i) && (gui_peek(i)->type & GUI_SELECT);

    EXPECT_NE(root, 0);
    EXPECT_EQ(selectable, 1);
    EXPECT_EQ(gui_click(), screens_find_token(root, GUI_BACK));

    // Any button does nothing but Back.
    st_buttn(config_get_d(CONFIG_JOYSTICK_BUTTON_A), 1);
    EXPECT_EQ(curr_state(), &st_title);
    testing::internal::GetCapturedStderr();

    // The title screen is left while SDL is still running.
    goto_state(&st_null);
    SDL_Quit();
}

} // namespace
