/*
 * Stateless constant answers; tilt_get_button returns 0 without writing its outputs, so test the
 * result first.
 */
#include "core/tilt.h"

void tilt_init(void)
{
}

void tilt_free(void)
{
}

int tilt_stat(void)
{
    return 0;
}

int tilt_get_button(int *, int *)
{
    return 0;
}

float tilt_get_x(void)
{
    return 0.0f;
}

float tilt_get_z(void)
{
    return 0.0f;
}

void tilt_get_direct(int *x, int *y)
{
    *x = 1;
    *y = 1;
}
