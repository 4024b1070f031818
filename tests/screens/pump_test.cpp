/*
 * Pushes made-up SDL events into the queue, runs loop() and checks what reaches the current
 * screen. That screen is st_rec, whose handlers write their arguments as text into the shared list
 * calls, so a test can compare a whole sequence, order included. Pushed events wait until loop()
 * is called, so a setting that should affect only later events, such as key translation or mouse
 * inversion, is changed between two calls of loop().
 */
#include <string>
#include <vector>

#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/state.h"
#include "screens/main.h"
#include "presentation/image_window.h"
#include "support/render_gl.h"

namespace {

// A screen that writes down every call the pump makes.
std::vector<std::string> calls;
// What the click, key and button recorders return. On a 0, loop() stops handling events and
// returns 0 itself. SetUp() puts the 1 back, since the value outlives a test.
int handler_result = 1;

// Where a test presses a mouse button.
const int PRESS_X = 17;

// The window may report pointer motion of its own at any time: only the
// motion a test sends (dx 3) and the position of a test's press are
// written down.
void rec_point(int, int x, int y, int dx, int dy)
{
    if (dx != 3 && x != PRESS_X)
        return;
    calls.push_back("point " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(dx) + " " + std::to_string(dy));
}

void rec_stick(int, int a, int v)
{
    calls.push_back("stick " + std::to_string(a) + " " + std::to_string(v));
}

int rec_click(int b, int d)
{
    calls.push_back("click " + std::to_string(b) + " " + std::to_string(d));
    return handler_result;
}

int rec_keybd(int c, int d)
{
    calls.push_back("keybd " + std::to_string(c) + " " + std::to_string(d));
    return handler_result;
}

int rec_buttn(int b, int d)
{
    calls.push_back("buttn " + std::to_string(b) + " " + std::to_string(d));
    return handler_result;
}

// The entries are matched to screen_state by position, so the recorders have to stay in their
// slots. Point and stick return nothing; click, keybd and buttn can end the program through
// handler_result.
screen_state st_rec = {
    nullptr, nullptr, nullptr, nullptr, rec_point, rec_stick, nullptr,
    rec_click, rec_keybd, rec_buttn, 0,
};

class Pump : public testing::Test
{
protected:
    void SetUp() override
    {
        gl_keep_driver_loaded();
        ASSERT_TRUE(render_open(320, 240, nullptr));
        // Translation starts off, so that a key arrives by its symbol; the test of characters
        // turns it on itself.
        SDL_EnableUNICODE(0);

        // Drop what opening the window queued.
        SDL_Event e;
        while (SDL_PollEvent(&e))
            ;
        // The list is cleared after st_rec has become current, so a test starts with an empty one
        // whatever came in before.
        init_state(&st_rec);
        calls.clear();
        handler_result = 1;
    }

    void TearDown() override
    {
        SDL_Quit();
    }

    static void key(int type, SDLKey sym, Uint16 unicode = 0)
    {
        // SDL copies the event into its queue, so a local one will do. unicode is the character
        // the key types, with 0 for a key that types none; it counts only while translation is on.
        SDL_Event e = {};
        e.type = (Uint8) type;
        e.key.type = (Uint8) type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.unicode = unicode;
        SDL_PushEvent(&e);
    }

    static void press(SDLKey sym, Uint16 unicode = 0)
    {
        key(SDL_KEYDOWN, sym, unicode);
    }

    static void release(SDLKey sym)
    {
        key(SDL_KEYUP, sym);
    }
};

TEST_F(Pump, MovementKeysBecomeStickMovesAndReleaseSendsOne)
{
    int x = config_get_d(CONFIG_JOYSTICK_AXIS_X);
    int y = config_get_d(CONFIG_JOYSTICK_AXIS_Y);
    std::string X = std::to_string(x), Y = std::to_string(y);

    // A press is a full deflection of the configured axis, with forward and left negative. A
    // release sends 1, next to the centre but not 0. Backward and right stay down here, so no
    // release follows them.
    press((SDLKey) config_get_d(CONFIG_KEY_FORWARD));
    release((SDLKey) config_get_d(CONFIG_KEY_FORWARD));
    press((SDLKey) config_get_d(CONFIG_KEY_BACKWARD));
    press((SDLKey) config_get_d(CONFIG_KEY_LEFT));
    release((SDLKey) config_get_d(CONFIG_KEY_LEFT));
    press((SDLKey) config_get_d(CONFIG_KEY_RIGHT));

    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{
        "stick " + Y + " -32767", "stick " + Y + " 1", "stick " + Y + " 32767",
        "stick " + X + " -32767", "stick " + X + " 1", "stick " + X + " 32767" }));
}

TEST_F(Pump, ReturnAndEscapeAreTheConfiguredButtons)
{
    std::string A = std::to_string(config_get_d(CONFIG_JOYSTICK_BUTTON_A));
    std::string E = std::to_string(config_get_d(CONFIG_JOYSTICK_BUTTON_EXIT));

    press(SDLK_RETURN);
    release(SDLK_RETURN);
    press(SDLK_ESCAPE);
    release(SDLK_ESCAPE);

    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{
        "buttn " + A + " 1", "buttn " + A + " 0", "buttn " + E + " 1", "buttn " + E + " 0" }));
}

TEST_F(Pump, OtherKeysArriveAsCharactersWhileTranslationIsOn)
{
    press(SDLK_a, 'A');
    release(SDLK_a);
    // These events must be handled before translation goes on. The same press of a with the
    // character 'A' gives 97, the key's symbol, before the switch and 65, the character, after it;
    // F1 has no character and arrives as 0.
    EXPECT_EQ(loop(), 1);

    SDL_EnableUNICODE(1);
    press(SDLK_a, 'A');
    press(SDLK_F1, 0);

    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{
        "keybd 97 1", "keybd 97 0", "keybd 65 1", "keybd 0 1" }));
}

TEST_F(Pump, HotKeysStayWithThePump)
{
    // Read before loop() runs, because F8 and F9 flip these two settings.
    int nice = config_get_d(CONFIG_NICE);
    int fps  = config_get_d(CONFIG_FPS);

    press(SDLK_F8);
    press(SDLK_F9);
    press(SDLK_F7);
    release(SDLK_F7);

    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(config_get_d(CONFIG_NICE), !nice);
    EXPECT_EQ(config_get_d(CONFIG_FPS), !fps);

    // Outside cheat mode F7 does nothing; its release is an ordinary key.
    GLint mode[2] = { 0, 0 };
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(calls, (std::vector<std::string>{ "keybd " + std::to_string(SDLK_F7) + " 0" }));
}

TEST_F(Pump, WireframeTogglesInCheatModeOnly)
{
    // GL reports two polygon modes, front and back, so the query needs room for two values.
    GLint mode[2] = { 0, 0 };

    config_set_cheat();
    press(SDLK_F7);
    loop();
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    press(SDLK_F7);
    loop();
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // No release was pushed, so the empty list shows that the presses themselves stayed with the
    // pump.
    EXPECT_TRUE(calls.empty());
}

TEST_F(Pump, ScreenshotKeyWritesTheNextFreeNumber)
{
    ASSERT_TRUE(fs_mkdir("Screenshots"));
    {
        // A file a run before left behind without saving its counter.
        fs_file fh = fs_open("Screenshots/screen00001.png", "w");
        ASSERT_TRUE(fh);
        fs_puts("earlier", fh);
        fs_close(fh);
    }

    press(SDLK_F10);
    EXPECT_EQ(loop(), 1);

    EXPECT_TRUE(calls.empty());
    // Number 1 is taken, so the picture gets number 2 and the counter moves on to it.
    EXPECT_EQ(config_get_d(CONFIG_SCREENSHOT), 2);
    EXPECT_TRUE(fs_exists("Screenshots/screen00002.png"));

    fs_file fh = fs_open("Screenshots/screen00001.png", "r");
    ASSERT_TRUE(fh);
    // Still the 7 characters of "earlier": the old file was not overwritten.
    EXPECT_EQ(fs_length(fh), 7);
    fs_close(fh);
}

TEST_F(Pump, MouseMotionCountsYFromTheBottom)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    e.motion.y = 40;
    // rec_point() lets motion with dx 3 through its filter; another value would leave the list
    // empty.
    e.motion.xrel = 3;
    e.motion.yrel = 4;
    SDL_PushEvent(&e);
    EXPECT_EQ(loop(), 1);

    // The first event has been handled without inversion. SDL counts y downwards, so a move of 4
    // down arrives as -4, and inverted as 4; the position, the height minus 40, is the same both
    // times.
    config_set_d(CONFIG_MOUSE_INVERT, 1);
    SDL_PushEvent(&e);
    EXPECT_EQ(loop(), 1);

    int h = config_get_d(CONFIG_HEIGHT);
    EXPECT_EQ(calls, (std::vector<std::string>{
        "point 10 " + std::to_string(h - 40) + " 3 -4",
        "point 10 " + std::to_string(h - 40) + " 3 4" }));
}

TEST_F(Pump, MouseButtonsReachTheClickHandler)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = PRESS_X;
    e.button.y = 40;
    SDL_PushEvent(&e);
    // The queue holds its own copy of the press, so the same event can be turned into its release.
    e.type = e.button.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);

    EXPECT_EQ(loop(), 1);

    // A press is a pointer position the screen sees: what lies under it is
    // pointed at before the click acts, even when the pointer did not move
    // since the screen opened.
    int h = config_get_d(CONFIG_HEIGHT);
    EXPECT_EQ(calls, (std::vector<std::string>{
        "point " + std::to_string(PRESS_X) + " " + std::to_string(h - 40) + " 0 0",
        "click 3 1", "click 3 0" }));
}

TEST_F(Pump, AHandlerThatEndsTheProgramStopsTheEvents)
{
    // The first press ends loop() through its handler's 0, and the second one stays in the queue.
    handler_result = 0;
    press(SDLK_RETURN);
    press(SDLK_ESCAPE);

    EXPECT_EQ(loop(), 0);
    EXPECT_EQ(calls.size(), 1u);

    // The rest waits for the next frame.
    handler_result = 1;
    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Pump, QuitEndsTheProgramAtOnce)
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // This press is queued behind the quit event and must not reach the screen. handler_result is
    // 1 here, so the 0 from loop() comes from the quit event itself.
    press(SDLK_RETURN);

    EXPECT_EQ(loop(), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Pump, LosingTheFocusWithoutTheGrabDoesNothing)
{
    // Nothing here has grabbed the pointer, so the same event that pauses an attempt in play must
    // leave the current screen as it is.
    SDL_Event e = {};
    e.type = SDL_ACTIVEEVENT;
    e.active.type = SDL_ACTIVEEVENT;
    e.active.state = SDL_APPINPUTFOCUS;
    e.active.gain = 0;
    SDL_PushEvent(&e);

    EXPECT_EQ(loop(), 1);
    EXPECT_EQ(curr_state(), &st_rec);
    EXPECT_TRUE(calls.empty());
}

} // namespace
