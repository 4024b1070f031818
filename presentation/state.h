#ifndef STATE_H
#define STATE_H

// The screen state machine: one current screen record, switched with
// goto_state, to which input, fixed timer steps and painting are dispatched.
// The records and their handlers belong to the screens.
//
// A switch asked for inside a handler waits until the dispatch that called
// the handler is over: no screen is entered or left inside another screen's
// handler, and of two switches asked for in one dispatch the last is made.
// Asked for with no handler running (start-up, the event pump's own pause,
// a test), it is made at once.
//
// Modal screens (pause, name entry, replay name, the overwrite question,
// the replay's pause menu and version warning) open over the screen that
// pushes them and return through a small stack to where the pusher said.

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

#define STATE_STACK_MAX 4           // modal screens open at once

// Makes s current without calling a handler; no switch waits and no modal
// screen is open afterwards. Returns s.
screen_state *init_state(screen_state *s);

// Switches to s: the current screen is left, s entered and its clock
// restarted. Every modal screen open is closed with it, unless s is the
// current screen, which is then only built again. Always 1.
int goto_state(screen_state *s);

// Opens the modal screen s over the current one. pop_state(1) leads from it
// to ok, pop_state(0) to cancel; both are usually the screen that pushes it.
// 0, and no switch, when s is current or open already, or the stack is full.
int push_state(screen_state *s, screen_state *ok, screen_state *cancel);

// Closes the modal screen on top of the stack, which is current or about to
// be, for the ok or the cancel screen it was opened with. 0, and no switch,
// when no modal screen is open.
int pop_state(int ok);

// What the switch under way, or the last one made, has to do with a modal
// screen: the screen that push_state opened over the screen left, the
// screen that pop_state closed to come back to the screen entered, or the
// screen itself when goto_state built it again; null for any other switch.
// A screen asks it in its leave handler to learn whether it will come back,
// in its enter handler (or later) whether it came back, and from where.
screen_state *resume_state(void);

// A switch from the current screen to via and straight back, with change
// made while via is current: the objects that via frees on entry and makes
// on leave then follow the change. A change that fails (0) stays on via,
// and the click, key or button dispatch that asked for it returns 0, which
// ends the program. Made at once without a handler running, then returning
// the change's result; else 1.
int restart_state(screen_state *via, int (*change)(void));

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
