#ifndef CONFIG_H
#define CONFIG_H

// The player's settings: a fixed table of integer options and one of text
// options, read from the settings file "tiltoramarc" at start-up and written
// back at exit when something changed. Every subsystem reads and changes them
// through the accessors below, indexed by the CONFIG_ variables, which hold
// their row's position only after config_init. An index belongs to the
// accessors of its own table: CONFIG_PLAYER and CONFIG_FULLSCREEN are both 0.

#define CONFIG_FILE "tiltoramarc"

// Integer options, in table order. Key options hold SDL 1.2 key codes;
// mouse-button options hold 0 none, 1 left, 2 middle, 3 right, 4 wheel up,
// 5 wheel down.
extern int CONFIG_FULLSCREEN;
extern int CONFIG_WIDTH;
extern int CONFIG_HEIGHT;
extern int CONFIG_STEREO;
extern int CONFIG_CAMERA;
extern int CONFIG_TEXTURES;
extern int CONFIG_GEOMETRY;
extern int CONFIG_REFLECTION;
extern int CONFIG_MULTISAMPLE;
extern int CONFIG_MIPMAP;
extern int CONFIG_ANISO;
extern int CONFIG_BACKGROUND;
extern int CONFIG_SHADOW;
extern int CONFIG_AUDIO_BUFF;
extern int CONFIG_MOUSE_SENSE;
extern int CONFIG_MOUSE_INVERT;
extern int CONFIG_VSYNC;
extern int CONFIG_MOUSE_CAMERA_1;
extern int CONFIG_MOUSE_CAMERA_2;
extern int CONFIG_MOUSE_CAMERA_3;
extern int CONFIG_MOUSE_CAMERA_TOGGLE;
extern int CONFIG_MOUSE_CAMERA_L;
extern int CONFIG_MOUSE_CAMERA_R;
extern int CONFIG_NICE;
extern int CONFIG_FPS;
extern int CONFIG_SOUND_VOLUME;
extern int CONFIG_MUSIC_VOLUME;
extern int CONFIG_JOYSTICK;
extern int CONFIG_JOYSTICK_DEVICE;
extern int CONFIG_JOYSTICK_AXIS_X;
extern int CONFIG_JOYSTICK_AXIS_Y;
extern int CONFIG_JOYSTICK_AXIS_U;
extern int CONFIG_JOYSTICK_BUTTON_A;
extern int CONFIG_JOYSTICK_BUTTON_B;
extern int CONFIG_JOYSTICK_BUTTON_R;
extern int CONFIG_JOYSTICK_BUTTON_L;
extern int CONFIG_JOYSTICK_BUTTON_EXIT;
extern int CONFIG_JOYSTICK_CAMERA_1;
extern int CONFIG_JOYSTICK_CAMERA_2;
extern int CONFIG_JOYSTICK_CAMERA_3;
extern int CONFIG_JOYSTICK_DPAD_L;
extern int CONFIG_JOYSTICK_DPAD_R;
extern int CONFIG_JOYSTICK_DPAD_U;
extern int CONFIG_JOYSTICK_DPAD_D;
extern int CONFIG_JOYSTICK_CAMERA_TOGGLE;
extern int CONFIG_JOYSTICK_ROTATE_FAST;
extern int CONFIG_KEY_CAMERA_1;
extern int CONFIG_KEY_CAMERA_2;
extern int CONFIG_KEY_CAMERA_3;
extern int CONFIG_KEY_CAMERA_TOGGLE;
extern int CONFIG_KEY_CAMERA_R;
extern int CONFIG_KEY_CAMERA_L;
extern int CONFIG_VIEW_FOV;
extern int CONFIG_VIEW_DP;
extern int CONFIG_VIEW_DC;
extern int CONFIG_VIEW_DZ;
extern int CONFIG_ROTATE_FAST;
extern int CONFIG_ROTATE_SLOW;
extern int CONFIG_KEY_FORWARD;
extern int CONFIG_KEY_BACKWARD;
extern int CONFIG_KEY_LEFT;
extern int CONFIG_KEY_RIGHT;
extern int CONFIG_KEY_PAUSE;
extern int CONFIG_KEY_RESTART;
extern int CONFIG_KEY_SCORE_NEXT;
extern int CONFIG_KEY_ROTATE_FAST;
extern int CONFIG_CHEAT;
extern int CONFIG_STATS;
extern int CONFIG_UNIFORM;
extern int CONFIG_SCREENSHOT;
extern int CONFIG_LOCK_GOALS;

// Text options, in table order.
extern int CONFIG_PLAYER;
extern int CONFIG_BALL_FILE;
extern int CONFIG_WIIMOTE_ADDR;
extern int CONFIG_REPLAY_NAME;

// The index variables and the integer values are right from the start, so
// a read before config_init gives the default; config_init resets every
// value to its default. config_save writes only after a change; a save that
// fails prints "Failure to save settings file 'tiltoramarc'" on stderr and
// keeps the change pending.
void config_init(void);
void config_load(void);
void config_save(void);

int  config_get_d(int i);
void config_set_d(int i, int value);
void config_tgl_d(int i);
int  config_tst_d(int i, int value);

const char *config_get_s(int i);
void        config_set_s(int i, const char *text);

int  config_cheat(void);
void config_set_cheat(void);
void config_clr_cheat(void);

// The next screenshot number: adds one to the counter and returns it.
int  config_screenshot(void);

#endif
