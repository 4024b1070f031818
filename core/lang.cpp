/*
 * Hands back the caller's own text, in sgettext from past the last '^'.
 */
#include "core/lang.h"

#include <cstring>

void lang_init(const char *)
{
}

const char *sgettext(const char *text)
{
    const char *p = strrchr(text, '^');
    return p ? p + 1 : text;
}

const char *get_local_text(const char *text)
{
    return text;
}
