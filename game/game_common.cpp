/*
 * Helpers that keep no state of their own. For the tilt, game_tilt_init sets upright axes and zero
 * angles, game_tilt_axes takes the axes from a camera basis, the caller fills in the angles, and
 * game_tilt_grav turns a gravity vector by the result. The rest read a level's version, convert
 * the clock and name statuses and camera modes.
 */
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/solid.h"
#include "core/vec3.h"
#include "game/game_common.h"

void game_tilt_init(tilt_record *tilt)
{
    tilt->x[0] = 1.0f;
    tilt->x[1] = 0.0f;
    tilt->x[2] = 0.0f;
    tilt->rx   = 0.0f;

    tilt->z[0] = 0.0f;
    tilt->z[1] = 0.0f;
    tilt->z[2] = 1.0f;
    tilt->rz   = 0.0f;
}

// The tilt acts relative to the view. A camera looking down has its z axis
// close to vertical, so its up axis (pointing away from the player) takes
// the place of z.
void game_tilt_axes(tilt_record *tilt, float e[3][3])
{
    for (int i = 0; i < 3; i++)
    {
        tilt->x[i] = e[0][i];
        tilt->z[i] = e[2][i];
    }

    // Looking straight down, e[2] is (0, 1, 0) and e[1][1] is 0, so the up axis is taken.
    if (fabsf(e[1][1]) < fabsf(e[2][1]))
        for (int i = 0; i < 3; i++)
            tilt->z[i] = -e[1][i];
}

float *game_tilt_grav(float h[3], const float g[3], const tilt_record *tilt)
{
    float X[16];
    float Z[16];
    float M[16];

    m_rot(Z, tilt->z, v_rad(tilt->rz));
    m_rot(X, tilt->x, v_rad(tilt->rx));
    m_mult(M, Z, X);
    m_vxfm(h, M, g);

    return h;
}

void game_level_version(const sol_file *fp, int *major, int *minor)
{
    *major = 0;
    *minor = 0;

    for (int i = 0; i < fp->dc; i++)
    {
        const char *key   = sol_dict_key(fp, i);
        const char *value = sol_dict_value(fp, i);

        // An entry "1.4" followed by "2" gives 2.4; a value that does not start with a number
        // changes nothing.
        if (key && value && strcmp(key, "version") == 0)
            sscanf(value, "%d.%d", major, minor);
    }
}

int game_hundredths(float seconds)
{
    const double t = (double) seconds * 100.0;

    // The tests precede the cast, which is undefined for a NaN or a value no int can hold. 12.345
    // seconds give 1234, the fraction being cut off.
    if (isnan(t))
        return 0;
    if (t >= (double) INT_MAX)
        return INT_MAX;
    if (t <= (double) INT_MIN)
        return INT_MIN;

    return (int) t;
}

const char *status_to_str(int s)
{
    switch ((unsigned int) s)
    {
    case STATUS_NONE:     return "Aborted";
    case STATUS_TIME_OUT: return "Time-out";
    case STATUS_GOAL:     return "Success";
    case STATUS_FALL_OUT: return "Fall-out";
    default:              return "Unknown";
    }
}

const char *view_to_str(int c)
{
    switch ((unsigned int) c)
    {
    case CAMERA_CHASE:    return "Chase";
    case CAMERA_LAZY:     return "Lazy";
    case CAMERA_MANUAL:   return "Manual";
    case CAMERA_TOP_DOWN: return "Top-Down";
    default:              return "Unknown";
    }
}
