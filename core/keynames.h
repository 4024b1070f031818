#ifndef KEYNAMES_H
#define KEYNAMES_H

// Key names as the player sees them: SDL's names with their words
// capitalised ("page up" shows "Page Up"). The help screen lists the
// configured keys with it.

// The display name of an SDL key code, else SDL's own name; null when SDL
// has no name.
const char *pretty_keyname(int key);

#endif
