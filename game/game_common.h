#ifndef GAME_COMMON_H
#define GAME_COMMON_H

// What the game server and the game client share: the floor tilt, which the
// simulation applies to gravity instead of rotating the level, the length
// of a jump, the version a level's dictionary gives, and the names of the
// game statuses and camera modes for display.

#define STATUS_NONE     0           // still playing, or the attempt was aborted
#define STATUS_TIME_OUT 1
#define STATUS_GOAL     2
#define STATUS_FALL_OUT 3

#define JUMP_TIME       1.0f        // seconds a jump lasts; the ball moves half-way

#define CAMERA_CHASE    0
#define CAMERA_LAZY     1
#define CAMERA_MANUAL   2
#define CAMERA_TOP_DOWN 3

struct tilt_record
{
    float x[3];                     // axis of the first angle: the camera's x axis
    float rx;                       // degrees about x
    float z[3];                     // axis of the second angle: the camera's z axis,
                                    // or its negated up axis when it looks down
    float rz;                       // degrees about z
};

void   game_tilt_init(tilt_record *tilt);
void   game_tilt_axes(tilt_record *tilt, float e[3][3]);
float *game_tilt_grav(float h[3], const float g[3], const tilt_record *tilt);

// The version of a level: the last "version" entry of its dictionary, read
// as "major.minor"; a value without a minor part keeps the minor, and a
// level without the entry is 0.0.
struct sol_file;

void game_level_version(const sol_file *fp, int *major, int *minor);

// A clock in seconds as whole hundredths, as the game shows and stores it:
// a NaN is 0 and a value beyond the range of an int is held to it.
int game_hundredths(float seconds);

const char *status_to_str(int s);
const char *view_to_str(int c);

#endif
