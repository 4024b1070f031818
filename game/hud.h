#ifndef HUD_H
#define HUD_H

// The heads-up display: coins and the coins still needed, the clock, the
// balls and score of a Challenge game, the frame counter when asked for,
// and for two seconds the name of a newly chosen camera mode. Its widget
// trees live as long as one GL context (the null screen makes and frees
// them); the play, pause and replay screens paint and step it. It reads the
// game client and the progress logic, and adds the countdown ticks and the
// pulses that draw the eye to a change.

void hud_init(void);
void hud_free(void);

void hud_paint(void);
void hud_update(int pulse);
void hud_timer(float dt);

void hud_view_pulse(int c);
void hud_view_timer(float dt);
void hud_view_paint(void);

#endif
