/*
 * Keeps the widgets of menus and displays in one fixed pool, lays them out in the window and draws
 * them with OpenGL. A widget's id is its index in the pool, 0 meaning none; car leads to its first
 * child and cdr to its next sibling. After gui_init, constructors grow a tree, gui_layout sizes it
 * from the leaves up and places it from the root down, compiling its lists, and gui_paint draws
 * it. Pointer and stick calls move the single shared focus, which gui_click reports. Calls that
 * make, draw or free widgets need a current GL context.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <GL/gl.h>

#include "core/config.h"
#include "core/fs.h"
#include "core/vec3.h"
#include "presentation/base_image.h"
#include "presentation/gui.h"
#include "presentation/gui_trace.h"
#include "presentation/image.h"
#include "presentation/video.h"

#define GUI_FONT_FILE "ttf/DejaVuSans-Bold.ttf"

#define FONT_SIZES 3
#define GLYPHS     11               // the digits "0" to "9", then the colon
#define GLYPH_COLON 10

#define STICK_THRESHOLD 16383       // stick values beyond this move the focus
// A walk that visits no widget twice cannot take more steps than there are usable ids.
#define WRAP_STEPS (GUI_MAX_WIDGETS - 1)

const float gui_wht[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
const float gui_yel[4] = { 1.0f, 1.0f, 0.0f, 1.0f };
const float gui_red[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
const float gui_grn[4] = { 0.0f, 1.0f, 0.0f, 1.0f };
const float gui_blu[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
const float gui_blk[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
const float gui_gry[4] = { 0.3f, 0.3f, 0.3f, 1.0f };

// Backgrounds by state: bit 0 focused, bit 1 highlighted.
static const float back[4][4] = {
    { 0.1f, 0.1f, 0.1f, 0.5f },
    { 0.5f, 0.5f, 0.5f, 0.8f },
    { 1.0f, 0.7f, 0.3f, 0.5f },
    { 1.0f, 0.7f, 0.3f, 0.8f },
};

// The pointer and the stick, which outlive GL contexts and screens: they
// start with the program, the pointer at (0, 0) and both axes armed.
struct gui_input
{
    int x_cache = 0, y_cache = 0;       // last pointer position given to gui_point
    int xflag = 1, yflag = 1;           // 1 while an axis is armed to move the focus
    int fresh = 1;                      // 1 while x_cache, y_cache may choose a widget
};

// Everything the GUI holds; gui_init resets it whole but for the input.
struct gui_record
{
    gui_input input;

    widget_rec widget[GUI_MAX_WIDGETS];
    int active;                         // focused widget, 0 for none
    int radius;                         // corner radius in pixels

    TTF_Font  *font[FONT_SIZES];        // by text size; null when not open
    void      *fontdata;                // the font file, kept while the fonts are open
    int        fontdatalen;             // its length in bytes
    SDL_RWops *fontrwops;               // memory stream over fontdata
    int        ttf;                     // 1 while SDL_ttf is started

    GLuint digit_text[FONT_SIZES][GLYPHS];  // glyph textures
    GLuint digit_list[FONT_SIZES][GLYPHS];  // glyph lists, centred, yellow to red
    int    digit_w[FONT_SIZES][GLYPHS];     // glyph image sizes in pixels
    int    digit_h[FONT_SIZES][GLYPHS];
};

static gui_record gui;

// Forgets every name and pointer without releasing anything, so whatever the record owns must be
// freed beforehand, as gui_free does.
static void gui_reset(void)
{
    const gui_input input = gui.input;

    gui       = gui_record();
    gui.input = input;
}

// Type 0 marks a free slot. Ids from outside pass through this test, so 0 or a deleted id is
// ignored, but only until gui_widget hands the same slot out again.
static int widget_live(int id)
{
    return id > 0 && id < GUI_MAX_WIDGETS && gui.widget[id].type != 0;
}

// The select bit is a flag on top of the kind; left in, a selectable widget would match none of
// the cases in the switches below.
static int widget_kind(int id)
{
    return gui.widget[id].type & ~GUI_SELECT;
}

static int widget_is_container(int id)
{
    int k = widget_kind(id);

    return k == GUI_HARRAY || k == GUI_VARRAY || k == GUI_HSTACK || k == GUI_VSTACK;
}

static int widget_has_text(int id)
{
    int k = widget_kind(id);

    return k == GUI_BUTTON || k == GUI_LABEL;
}

// Sizes are used as array indices without further checks, so they are forced into range: -1
// becomes 0 and 5 becomes 2.
static int clamp_size(int size)
{
    return size < 0 ? 0 : (size >= FONT_SIZES ? FONT_SIZES - 1 : size);
}

const widget_rec *gui_peek(int id)
{
    return widget_live(id) ? &gui.widget[id] : NULL;
}

// Zeroing the names lets this run twice on one widget without deleting a name that GL may have
// given to something else.
static void widget_free_gl(widget_rec *w)
{
    if (w->text_img)
        glDeleteTextures(1, &w->text_img);
    if (w->text_obj)
        glDeleteLists(w->text_obj, 1);
    if (w->rect_obj)
        glDeleteLists(w->rect_obj, 1);

    w->text_img = 0;
    w->text_obj = 0;
    w->rect_obj = 0;
}

static TTF_Font *widget_font(int size)
{
    return gui.font[clamp_size(size)];
}

// Unlike widget_font, this does not clamp: a size out of range measures 0 by 0, as do a null text
// and a font that is not open.
void gui_measure(const char *text, int font, int *w, int *h)
{
    TTF_Font *f = (font >= 0 && font < FONT_SIZES) ? gui.font[font] : NULL;
    int tw = 0, th = 0;

    // SDL_ttf does not survive a missing font.
    if (f && text && TTF_SizeUTF8(f, text, &tw, &th) != 0)
        tw = th = 0;
    if (w) *w = tw;
    if (h) *h = th;
}

// The width function of gui_cut_text: data points to a text size.
static int font_width(const char *text, void *data)
{
    int w;

    gui_measure(text, *(const int *) data, &w, NULL);
    return w;
}

// Making a texture leaves it bound; no texture is bound between passes.
static GLuint unbound(GLuint o)
{
    if (o)
        glBindTexture(GL_TEXTURE_2D, 0);
    return o;
}

// Renders text into a texture; its pixel size goes to *w and *h.
static GLuint text_image(const char *text, int size, int *w, int *h)
{
    *w = 0;
    *h = 0;
    return unbound(make_image_from_font(NULL, NULL, w, h, text ? text : "", widget_font(size)));
}

static GLuint picture(const char *path)
{
    return path ? unbound(make_image_from_file(path)) : 0;
}

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Of the two bytes C3
// A9, A9 masks to 80 and continues the character, while C3 masks to C0 and starts it.
static int is_continuation(char c)
{
    return ((unsigned char) c & 0xC0) == 0x80;
}

// Allocated with malloc, so the receiver releases it with free. Null when memory runs out.
static char *heap_copy(const std::string &s)
{
    char *p = (char *) malloc(s.size() + 1);

    if (p)
        memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Finds by bisection the longest part of the text that fits into m together with the dots,
// counting on the width to grow with the number of characters. The tail mode drops the end, the
// head mode the beginning. The caller frees the result. When not even one character fits, the dots
// come back alone, even if they are wider than m.
char *gui_cut_text(const char *text, int trunc, int m, gui_width_fn width, void *data)
{
    static const std::string dots = "...";
    std::string t = text ? text : "";

    if ((trunc != GUI_TRUNC_HEAD && trunc != GUI_TRUNC_TAIL) || t.empty())
        return heap_copy(t);
    if (width(t.c_str(), data) <= m)
        return heap_copy(t);

    // Cut positions are the starts of characters, and the end.
    std::vector<size_t> b;
    for (size_t i = 0; i < t.size(); i++)
        if (i == 0 || !is_continuation(t[i]))
            b.push_back(i);
    int n = (int) b.size();
    b.push_back(t.size());

    if (n <= 1)
        return heap_copy(dots);

    // At 10 units a character and m = 60, "abcdefgh" is too wide. Cutting the tail tries 4
    // characters (70, too wide), 2 (50, fits) and 3 (60, fits), which gives "abc...". Cutting the
    // head ends at "...fgh" in the same way. In tail mode lo is the count that fits, in head mode
    // hi is the first position that fits.
    int lo = 0, hi = n;

    if (trunc == GUI_TRUNC_HEAD)
    {
        while (hi - lo > 1)
        {
            int mid = (lo + hi) / 2;

            if (width((dots + t.substr(b[mid])).c_str(), data) > m)
                lo = mid;
            else
                hi = mid;
        }
        return heap_copy(dots + t.substr(b[hi]));
    }

    while (hi - lo > 1)
    {
        int mid = (lo + hi) / 2;

        if (width((t.substr(0, b[mid]) + dots).c_str(), data) > m)
            hi = mid;
        else
            lo = mid;
    }
    return heap_copy(t.substr(0, b[lo]) + dots);
}

// Splits at backslashes and returns the number of lines, 0 for a null or empty text. Lines beyond
// GUI_MAX_LINES are dropped.
int gui_split_lines(const char *text, char lines[GUI_MAX_LINES][GUI_LINE_SIZE])
{
    const char *p = text;
    int n = 0;

    if (p == NULL || *p == 0)
        return 0;

    while (n < GUI_MAX_LINES)
    {
        const char *q = strchr(p, '\\');
        size_t len = q ? (size_t) (q - p) : strlen(p);

        // A long line loses the character that would not fit whole. A
        // character has at most three bytes after its first: longer runs
        // are no UTF-8, cut where the buffer ends.
        if (len > GUI_LINE_SIZE - 1)
        {
            const size_t full = GUI_LINE_SIZE - 1;

            len = full;
            while (len > full - 3 && is_continuation(p[len]))
                len--;
            if (is_continuation(p[len]))
                len = full;
        }
        memcpy(lines[n], p, len);
        lines[n][len] = 0;
        n++;

        // A backslash at the very end opens no further line, but two in a row leave an empty one
        // between them.
        if (q == NULL || q[1] == 0)
            break;
        p = q + 1;
    }
    return n;
}

static void colour_or_white(const float *c)
{
    glColor4fv(c ? c : gui_wht);
}

// Compiles a text quad with its drop shadow; c0 colours the bottom edge and c1 the top, null
// meaning white. The texture is taken to be the next power of two in size with the image centred
// in it, so the coordinates skip the margin. The bottom edge gets the larger t, because the image
// starts with its top row; rect_list maps the other way up. The caller owns the list.
GLuint gui_list(int x, int y, int w, int h, const float *c0, const float *c1)
{
    int W2 = 1, H2 = 1;

    image_size(&W2, &H2, w, h);
    // An empty image has a texture size of 0, which would divide by zero below.
    if (W2 < 1) W2 = 1;
    if (H2 < 1) H2 = 1;

    int d  = h / 16;
    int ww = w, pw = W2 - w;
    int hh = h, ph = H2 - h;

    // An odd margin cannot be halved, so the quad takes in one more empty column. For w = 101 the
    // texture is 128 wide and the margin 27; ww becomes 102 and the margin 26, so s runs from
    // 13/128 to 115/128.
    if (pw % 2)
    {
        ww = w + 1;
        pw = W2 - ww;
    }
    if (ph % 2)
    {
        hh = h + 1;
        ph = H2 - hh;
    }

    float s0 = (float) pw * 0.5f / (float) W2;
    float t0 = (float) ph * 0.5f / (float) H2;
    float s1 = 1.0f - s0;
    float t1 = 1.0f - t0;

    GLuint list = glGenLists(1);

    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    {
        // The shadow comes first so that the letters cover it. It lies d pixels to the right and
        // below, 2 for a text 32 high.
        glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
        glTexCoord2f(s0, t1); glVertex2i(x + d,      y - d);
        glTexCoord2f(s1, t1); glVertex2i(x + ww + d, y - d);
        glTexCoord2f(s1, t0); glVertex2i(x + ww + d, y + hh - d);
        glTexCoord2f(s0, t0); glVertex2i(x + d,      y + hh - d);

        colour_or_white(c0);
        glTexCoord2f(s0, t1); glVertex2i(x,      y);
        glTexCoord2f(s1, t1); glVertex2i(x + ww, y);
        colour_or_white(c1);
        glTexCoord2f(s1, t0); glVertex2i(x + ww, y + hh);
        glTexCoord2f(s0, t0); glVertex2i(x,      y + hh);
    }
    glEnd();
    glEndList();

    return list;
}

// The rounded rectangle of a w x h widget, centred on the origin, as one
// quad strip whose texture coordinates span the shape.
static GLuint rect_list(int w, int h, int mask)
{
    // Taking R from L instead of halving again keeps odd sizes exact: w = 5 runs from -2 to 3.
    int   L = -(w / 2), R = L + w;
    int   B = -(h / 2), T = B + h;
    float l = (float) L, rt = (float) R, b = (float) B, t = (float) T;
    float r = (float) gui.radius;
    float sw = w > 0 ? 1.0f / (float) w : 0.0f;
    float sh = h > 0 ? 1.0f / (float) h : 0.0f;

    GLuint list = glGenLists(1);

    glNewList(list, GL_COMPILE);
    glBegin(GL_QUAD_STRIP);
    {
        // Nine columns sweep the left corners from 0 to 90 degrees, and nine more the right ones.
        // The step from the last left column to the first right one fills the middle. A corner
        // missing from mask keeps the full height. widget_up makes widgets at least two radii
        // wide, so the halves do not cross.
        for (int i = 0; i <= 8; i++)
        {
            float a  = (float) i * V_PI / 16.0f;
            float X  = l + r - r * cosf(a);
            float Yt = (mask & GUI_CORNER_TOP_LEFT)    ? t - r + r * sinf(a) : t;
            float Yb = (mask & GUI_CORNER_BOTTOM_LEFT) ? b + r - r * sinf(a) : b;

            glTexCoord2f((X - l) * sw, (Yt - b) * sh); glVertex2f(X, Yt);
            glTexCoord2f((X - l) * sw, (Yb - b) * sh); glVertex2f(X, Yb);
        }
        for (int i = 0; i <= 8; i++)
        {
            float a  = (float) i * V_PI / 16.0f;
            float X  = rt - r + r * sinf(a);
            float Yt = (mask & GUI_CORNER_TOP_RIGHT)    ? t - r + r * cosf(a) : t;
            float Yb = (mask & GUI_CORNER_BOTTOM_RIGHT) ? b + r - r * cosf(a) : b;

            glTexCoord2f((X - l) * sw, (Yt - b) * sh); glVertex2f(X, Yt);
            glTexCoord2f((X - l) * sw, (Yb - b) * sh); glVertex2f(X, Yb);
        }
    }
    glEnd();
    glEndList();

    return list;
}

// The text list of a widget, made only where there is a text to draw.
static void widget_text_list(widget_rec *w)
{
    if (w->text_obj)
        glDeleteLists(w->text_obj, 1);
    w->text_obj = 0;

    if (w->text_img)
        w->text_obj = gui_list(-w->text_w / 2, -w->text_h / 2, w->text_w, w->text_h,
                               w->color0, w->color1);
}

// Sizes follow the shorter side of the window: at 1280 x 720 the radius is 12 and the fonts are
// 27, 55 and 102. If SDL_ttf or the font fails, the function returns or goes on with null fonts;
// widgets can still be built then, but their texts stay empty.
void gui_init(void)
{
    static const int divisor[FONT_SIZES] = { 26, 13, 7 };

    int W = config_get_d(CONFIG_WIDTH);
    int H = config_get_d(CONFIG_HEIGHT);
    int s = W < H ? W : H;

    if (s < 0)
        s = 0;

    gui_reset();
    gui.radius = s / 60;

    if (TTF_Init() != 0)
        return;
    gui.ttf = 1;

    // This test only chooses the message; the load is attempted either way.
    if (!fs_exists(GUI_FONT_FILE))
        fprintf(stderr, "Font '%s' doesn't exist, trying default font.\n", GUI_FONT_FILE);

    if (!(gui.fontdata = fs_load(GUI_FONT_FILE, &gui.fontdatalen)))
    {
        fprintf(stderr, "Could not load font '%s'.\n", GUI_FONT_FILE);
        return;
    }

    if ((gui.fontrwops = SDL_RWFromConstMem(gui.fontdata, gui.fontdatalen)))
        for (int i = 0; i < FONT_SIZES; i++)
        {
            // The three fonts share one stream, so each has to start reading from its beginning.
            // The 0 passed on the next line leaves the stream open when a font closes, and
            // gui_free closes it.
            SDL_RWseek(gui.fontrwops, 0, SEEK_SET);
            gui.font[i] = TTF_OpenFontRW(gui.fontrwops, 0, s / divisor[i]);
        }

    // A file that is there but is no font would hide every text in silence.
    if (!gui.font[0] || !gui.font[1] || !gui.font[2])
        fprintf(stderr, "Failure to open font '%s': %s\n", GUI_FONT_FILE, TTF_GetError());

    for (int i = 0; i < FONT_SIZES; i++)
        for (int j = 0; j < GLYPHS; j++)
        {
            char text[2] = { (char) (j == GLYPH_COLON ? ':' : '0' + j), 0 };
            int  w, h;

            gui.digit_text[i][j] = text_image(text, i, &w, &h);
            gui.digit_w[i][j] = w;
            gui.digit_h[i][j] = h;

            if (gui.digit_text[i][j])
                gui.digit_list[i][j] = gui_list(-w / 2, -h / 2, w, h, gui_yel, gui_red);
        }
}

void gui_free(void)
{
    for (int id = 1; id < GUI_MAX_WIDGETS; id++)
        widget_free_gl(&gui.widget[id]);

    for (int i = 0; i < FONT_SIZES; i++)
        for (int j = 0; j < GLYPHS; j++)
        {
            if (gui.digit_text[i][j])
                glDeleteTextures(1, &gui.digit_text[i][j]);
            if (gui.digit_list[i][j])
                glDeleteLists(gui.digit_list[i][j], 1);
        }

    // An open font still reads from the stream, and the stream from fontdata, so they go in this
    // order, with SDL_ttf shut down last.
    for (int i = FONT_SIZES - 1; i >= 0; i--)
        if (gui.font[i])
            TTF_CloseFont(gui.font[i]);
    if (gui.fontrwops)
        SDL_RWclose(gui.fontrwops);
    free(gui.fontdata);
    if (gui.ttf)
        TTF_Quit();

    // Nothing that stays behind may name objects of the old context.
    gui_reset();
    gui_trace_print();
}

// Takes the lowest free slot. Parent 0 makes a root, while a parent that is not live gives 0; as a
// failed constructor returns 0 too, callers should test the id before using it as a parent.
static int gui_widget(int pd, int type)
{
    int id;

    if (pd != 0 && !widget_live(pd))
        return 0;

    for (id = 1; id < GUI_MAX_WIDGETS; id++)
        if (gui.widget[id].type == 0)
            break;

    if (id == GUI_MAX_WIDGETS)
    {
        fprintf(stderr, "Out of widget IDs\n");
        return 0;
    }

    widget_rec *w = &gui.widget[id];

    memset(w, 0, sizeof (*w));
    w->type   = type;
    w->rect   = GUI_CORNER_ALL;
    w->color0 = gui_wht;
    w->color1 = gui_wht;
    w->scale  = 1.0f;

    if (pd)
    {
        // New children go to the head of the list, so it runs from the last one added to the
        // first. Layout places from the left and from the bottom, which puts the last child
        // leftmost in a row and lowest in a column.
        w->cdr = gui.widget[pd].car;
        gui.widget[pd].car = id;
    }
    return id;
}

int gui_harray(int pd) { return gui_widget(pd, GUI_HARRAY); }
int gui_varray(int pd) { return gui_widget(pd, GUI_VARRAY); }
int gui_hstack(int pd) { return gui_widget(pd, GUI_HSTACK); }
int gui_vstack(int pd) { return gui_widget(pd, GUI_VSTACK); }
int gui_filler(int pd) { return gui_widget(pd, GUI_FILLER); }
int gui_space(int pd)  { return gui_widget(pd, GUI_SPACE); }

// The content size is kept in text_w and text_h as well as in w and h, so
// that every layout starts again from it.
static void widget_content(widget_rec *w, int cw, int ch)
{
    w->w = w->text_w = cw;
    w->h = w->text_h = ch;
}

static int widget_text(int pd, int type, const char *text, int size)
{
    int id = gui_widget(pd, type);

    if (id)
    {
        widget_rec *w = &gui.widget[id];
        int tw, th;

        w->size = clamp_size(size);
        w->text_img = text_image(text, w->size, &tw, &th);
        widget_content(w, tw, th);
        gui_trace_text(id, text);
    }
    return id;
}

// Colours are kept as pointers, not copied, so the arrays must live as long as the widget uses
// them.
int gui_label(int pd, const char *text, int size, int rect, const float *c0, const float *c1)
{
    int id = widget_text(pd, GUI_LABEL, text, size);

    if (id)
    {
        widget_rec *w = &gui.widget[id];

        w->rect   = rect;
        w->color0 = c0 ? c0 : gui_yel;
        w->color1 = c1 ? c1 : gui_red;
    }
    return id;
}

// value has two uses: gui_value returns it to the caller, and paint_rect shows the widget
// highlighted while it is not 0.
int gui_state(int pd, const char *text, int size, int token, int value)
{
    int id = widget_text(pd, GUI_BUTTON | GUI_SELECT, text, size);

    if (id)
    {
        gui.widget[id].token = token;
        gui.widget[id].value = value;
    }
    return id;
}

// The focus moves at once, so of several such buttons the last one made holds it.
int gui_start(int pd, const char *text, int size, int token, int value)
{
    int id = gui_state(pd, text, size, token, value);

    if (id)
        gui_focus(id);
    return id;
}

// The widget takes the size given here, not that of the picture. A picture that does not load
// leaves an empty space of that size.
int gui_image(int pd, const char *path, int w, int h)
{
    int id = gui_widget(pd, GUI_IMAGE);

    if (id)
    {
        widget_rec *p = &gui.widget[id];

        p->text_img = picture(path);
        widget_content(p, w > 0 ? w : 0, h > 0 ? h : 0);
    }
    return id;
}

// Decimal digits of n, counted on its magnitude; 0 for 0.
static int count_digits(int n)
{
    // Widened first, because the magnitude of the smallest int does not fit in an int.
    long long m = n < 0 ? -(long long) n : n;
    int d = 0;

    for (; m > 0; m /= 10)
        d++;
    return d;
}

static int widget_digits(int pd, int type, int value, int size, int rect, int glyphs)
{
    int id = gui_widget(pd, type);

    if (id)
    {
        widget_rec *w = &gui.widget[id];

        w->value  = value;
        w->size   = clamp_size(size);
        w->rect   = rect;
        w->color0 = gui_yel;
        w->color1 = gui_red;
        widget_content(w, gui.digit_w[w->size][0] * glyphs, gui.digit_h[w->size][0]);
    }
    return id;
}

// The number given here fixes the room: 1000 reserves four digits, each as wide as a "0".
// gui_set_count changes only the value, so start from the longest number expected.
int gui_count(int pd, int n, int size, int rect)
{
    return widget_digits(pd, GUI_COUNT, n, size, rect, count_digits(n));
}

// Six digit widths hold the widest form that paint_clock draws, which spans 5.5.
int gui_clock(int pd, int t, int size, int rect)
{
    return widget_digits(pd, GUI_CLOCK, t, size, rect, 6);
}

// Builds a column with one label for each line, added from top to bottom. The first line gets only
// the top corners of rect and the last only the bottom ones; a single line gets both. A null text
// makes no widget, an empty one a column without children.
int gui_multi(int pd, const char *text, int size, int rect, const float *c0, const float *c1)
{
    char lines[GUI_MAX_LINES][GUI_LINE_SIZE];
    int  id, n;

    if (text == NULL)
        return 0;
    if (!(id = gui_varray(pd)) || text[0] == 0)
        return id;

    n = gui_split_lines(text, lines);

    for (int i = 0; i < n; i++)
    {
        int mask = 0;

        if (i == 0)
            mask |= rect & GUI_CORNER_TOP;
        if (i == n - 1)
            mask |= rect & GUI_CORNER_BOTTOM;

        gui_label(id, lines[i], size, mask, c0, c1);
    }
    return id;
}

static int max_int(int a, int b)
{
    return a > b ? a : b;
}

static void widget_up(int id);

// Rows and columns take the largest child's size across; along, an array
// takes as many cells as it has children, each as large as the largest,
// and a stack the sum of its children.
static void line_up(widget_rec *w, int horizontal, int array)
{
    int n = 0, most = 0, sum = 0, across = 0;

    for (int c = w->car; c; c = gui.widget[c].cdr, n++)
    {
        const widget_rec *k = &gui.widget[c];

        // The child has to be sized before k->w and k->h are read.
        widget_up(c);
        most   = max_int(most, horizontal ? k->w : k->h);
        sum   += horizontal ? k->w : k->h;
        across = max_int(across, horizontal ? k->h : k->w);
    }

    // Widths of 30, 50 and 40 make an array 3 * 50 = 150 wide, but a stack only 120.
    int along = array ? n * most : sum;

    w->w = horizontal ? along : across;
    w->h = horizontal ? across : along;
}

// Every layout starts again from the content, so that a second one gives
// the same sizes.
static void widget_up(int id)
{
    widget_rec *w = &gui.widget[id];
    int r = gui.radius;

    switch (widget_kind(id))
    {
    case GUI_HARRAY: line_up(w, 1, 1); break;
    case GUI_VARRAY: line_up(w, 0, 1); break;
    case GUI_HSTACK: line_up(w, 1, 0); break;
    case GUI_VSTACK: line_up(w, 0, 0); break;

    case GUI_FILLER:
        w->w = w->h = 0;
        break;

    default:
        w->w = w->text_w;
        w->h = w->text_h;

        // Content narrower than it is high is widened to a square, then padded by the radius
        // unless it already fills the window. With a radius of 12, a 10 x 30 glyph becomes 30 x 30
        // and then 42 x 42. Empty content keeps width 0 here.
        if (0 < w->w && w->w < w->h)
            w->w = w->h;
        if (w->w < config_get_d(CONFIG_WIDTH))  w->w += r;
        if (w->h < config_get_d(CONFIG_HEIGHT)) w->h += r;

        // Two radii are the least that rounded corners need. A space, having no content, ends up
        // at exactly this size.
        w->w = max_int(w->w, 2 * r);
        w->h = max_int(w->h, 2 * r);
        break;
    }
}

static void widget_dn(int id, int x, int y, int w, int h);

// Arrays: child i of n gets the span from start + i*len/n to start + (i+1)*len/n.
static void array_dn(int id, int horizontal)
{
    widget_rec *p = &gui.widget[id];
    int n = 0, i = 0;

    for (int c = p->car; c; c = gui.widget[c].cdr)
        n++;

    for (int c = p->car; c; c = gui.widget[c].cdr, i++)
    {
        int len = horizontal ? p->w : p->h;
        // Computing both ends from the whole length spreads the rounding and leaves no gap: 100
        // pixels for three children are cut at 0, 33, 66 and 100. The wider type keeps the product
        // from overflowing.
        int a   = (int) ((long long) i * len / n);
        int b   = (int) ((long long) (i + 1) * len / n);

        if (horizontal)
            widget_dn(c, p->x + a, p->y, b - a, p->h);
        else
            widget_dn(c, p->x, p->y + a, p->w, b - a);
    }
}

// Stacks: fillers share the room the other children leave.
static void stack_dn(int id, int horizontal)
{
    widget_rec *p = &gui.widget[id];
    int F = 0, S = 0, share = 0;
    int len = horizontal ? p->w : p->h;
    int at  = horizontal ? p->x : p->y;

    for (int c = p->car; c; c = gui.widget[c].cdr)
    {
        if (widget_kind(c) == GUI_FILLER)
            F++;
        else
            S += horizontal ? gui.widget[c].w : gui.widget[c].h;
    }
    // With 100 pixels, 71 of them taken and two fillers, each filler gets 14 and one pixel stays
    // empty at the far end. Without fillers the children simply pack at the start.
    if (F > 0 && len > S)
        share = (len - S) / F;

    for (int c = p->car; c; c = gui.widget[c].cdr)
    {
        widget_rec *q = &gui.widget[c];
        // The size along the stack is still the one from widget_up and must be read before
        // widget_dn stores the final one.
        int d = widget_kind(c) == GUI_FILLER ? share : (horizontal ? q->w : q->h);

        if (horizontal)
            widget_dn(c, at, p->y, d, p->h);
        else
            widget_dn(c, p->x, at, p->w, d);
        at += d;
    }
}

// Stores the final box, then lets containers divide it among their children, while widgets that
// can be drawn get lists built for exactly this size.
static void widget_dn(int id, int x, int y, int w, int h)
{
    widget_rec *p = &gui.widget[id];

    p->x = x;
    p->y = y;
    p->w = w;
    p->h = h;

    switch (widget_kind(id))
    {
    case GUI_HARRAY: array_dn(id, 1); break;
    case GUI_VARRAY: array_dn(id, 0); break;
    case GUI_HSTACK: stack_dn(id, 1); break;
    case GUI_VSTACK: stack_dn(id, 0); break;

    case GUI_FILLER:
    case GUI_SPACE:
        break;

    default:
        widget_text_list(p);
        // A tree can be laid out again, so the list of the former size is released first.
        if (p->rect_obj)
            glDeleteLists(p->rect_obj, 1);
        p->rect_obj = rect_list(p->w, p->h, p->rect);
        break;
    }
}

// Negative, zero and positive xd mean left, centre and right; for yd they mean bottom, centre and
// top. A tree 200 wide in an 800 pixel window starts at x = 0, 300 or 600.
int gui_layout(int id, int xd, int yd)
{
    int W = config_get_d(CONFIG_WIDTH);
    int H = config_get_d(CONFIG_HEIGHT);

    if (!widget_live(id))
        return 0;

    widget_up(id);

    int w = gui.widget[id].w;
    int h = gui.widget[id].h;
    int x = xd < 0 ? 0 : (xd == 0 ? (W - w) / 2 : W - w);
    int y = yd < 0 ? 0 : (yd == 0 ? (H - h) / 2 : H - h);

    widget_dn(id, x, y, w, h);
    gui_trace_print();

    // Tries the last known pointer position, so a widget that appears under a resting pointer
    // takes the focus. Returns that widget, or 0 when the focus did not change.
    return gui_point(id, -1, -1);
}

// Frees the widget, its children and everything after it in its sibling list. Both links are
// followed before the slot is cleared, since clearing wipes them.
static void widget_delete(int id)
{
    if (!widget_live(id))
        return;

    widget_rec *w = &gui.widget[id];

    widget_delete(w->cdr);
    widget_delete(w->car);
    widget_free_gl(w);

    // A focus left on this id would pass to whatever widget takes the slot next.
    if (gui.active == id)
        gui.active = 0;
    memset(w, 0, sizeof (*w));
}

// The sibling list is cut at id and the part behind it goes too: children that the same parent got
// before id are deleted with it, those added later stay.
void gui_delete(int id)
{
    if (!widget_live(id))
        return;

    // A widget taken out of the middle of a tree must not stay linked from
    // its parent or its elder sibling, or its id would join two trees.
    for (int i = 1; i < GUI_MAX_WIDGETS; i++)
    {
        if (gui.widget[i].car == id)
            gui.widget[i].car = 0;
        if (gui.widget[i].cdr == id)
            gui.widget[i].cdr = 0;
    }
    widget_delete(id);
    gui_trace_print();
}

// Swaps only the texture. The box and its list stay as the last layout made them, so the new
// picture is stretched to the same size.
void gui_set_image(int id, const char *path)
{
    if (!widget_live(id) || widget_kind(id) != GUI_IMAGE)
        return;

    widget_rec *w = &gui.widget[id];

    if (w->text_img)
        glDeleteTextures(1, &w->text_img);
    w->text_img = picture(path);
}

// Changes the text inside the box of the last layout without moving anything, and so can be called
// while a screen is shown. Labels and buttons only.
void gui_set_label(int id, const char *text)
{
    if (!widget_live(id) || !widget_has_text(id))
        return;

    widget_rec *w = &gui.widget[id];

    if (w->text_img)
        glDeleteTextures(1, &w->text_img);

    // The cut leaves one radius of padding: a widget 200 wide with a radius of 12 has 188 pixels
    // for its text. Without a truncation mode nothing is cut.
    char *shown = gui_cut_text(text, w->trunc, w->w - gui.radius, font_width, &w->size);

    // This also replaces the content size, so the next gui_layout sizes the widget from the new
    // text as shown.
    w->text_img = text_image(shown, w->size, &w->text_w, &w->text_h);
    widget_text_list(w);
    gui_trace_text(id, shown);
    gui_trace_print();
    free(shown);
}

void gui_set_trunc(int id, int mode)
{
    if (widget_live(id))
        gui.widget[id].trunc = mode;
}

void gui_set_color(int id, const float *c0, const float *c1)
{
    if (!widget_live(id))
        return;

    widget_rec *w = &gui.widget[id];

    c0 = c0 ? c0 : gui_yel;
    c1 = c1 ? c1 : gui_red;

    // Compares addresses, not colours: new values written into the same array are not noticed, and
    // the compiled list keeps the old ones.
    if (c0 == w->color0 && c1 == w->color1)
        return;

    w->color0 = c0;
    w->color1 = c1;
    // Without a list there is nothing to redo yet; the next layout picks the colours up.
    if (w->text_obj)
        widget_text_list(w);
}

void gui_set_multi(int id, const char *text)
{
    char lines[GUI_MAX_LINES][GUI_LINE_SIZE];

    if (!widget_live(id) || text == NULL || text[0] == 0)
        return;

    // The first child is the lowest label, so lines are handed out from the last one upward. With
    // three labels and two lines the lower two change and the top one keeps its text; with more
    // lines than labels the first lines are left out.
    int j = gui_split_lines(text, lines) - 1;

    for (int c = gui.widget[id].car; c && j >= 0; c = gui.widget[c].cdr, j--)
        gui_set_label(c, lines[j]);
}

// Sets the number to draw without touching the size, so no layout is needed. paint_count draws
// nothing for a negative one.
void gui_set_count(int id, int n)
{
    if (widget_live(id))
        gui.widget[id].value = n;
}

void gui_set_clock(int id, int t)
{
    if (widget_live(id))
        gui.widget[id].value = t;
}

static void paint_rect(int id, int c)
{
    widget_rec *w = &gui.widget[id];
    int i = 0;

    // The two bits index the background table: a focused button whose value is 1 gives 1 | 2 = 3.
    // A selectable container hands its bits down through c.
    if (w->type & GUI_SELECT)
        i = c | (id == gui.active ? 1 : 0) | (w->value ? 2 : 0);

    if (widget_is_container(id))
    {
        for (int k = w->car; k; k = gui.widget[k].cdr)
            paint_rect(k, i);
        return;
    }

    switch (widget_kind(id))
    {
    case GUI_FILLER:
    case GUI_IMAGE:
    case GUI_SPACE:
        break;

    default:
        if (w->rect_obj)
        {
            glPushMatrix();
            // Halving as integers matches rect_list, so the left edge lands exactly on x: for a
            // width of 5, x + 2 - 2.
            glTranslatef((GLfloat) (w->x + w->w / 2), (GLfloat) (w->y + w->h / 2), 0.0f);
            glColor4fv(back[i]);
            glCallList(w->rect_obj);
            glPopMatrix();
        }
        break;
    }
}

// A glyph without a texture is skipped; the callers move on by its width all the same.
static void paint_glyph(int size, int g)
{
    if (gui.digit_text[size][g])
    {
        glBindTexture(GL_TEXTURE_2D, gui.digit_text[size][g]);
        glCallList(gui.digit_list[size][g]);
    }
}

// The lists are centred on the origin, so scaling after the move makes a pulse grow from the
// middle of the widget.
static void paint_centre(const widget_rec *w)
{
    glTranslatef((GLfloat) (w->x + w->w / 2), (GLfloat) (w->y + w->h / 2), 0.0f);
    glScalef(w->scale, w->scale, w->scale);
}

static void paint_count(const widget_rec *w)
{
    const int *wd = gui.digit_w[w->size];
    int n = w->value;

    if (n < 0)
        return;

    glPushMatrix();
    glColor4fv(gui_wht);
    paint_centre(w);

    // Zero needs its own case, as the digit loops below would not run even once.
    if (n == 0)
        paint_glyph(w->size, 0);
    else
    {
        // Draws from the lowest digit leftward: half the total width to the right, then back by
        // half a digit. With digits 20 wide, 123 starts at 30 - 10 = 20 and puts 3, 2 and 1 at 20,
        // 0 and -20.
        for (int m = n; m; m /= 10)
            glTranslatef(0.5f * (float) wd[m % 10], 0.0f, 0.0f);
        glTranslatef(-0.5f * (float) wd[0], 0.0f, 0.0f);

        for (int m = n; m; m /= 10)
        {
            paint_glyph(w->size, m % 10);
            glTranslatef(-(float) wd[m % 10], 0.0f, 0.0f);
        }
    }
    glPopMatrix();
}

// Time is counted in hundredths of a second, so 6000 is a minute. 75432 gives T = 1 and minute
// digit 2, then r = 3432 gives 3 and 4, with 32 at half size: 12:34 and 32 hundredths. A negative
// time draws nothing.
static void paint_clock(const widget_rec *w)
{
    float dw = (float) gui.digit_w[w->size][0];
    int   t  = w->value;
    int   s  = w->size;

    if (t < 0)
        return;
    // T is used directly as a glyph index, so the limit has to keep it a single digit; 10 would
    // select the colon.
    if (t > GUI_CLOCK_MAX)
        t = GUI_CLOCK_MAX;

    glPushMatrix();
    glColor4fv(gui_wht);
    paint_centre(w);

    int T = t / 60000;

    if (T > 0)
    {
        // The offsets centre the whole row. With tens of minutes it reaches from -2.75 to 2.75
        // digit widths around the centre, without them from -2.25 to 2.25.
        glTranslatef(-2.25f * dw, 0.0f, 0.0f);
        paint_glyph(s, T);
        glTranslatef(dw, 0.0f, 0.0f);
    }
    else
        glTranslatef(-1.75f * dw, 0.0f, 0.0f);

    paint_glyph(s, (t / 6000) % 10);

    glTranslatef(0.75f * dw, 0.0f, 0.0f);
    paint_glyph(s, GLYPH_COLON);
    glTranslatef(0.75f * dw, 0.0f, 0.0f);

    int r = t % 6000;

    paint_glyph(s, r / 1000);
    glTranslatef(dw, 0.0f, 0.0f);
    paint_glyph(s, (r / 100) % 10);

    glTranslatef(0.75f * dw, 0.0f, 0.0f);
    // The scale also halves the moves that follow, so the next step of dw advances by half a
    // digit.
    glScalef(0.5f, 0.5f, 1.0f);
    paint_glyph(s, (r % 100) / 10);
    glTranslatef(dw, 0.0f, 0.0f);
    paint_glyph(s, r % 10);

    glPopMatrix();
}

static void paint_text(int id)
{
    widget_rec *w = &gui.widget[id];

    switch (widget_kind(id))
    {
    case GUI_BUTTON:
    case GUI_LABEL:
        if (w->text_img && w->text_obj)
        {
            glPushMatrix();
            paint_centre(w);
            // The list holds only geometry and colours, so its texture has to be bound before the
            // call.
            glBindTexture(GL_TEXTURE_2D, w->text_img);
            glCallList(w->text_obj);
            glPopMatrix();
        }
        break;

    case GUI_IMAGE:
        if (w->text_img && w->rect_obj)
        {
            glPushMatrix();
            paint_centre(w);
            glBindTexture(GL_TEXTURE_2D, w->text_img);
            // The picture is multiplied by the current colour, and white leaves it as it is.
            glColor4fv(gui_wht);
            glCallList(w->rect_obj);
            glPopMatrix();
        }
        break;

    case GUI_COUNT: paint_count(w); break;
    case GUI_CLOCK: paint_clock(w); break;

    case GUI_FILLER:
    case GUI_SPACE:
        break;

    default:
        glPushMatrix();
        {
            // Children carry window coordinates, so the scale is wrapped in a move to the
            // container's centre and back. Pulsing a container therefore scales all the texts
            // inside it together, while paint_rect leaves backgrounds at their size.
            GLfloat cx = (GLfloat) w->x + 0.5f * (GLfloat) w->w;
            GLfloat cy = (GLfloat) w->y + 0.5f * (GLfloat) w->h;

            glTranslatef(cx, cy, 0.0f);
            glScalef(w->scale, w->scale, w->scale);
            glTranslatef(-cx, -cy, 0.0f);

            for (int k = w->car; k; k = gui.widget[k].cdr)
                paint_text(k);
        }
        glPopMatrix();
        break;
    }
}

void gui_paint(int id)
{
    if (!widget_live(id))
        return;

    // Colour material would leave its last colour in the materials, and the
    // texture binding belongs to the default state too. The pop restores
    // every switch turned here.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT);
    video_push_ortho();
    {
        glEnable(GL_COLOR_MATERIAL);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);

        // All backgrounds of the tree come first: they are drawn without texture, and with the
        // depth test off a later one would cover a text.
        paint_rect(id, 0);

        glEnable(GL_TEXTURE_2D);
        paint_text(id);

        glColor4fv(gui_wht);
    }
    video_pop_matrix();
    glPopAttrib();
}

// Sets the scale that gui_timer then brings back to 1 at one unit a second: a pulse of 1.2 is gone
// after 0.2 seconds, provided gui_timer is called with the time passed.
void gui_pulse(int id, float k)
{
    if (widget_live(id))
        gui.widget[id].scale = k;
}

void gui_timer(int id, float dt)
{
    if (!widget_live(id))
        return;

    widget_rec *w = &gui.widget[id];

    for (int c = w->car; c; c = gui.widget[c].cdr)
        gui_timer(c, dt);

    // Stops exactly at 1 instead of stepping past it. A scale below 1 jumps there at once.
    if (w->scale - 1.0f < dt)
        w->scale = 1.0f;
    else
        w->scale -= dt;
}

int gui_search(int id, int x, int y)
{
    if (!widget_live(id))
        return 0;

    const widget_rec *w = &gui.widget[id];

    // The right and top edges are left out, so on the border between two neighbours only one is
    // hit.
    if (x < w->x || x >= w->x + w->w || y < w->y || y >= w->y + w->h)
        return 0;
    // A selectable container answers for everything inside it; its children are not searched.
    if (w->type & GUI_SELECT)
        return id;

    for (int c = w->car; c; c = gui.widget[c].cdr)
    {
        int hit = gui_search(c, x, y);

        if (hit)
            return hit;
    }
    return 0;
}

int gui_point(int id, int x, int y)
{
    // Only two negative values together ask for the remembered position; a single one is taken as
    // a real coordinate outside the window.
    if (x < 0 && y < 0)
    {
        if (!gui.input.fresh)
            return 0;

        x = gui.input.x_cache;
        y = gui.input.y_cache;
    }
    gui.input.x_cache = x;
    gui.input.y_cache = y;
    gui.input.fresh   = 1;

    // The pointer keeps the focus while it stays inside the focused widget.
    int hit = gui_search(gui.active, x, y);

    if (!hit)
        hit = gui_search(id, x, y);

    if (!hit || hit == gui.active)
        return 0;

    gui.active = hit;
    return hit;
}

// Until a real position arrives, the call at the end of gui_layout leaves the focus alone, so a
// resting pointer takes nothing on a new screen.
void gui_forget_point(void)
{
    gui.input.fresh = 0;
}

enum { STICK_L, STICK_R, STICK_U, STICK_D };

struct box { int x, y, w, h; };

// With nothing focused the box is empty at (0, 0), so a stick search starts from the lower left
// corner of the window.
static box widget_box(int id)
{
    box b = { 0, 0, 0, 0 };

    if (widget_live(id))
    {
        const widget_rec *w = &gui.widget[id];

        b.x = w->x;
        b.y = w->y;
        b.w = w->w;
        b.h = w->h;
    }
    return b;
}

// The nearest selectable widget in direction dir from widget a within node:
// the smallest gap, among those no worse aligned than the best so far.
static int stick_search(int node, int a, int dir)
{
    if (!widget_live(node))
        return 0;
    // This may be the starting widget itself; the loop in the caller skips it.
    if (gui.widget[node].type & GUI_SELECT)
        return node;

    box A = widget_box(a);
    box N = widget_box(node);
    int bg, bm;

    // The first bounds are as large as a gap and an offset inside node can get, so they do not
    // shut out the first candidate.
    switch (dir)
    {
    case STICK_L: bg = A.x - N.x + 1;             bm = A.h + A.y + N.y + N.h; break;
    case STICK_R: bg = N.x + N.w + 1 - A.w - A.x; bm = A.h + A.y + N.y + N.h; break;
    case STICK_D: bg = A.y - N.y + 1;             bm = A.w + A.x + N.x + N.w; break;
    default:      bg = N.y + N.h + 1 - A.h - A.y; bm = A.w + A.x + N.x + N.w; break;
    }

    int best = 0;

    for (int c = gui.widget[node].car; c; c = gui.widget[c].cdr)
    {
        int r = stick_search(c, a, dir);

        if (r == 0 || r == a)
            continue;

        box C = widget_box(r);
        int g, m;

        switch (dir)
        {
        // g is the distance between facing edges, negative when the candidate overlaps or lies on
        // the wrong side. m compares top edges for sideways moves and left edges for vertical
        // ones. y grows upward, so down means a smaller y.
        case STICK_L: g = A.x - (C.x + C.w); m = abs((A.y + A.h) - (C.y + C.h)); break;
        case STICK_R: g = C.x - (A.x + A.w); m = abs((A.y + A.h) - (C.y + C.h)); break;
        case STICK_D: g = A.y - (C.y + C.h); m = abs(A.x - C.x);                 break;
        default:      g = C.y - (A.y + A.h); m = abs(A.x - C.x);                 break;
        }

        // A candidate has to match or beat the best in both measures, so a closer one that is
        // worse aligned loses. On a tie the later one in the list wins.
        if (g >= 0 && g <= bg && m <= bm)
        {
            best = r;
            bg   = g;
            bm   = m;
        }
    }
    return best;
}

int gui_stick_L(int node, int a) { return stick_search(node, a, STICK_L); }
int gui_stick_R(int node, int a) { return stick_search(node, a, STICK_R); }
int gui_stick_U(int node, int a) { return stick_search(node, a, STICK_U); }
int gui_stick_D(int node, int a) { return stick_search(node, a, STICK_D); }

// Past an edge the focus wraps to the far end: step the other way while a
// step finds a widget. Widgets of no size could lead the steps in a
// circle, so they are bounded.
static int stick_wrap(int id, int from, int dir)
{
    // From the rightmost of three buttons, a push to the right finds nothing, so the steps go left
    // twice and end on the first. Returns from itself when no step finds a widget.
    int at = from;

    for (int i = 0; i < WRAP_STEPS; i++)
    {
        int next = stick_search(id, at, dir);

        if (next == 0)
            break;
        at = next;
    }
    return at;
}

static int stick_beyond(int v)
{
    return v < -STICK_THRESHOLD || v > STICK_THRESHOLD;
}

// One axis: returns the target (0 for none) and disarms the axis on a move.
static int stick_axis(int id, int v, int *flag, int from, int less, int more)
{
    int target = 0;

    // An exact 0 changes nothing on this axis, not even its arming; a non-zero value within the
    // threshold is what arms it again.
    if (v == 0)
        return 0;

    if (!stick_beyond(v))
    {
        *flag = 1;
        return 0;
    }
    // A stick held over moves the focus once; the next move waits until the axis is armed again.
    if (!*flag)
        return 0;

    // Stick values are negative for up, opposite to window coordinates, so gui_stick passes
    // STICK_U as the lesser direction for y.
    int dir  = v < 0 ? less : more;
    int back = v < 0 ? more : less;

    if (!(target = stick_search(id, from, dir)))
        target = stick_wrap(id, from, back);
    if (target)
        *flag = 0;
    return target;
}

int gui_stick(int id, int x, int y)
{
    int from     = gui.active;
    // Read before stick_axis runs, since a successful move clears yflag. Both axes are then
    // evaluated from the same starting widget, so that both flags stay up to date.
    int vertical = stick_beyond(y) && gui.input.yflag;
    int across   = stick_axis(id, x, &gui.input.xflag, from, STICK_L, STICK_R);
    int down     = stick_axis(id, y, &gui.input.yflag, from, STICK_U, STICK_D);

    // An armed vertical push decides alone, even when it finds nothing.
    int target = vertical ? down : across;

    if (target == 0 || target == from)
        return 0;

    gui.active = target;
    return target;
}

// A stick still held over from before cannot move the focus until its axis reports a small
// non-zero value.
void gui_stuck(void)
{
    gui.input.xflag = 0;
    gui.input.yflag = 0;
}

// 0 clears the focus, while an id that is not live leaves it where it was.
void gui_focus(int id)
{
    if (id == 0)
        gui.active = 0;
    else if (widget_live(id))
        gui.active = id;
}

// Reports the focused widget without acting on it; the caller looks up what it stands for with
// gui_token and gui_value.
int gui_click(void)
{
    return widget_live(gui.active) ? gui.active : 0;
}

int gui_token(int id)
{
    return widget_live(id) ? gui.widget[id].token : 0;
}

int gui_value(int id)
{
    return widget_live(id) ? gui.widget[id].value : 0;
}

// Makes any kind of widget selectable, containers included, after which pointer and stick stop at
// it. The value replaces the number shown by a count or a clock, as both use the same field.
void gui_active(int id, int token, int value)
{
    if (!widget_live(id))
        return;

    gui.widget[id].type |= GUI_SELECT;
    gui.widget[id].token = token;
    gui.widget[id].value = value;
}

// Switches the highlight of a selectable widget, since paint_rect reads the same value.
void gui_toggle(int id)
{
    if (widget_live(id))
        gui.widget[id].value = gui.widget[id].value ? 0 : 1;
}

// Prints the tree for debugging, four spaces for each level. Children appear in list order, the
// last one added first.
void gui_dump(int id, int depth)
{
    static const char *names[] = {
        "?", "harray", "varray", "hstack", "vstack", "filler",
        "image", "label", "count", "clock", "?",
    };

    if (!widget_live(id))
        return;

    int k = widget_kind(id) / 2;

    for (int i = 0; i < depth; i++)
        printf("    ");
    printf("%04d %s\n", id, (k >= 0 && k < (int) (sizeof (names) / sizeof (names[0]))) ? names[k] : "?");

    for (int c = gui.widget[id].car; c; c = gui.widget[c].cdr)
        gui_dump(c, depth + 1);
}
