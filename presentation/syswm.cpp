#include <stdio.h>
#include <stdlib.h>

#include <SDL.h>

#include "presentation/image.h"
#include "presentation/syswm.h"

void set_SDL_icon(const char *path)
{
    SDL_Surface *icon;

    if ((icon = load_surface(path)))
    {
        void *pixels = icon->pixels;

        // The window manager gets the icon as one window property, and an X
        // server refuses one as large as a 2048 x 2048 picture (Xlib then
        // ends the program). A user-folder file can stand in for the game's.
        if (icon->w > ICON_MAX_SIZE || icon->h > ICON_MAX_SIZE)
            fprintf(stderr, "Failure to set window icon '%s': %dx%d pixels, at most %dx%d\n",
                    path, icon->w, icon->h, ICON_MAX_SIZE, ICON_MAX_SIZE);
        else
            SDL_WM_SetIcon(icon, NULL);

        SDL_FreeSurface(icon);
        free(pixels);
    }
}

// Desktops here take the icon SDL sets; nothing more to do.
void set_EWMH_icon(const char *)
{
}
