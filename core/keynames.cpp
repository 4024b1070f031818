/*
 * Turns an SDL key code into the text a player reads. The code is first forced into SDL's range,
 * then SDL is asked for its own name, and that name is looked up in a fixed table of display
 * spellings. A name the table lacks comes back as SDL gave it, so only names that should look
 * different need an entry.
 */
#include "core/keynames.h"

#include <SDL.h>
#include <cstring>

// Both strings are literals, so a display name handed out stays valid for the whole run.
struct keyname
{
    const char *sdl;                // as SDL_GetKeyName gives it
    const char *shown;
};

// Compared letter by letter and with case, so the left column must match SDL exactly: "caps lock"
// has a space, "numlock" has none.
static const keyname keynames[] = {
    {"backspace",    "Backspace"},
    {"tab",          "Tab"},
    {"clear",        "Clear"},
    {"return",       "Return"},
    {"pause",        "Pause"},
    {"escape",       "Escape"},
    {"space",        "Space"},
    {"delete",       "Delete"},
    {"enter",        "Enter"},
    {"equals",       "Equals"},
    {"up",           "Up"},
    {"down",         "Down"},
    {"right",        "Right"},
    {"left",         "Left"},
    {"insert",       "Insert"},
    {"home",         "Home"},
    {"end",          "End"},
    {"page up",      "Page Up"},
    {"page down",    "Page Down"},
    {"f1",           "F1"},
    {"f2",           "F2"},
    {"f3",           "F3"},
    {"f4",           "F4"},
    {"f5",           "F5"},
    {"f6",           "F6"},
    {"f7",           "F7"},
    {"f8",           "F8"},
    {"f9",           "F9"},
    {"f10",          "F10"},
    {"f11",          "F11"},
    {"f12",          "F12"},
    {"f13",          "F13"},
    {"f14",          "F14"},
    {"f15",          "F15"},
    {"numlock",      "Num Lock"},
    {"caps lock",    "Caps Lock"},
    {"scroll lock",  "Scroll Lock"},
    {"right shift",  "Right Shift"},
    {"left shift",   "Left Shift"},
    {"right ctrl",   "Right CTRL"},
    {"left ctrl",    "Left CTRL"},
    {"right alt",    "Right Alt"},
    {"left alt",     "Left Alt"},
    {"right meta",   "Right Meta"},
    {"left meta",    "Left Meta"},
    {"left super",   "Left Super"},
    {"right super",  "Right Super"},
    {"alt gr",       "Alt Gr"},
    {"compose",      "Compose"},
    {"help",         "Help"},
    {"print screen", "Print Screen"},
    {"sys req",      "Sys Req"},
    {"break",        "Break"},
    {"menu",         "Menu"},
    {"power",        "Power"},
    {"euro",         "Euro"},
    {"undo",         "Undo"},
};

const char *pretty_keyname(int key)
{
    // Key codes come from the settings file; one SDL does not know must not
    // become an SDLKey outside the enumeration.
    if (key < 0 || key >= SDLK_LAST)
        key = SDLK_UNKNOWN;

    const char *name = SDL_GetKeyName((SDLKey) key);

    // strcmp below must not be given null.
    if (!name)
        return nullptr;

    for (const keyname &k : keynames)
        if (strcmp(name, k.sdl) == 0)
            return k.shown;

    // Not in the table, as with a plain letter key. The string belongs to SDL; callers must not
    // free it.
    return name;
}
