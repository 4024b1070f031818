#ifndef BACK_H
#define BACK_H

// The background sphere drawn around the camera behind everything else, and
// the screen fade. Only one sphere exists at a time.

#define BACK_RADIUS 256.0f

// image may be null: the sphere is then built untextured. b non-zero
// selects high detail (32 slices, 16 bands), else 16 and 8.
void back_init(const char *image, int b);
void back_free(void);
void back_draw(float t);

// Covers the window with black at opacity k; nothing when k <= 0.
void fade_draw(float k);

#endif
