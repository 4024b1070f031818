#ifndef SYSWM_H
#define SYSWM_H

// The game window's icon. SDL 1.2 takes it only before the window opens;
// the second hook is for desktops that read a window-manager property.
// A picture wider or taller than ICON_MAX_SIZE pixels is refused with a
// message on the error stream, and the window keeps SDL's own icon.

#define ICON_MAX_SIZE 1024

void set_SDL_icon(const char *path);
void set_EWMH_icon(const char *path);

#endif
