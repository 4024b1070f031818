/*
 * Keeps a shortened copy of each widget's text, since a table entry holds none, and joins it with
 * the geometry read through gui_peek when a block is printed.
 */
#include "presentation/gui_trace.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/config.h"
#include "presentation/gui.h"

#define TRACE_TEXT 64               // bytes of a text kept, NUL included

static char trace_text[GUI_MAX_WIDGETS][TRACE_TEXT];

static int trace_on(void)
{
    return getenv("TILTORAMA_GUI_TRACE") != NULL;
}

void gui_trace_text(int id, const char *text)
{
    if (!trace_on() || id <= 0 || id >= GUI_MAX_WIDGETS)
        return;

    char *t = trace_text[id];

    snprintf(t, TRACE_TEXT, "%s", text ? text : "");
    // Line breaks become spaces because a widget must stay on one line of the block.
    for (char *c = t; *c; c++)
        if (*c == '\n' || *c == '\r')
            *c = ' ';
}

void gui_trace_print(void)
{
    if (!trace_on())
        return;

    const int W = config_get_d(CONFIG_WIDTH);
    const int H = config_get_d(CONFIG_HEIGHT);

    printf("gui %d %d\n", W, H);

    for (int id = 1; id < GUI_MAX_WIDGETS; id++)
    {
        const widget_rec *w = gui_peek(id);

        if (!w)
            continue;

        const int kind = w->type & ~GUI_SELECT;
        const int text = kind == GUI_BUTTON || kind == GUI_LABEL;

        // The table counts y from the bottom: with H 600, y 100 and h 50 the printed top is 450.
        if (text || (w->type & GUI_SELECT))
            printf("widget %d %d %d %d %d %s\n", w->type & GUI_SELECT, w->x, H - w->y - w->h,
                   w->w, w->h, text ? trace_text[id] : "");
    }
    printf("gui-end\n");
    fflush(stdout);
}
