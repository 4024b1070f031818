#ifndef STATE_H
#define STATE_H

// The screen state machine: one current screen record, switched with
// goto_state, to which input, fixed timer steps and painting are dispatched.
// The records and their handlers belong to the screens.

struct screen_state
{
    int  (*enter)(void);                                // builds the GUI; returns its root id (0: none)
    void (*leave)(int id);
    void (*paint)(int id, float t);                     // t: step clock in seconds
    void (*timer)(int id, float dt);                    // dt: step length in seconds
    void (*point)(int id, int x, int y, int dx, int dy); // window pixels, y from the bottom
    void (*stick)(int id, int axis, int value);         // -32767 to 32767
    void (*angle)(int id, int x, int z);                // whole degrees
    int  (*click)(int button, int down);                // 0 ends the program
    int  (*keybd)(int key, int down);                   // 0 ends the program
    int  (*buttn)(int button, int down);                // 0 ends the program

    int gui;                                            // root id from the last enter; 0 after leave
};

screen_state *init_state(screen_state *s);
int           goto_state(screen_state *s);
screen_state *curr_state(void);
float         time_state(void);

void st_timer(float dt);
void st_paint(float t);
void st_point(int x, int y, int dx, int dy);
void st_stick(int axis, int value);
void st_angle(int x, int z);
int  st_click(int button, int down);
int  st_keybd(int key, int down);
int  st_buttn(int button, int down);

#endif
