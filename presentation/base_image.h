#ifndef BASE_IMAGE_H
#define BASE_IMAGE_H

// Pixel buffers loaded from PNG and JPEG files of the virtual file system,
// and the few pixel operations texture making needs. A buffer is a heap
// block of w * h * b bytes (b = 1 luminance, 2 luminance-alpha, 3 RGB,
// 4 RGBA), rows without gaps; buffers loaded from files hold the bottom row
// first. Whoever receives a buffer frees it with free(). Null outputs are
// not written; outputs are written only on success.

void *image_load(const char *path, int *w, int *h, int *b);
void *image_load_png(const char *path, int *w, int *h, int *b);
void *image_load_jpg(const char *path, int *w, int *h, int *b);

void  image_size(int *W, int *H, int w, int h);
void *image_next2(const void *p, int w, int h, int b, int *W, int *H);
void *image_scale(const void *p, int w, int h, int b, int *W, int *H, int n);
void *image_flip(const void *p, int w, int h, int b, int flip_x, int flip_y);
void  image_white(void *p, int w, int h, int b);

#endif
