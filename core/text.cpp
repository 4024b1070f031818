#include "core/text.h"

#include <cstring>

static bool is_continuation(char b)
{
    return ((unsigned char) b & 0xC0) == 0x80;
}

int text_add_char(unsigned int c, char *text, int size)
{
    int n = (c <= 0x7F) ? 1 : (c <= 0x7FF) ? 2 : (c <= 0xFFFF) ? 3 : 4;
    int l = (int) strlen(text);

    if (l + n >= size)
        return 0;

    char *p = text + l;

    switch (n)
    {
    case 1:
        p[0] = (char) c;
        break;
    case 2:
        p[0] = (char) (0xC0 | c >> 6);
        p[1] = (char) (0x80 | (c & 0x3F));
        break;
    case 3:
        p[0] = (char) (0xE0 | c >> 12);
        p[1] = (char) (0x80 | (c >> 6 & 0x3F));
        p[2] = (char) (0x80 | (c & 0x3F));
        break;
    case 4:
        p[0] = (char) (0xF0 | c >> 18);
        p[1] = (char) (0x80 | (c >> 12 & 0x3F));
        p[2] = (char) (0x80 | (c >> 6 & 0x3F));
        p[3] = (char) (0x80 | (c & 0x3F));
        break;
    }
    p[n] = 0;

    return n;
}

// The walk back stops at the first byte, so a text of stray continuation
// bytes empties instead of running off the front of the buffer.
int text_del_char(char *text)
{
    int i = (int) strlen(text) - 1;

    if (i < 0)
        return 0;

    while (i > 0 && is_continuation(text[i]))
        text[i--] = 0;

    int removed = !is_continuation(text[i]);
    text[i] = 0;

    return removed;
}

int text_length(const char *text)
{
    int n = 0;

    for (const char *p = text; *p; p++)
        if (!is_continuation(*p))
            n++;

    return n;
}

char *text_copy(char *dst, const char *src, int size)
{
    if (size <= 0)
        return dst;

    int n = (int) strnlen(src, (size_t) size);

    // Too long: the cut falls at size - 1, moved back to a character's start.
    if (n == size)
    {
        n = size - 1;
        while (n > 0 && is_continuation(src[n]))
            n--;
    }

    memcpy(dst, src, (size_t) n);
    dst[n] = 0;
    return dst;
}

int text_is_blank(const char *text)
{
    for (; *text; text++)
        if (*text != ' ' && *text != '\t')
            return 0;
    return 1;
}
