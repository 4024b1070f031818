// The GUI's handling of outside text and of arbitrary trees. Player names,
// set descriptions and level messages reach the label cutting and the
// multi-line splitting; trees of containers, fillers and selectable spaces
// are laid out twice, navigated by pointer and stick, and deleted.
//
// The first byte picks the part. Text: a width in pixels, then the text,
// measured by a stand-in width that depends on each character's bytes.
// Tree: the window size, the placement, building steps, then input steps.
// No window exists: the font file is a dummy that does not open, so no
// widget here ever makes a GL object.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/fs.h"
#include "fuzz_common.h"
#include "presentation/gui.h"

#define CHECK(c) do { if (!(c)) { fprintf(stderr, "check failed: %s (line %d)\n", #c, __LINE__); abort(); } } while (0)

static int is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// 3 pixels for a dot; other characters 4 to 11 pixels by their lead byte.
static int fake_width(const char *text, void *data)
{
    int w = 0;

    (void) data;
    for (const unsigned char *p = (const unsigned char *) text; *p; p++)
        if (*p == '.')
            w += 3;
        else if (!is_continuation(*p))
            w += 4 + (*p % 8);
    return w;
}

static void check_cut(const std::string &text, int trunc, int m)
{
    char *s = gui_cut_text(text.c_str(), trunc, m, fake_width, NULL);
    CHECK(s != NULL);
    std::string got = s;
    free(s);

    if (got == text)
        return;
    CHECK(trunc == GUI_TRUNC_HEAD || trunc == GUI_TRUNC_TAIL);
    CHECK(fake_width(text.c_str(), NULL) > m);
    CHECK(got.size() >= 3);

    if (trunc == GUI_TRUNC_HEAD)
    {
        std::string kept = got.substr(3);
        CHECK(got.compare(0, 3, "...") == 0);
        CHECK(kept.size() < text.size());
        CHECK(text.compare(text.size() - kept.size(), kept.size(), kept) == 0);
        CHECK(kept.empty() || !is_continuation((unsigned char) kept[0]));
    }
    else
    {
        std::string kept = got.substr(0, got.size() - 3);
        CHECK(got.compare(got.size() - 3, 3, "...") == 0);
        CHECK(kept.size() < text.size());
        CHECK(text.compare(0, kept.size(), kept) == 0);
        CHECK(kept.empty() || !is_continuation((unsigned char) text[kept.size()]));
    }
    CHECK(got == "..." || fake_width(got.c_str(), NULL) <= m);
}

static void fuzz_text(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;

    int m = (int) data[0] * 2 - 20;
    std::string text((const char *) data + 1, size - 1);
    text = text.substr(0, text.find('\0'));

    for (int trunc = 0; trunc <= 3; trunc++)
        check_cut(text, trunc, m);

    char lines[GUI_MAX_LINES][GUI_LINE_SIZE];
    int n = gui_split_lines(text.c_str(), lines);

    CHECK(n >= 0 && n <= GUI_MAX_LINES);
    CHECK((n == 0) == text.empty());

    // Every line is a whole-character start of its piece of the text.
    size_t at = 0;
    for (int i = 0; i < n; i++)
    {
        size_t end = text.find('\\', at);
        std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t len = strlen(lines[i]);

        CHECK(len < GUI_LINE_SIZE);
        CHECK(piece.compare(0, len, lines[i]) == 0);
        CHECK(len == piece.size() || len == GUI_LINE_SIZE - 1 ||
              (len + 3 >= GUI_LINE_SIZE - 1 && !is_continuation((unsigned char) piece[len])));
        for (int trunc = 1; trunc <= 2; trunc++)
            check_cut(lines[i], trunc, m);

        if (end == std::string::npos)
            break;
        at = end + 1;
    }

    // Multi-line labels take the same text without a window.
    int col = gui_multi(0, text.c_str(), GUI_FONT_SMALL, GUI_CORNER_ALL, NULL, NULL);
    gui_set_multi(col, text.c_str());
    gui_delete(col);
}

struct box { int x, y, w, h; };

static box box_of(int id)
{
    const widget_rec *w = gui_peek(id);

    return box{ w->x, w->y, w->w, w->h };
}

static void check_inside(int id)
{
    const widget_rec *p = gui_peek(id);

    for (int c = p->car; c; c = gui_peek(c)->cdr)
    {
        box a = box_of(id), b = box_of(c);

        CHECK(b.w >= 0 && b.h >= 0);
        CHECK(b.x >= a.x && b.y >= a.y);
        CHECK(b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h);
        check_inside(c);
    }
}

static void check_focus(int id)
{
    CHECK(id == 0 || (gui_peek(id) && (gui_peek(id)->type & GUI_SELECT)));
}

static void fuzz_tree(const uint8_t *data, size_t size)
{
    if (size < 3)
        return;

    gui_free();
    config_set_d(CONFIG_WIDTH, data[0] * 8);
    config_set_d(CONFIG_HEIGHT, data[1] * 8);
    gui_init();

    int xd = data[2] % 3 - 1, yd = data[2] / 3 % 3 - 1;
    size_t i = 3;

    // Building: a stack of open containers, the root first.
    std::vector<int> open;
    std::vector<int> ids;
    int root = gui_vstack(0);
    CHECK(root != 0);
    open.push_back(root);
    ids.push_back(root);

    for (; i < size && data[i] != 0xFF; i++)
    {
        int pd = open.back(), id = 0;
        int op = data[i] % 8;

        // Arrays size their cells by the largest child, so nesting them
        // multiplies widths: the game's trees nest a few levels, and four
        // keep the sizes of 255 widgets well inside an int.
        if (op < 4 && open.size() > 4)
            op = 5;

        switch (op)
        {
        case 0: id = gui_harray(pd); break;
        case 1: id = gui_varray(pd); break;
        case 2: id = gui_hstack(pd); break;
        case 3: id = gui_vstack(pd); break;
        case 4: id = gui_filler(pd); break;
        case 5: id = gui_space(pd);  break;
        case 6:
            if ((id = gui_space(pd)))
                gui_active(id, (int) ids.size(), data[i] >> 7);
            break;
        default:
            if (open.size() > 1)
                open.pop_back();
            break;
        }
        if (id)
        {
            ids.push_back(id);
            if (op < 4)
                open.push_back(id);
        }
    }

    check_focus(gui_layout(root, xd, yd));
    std::vector<box> first;
    for (int id : ids)
        first.push_back(box_of(id));

    gui_layout(root, xd, yd);
    for (size_t k = 0; k < ids.size(); k++)
    {
        box b = box_of(ids[k]);
        CHECK(b.x == first[k].x && b.y == first[k].y && b.w == first[k].w && b.h == first[k].h);
    }
    check_inside(root);

    // Input: pointer positions and stick pushes, two bytes each.
    for (i++; i + 1 < size; i += 2)
    {
        int a = data[i], b = data[i + 1];

        switch (a % 4)
        {
        case 0: check_focus(gui_point(root, b * 4, (a / 4) * 16)); break;
        case 1: check_focus(gui_stick(root, (b - 128) * 256, 0)); break;
        case 2: check_focus(gui_stick(root, 0, (b - 128) * 256)); break;
        default:
            gui_stuck();
            if (b % 2)
                gui_delete(ids[b % ids.size()]);
            break;
        }
        check_focus(gui_click());
        if (!gui_peek(root))
            break;
    }

    gui_delete(root);
    for (int id = 0; id < GUI_MAX_WIDGETS; id++)
        CHECK(gui_peek(id) == NULL);
    CHECK(gui_click() == 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready;

    if (!ready)
    {
        // A font file that exists but does not open: no messages, no fonts.
        static const uint8_t junk[] = { 'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't' };

        fs_mkdir("ttf");
        fuzz_put_file("ttf/DejaVuSans-Bold.ttf", junk, sizeof (junk));
        config_init();
        gui_init();
        ready = 1;
    }

    if (size < 1)
        return 0;
    if (data[0] % 2)
        fuzz_tree(data + 1, size - 1);
    else
        fuzz_text(data + 1, size - 1);
    return 0;
}
