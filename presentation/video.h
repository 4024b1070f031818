#ifndef VIDEO_H
#define VIDEO_H

// The game window and its OpenGL context, the fixed-function state every
// drawing module relies on, projections, buffer swaps with the frame
// measure, and the pointer grab. Main thread only.

int  video_init(const char *title, const char *icon);
int  video_mode(int f, int w, int h);

void video_clear(void);
void video_swap(void);
int  video_perf(void);

void video_push_persp(float fov, float n, float f);
void video_push_ortho(void);
void video_pop_matrix(void);

void video_set_grab(int centre);
void video_clr_grab(void);
int  video_get_grab(void);

int  check_extension(const char *name);

#endif
