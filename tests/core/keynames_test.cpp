#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/keynames.h"

// Some SDL builds fill their key names only when video starts; the dummy
// driver is enough.
class Keynames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

struct key_case
{
    int         key;
    const char *shown;
};

TEST_F(Keynames, KnownKeysShowTheirDisplayName)
{
    const key_case cases[] = {
        {SDLK_LSHIFT,   "Left Shift"},
        {SDLK_ESCAPE,   "Escape"},
        {SDLK_q,        "q"},
        {SDLK_5,        "5"},
        {SDLK_LCTRL,    "Left CTRL"},
        {SDLK_RCTRL,    "Right CTRL"},
        {SDLK_NUMLOCK,  "Num Lock"},
        {SDLK_MODE,     "Alt Gr"},
        {SDLK_F10,      "F10"},
        {SDLK_PAGEUP,   "Page Up"},
        {SDLK_KP_ENTER, "Enter"},
        {SDLK_UNDO,     "Undo"},
    };

    for (const key_case &c : cases)
    {
        SCOPED_TRACE(c.key);
        const char *name = pretty_keyname(c.key);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.shown);
    }
}

// Every row of the table must match a name this SDL gives, or the row is
// dead and its key shows in lower case.
TEST_F(Keynames, EveryTableRowMatchesAnSdlName)
{
    std::set<std::string> renamed;

    for (int key = 0; key < SDLK_LAST; key++)
    {
        const char *sdl = SDL_GetKeyName((SDLKey) key);
        const char *shown = pretty_keyname(key);
        if (sdl && shown && strcmp(sdl, shown) != 0)
            renamed.insert(sdl);
    }

    EXPECT_EQ(renamed.size(), 57u);
}

TEST_F(Keynames, CodesOutsideSdlsRangeGetTheUnknownName)
{
    const char *unknown = SDL_GetKeyName(SDLK_UNKNOWN);

    for (int key : {-1, (int) SDLK_LAST, 100000})
    {
        SCOPED_TRACE(key);
        const char *name = pretty_keyname(key);
        if (unknown)
        {
            EXPECT_STREQ(name, unknown);
        }
        else
        {
            EXPECT_EQ(name, nullptr);
        }
    }
}
