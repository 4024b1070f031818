#include "core/binary.h"

#include <cstdint>
#include <cstring>

// fs_getc gives -1 at the end of the file; keeping its low byte is what turns
// missing bytes into 0xFF.
static uint32_t get_bytes(fs_file fh, int n)
{
    uint32_t x = 0;

    for (int i = 0; i < n; i++)
        x |= (uint32_t) (fs_getc(fh) & 0xFF) << (8 * i);

    return x;
}

static int put_bytes(fs_file fh, uint32_t x, int n)
{
    int ok = 1;

    for (int i = 0; i < n; i++)
        if (fs_putc((int) (x >> (8 * i) & 0xFF), fh) < 0)
            ok = 0;

    return ok;
}

void get_index(fs_file fh, int *v)
{
    *v = (int) (int32_t) get_bytes(fh, 4);
}

void get_float(fs_file fh, float *v)
{
    uint32_t x = get_bytes(fh, 4);
    memcpy(v, &x, sizeof (*v));
}

void get_short(fs_file fh, short *v)
{
    *v = (short) (int16_t) get_bytes(fh, 2);
}

void get_array(fs_file fh, float *v, int n)
{
    for (int i = 0; i < n; i++)
        get_float(fh, v + i);
}

// The whole string is always consumed, so the next read starts after its
// NUL however small the buffer.
void get_string(fs_file fh, char *buf, int size)
{
    int i = 0;
    int c;

    while ((c = fs_getc(fh)) > 0)
    {
        if (i < size - 1)
            buf[i++] = (char) c;
    }

    if (size > 0)
        buf[i] = 0;
}

int put_index(fs_file fh, const int *v)
{
    return put_bytes(fh, (uint32_t) *v, 4);
}

int put_float(fs_file fh, const float *v)
{
    uint32_t x;
    memcpy(&x, v, sizeof (x));
    return put_bytes(fh, x, 4);
}

int put_short(fs_file fh, const short *v)
{
    return put_bytes(fh, (uint32_t) (uint16_t) *v, 2);
}

int put_array(fs_file fh, const float *v, int n)
{
    int ok = 1;

    for (int i = 0; i < n; i++)
        if (!put_float(fh, v + i))
            ok = 0;

    return ok;
}

int put_string(fs_file fh, const char *s)
{
    int ok = (s[0] == 0 || fs_puts(s, fh) >= 0);

    if (fs_putc(0, fh) < 0)
        ok = 0;

    return ok;
}
