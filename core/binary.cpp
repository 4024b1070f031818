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

static void put_bytes(fs_file fh, uint32_t x, int n)
{
    for (int i = 0; i < n; i++)
        fs_putc((int) (x >> (8 * i) & 0xFF), fh);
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

void put_index(fs_file fh, const int *v)
{
    put_bytes(fh, (uint32_t) *v, 4);
}

void put_float(fs_file fh, const float *v)
{
    uint32_t x;
    memcpy(&x, v, sizeof (x));
    put_bytes(fh, x, 4);
}

void put_short(fs_file fh, const short *v)
{
    put_bytes(fh, (uint32_t) (uint16_t) *v, 2);
}

void put_array(fs_file fh, const float *v, int n)
{
    for (int i = 0; i < n; i++)
        put_float(fh, v + i);
}

void put_string(fs_file fh, const char *s)
{
    fs_puts(s, fh);
    fs_putc(0, fh);
}
