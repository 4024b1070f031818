// The replay-name entry and the overwrite question: names typed on the
// keyboard and on the on-screen keyboard, the characters a name never
// holds, and the rename of the last attempt's replay, also when it fails.

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game/game_common.h"
#include "game/level.h"
#include "game/progress.h"
#include "game/set.h"
#include "presentation/gui.h"
#include "presentation/image.h"
#include "presentation/state.h"
#include "replay_fixture.h"
#include "screens/st_save.h"
#include "screens_fixture.h"
#include "support/disk_full.h"

namespace fsys = std::filesystem;

namespace {

// Where a save and a cancel lead in these tests.
screen_state st_saved     = {};
// Both states are zeroed and have no screen of their own; the tests only compare their addresses
// with curr_state() to see which way the entry was left.
screen_state st_cancelled = {};

const int BACKSPACE = 8;

class Save : public ScreensTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: it opens the window and the scratch user directory that
        // the replay is then written to.
        ScreensTest::SetUp();
        replay_make(DEMO_LAST, REPLAY_ABORTED);
        // Read before any save, because a save moves this file away and saved_as() needs its bytes
        // to compare with.
        last = replay_bytes(replay_host(DEMO_LAST));
        goto_save(&st_saved, &st_cancelled);
        clear();
    }

    std::string last;               // the bytes of the last attempt's replay

    static int find(const char *label)
    {
        // Gives 0 when no widget, or more than one, shows the label.
        return screens_find_label(curr_state()->gui, label);
    }

    // Empties the proposed name, as Backspace held down would.
    static void clear(void)
    {
        // Presses beyond the start of the name do nothing, so the count only has to be large
        // enough for the longest name.
        for (int i = 0; i < DEMO_NAME_MAX + 1; i++)
            st_keybd(BACKSPACE, 1);
    }

    // Keys are Unicode code points, not bytes: 0xFC is one key, though it takes two bytes in the
    // UTF-8 name. Each press is followed by a release.
    static void type_keys(const std::vector<unsigned> &keys)
    {
        for (unsigned k : keys)
        {
            st_keybd((int) k, 1);
            st_keybd(0, 0);
        }
    }

    static void type_text(const std::string &text)
    {
        // Each byte becomes one key, so text has to be ASCII; other characters go through
        // type_keys(). The unsigned char keeps a high byte from turning into a huge code.
        for (unsigned char c : text)
            type_keys({ c });
    }

    static void press_save(void)
    {
        gui_focus(find("Save"));
        screens_press_a();
    }

    // Whether the last attempt became the replay name, and nothing else.
    bool saved_as(const std::string &name)
    {
        // Both halves matter: a copy would leave the last replay in place, and a wrong or damaged
        // file would differ in its bytes.
        return !replay_on_disk(DEMO_LAST) && replay_bytes(replay_host(name)) == last;
    }
};

TEST_F(Save, TypedNamesAreEditedOneCharacterAtATime)
{
    // Backspace has to take a whole character, not a byte: in the second case it removes both
    // bytes of 0xFC, leaving "Gr", and "ue" makes "Grue". In the third, two presses remove 'x' and
    // the three-byte 0x20AC. The last case shows that Backspace on an empty name is harmless.
    const struct { std::vector<unsigned> keys; const char *name; } cases[] = {
        { { 'G', 'r', 0xFC, 'n' },                      "Gr\xC3\xBCn" },
        { { 'G', 'r', 0xFC, BACKSPACE, 'u', 'e' },      "Grue" },
        { { 0x20AC, 'x', BACKSPACE, BACKSPACE, 'y' },   "y" },
        { { 'a', 0x1F600, 127, 0x4E2D },                "a\xE4\xB8\xAD" },
        { { 'x', ' ', 'y' },                            "x y" },
        { { BACKSPACE, 'q' },                           "q" },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before renamed the last replay away, so it is put back. The temporary stream
        // closes at the end of the statement, which puts the bytes on disk before the entry opens.
        std::ofstream(replay_host(DEMO_LAST), std::ios::binary) << last;

        goto_save(&st_saved, &st_cancelled);
        clear();
        type_keys(c.keys);
        EXPECT_NE(replay_label(c.name, GUI_FONT_MEDIUM), 0);
        press_save();

        EXPECT_EQ(curr_state(), &st_saved);
        EXPECT_TRUE(saved_as(c.name));
    }
}

TEST_F(Save, CharactersThatWouldBreakTheFileNameAreRefused)
{
    // Path separators and the colon, control codes from both ranges (1, 0x1B, 0x85, 0x9F), a lone
    // surrogate and a value past the end of Unicode are dropped one by one; the letters between
    // them still arrive.
    type_keys({ 'a', '/', 'b', '\\', 'c', ':', 'd', 1, 0x1B, 0x85, 0x9F, 0xD800, 0x110000, 'e' });
    press_save();

    EXPECT_EQ(curr_state(), &st_saved);
    EXPECT_TRUE(saved_as("abcde"));
}

TEST_F(Save, NamesStopWhereTheFileNameWouldBeTooLong)
{
    const std::string longest(DEMO_SAVE_NAME_MAX, 'x');
    // The limit counts bytes, and 0xE9 takes two. With one byte left it is refused whole rather
    // than cut in half; with two left it fits and fills the name exactly.
    const struct { std::string typed; std::vector<unsigned> extra; std::string name; } cases[] = {
        { std::string(300, 'x'),                  {},        longest },
        { std::string(DEMO_SAVE_NAME_MAX - 1, 'x'), { 0xE9 }, std::string(DEMO_SAVE_NAME_MAX - 1, 'x') },
        { std::string(DEMO_SAVE_NAME_MAX - 2, 'x'), { 0xE9 },
          std::string(DEMO_SAVE_NAME_MAX - 2, 'x') + "\xC3\xA9" },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name.size());
        std::ofstream(replay_host(DEMO_LAST), std::ios::binary) << last;
        goto_save(&st_saved, &st_cancelled);
        clear();
        type_text(c.typed);
        type_keys(c.extra);
        press_save();

        EXPECT_EQ(curr_state(), &st_saved);
        EXPECT_TRUE(saved_as(c.name));
    }
}

TEST_F(Save, BlankNamesSaveNothing)
{
    // Nothing is put back between the passes, since neither may touch the last replay. Spaces
    // alone count as blank, although a space inside a name is kept.
    for (const char *typed : { "", "   " })
    {
        SCOPED_TRACE(typed);
        goto_save(&st_saved, &st_cancelled);
        clear();
        type_text(typed);
        press_save();

        EXPECT_EQ(curr_state(), &st_save);
        EXPECT_EQ(replay_bytes(replay_host(DEMO_LAST)), last);
    }
}

TEST_F(Save, ReturnOnSaveSavesAndEscapeCancels)
{
    type_text("kept");
    EXPECT_EQ(gui_click(), find("Save"));   // typing gives Save the focus
    // Pressed without moving the focus first, as press_save() would, so the save depends on the
    // focus that typing gave.
    screens_press_a();
    EXPECT_EQ(curr_state(), &st_saved);
    EXPECT_TRUE(saved_as("kept"));

    replay_make(DEMO_LAST, REPLAY_ABORTED);
    goto_save(&st_saved, &st_cancelled);
    type_text("dropped");
    screens_press_exit();

    EXPECT_EQ(curr_state(), &st_cancelled);
    EXPECT_TRUE(replay_on_disk(DEMO_LAST));
    EXPECT_FALSE(replay_on_disk("dropped"));
}

// Labels are matched by their ink, so "A" and "a" are different keys and a wrong caps state fails
// the lookup. The "<" key takes back the "b", which leaves A, a, 7, z, Q.
TEST_F(Save, OnScreenKeyboardTypesUnderCapsLock)
{
    // The letter keys show what they type: capitals until caps is pressed.
    for (const char *key : { "A", "caps", "a", "7", "b", "<", "z", "caps", "Q" })
        EXPECT_EQ(screens_choose_label(key), 1) << key;
    press_save();

    EXPECT_TRUE(saved_as("Aa7zQ"));
}

TEST_F(Save, DefaultNameIsTheSetAndLevelWithTheFirstFreeNumber)
{
    int easy = -1;

    set_init();
    // The set is looked up by its id, so the test does not depend on its place in the list.
    for (int i = 0; set_exists(i); i++)
        if (std::string(set_id(i)) == "easy")
            easy = i;
    ASSERT_GE(easy, 0);
    set_goto(easy);
    // Levels count from 0, so index 2 gives the "03" in the name.
    level_open(2);

    // The order matters: the file saved in the first pass stays on disk, takes number 01 and
    // pushes the second pass to 02.
    for (const char *name : { "easy-03_01", "easy-03_02" })
    {
        SCOPED_TRACE(name);
        progress_init(MODE_NORMAL);
        ASSERT_EQ(progress_play(2), 1);
        progress_stat(STATUS_NONE);
        progress_stop();
        ASSERT_TRUE(replay_on_disk(DEMO_LAST));

        goto_save(&st_saved, &st_cancelled);
        // The name is not cleared here, so what gets saved is the proposed one.
        press_save();

        EXPECT_EQ(curr_state(), &st_saved);
        EXPECT_TRUE(replay_on_disk(name));
        EXPECT_FALSE(replay_on_disk(DEMO_LAST));
    }
    set_quit();
}

// The overwrite question

TEST_F(Save, ExistingNameAsksFirstWithNoFocused)
{
    enum { NO, EXIT, YES };

    // Yes has to come last: it renames the last replay away, while the other two answers leave it
    // for the next pass.
    for (int answer : { NO, EXIT, YES })
    {
        SCOPED_TRACE(answer);
        replay_copy(TEST_DATA_DIR "/gui/demo1.tlr", { "older" });
        const std::string older = replay_bytes(replay_host("older"));

        goto_save(&st_saved, &st_cancelled);
        clear();
        type_text("older");
        press_save();

        ASSERT_EQ(curr_state(), &st_clobber);
        EXPECT_NE(replay_label("Overwrite?", GUI_FONT_MEDIUM), 0);
        EXPECT_EQ(replay_focus_token(), -2);

        if (answer == NO)
            screens_choose_label("No");
        else if (answer == EXIT)
            screens_press_exit();
        else
            screens_choose_label("Yes");

        if (answer == YES)
        {
            EXPECT_EQ(curr_state(), &st_saved);
            EXPECT_TRUE(saved_as("older"));
        }
        else
        {
            // Back on the entry with the name as it was.
            EXPECT_EQ(curr_state(), &st_save);
            EXPECT_EQ(replay_bytes(replay_host("older")), older);
            EXPECT_EQ(replay_bytes(replay_host(DEMO_LAST)), last);
            // Saving again without typing brings the same question, which shows that the name
            // survived the answer.
            press_save();
            EXPECT_EQ(curr_state(), &st_clobber);
        }
    }
}

// Renames that fail

TEST_F(Save, FailedRenameIsReportedAndTheEntryStays)
{
    enum { LAST_GONE, FOLDER_IN_THE_WAY, NAMED_LAST };
    // Three ways to fail: the source is missing; a folder holds the target name, so the question
    // comes first and the rename fails after Yes; or the target is the last replay's own name,
    // which is refused without a question.
    const struct { int how; const char *name; bool asks; } cases[] = {
        { LAST_GONE,         "fresh",  false },
        { FOLDER_IN_THE_WAY, "folder", true },
        { NAMED_LAST,        "Last",   false },
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(replay_host(DEMO_LAST), std::ios::binary) << last;

        if (c.how == LAST_GONE)
            fsys::remove(replay_host(DEMO_LAST));
        if (c.how == FOLDER_IN_THE_WAY)
        {
            fsys::create_directories(replay_host(c.name));
            // The file inside keeps the folder from being removed as an empty one.
            std::ofstream(replay_host(c.name) + "/inside") << "x";
        }

        goto_save(&st_saved, &st_cancelled);
        clear();
        type_text(c.name);

        // The capture spans the question as well, because with a folder in the way the failure is
        // reported only after Yes.
        testing::internal::CaptureStderr();
        press_save();
        if (c.asks)
        {
            EXPECT_EQ(curr_state(), &st_clobber);
            screens_choose_label("Yes");
        }
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(curr_state(), &st_save);
        EXPECT_NE(replay_label("Replay Not Saved", GUI_FONT_MEDIUM), 0);
        EXPECT_NE(err.find(std::string("Failure to save replay '") + c.name + "'"), std::string::npos)
            << err;
        EXPECT_EQ(replay_on_disk(DEMO_LAST), c.how != LAST_GONE);
        if (c.how != LAST_GONE)
        {
            EXPECT_EQ(replay_bytes(replay_host(DEMO_LAST)), last);
        }

        // The name can be mended and saved from there.
        if (c.how != LAST_GONE)
        {
            // Typed without clearing, so "folder" becomes "folder2": the failed name must still be
            // in the entry. With the last replay gone there is nothing to save, hence the
            // condition.
            type_text("2");
            press_save();
            EXPECT_EQ(curr_state(), &st_saved);
            EXPECT_TRUE(saved_as(std::string(c.name) + "2"));
        }
    }
}

// The replay of an attempt that the disk was too full to take: the entry
// says "Replay Not Saved" from the start, a save keeps saying so, and the
// "Last" replay of the attempt before stays as it was under its own name.
TEST_F(Save, AttemptTheDiskDidNotTakeCannotBeSavedUnderAnyName)
{
    script s;
    script_result res = {};
    char err[SCRIPT_ERROR_MAX] = "";

    ASSERT_EQ(script_parse(&s, "level map-hard/01.sol\nat 0.8 end\n", DEMO_LAST, err), 1) << err;
    {
        // The limit holds only inside this block, so later writes reach the disk again.
        disk_full full(1000);
        EXPECT_EQ(script_record(&s, DEMO_LAST, &res, err), 0);
    }
    game_client_gl(1);
    EXPECT_EQ(replay_bytes(replay_host(DEMO_LAST)), last);

    goto_save(&st_saved, &st_cancelled);
    EXPECT_NE(replay_label("Replay Not Saved", GUI_FONT_MEDIUM), 0);
    clear();
    type_text("Mine");

    testing::internal::CaptureStderr();
    press_save();
    const std::string out = testing::internal::GetCapturedStderr();

    // A "Last" file does exist here, but it belongs to the attempt before; renaming it would save
    // the wrong run as "Mine".
    EXPECT_EQ(curr_state(), &st_save);
    EXPECT_NE(replay_label("Replay Not Saved", GUI_FONT_MEDIUM), 0);
    EXPECT_NE(out.find("Failure to save replay 'Mine'"), std::string::npos) << out;
    EXPECT_FALSE(replay_on_disk("Mine"));
    EXPECT_EQ(replay_bytes(replay_host(DEMO_LAST)), last);

    // The next attempt that reaches the disk is saved as usual.
    replay_make(DEMO_LAST, REPLAY_ABORTED);
    // The new attempt has its own bytes, and saved_as() has to compare with those.
    last = replay_bytes(replay_host(DEMO_LAST));
    goto_save(&st_saved, &st_cancelled);
    EXPECT_NE(replay_label("Replay Name", GUI_FONT_MEDIUM), 0);
    clear();
    type_text("Mine");
    press_save();
    EXPECT_EQ(curr_state(), &st_saved);
    EXPECT_TRUE(saved_as("Mine"));
}

// Pictures of the two screens over the title level, for a person to look
// at: save-name.png, save-overwrite.png and, after a save that failed,
// save-failed.png in the build folder.
TEST_F(Save, PicturesOfTheEntryAndTheQuestion)
{
    // The name must already be taken, or Save would not lead to the question.
    replay_copy(DEMO_LAST, { "Evening run" });
    goto_state(&st_title);
    screens_frame();
    screens_steps(0.5f);                    // the flight places the camera
    goto_save(&st_saved, &st_cancelled);
    clear();
    type_text("Evening run");

    const struct { screen_state *screen; const char *file; } shots[] = {
        { &st_save,    "save-name.png" },
        { &st_clobber, "save-overwrite.png" },
        { &st_save,    "save-failed.png" },
    };

    for (const auto &s : shots)
    {
        if (s.screen == &st_clobber)
            press_save();
        // Only the third shot gets here: with the last replay removed, Yes fails and leads back to
        // the entry with its failure message.
        if (s.screen == &st_save && curr_state() == &st_clobber)
        {
            fsys::remove(replay_host(DEMO_LAST));
            screens_choose_label("Yes");
        }
        ASSERT_EQ(curr_state(), s.screen);

        screens_frame();
        // Drawing, swapping and drawing again leaves the same picture in both buffers.
        SDL_GL_SwapBuffers();
        screens_frame();

        std::string folder = render_scratch();
        // The picture goes to the build folder; the scratch folder is set again afterwards,
        // because the next pass saves there.
        ASSERT_TRUE(fs_set_write_dir(TEST_BINARY_DIR));
        EXPECT_EQ(image_snap(s.file), 1);
        ASSERT_TRUE(fs_set_write_dir(folder.c_str()));
    }
}

} // namespace
