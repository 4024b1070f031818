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

        SDL_WM_SetIcon(icon, NULL);
        SDL_FreeSurface(icon);
        free(pixels);
    }
}

// Desktops here take the icon SDL sets; nothing more to do.
void set_EWMH_icon(const char *)
{
}
