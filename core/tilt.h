#ifndef TILT_H
#define TILT_H

// The interface to a hand-held tilt sensor with buttons. No such device is
// driven: every call reports that none is present, and the event pump
// therefore never takes the sensor path.

void  tilt_init(void);
void  tilt_free(void);
int   tilt_stat(void);                          // non-zero while a sensor is connected
int   tilt_get_button(int *b, int *s);          // one pending button change: number, 1 pressed / 0 released
float tilt_get_x(void);                         // degrees about the x axis
float tilt_get_z(void);                         // degrees about the z axis
void  tilt_get_direct(int *x, int *y);

#endif
