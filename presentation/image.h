#ifndef IMAGE_H
#define IMAGE_H

// Where pixel buffers meet OpenGL and SDL: textures (clamped, linear, no
// mipmaps, shrunk by the "textures" setting and the GL size limit), white
// text images for the GUI, SDL surfaces of image files, and screenshots.
// Needs the GL context current. Whoever asks for a texture deletes it.

#include <SDL.h>
#include <SDL_ttf.h>
#include <GL/gl.h>

GLuint make_texture(const void *p, int w, int h, int b);
GLuint make_image_from_file(const char *path);
GLuint make_image_from_font(int *W, int *H, int *w, int *h,
                            const char *text, TTF_Font *font);

// The surface does not own its pixels: free the surface, then its pixels.
SDL_Surface *load_surface(const char *path);

// Writes the frame last shown as an RGB PNG in the write directory:
// 1 when the whole file was written, 0 otherwise.
int image_snap(const char *path);

#endif
