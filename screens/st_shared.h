#ifndef ST_SHARED_H
#define ST_SHARED_H

// Handlers that most menu screens put into their screen records instead of
// writing their own: the scene behind the GUI, pulses, focus moved by the
// pointer or a stick, a left click as the A button, tilt-sensor angles, and
// the GUI tree deleted on leave.

void shared_leave(int id);
void shared_paint(int id, float t);
void shared_timer(int id, float dt);
void shared_point(int id, int x, int y, int dx, int dy);
void shared_stick(int id, int axis, int value);
void shared_angle(int id, int x, int z);
int  shared_click(int b, int d);

// The focus moves of shared_point and shared_stick, for screens that do
// more with them: the newly focused widget, pulsed, or 0 when unchanged.
int shared_point_basic(int id, int x, int y);
int shared_stick_basic(int id, int axis, int value);

// The button handler of a menu screen: a press of the A button acts on the
// focused widget's token, a press of the exit button acts on BACK, and
// releases do nothing. The result is ACTION's, else 1.
int shared_buttn(int b, int d, int (*action)(int token), int back);

// The first entry of the page of a paged list, held inside a list of
// total entries shown step to a page: a page that the list no longer
// reaches gives way to its last page.
int shared_page_first(int first, int total, int step);

// The music of a start just asked for: each gives back started, and when it
// is 1 fades to the song of the level that began (demo_song), over 2 s for
// an attempt, over 0.5 s for a replay played back.
int shared_level_music(int started);
int shared_replay_music(int started);

#endif
