#ifndef GEOM_H
#define GEOM_H

// Shared scene objects: the ball's shadow texture with its projection, and
// the goal, jump and switch beams (open cylinders of radius 1 in display
// lists). Made once per GL context by the null screen; b non-zero builds
// the beams with 32 segments, else 8.

void shad_init(void);
void shad_free(void);
void shad_draw_set(const float *p, float r);
void shad_draw_clr(void);

void goal_init(int b);
void goal_free(void);
void goal_draw(void);

void jump_init(int b);
void jump_free(void);
void jump_draw(int i);              // 1 while a jump is pending

void swch_init(int b);
void swch_free(void);
void swch_draw(int f, int e);       // f the switch state, e 1 while the ball is inside

void flag_init(int b);
void flag_free(void);
void flag_draw(void);

void mark_init(int b);
void mark_free(void);
void mark_draw(void);

#endif
