#ifndef BINARY_H
#define BINARY_H

// Little-endian record I/O over a virtual file. Level files, replay files
// and the command stream store their numbers through these functions only,
// one byte at a time, so the files read the same on any host.
//
// A byte missing at the end of the file reads as 0xFF: a whole missing
// integer is -1, a whole missing float a NaN. Callers that must tell the
// end apart ask fs_eof.

#include "core/fs.h"

void get_index(fs_file fh, int *v);
void get_float(fs_file fh, float *v);
void get_short(fs_file fh, short *v);
void get_array(fs_file fh, float *v, int n);
void get_string(fs_file fh, char *buf, int size);

int  put_index(fs_file fh, const int *v);
int  put_float(fs_file fh, const float *v);
int  put_short(fs_file fh, const short *v);
int  put_array(fs_file fh, const float *v, int n);
int  put_string(fs_file fh, const char *s);

#endif
