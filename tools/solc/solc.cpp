/*
 * Compiles the text source of a level into the record the game loads. Each line is split into
 * words and handed to a statement's function chosen by the innermost open block, and these fill
 * one src_level. At the end of the text, build checks the level, resolves path names to indices,
 * turns the planes of each solid into geometry and lays everything out as flat arrays that refer
 * to each other by index. Errors travel as false: the call that fails writes the message, its
 * callers just return, and the caller's record stays zeroed.
 */
#include "solc.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "solc_geom.h"

// The source is read in one pass into the records below; names of paths
// may be used before they are defined, so they are resolved afterwards,
// when the level is checked and laid out into the level record.

#define DEFAULT_BALL_R   0.25f
#define DEFAULT_GOAL_R   0.75f
#define DEFAULT_JUMP_R   0.5f
#define DEFAULT_SWCH_R   0.5f
#define DEFAULT_PATH_T   1.0f

// A material's place in the list is its index in the output, since build copies the list in order.
// Solids and billboards hold that index, so entries may be added but not moved.
struct src_mtrl
{
    std::string name;
    sol_mtrl    m;
    float       scale;              // texture repeats per unit of length
};

// A solid as its bounding planes, with normals pointing outward. planes and mi run in parallel,
// except while a solid block is open: then mi has one more entry in front, the solid's own
// material.
struct src_solid
{
    std::vector<geom_plane> planes;
    std::vector<int>        mi;     // material of each plane's face
    int                     fl;     // lump flags
    int                     line;
};

// Bodies refer to their path by name until build looks it up, so the path may follow in the
// source.
struct src_body
{
    std::string            path;    // first path node, empty: it never moves
    int                    line;
    std::vector<src_solid> solids;
};

// next names the node that follows and is the node's own name when the source gives none. The
// index for it is filled in by build.
struct src_path
{
    std::string name;
    std::string next;
    sol_path    p;
    int         line;
};

// The name of the driven path stays beside the record until check_switches has found its index.
struct src_swch
{
    sol_swch    x;
    std::string path;
    int         line;
};

struct src_item
{
    sol_item h;
    int      line;
};

struct src_key
{
    std::string key;
    std::string value;
    int         line;
};

// One statement's words: plain numbers, bare words and key=value options.
struct src_args
{
    // Numbers are kept as text here, already known to convert; pos_floats turns them into floats.
    // Option values have lost their quotes.
    std::vector<std::string>           pos;
    std::set<std::string>              words;
    std::map<std::string, std::string> opt;
};

// IN_TOP is never pushed: an empty block stack stands for it.
enum src_block { IN_TOP, IN_MATERIAL, IN_SOLID, IN_BODY, IN_LOOP };

// All that was read so far, with the state of the reading. line is the current source line, which
// fail reports, and err is the caller's buffer of SOLC_ERROR_MAX bytes.
struct src_level
{
    const char *name;
    int         line;
    char       *err;

    bool model;                     // an item or ball model: no ball needed

    // A stack with the innermost block last. It gets at most two deep, a solid inside a body, as
    // the other blocks hold no blocks.
    std::vector<src_block> blocks;
    std::vector<src_mtrl>  mtrls;
    std::vector<src_body>  bodies;  // body 0 is the fixed world
    std::vector<src_path>  paths;
    std::vector<src_swch>  swchs;
    std::vector<src_item>  items;
    std::vector<sol_goal>  goals;
    std::vector<sol_jump>  jumps;
    std::vector<sol_billboard> bills;
    std::vector<sol_ball>  balls;
    std::vector<sol_view>  views;
    std::vector<src_key>   keys;

    src_solid   solid;              // the solid block being read
    std::string loop;               // the loop block being read
    int         loop_n;
    sol_path    loop_p;             // its defaults
};

// Puts "name:line: " before the message and copies it to the caller's buffer, cut to leave room
// for the NUL. It returns false so that one return statement both reports and stops. Once the text
// is read, checks call this with the line stored in the record at fault, because L->line then
// stands at the last line.
__attribute__((format(printf, 3, 4)))
static bool fail_at(src_level *L, int line, const char *fmt, ...)
{
    char    msg[SOLC_ERROR_MAX];
    va_list ap;

    va_start(ap, fmt);
    vsnprintf(msg, sizeof (msg), fmt, ap);
    va_end(ap);

    std::string all = std::string(L->name) + ":" + std::to_string(line) + ": " + msg;
    size_t      n   = std::min(all.size(), (size_t) SOLC_ERROR_MAX - 1);

    memcpy(L->err, all.data(), n);
    L->err[n] = 0;
    return false;
}

// Reports at the line being read. L is evaluated twice, so it must be a plain pointer.
#define fail(L, ...) fail_at(L, (L)->line, __VA_ARGS__)

// Numbers and lists of numbers. A number must be the whole word.

static bool to_float(const std::string &s, float *v)
{
    char  *end;
    double d;

    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    d = strtod(s.c_str(), &end);
    // The empty word is tested because the parse ends at its NUL at once. isfinite refuses the
    // words inf and nan, which strtod accepts. On failure *v keeps its value.
    if (s.empty() || *end || errno || !std::isfinite(d) || std::fabs(d) > 1e7)
        return false;
    *v = (float) d;
    return true;
}

static bool to_int(const std::string &s, int *v)
{
    char *end;
    long  l;

    errno = 0;
    l = strtol(s.c_str(), &end, 10);
    // The bound of a thousand million fits an int, so the cast below loses nothing, also where
    // long is wider.
    if (s.empty() || *end || errno || l < -1000000000L || l > 1000000000L)
        return false;
    *v = (int) l;
    return true;
}

static bool to_floats(const std::string &s, float *v, int n)
{
    size_t at = 0;

    for (int i = 0; i < n; i++)
    {
        size_t comma = s.find(',', at);

        // A comma must follow each number but the last. With n = 3, "1,2" fails at the second
        // number, which has no comma after it, and "1,2,3,4" fails at the third, which has one.
        if ((comma == std::string::npos) != (i == n - 1))
            return false;
        if (!to_float(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at), v + i))
            return false;
        // After the last number comma is npos and this wraps to 0, but the loop ends there and at
        // is not used again.
        at = comma + 1;
    }
    return true;
}

// Also tells names from numbers: a path or loop called 12 is refused because of it.
static bool is_number(const std::string &s)
{
    float v;
    return to_float(s, &v);
}

// Splits a line into words. A word in double quotes may hold blanks; a '#'
// outside quotes begins a comment. Each word's start in the line is kept.
static bool split_line(src_level *L, const std::string &line,
                       std::vector<std::string> *words, std::vector<size_t> *at, size_t *end)
{
    size_t i = 0, n = line.size();

    words->clear();
    at->clear();
    *end = n;

    while (i < n)
    {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            i++;
        if (i >= n)
            break;
        if (line[i] == '#')
        {
            *end = i;
            break;
        }

        std::string w;
        // do_key needs the start of each word to take its value from the line as written, blanks
        // included.
        at->push_back(i);

        if (line[i] == '"')
        {
            size_t q = line.find('"', i + 1);

            if (q == std::string::npos)
                return fail(L, "a quoted text has no closing quote");
            // The quotes stay on the word, so that get_args can tell quoted text from an option
            // even when it holds a '='. unquote takes them off later.
            w = line.substr(i, q - i + 1);
            i = q + 1;
        }
        else
        {
            // A '#' ends a word as a blank does, so "box#note" is the word box and a comment.
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
                w.push_back(line[i++]);
        }
        words->push_back(w);
    }
    // Moves the end back over blanks before the comment or the line's end, so that a key's value
    // taken up to it has none trailing.
    while (*end > 0 && (line[*end - 1] == ' ' || line[*end - 1] == '\t' || line[*end - 1] == '\r'))
        (*end)--;
    return true;
}

static std::string unquote(const std::string &s)
{
    // The size test keeps a lone quote character, which is both front and back, from being cut.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// Sorts a statement's words after its keyword, and checks that it has
// `npos` numbers and only the options and bare words allowed.
static bool get_args(src_level *L, const std::vector<std::string> &w, size_t npos,
                     const char *opts, const char *words, src_args *a)
{
    // The lists are padded with blanks so that a search for a name between blanks finds whole
    // names only: "ow" is not found in "rise low".
    std::string allowed_opts  = std::string(" ") + opts + " ";
    std::string allowed_words = std::string(" ") + words + " ";

    *a = src_args();

    for (size_t i = 1; i < w.size(); i++)
    {
        size_t eq = w[i].find('=');

        if (eq != std::string::npos && w[i][0] != '"')
        {
            std::string k = w[i].substr(0, eq);

            if (allowed_opts.find(" " + k + " ") == std::string::npos)
                return fail(L, "'%s' takes no option '%s'", w[0].c_str(), k.c_str());
            // The map would silently keep only the last value, so a repeated option is an error.
            if (a->opt.count(k))
                return fail(L, "option '%s' given twice", k.c_str());
            a->opt[k] = unquote(w[i].substr(eq + 1));
        }
        else if (is_number(w[i]))
        {
            // Numbers have meaning by position alone, so they must form one run straight after the
            // keyword. In "box 0 0 0 top=a 1 1 1" the fourth number is refused.
            if (!a->opt.empty() || !a->words.empty())
                return fail(L, "numbers of '%s' must come before its options", w[0].c_str());
            a->pos.push_back(w[i]);
        }
        else
        {
            if (allowed_words.find(" " + w[i] + " ") == std::string::npos)
                return fail(L, "'%s' does not understand '%s'", w[0].c_str(), w[i].c_str());
            a->words.insert(w[i]);
        }
    }
    // The exact count is what lets callers pass arrays of fixed size to pos_floats.
    if (a->pos.size() != npos)
        return fail(L, "'%s' takes %d numbers, not %d", w[0].c_str(), (int) npos, (int) a->pos.size());
    return true;
}

// Writes one float for each number of the statement, so it must follow a get_args whose npos fits
// the array v.
static bool pos_floats(src_level *L, const src_args &a, float *v)
{
    for (size_t i = 0; i < a.pos.size(); i++)
        if (!to_float(a.pos[i], v + i))
            return fail(L, "'%s' is not a number", a.pos[i].c_str());
    return true;
}

// A missing option leaves *v alone, so callers put the default there first. The same holds for
// opt_int and opt_floats.
static bool opt_float(src_level *L, const src_args &a, const char *k, float *v)
{
    auto it = a.opt.find(k);

    if (it != a.opt.end() && !to_float(it->second, v))
        return fail(L, "%s=%s is not a number", k, it->second.c_str());
    return true;
}

static bool opt_int(src_level *L, const src_args &a, const char *k, int *v)
{
    auto it = a.opt.find(k);

    if (it != a.opt.end() && !to_int(it->second, v))
        return fail(L, "%s=%s is not a whole number", k, it->second.c_str());
    return true;
}

static bool opt_flag(src_level *L, const src_args &a, const char *k, int *v)
{
    if (!opt_int(L, a, k, v))
        return false;
    // Tested even when the option is missing, so the caller's default must itself be 0 or 1.
    if (*v != 0 && *v != 1)
        return fail(L, "%s must be 0 or 1", k);
    return true;
}

static bool opt_floats(src_level *L, const src_args &a, const char *k, float *v, int n)
{
    auto it = a.opt.find(k);

    if (it != a.opt.end() && !to_floats(it->second, v, n))
        return fail(L, "%s=%s is not %d numbers separated by commas", k, it->second.c_str(), n);
    return true;
}

// An option the statement cannot do without.
static bool need_opt(src_level *L, const src_args &a, const char *k, const char *why)
{
    if (!a.opt.count(k))
        return fail(L, "%s", why);
    return true;
}

static bool positive(src_level *L, const char *what, float v)
{
    if (!(v > 0.0f))
        return fail(L, "the %s must be above 0", what);
    return true;
}

// Materials.

// The index of a material by name; the built-in "default" is made on first
// use. -1 with an error when there is none.
static int find_mtrl(src_level *L, const std::string &name)
{
    for (size_t i = 0; i < L->mtrls.size(); i++)
        if (L->mtrls[i].name == name)
            return (int) i;

    // A source that defines its own "default" before the first use is served by the loop above.
    // Once the built-in one exists, a later definition under that name is reported by do_material
    // as a second one.
    if (name == "default")
    {
        L->mtrls.push_back({ "default", default_mtrl, 1.0f });
        return (int) L->mtrls.size() - 1;
    }
    fail(L, "no material named '%s'", name.c_str());
    return -1;
}

// Materials are looked up at once, so unlike paths they must be defined before they are used. A
// missing option leaves *mi as it was.
static bool opt_mtrl(src_level *L, const src_args &a, const char *k, int *mi)
{
    auto it = a.opt.find(k);

    if (it != a.opt.end() && (*mi = find_mtrl(L, it->second)) < 0)
        return false;
    return true;
}

static bool do_material(src_level *L, const std::vector<std::string> &w)
{
    if (w.size() != 2)
        return fail(L, "'material' takes one name");
    for (const src_mtrl &m : L->mtrls)
        if (m.name == w[1])
            return fail(L, "material '%s' is defined twice", w[1].c_str());

    L->mtrls.push_back({ w[1], default_mtrl, 1.0f });
    // The new material stays the last in the list until its block ends, since lines in the block
    // go only to do_material_line, which adds none. That function relies on it.
    L->blocks.push_back(IN_MATERIAL);
    return true;
}

static bool do_material_line(src_level *L, const std::vector<std::string> &w)
{
    sol_mtrl   *m = &L->mtrls.back().m;
    const char *k = w[0].c_str();
    // Stays NULL unless the keyword is one of the four colours, which share the reading below.
    float      *c = NULL;

    if      (w[0] == "diffuse")  c = m->d;
    else if (w[0] == "ambient")  c = m->a;
    else if (w[0] == "specular") c = m->s;
    else if (w[0] == "emission") c = m->e;

    if (c)
    {
        // Alpha is 1 when only three values are given. The colour is copied once all values have
        // passed.
        float v[4] = { 0, 0, 0, 1 };

        if (w.size() != 4 && w.size() != 5)
            return fail(L, "'%s' takes a colour: red, green, blue and maybe alpha", k);
        for (size_t i = 1; i < w.size(); i++)
            if (!to_float(w[i], v + i - 1) || v[i - 1] < 0.0f || v[i - 1] > 1.0f)
                return fail(L, "'%s' is not a colour value from 0 to 1", w[i].c_str());
        memcpy(c, v, sizeof (v));
        return true;
    }
    if (w[0] == "shininess")
    {
        if (w.size() != 2 || !to_float(w[1], m->h) || m->h[0] < 0.0f || m->h[0] > 128.0f)
            return fail(L, "'shininess' takes one number from 0 to 128");
        return true;
    }
    if (w[0] == "scale")
    {
        if (w.size() != 2 || !to_float(w[1], &L->mtrls.back().scale))
            return fail(L, "'scale' takes one number");
        return positive(L, "texture scale", L->mtrls.back().scale);
    }
    if (w[0] == "texture")
    {
        std::string t = w.size() == 2 ? unquote(w[1]) : "";

        if (w.size() != 2)
            return fail(L, "'texture' takes one file name, without its extension");
        // A name of exactly PATHMAX bytes would leave no room for the NUL.
        if (t.size() >= PATHMAX)
            return fail(L, "the texture name is longer than %d bytes", PATHMAX - 1);
        // Clearing the whole field first ends the name with a NUL and removes the rest of a longer
        // name set before.
        memset(m->f, 0, PATHMAX);
        memcpy(m->f, t.data(), t.size());
        return true;
    }
    if (w[0] == "flags")
    {
        static const struct { const char *name; int bit; } flags[] = {
            { "opaque",      MTRL_OPAQUE },      { "transparent", MTRL_TRANSPARENT },
            { "reflective",  MTRL_REFLECTIVE },  { "environment", MTRL_ENVIRONMENT },
            { "additive",    MTRL_ADDITIVE },    { "clamp",       MTRL_CLAMP },
            { "decal",       MTRL_DECAL },       { "two-sided",   MTRL_TWO_SIDED },
        };
        // The line replaces the flags instead of adding to them, those of default_mtrl included.
        // With no names after it, it clears them all.
        m->fl = 0;
        for (size_t i = 1; i < w.size(); i++)
        {
            size_t f = 0;

            // Stops at the match or at the table's size; the latter means that the name is
            // unknown.
            while (f < sizeof (flags) / sizeof (flags[0]) && w[i] != flags[f].name)
                f++;
            if (f == sizeof (flags) / sizeof (flags[0]))
                return fail(L, "no material flag '%s'", w[i].c_str());
            m->fl |= flags[f].bit;
        }
        return true;
    }
    return fail(L, "a material has no property '%s'", k);
}

// Solids. Every solid ends up as a list of planes with a material each.

static void add_plane(src_solid *s, double nx, double ny, double nz, double px, double py,
                      double pz, int mi)
{
    // Brings the normal to length 1, so callers may pass one of another length, as do_ramp and
    // do_sphere do, but not a zero one.
    double     k = std::sqrt(nx * nx + ny * ny + nz * nz);
    geom_plane p = { { nx / k, ny / k, nz / k }, 0.0 };

    // d is the distance from the origin along the normal: a top at y = 2 gives 2, and a bottom at
    // y = 1, with its normal pointing down, gives -1. Points inside have a smaller product with
    // the normal than d.
    p.d = p.n[0] * px + p.n[1] * py + p.n[2] * pz;
    s->planes.push_back(p);
    s->mi.push_back(mi);
}

// A solid belongs to the body whose block holds it, else to the fixed
// world, body 0, even when it follows a body's block.
static void end_solid(src_level *L, src_solid &s)
{
    // The whole stack is searched, not just its top. Bodies do not nest, so the open one is the
    // last of the list.
    bool in_body = std::find(L->blocks.begin(), L->blocks.end(), IN_BODY) != L->blocks.end();

    (in_body ? L->bodies.back() : L->bodies.front()).solids.push_back(s);
}

// The materials of a shorthand solid: material= for every face, top=,
// bottom= and side= for some of them.
struct face_mtrls
{
    int all, top, bottom, side;
};

static bool get_face_mtrls(src_level *L, const src_args &a, face_mtrls *f)
{
    f->all = -1;
    if (!opt_mtrl(L, a, "material", &f->all))
        return false;
    // -1 means that no material= was given. Only then is the default fetched, so that a level
    // naming its materials does not gain an unused one.
    if (f->all < 0 && (f->all = find_mtrl(L, "default")) < 0)
        return false;

    // The single faces start from the common material and are then overridden: material=a top=b
    // gives b on top and a on the bottom and the sides.
    f->top = f->bottom = f->side = f->all;
    return opt_mtrl(L, a, "top", &f->top) && opt_mtrl(L, a, "bottom", &f->bottom)
        && opt_mtrl(L, a, "side", &f->side);
}

// Further option names are joined on as adjacent literals, as in SHAPE_OPTS " rise low"; the blank
// at their start keeps the names apart.
#define SHAPE_OPTS "material top bottom side"

// Reads two corners into v[0..2] and v[3..5]. Equal coordinates are refused too, as they would
// give a solid without thickness. Needs the six numbers that get_args has counted.
static bool get_corners(src_level *L, const src_args &a, float *v)
{
    if (!pos_floats(L, a, v))
        return false;
    for (int i = 0; i < 3; i++)
        if (!(v[i] < v[i + 3]))
            return fail(L, "the second corner must lie above the first in x, y and z");
    return true;
}

static bool do_box(src_level *L, const std::vector<std::string> &w)
{
    src_args   a;
    face_mtrls m;
    float      v[6];
    src_solid  s = { {}, {}, 0, L->line };

    if (!get_args(L, w, 6, SHAPE_OPTS, "nocoll", &a) || !get_corners(L, a, v) ||
        !get_face_mtrls(L, a, &m))
        return false;

    // Each face lies on one coordinate of a corner. The other two coordinates of its point may be
    // 0, because the normal has no part along them.
    add_plane(&s, -1, 0, 0, v[0], 0, 0, m.side);
    add_plane(&s, +1, 0, 0, v[3], 0, 0, m.side);
    add_plane(&s, 0, -1, 0, 0, v[1], 0, m.bottom);
    add_plane(&s, 0, +1, 0, 0, v[4], 0, m.top);
    add_plane(&s, 0, 0, -1, 0, 0, v[2], m.side);
    add_plane(&s, 0, 0, +1, 0, 0, v[5], m.side);

    // nocoll becomes the detail flag of the lump; the planes are the same with or without it.
    s.fl = a.words.count("nocoll") ? L_DETAIL : 0;
    end_solid(L, s);
    return true;
}

// A ramp is a box whose top slopes from height `low` at one end up to the
// box's top at the other end, the end that `rise` names; a wedge is a ramp
// whose low end comes down to the bottom.
static bool do_ramp(src_level *L, const std::vector<std::string> &w, bool wedge)
{
    src_args   a;
    face_mtrls m;
    float      v[6];
    src_solid  s = { {}, {}, 0, L->line };

    if (!get_args(L, w, 6, wedge ? SHAPE_OPTS " rise" : SHAPE_OPTS " rise low", "nocoll", &a) ||
        !get_corners(L, a, v) || !get_face_mtrls(L, a, &m))
        return false;

    // A wedge keeps this value, the bottom, while a ramp replaces it with low=.
    float low = v[1];

    if (!wedge)
    {
        if (!need_opt(L, a, "low", "a ramp needs low=, the height of its low end") ||
            !opt_float(L, a, "low", &low))
            return false;
        // At the bottom it would be a wedge and at the top a box, so both ends of the range are
        // excluded.
        if (!(low > v[1] && low < v[4]))
            return fail(L, "low= must lie between the bottom and the top of the ramp");
    }

    std::string rise = a.opt.count("rise") ? a.opt["rise"] : "";
    // A missing or unknown rise= gives -1 and is refused below. The value doubles as the index
    // into the corners, 0 for x and 2 for z.
    int axis = (rise == "+x" || rise == "-x") ? 0 : (rise == "+z" || rise == "-z") ? 2 : -1;

    if (axis < 0)
        return fail(L, "rise= must be +x, -x, +z or -z");

    // For corners 0,0,0 and 4,3,2 with low=1 and rise=+x, len is 4 and up is 2. The normal becomes
    // -2,4,0 through the point 0,1,0, so at x = 4 the slope solves -8 + 4y = 4, which is y = 3,
    // the box's top.
    double len = v[axis + 3] - v[axis];
    double up  = v[4] - low;
    double sgn = rise[0] == '+' ? 1.0 : -1.0;
    double n[3] = { 0, len, 0 };
    double p[3] = { v[0], low, v[2] };

    // The slope goes through the low end's top edge.
    n[axis] = -sgn * up;
    // Rising towards + the low end is at the smaller coordinate, rising towards - at the larger
    // one.
    p[axis] = sgn > 0 ? v[axis] : v[axis + 3];

    // The slope takes the place of a box's top plane; the other five are those of do_box. In a
    // wedge the side at the low end touches the solid in its bottom edge only.
    add_plane(&s, n[0], n[1], n[2], p[0], p[1], p[2], m.top);
    add_plane(&s, 0, -1, 0, 0, v[1], 0, m.bottom);
    add_plane(&s, -1, 0, 0, v[0], 0, 0, m.side);
    add_plane(&s, +1, 0, 0, v[3], 0, 0, m.side);
    add_plane(&s, 0, 0, -1, 0, 0, v[2], m.side);
    add_plane(&s, 0, 0, +1, 0, 0, v[5], m.side);

    s.fl = a.words.count("nocoll") ? L_DETAIL : 0;
    end_solid(L, s);
    return true;
}

static bool get_axis(src_level *L, const src_args &a, int *axis)
{
    auto it = a.opt.find("axis");

    *axis = 1;
    // Without axis= the y axis set above stays, an upright cylinder.
    if (it != a.opt.end())
    {
        if (it->second == "x") *axis = 0;
        else if (it->second == "y") *axis = 1;
        else if (it->second == "z") *axis = 2;
        else return fail(L, "axis= must be x, y or z");
    }
    return true;
}

// Axis-relative directions: u and v across the axis, the axis itself last.
static void axis_dir(int axis, double u, double v, double w, double *d)
{
    // The indices wrap around, so the order of the axes is kept whichever is chosen. For y, index
    // 1, u goes to z and v to x.
    d[(axis + 1) % 3] = u;
    d[(axis + 2) % 3] = v;
    d[axis]           = w;
}

static bool do_cylinder(src_level *L, const std::vector<std::string> &w)
{
    src_args   a;
    face_mtrls m;
    float      v[5];
    int        axis, sides = 16;
    src_solid  s = { {}, {}, 0, L->line };

    if (!get_args(L, w, 5, SHAPE_OPTS " axis sides", "nocoll flat", &a) || !pos_floats(L, a, v) ||
        !get_face_mtrls(L, a, &m) || !get_axis(L, a, &axis) || !opt_int(L, a, "sides", &sides) ||
        !positive(L, "radius", v[3]) || !positive(L, "length", v[4]))
        return false;
    if (sides < 3 || sides > 256)
        return fail(L, "sides= must be from 3 to 256");

    // The numbers are the centre, the radius and the length. Each side plane touches the circle of
    // the radius, so the edges between the planes lie a little outside it: with 16 sides by the
    // factor 1 / cos(11.25 degrees), about 2 percent.
    for (int i = 0; i < sides; i++)
    {
        double t = 2.0 * M_PI * i / sides, n[3];

        axis_dir(axis, std::cos(t), std::sin(t), 0.0, n);
        add_plane(&s, n[0], n[1], n[2], v[0] + n[0] * v[3], v[1] + n[1] * v[3],
                  v[2] + n[2] * v[3], m.side);
        // The round side is shaded smooth unless asked flat; the caps stay flat.
        s.planes.back().smooth = a.words.count("flat") ? 0 : 1;
    }
    // e is -1 and then +1, the two caps half the length either side of the centre. The one at the
    // positive end of the axis gets the top material, also when the cylinder lies down.
    for (int e = -1; e <= 1; e += 2)
    {
        double n[3];

        axis_dir(axis, 0.0, 0.0, e, n);
        add_plane(&s, n[0], n[1], n[2], v[0] + n[0] * v[4] / 2, v[1] + n[1] * v[4] / 2,
                  v[2] + n[2] * v[4] / 2, e > 0 ? m.top : m.bottom);
    }
    s.fl = a.words.count("nocoll") ? L_DETAIL : 0;
    end_solid(L, s);
    return true;
}

static bool do_sphere(src_level *L, const std::vector<std::string> &w)
{
    src_args   a;
    face_mtrls m;
    float      v[4];
    int        rings = 8, segments = 16, alt;
    src_solid  s = { {}, {}, 0, L->line };

    float      squash[3] = { 1, 1, 1 };

    if (!get_args(L, w, 4, "material alt rings segments squash", "nocoll flat", &a) ||
        !pos_floats(L, a, v) || !get_face_mtrls(L, a, &m) || !opt_int(L, a, "rings", &rings) ||
        !opt_int(L, a, "segments", &segments) || !positive(L, "radius", v[3]) ||
        !opt_floats(L, a, "squash", squash, 3))
        return false;
    // The factors multiply the point of contact but divide the normal, so a zero must not get
    // through.
    for (float k : squash)
        if (!(k > 0))
            return fail(L, "squash= takes three factors above 0");
    // alt= colours every second segment and is the common material when not given, which makes the
    // sphere plain. With an odd number of segments the last and the first, which are neighbours,
    // share a material.
    alt = m.all;
    if (!opt_mtrl(L, a, "alt", &alt))
        return false;
    if (rings < 2 || rings > 64 || segments < 3 || segments > 128)
        return fail(L, "rings= must be from 2 to 64 and segments= from 3 to 128");

    // One plane for each ring and segment: the defaults 8 and 16 give 128.
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < segments; j++)
        {
            // The half step puts the planes in the middle of their rings, away from the poles,
            // where all segments would give the same plane. With 8 rings the angles run from
            // -78.75 to 78.75 degrees.
            double phi = M_PI * ((i + 0.5) / rings - 0.5);
            double t   = 2.0 * M_PI * j / segments;
            double n[3] = { std::cos(phi) * std::cos(t), std::sin(phi), std::cos(phi) * std::sin(t) };

            // The plane touching the sphere, squashed along the axes, at
            // the point that was n on the unit sphere.
            add_plane(&s, n[0] / squash[0], n[1] / squash[1], n[2] / squash[2],
                      v[0] + n[0] * v[3] * squash[0], v[1] + n[1] * v[3] * squash[1],
                      v[2] + n[2] * v[3] * squash[2], (j & 1) ? alt : m.all);
            s.planes.back().smooth = a.words.count("flat") ? 0 : 1;
        }
    s.fl = a.words.count("nocoll") ? L_DETAIL : 0;
    end_solid(L, s);
    return true;
}

static bool do_solid(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    int      mi = -1;

    if (!get_args(L, w, 0, "material", "nocoll", &a) || !opt_mtrl(L, a, "material", &mi))
        return false;
    if (mi < 0 && (mi = find_mtrl(L, "default")) < 0)
        return false;

    // Starts afresh, so nothing of the solid block before remains. The line kept is that of the
    // 'solid' statement, where make_body_geom reports geometry errors.
    L->solid = { {}, {}, a.words.count("nocoll") ? L_DETAIL : 0, L->line };
    L->solid.mi.push_back(mi);      // the solid's own material, taken off at its end
    L->blocks.push_back(IN_SOLID);
    return true;
}

static bool do_plane(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    float    v[4];
    // While the block is open the first entry is the solid's own material, which a plane takes
    // unless it names another.
    int      mi = L->solid.mi.front();

    int      smooth = 0;

    if (!get_args(L, w, 4, "material smooth", "", &a) || !pos_floats(L, a, v) ||
        !opt_mtrl(L, a, "material", &mi) || !opt_int(L, a, "smooth", &smooth))
        return false;
    if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f)
        return fail(L, "a plane's normal may not be zero");
    if (smooth < 0)
        return fail(L, "smooth= is a smoothing group, 0 or more");

    // The four numbers are the normal and d. Both are divided by the normal's length, which leaves
    // the plane where it is: 0 2 0 4 becomes the normal 0,1,0 with d = 2.
    double k = std::sqrt((double) v[0] * v[0] + (double) v[1] * v[1] + (double) v[2] * v[2]);
    geom_plane p = { { v[0] / k, v[1] / k, v[2] / k }, v[3] / k, smooth };

    L->solid.planes.push_back(p);
    L->solid.mi.push_back(mi);
    return true;
}

// Bodies and paths.

static bool do_body(src_level *L, const std::vector<std::string> &w)
{
    src_args a;

    if (!get_args(L, w, 0, "path", "", &a))
        return false;

    // The body is added when its block opens, so that end_solid finds it as the last one.
    L->bodies.push_back({ a.opt.count("path") ? a.opt["path"] : "", L->line, {} });
    L->blocks.push_back(IN_BODY);
    return true;
}

// p must hold the defaults on entry: missing options leave them, and the checks run on them all
// the same.
static bool get_path_opts(src_level *L, const src_args &a, sol_path *p)
{
    return opt_float(L, a, "time", &p->t) && positive(L, "travel time", p->t)
        && opt_flag(L, a, "smooth", &p->s) && opt_flag(L, a, "move", &p->f);
}

static bool add_path(src_level *L, const std::string &name, const std::string &next,
                     const sol_path &p)
{
    // Names must be unique because path_index returns the first match, and a second node of the
    // same name could never be reached.
    for (const src_path &q : L->paths)
        if (q.name == name)
            return fail(L, "path '%s' is defined twice (first on line %d)", name.c_str(), q.line);

    L->paths.push_back({ name, next, p, L->line });
    return true;
}

static bool do_path(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    sol_path p = { { 0, 0, 0 }, DEFAULT_PATH_T, 0, 1, 1 };

    // The name is no number and no option, so that a forgotten name is reported as such.
    if (w.size() < 2 || is_number(w[1]) || w[1].find('=') != std::string::npos)
        return fail(L, "'path' takes a name, a position and options");

    // get_args skips the first word as the keyword. Dropping 'path' puts the name there, so its
    // messages quote the path's name.
    std::vector<std::string> rest(w.begin() + 1, w.end());
    if (!get_args(L, rest, 3, "time next smooth move", "", &a) || !pos_floats(L, a, p.p) ||
        !get_path_opts(L, a, &p))
        return false;

    // Without next= the node leads to itself, so each node has a successor and walks along a path
    // end by meeting a node again.
    return add_path(L, w[1], a.opt.count("next") ? a.opt["next"] : w[1], p);
}

// The first node bears the loop's own name, so path= with that name finds it. The others get a
// number: ring, ring.1, ring.2.
static std::string loop_node(const std::string &loop, int i)
{
    return i == 0 ? loop : loop + "." + std::to_string(i);
}

static bool do_loop(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    sol_path p = { { 0, 0, 0 }, DEFAULT_PATH_T, 0, 1, 1 };

    if (w.size() < 2 || is_number(w[1]) || w[1].find('=') != std::string::npos)
        return fail(L, "'loop' takes a name and options");

    std::vector<std::string> rest(w.begin() + 1, w.end());
    if (!get_args(L, rest, 0, "time smooth move", "", &a) || !get_path_opts(L, a, &p))
        return false;

    // The options of the 'loop' line are kept as the defaults of its positions.
    L->loop   = w[1];
    L->loop_n = 0;
    L->loop_p = p;
    L->blocks.push_back(IN_LOOP);
    return true;
}

static bool do_loop_line(src_level *L, const std::vector<std::string> &w)
{
    std::vector<std::string> v(w);
    src_args a;
    sol_path p = L->loop_p;

    // A position line begins with a number, so a keyword is put before it for get_args to skip.
    v.insert(v.begin(), "node");
    if (!get_args(L, v, 3, "time smooth move", "", &a) || !pos_floats(L, a, p.p) ||
        !get_path_opts(L, a, &p))
        return false;

    // Each node leads to the next; the last one's next is mended at the end.
    if (!add_path(L, loop_node(L->loop, L->loop_n), loop_node(L->loop, L->loop_n + 1), p))
        return false;
    L->loop_n++;
    return true;
}

static bool end_loop(src_level *L)
{
    if (L->loop_n == 0)
        return fail(L, "loop '%s' has no positions", L->loop.c_str());
    // The last node read is the end of the list, as nothing else adds paths inside the block. For
    // three positions its next was ring.3, which does not exist, and becomes ring. A single
    // position then leads to itself.
    L->paths.back().next = L->loop;
    return true;
}

// Items, zones, balls, views, billboards and the dictionary.

static bool do_item(src_level *L, const std::vector<std::string> &w, int type)
{
    src_args a;
    // A coin counts 1 unless value= says otherwise. For the other types get_args refuses the
    // option, so their number stays 0.
    src_item h = { { { 0, 0, 0 }, type, type == ITEM_COIN ? 1 : 0 }, L->line };

    if (!get_args(L, w, 3, type == ITEM_COIN ? "value" : "", "", &a) || !pos_floats(L, a, h.h.p) ||
        !opt_int(L, a, "value", &h.h.n))
        return false;
    if (type == ITEM_COIN && h.h.n < 1)
        return fail(L, "a coin's value must be 1 or more");

    L->items.push_back(h);
    return true;
}

static bool do_goal(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    sol_goal z = { { 0, 0, 0 }, DEFAULT_GOAL_R };

    if (!get_args(L, w, 3, "radius", "", &a) || !pos_floats(L, a, z.p) ||
        !opt_float(L, a, "radius", &z.r) || !positive(L, "radius", z.r))
        return false;
    L->goals.push_back(z);
    return true;
}

static bool do_jump(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    sol_jump j = { { 0, 0, 0 }, { 0, 0, 0 }, DEFAULT_JUMP_R };

    if (!get_args(L, w, 3, "to radius", "", &a) || !pos_floats(L, a, j.p) ||
        !opt_float(L, a, "radius", &j.r) || !positive(L, "radius", j.r))
        return false;
    // opt_floats takes a missing option for a wish to keep the default, so the destination must be
    // demanded first.
    if (!need_opt(L, a, "to", "a jump needs to=X,Y,Z, its destination") ||
        !opt_floats(L, a, "to", j.q, 3))
        return false;
    L->jumps.push_back(j);
    return true;
}

static bool do_switch(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    src_swch x = { {}, "", L->line };
    int      state = 0;

    x.x.r = DEFAULT_SWCH_R;

    if (!get_args(L, w, 3, "path radius timer state", "invisible", &a) || !pos_floats(L, a, x.x.p) ||
        !opt_float(L, a, "radius", &x.x.r) || !positive(L, "radius", x.x.r) ||
        !opt_float(L, a, "timer", &x.x.t0) || !opt_flag(L, a, "state", &state))
        return false;
    if (!need_opt(L, a, "path", "a switch needs path=, the first node of the loop it drives"))
        return false;
    if (x.x.t0 < 0.0f)
        return fail(L, "a switch's timer may not be negative");

    // The timer stands expired: it runs only once the switch is toggled.
    x.path  = a.opt["path"];
    x.x.t   = x.x.t0;
    // Both the starting and the current state take state=. check_switches later compares it with
    // the move flag of each node of the loop.
    x.x.f0  = state;
    x.x.f   = state;
    x.x.i   = a.words.count("invisible") ? 1 : 0;
    L->swchs.push_back(x);
    return true;
}

static bool do_ball(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    sol_ball u = {};

    u.r = DEFAULT_BALL_R;
    if (!get_args(L, w, 3, "radius", "", &a) || !pos_floats(L, a, u.p) ||
        !opt_float(L, a, "radius", &u.r) || !positive(L, "radius", u.r))
        return false;
    // Sets both matrices to the identity; their other elements are 0 from the initializer.
    for (int i = 0; i < 3; i++)
        u.e[i][i] = u.E[i][i] = 1.0f;
    L->balls.push_back(u);
    return true;
}

static bool do_view(src_level *L, const std::vector<std::string> &w)
{
    src_args a;
    sol_view v = {};

    if (!get_args(L, w, 3, "at", "", &a) || !pos_floats(L, a, v.p))
        return false;
    if (!need_opt(L, a, "at", "a view needs at=X,Y,Z, the point looked at") ||
        !opt_floats(L, a, "at", v.q, 3))
        return false;
    L->views.push_back(v);
    return true;
}

static bool do_billboard(src_level *L, const std::vector<std::string> &w)
{
    src_args      a;
    sol_billboard r = {};
    int           mi = -1;

    // Width and height begin as 1,0,0 when not given. A given one replaces all three numbers.
    r.w[0] = r.h[0] = 1.0f;
    if (!get_args(L, w, 3, "material width height rx ry rz time dist flags", "", &a) ||
        !pos_floats(L, a, r.p) || !opt_mtrl(L, a, "material", &mi) ||
        !opt_floats(L, a, "width", r.w, 3) || !opt_floats(L, a, "height", r.h, 3) ||
        !opt_floats(L, a, "rx", r.rx, 3) || !opt_floats(L, a, "ry", r.ry, 3) ||
        !opt_floats(L, a, "rz", r.rz, 3) || !opt_float(L, a, "time", &r.t) ||
        !opt_float(L, a, "dist", &r.d) || !opt_int(L, a, "flags", &r.fl))
        return false;
    if (mi < 0 && (mi = find_mtrl(L, "default")) < 0)
        return false;
    // 11 is 1 + 2 + 8, so the bit 4, higher bits and negative numbers are refused.
    if (r.fl & ~11)
        return fail(L, "a billboard's flags are 1, 2 and 8");
    r.mi = mi;
    L->bills.push_back(r);
    return true;
}

// The keys the game reads, and what their values must look like.
enum key_kind { KEY_TEXT, KEY_COUNT, KEY_SCORES, KEY_FLAG, KEY_FLOAT };

// do_key refuses names that are not in this table, so a misspelt key is an error and not ignored.
// The kind selects the test in check_key.
static const struct { const char *name; key_kind kind; } known_keys[] = {
    { "message", KEY_TEXT },   { "song", KEY_TEXT },     { "shot", KEY_TEXT },
    { "goal", KEY_COUNT },     { "time", KEY_COUNT },    { "time_hs", KEY_SCORES },
    { "goal_hs", KEY_SCORES }, { "coin_hs", KEY_SCORES },{ "version", KEY_TEXT },
    { "author", KEY_TEXT },    { "bonus", KEY_FLAG },    { "back", KEY_TEXT },
    { "grad", KEY_TEXT },      { "pendulum", KEY_FLAG }, { "drawback", KEY_FLAG },
    { "drawclip", KEY_FLAG },  { "depthmask", KEY_FLAG },{ "depthtest", KEY_FLAG },
    { "alphatest", KEY_FLOAT },
};

// Only tests the value; the level stores it as text, as the source has it.
static bool check_key(src_level *L, key_kind kind, const std::string &k, const std::string &v)
{
    int   n, x[4];
    float f;
    char  c;

    switch (kind)
    {
    case KEY_TEXT:
        return true;
    case KEY_COUNT:
        if (!to_int(v, &n) || n < 0)
            return fail(L, "key '%s' takes a whole number of 0 or more", k.c_str());
        return true;
    case KEY_FLAG:
        if (!to_int(v, &n) || (n != 0 && n != 1))
            return fail(L, "key '%s' takes 0 or 1", k.c_str());
        return true;
    case KEY_FLOAT:
        if (!to_float(v, &f) || f < 0.0f || f > 1.0f)
            return fail(L, "key '%s' takes a number from 0 to 1", k.c_str());
        return true;
    case KEY_SCORES:
        // The final %c finds text after a third number: "1 2 3" converts three items, "1 2 3 x"
        // four, which is refused.
        n = sscanf(v.c_str(), "%d %d %d %c", x, x + 1, x + 2, &c);
        if (n != 2 && n != 3)
            return fail(L, "key '%s' takes two or three whole numbers", k.c_str());
        return true;
    }
    return true;
}

static bool do_key(src_level *L, const std::vector<std::string> &w,
                   const std::string &line, const std::vector<size_t> &at, size_t end)
{
    if (w.size() < 3)
        return fail(L, "'key' takes a key and a value");

    size_t k = 0, n = sizeof (known_keys) / sizeof (known_keys[0]);

    while (k < n && w[1] != known_keys[k].name)
        k++;
    if (k == n)
        return fail(L, "no key '%s' is read by the game", w[1].c_str());

    // The value is the rest of the line as written, or one quoted text.
    std::string v = line.substr(at[2], end - at[2]);
    // With one word as its value the quotes, if any, come off. Several words are kept with the
    // blanks between them, and quotes among them stay.
    if (w.size() == 3)
        v = unquote(w[2]);

    if (!check_key(L, known_keys[k].kind, w[1], v))
        return false;

    L->keys.push_back({ w[1], v, L->line });
    return true;
}

static bool end_block(src_level *L)
{
    if (L->blocks.empty())
        return fail(L, "'end' without a block to end");

    // Popped before the work is done, so that end_solid sees only the blocks around the solid.
    src_block b = L->blocks.back();
    L->blocks.pop_back();

    switch (b)
    {
    case IN_SOLID:
        // Takes off the solid's own material in front, so that mi[i] belongs to planes[i] again.
        L->solid.mi.erase(L->solid.mi.begin());
        // Fewer than four planes cannot enclose a volume.
        if (L->solid.planes.size() < 4)
            return fail(L, "a solid needs at least four planes");
        end_solid(L, L->solid);
        return true;
    case IN_BODY:
        if (L->bodies.back().solids.empty())
            return fail(L, "a body needs at least one solid");
        return true;
    case IN_LOOP:
        return end_loop(L);
    default:
        return true;
    }
}

static bool do_line(src_level *L, const std::string &line)
{
    std::vector<std::string> w;
    std::vector<size_t>      at;
    size_t                   end;

    if (!split_line(L, line, &w, &at, &end))
        return false;
    if (w.empty())
        return true;

    // A copy, since end_block changes the stack.
    src_block in = L->blocks.empty() ? IN_TOP : L->blocks.back();
    const std::string &k = w[0];

    // Handled before the block's own statements, so it closes a block of whatever kind.
    if (k == "end")
    {
        if (w.size() != 1)
            return fail(L, "'end' takes nothing");
        return end_block(L);
    }

    // Lines in material and loop blocks have their own first words and never reach the keywords
    // further down. Bodies and the top level share these, as solids may stand in both.
    switch (in)
    {
    case IN_MATERIAL:
        return do_material_line(L, w);
    case IN_LOOP:
        return do_loop_line(L, w);
    case IN_SOLID:
        if (k == "plane")
            return do_plane(L, w);
        return fail(L, "a solid holds only planes, not '%s'", k.c_str());
    case IN_BODY:
    case IN_TOP:
        break;
    }

    if (k == "box")      return do_box(L, w);
    if (k == "ramp")     return do_ramp(L, w, false);
    if (k == "wedge")    return do_ramp(L, w, true);
    if (k == "cylinder") return do_cylinder(L, w);
    if (k == "sphere")   return do_sphere(L, w);
    if (k == "solid")    return do_solid(L, w);

    // All statements below this point are for the top level only.
    if (in == IN_BODY)
        return fail(L, "a body holds only solids, not '%s'", k.c_str());

    if (k == "model")
    {
        if (w.size() != 1)
            return fail(L, "'model' takes nothing");
        L->model = true;
        return true;
    }
    if (k == "material")  return do_material(L, w);
    if (k == "body")      return do_body(L, w);
    if (k == "path")      return do_path(L, w);
    if (k == "loop")      return do_loop(L, w);
    if (k == "coin")      return do_item(L, w, ITEM_COIN);
    if (k == "grow")      return do_item(L, w, ITEM_GROW);
    if (k == "shrink")    return do_item(L, w, ITEM_SHRINK);
    if (k == "goal")      return do_goal(L, w);
    if (k == "jump")      return do_jump(L, w);
    if (k == "switch")    return do_switch(L, w);
    if (k == "billboard") return do_billboard(L, w);
    if (k == "ball")      return do_ball(L, w);
    if (k == "view")      return do_view(L, w);
    if (k == "key")       return do_key(L, w, line, at, end);

    // The autopilot's route through the level: read by that tool, not here.
    if (k == "route")     return true;

    return fail(L, "unknown statement '%s'", k.c_str());
}

// Laying the level out into the record.

struct out_level
{
    std::vector<sol_vert> vv;
    std::vector<sol_edge> ev;
    std::vector<sol_side> sv;
    std::vector<sol_texc> tv;
    std::vector<sol_geom> gv;
    std::vector<sol_lump> lv;
    std::vector<sol_node> nv;
    std::vector<sol_body> bv;
    std::vector<int>      iv;

    // From the exact values to the index of the record that holds them, so equal ones are stored
    // once. There is no tolerance: values that differ in the last bit stay apart.
    std::map<std::vector<float>, int> verts, sides, texcs;
};

// Gives the index stored for the key, or stores next and returns it. Callers pass the array's size
// as next and must append the record at once when they get it back, or map and array drift apart.
static int find_in(std::map<std::vector<float>, int> &m, const std::vector<float> &key, int next)
{
    return m.emplace(key, next).first->second;
}

static int out_vert(out_level *O, const float *p)
{
    int i = find_in(O->verts, { p[0], p[1], p[2] }, (int) O->vv.size());

    if (i == (int) O->vv.size())
        O->vv.push_back({ { p[0], p[1], p[2] } });
    return i;
}

// Sides are shared by all bodies, as their map is not cleared between them as that of the vertices
// is.
static int out_side(out_level *O, const float *n, float d)
{
    int i = find_in(O->sides, { n[0], n[1], n[2], d }, (int) O->sv.size());

    if (i == (int) O->sv.size())
        O->sv.push_back({ { n[0], n[1], n[2] }, d });
    return i;
}

static int out_texc(out_level *O, float u, float v)
{
    int i = find_in(O->texcs, { u, v }, (int) O->tv.size());

    if (i == (int) O->tv.size())
        O->tv.push_back({ { u, v } });
    return i;
}

// Texture coordinates project the face onto the axis plane it faces most.
static void face_uv(const float *n, const float *p, float scale, float *uv)
{
    float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);

    // y wins a tie, then x, so a slope of 45 degrees is textured from above. The signs make a
    // texture read the same way round on opposite faces seen from outside. A point 1,5,2 on a top
    // face with scale 0.5 gets 0.5,-1.
    if (ay >= ax && ay >= az)
    {
        uv[0] = p[0];
        uv[1] = n[1] > 0 ? -p[2] : p[2];
    }
    else if (ax >= az)
    {
        uv[0] = n[0] > 0 ? -p[2] : p[2];
        uv[1] = p[1];
    }
    else
    {
        uv[0] = n[2] > 0 ? p[0] : -p[0];
        uv[1] = p[1];
    }
    uv[0] *= scale;
    uv[1] *= scale;
}

static void out_lump(src_level *L, out_level *O, const src_solid &s, const geom_solid &g)
{
    // Appends one solid as four runs in iv: vertices, edges, triangles and sides. A run must be
    // complete before the next one starts, since each is stored as a start and a count.
    sol_lump l = {};
    std::vector<int> vi, si;

    l.fl = s.fl;

    l.v0 = (int) O->iv.size();
    // vi translates the solid's own vertex numbers into those of the level; edges and triangles
    // below go through it.
    for (size_t i = 0; i < g.p.size() / 3; i++)
    {
        vi.push_back(out_vert(O, &g.p[3 * i]));
        O->iv.push_back(vi.back());
    }
    l.vc = (int) vi.size();

    l.e0 = (int) O->iv.size();
    for (size_t i = 0; i < g.e.size() / 2; i++)
    {
        O->iv.push_back((int) O->ev.size());
        O->ev.push_back({ vi[g.e[2 * i]], vi[g.e[2 * i + 1]] });
    }
    l.ec = (int) (O->iv.size() - l.e0);

    // One side for each face, in the order of g.f, so si[k] is the side of face k.
    for (const geom_face &f : g.f)
    {
        const geom_plane &pl = s.planes[f.plane];
        float n[3] = { (float) pl.n[0], (float) pl.n[1], (float) pl.n[2] };
        si.push_back(out_side(O, n, (float) pl.d));
    }

    // Each corner is drawn with the side whose normal is its own: the face's
    // side on a flat face, a tangent side of its own on a round surface.
    std::vector<std::vector<float>> normals;
    // Gives three floats for each corner of each face, in the order of the faces and their
    // corners.
    geom_corner_normals(s.planes, g, &normals);

    l.g0 = (int) O->iv.size();
    for (size_t k = 0; k < g.f.size(); k++)
    {
        const geom_face &f = g.f[k];
        int   mi = s.mi[f.plane];
        std::vector<int> ti, ci;

        for (size_t j = 0; j < f.v.size(); j++)
        {
            const float *p = &g.p[3 * f.v[j]];
            const float *n = &normals[k][3 * j];
            float uv[2];

            // The projection follows the face's own normal even on a smooth face, so that all its
            // corners are mapped onto the same plane.
            face_uv(O->sv[si[k]].n, p, L->mtrls[mi].scale, uv);
            ti.push_back(out_texc(O, uv[0], uv[1]));
            ci.push_back(s.planes[f.plane].smooth > 0
                         ? out_side(O, n, n[0] * p[0] + n[1] * p[1] + n[2] * p[2]) : si[k]);
        }
        // Cuts the face into a fan around its first corner: five corners give the triangles 0 1 2,
        // 0 2 3 and 0 3 4. Written as j + 1 < size, the test also holds for an empty face, where
        // size - 1 would wrap.
        for (size_t j = 1; j + 1 < f.v.size(); j++)
        {
            O->iv.push_back((int) O->gv.size());
            O->gv.push_back({ mi,
                              ti[0],     ci[0],     vi[f.v[0]],
                              ti[j],     ci[j],     vi[f.v[j]],
                              ti[j + 1], ci[j + 1], vi[f.v[j + 1]] });
        }
    }
    l.gc = (int) (O->iv.size() - l.g0);

    // The face sides alone form this run; the tangent sides of smooth corners are left out.
    // out_node takes its first entry for a node without a split.
    l.s0 = (int) O->iv.size();
    for (int i : si)
        O->iv.push_back(i);
    l.sc = (int) si.size();

    O->lv.push_back(l);
}

// g runs parallel to the body's solids, and the tree's nodes name solids by that index. Node 0 is
// the root.
struct body_geom
{
    std::vector<geom_solid> g;
    std::vector<geom_node>  tree;
};

// Lays out the subtree of node n: its own lumps, then the front subtree's,
// then the back subtree's, so that each node's lumps are one run.
static int out_node(src_level *L, out_level *O, const src_body &b, const body_geom &bg, int n)
{
    const geom_node &gn = bg.tree[n];
    // The node is added before its children, so a parent comes first. It is addressed by index
    // throughout, because the recursion grows nv and may move it.
    int i = (int) O->nv.size();

    O->nv.push_back({ 0, -1, -1, (int) O->lv.size(), (int) gn.lumps.size() });

    for (int id : gn.lumps)
        out_lump(L, O, b.solids[id], bg.g[id]);

    // A splitting node gets the side with the positive axis as its normal. A node without a split
    // takes the first side of its first lump, so it must hold at least one.
    if (gn.axis >= 0)
    {
        float nrm[3] = { 0, 0, 0 };
        nrm[gn.axis] = 1.0f;
        O->nv[i].si = out_side(O, nrm, gn.d);
    }
    else
        O->nv[i].si = O->iv[O->lv[O->nv[i].l0].s0];

    // The node's own lumps are already out by now; recursing earlier would put the children's
    // among them. -1 stands for no child.
    int f = gn.front >= 0 ? out_node(L, O, b, bg, gn.front) : -1;
    int k = gn.back  >= 0 ? out_node(L, O, b, bg, gn.back)  : -1;

    O->nv[i].ni = f;
    O->nv[i].nj = k;
    return i;
}

static bool make_body_geom(src_level *L, const src_body &b, body_geom *bg)
{
    std::vector<geom_box> boxes;

    for (const src_solid &s : b.solids)
    {
        geom_solid  g;
        const char *why;
        geom_box    box;

        // The whole text has been read by now, so the error is reported at the solid's own line.
        if (!geom_make_solid(s.planes, &g, &why))
            return fail_at(L, s.line, "%s", why);

        for (int k = 0; k < 3; k++)
        {
            // Starts from the first vertex and not from 0, which would stretch the box to the
            // origin.
            box.min[k] = box.max[k] = g.p[k];
            for (size_t i = 0; i < g.p.size() / 3; i++)
            {
                box.min[k] = std::min(box.min[k], g.p[3 * i + k]);
                box.max[k] = std::max(box.max[k], g.p[3 * i + k]);
            }
        }
        bg->g.push_back(g);
        boxes.push_back(box);
    }
    // boxes has the order of the solids, which is why the solid numbers in the tree fit both
    // b.solids and bg->g.
    geom_make_tree(boxes, &bg->tree);
    return true;
}

// Checks of the whole level, once every name is known.

static int path_index(src_level *L, const std::string &name)
{
    for (size_t i = 0; i < L->paths.size(); i++)
        if (L->paths[i].name == name)
            return (int) i;
    return -1;
}

// Fills next in the order of L->paths, so next[i] is the node after node i.
static bool resolve_paths(src_level *L, std::vector<int> *next)
{
    for (const src_path &p : L->paths)
    {
        int j = path_index(L, p.next);

        if (j < 0)
            return fail_at(L, p.line, "path '%s' leads to '%s', which is not defined",
                           p.name.c_str(), p.next.c_str());
        next->push_back(j);
    }
    return true;
}

static bool check_switches(src_level *L, const std::vector<int> &next, std::vector<int> *pis)
{
    for (const src_swch &x : L->swchs)
    {
        // n counts the steps of the walk below. The first is always taken, since it starts at pi.
        // The limit ends walks that never return: from a in a, b, c, b the walk circles between b
        // and c.
        int pi = path_index(L, x.path), j, n = 0;

        if (pi < 0)
            return fail_at(L, x.line, "the switch drives path '%s', which is not defined", x.path.c_str());

        // The physics walks the loop until it comes back to where it began.
        for (j = pi; n == 0 || (j != pi && n <= (int) next.size()); j = next[j], n++)
            if (L->paths[j].p.f != x.x.f)
                return fail_at(L, x.line, "the switch is %s but path '%s' of its loop %s",
                               x.x.f ? "on" : "off", L->paths[j].name.c_str(),
                               L->paths[j].p.f ? "moves" : "stands still");
        if (j != pi)
            return fail_at(L, x.line, "the path of the switch does not loop back to '%s'",
                           x.path.c_str());
        // One entry for each switch, in the order of L->swchs, as build expects.
        pis->push_back(pi);
    }
    return true;
}

static bool check_level(src_level *L)
{
    int end = L->line;

    if (!L->blocks.empty())
        return fail_at(L, end, "the last block has no 'end'");
    // A model skips the tests for a ball and for coins, but its paths and switches are still
    // checked by build.
    if (L->model)
        return true;

    if (L->balls.empty())
        return fail_at(L, end, "the level has no ball");

    int coins = 0;
    // Adds up the coins' values, not their number; the items that grow or shrink the ball do not
    // count.
    for (const src_item &h : L->items)
        if (h.h.t == ITEM_COIN)
            coins += h.h.n;

    // A goal equal to the coins in the level passes, and without the key there is nothing to
    // check.
    for (const src_key &k : L->keys)
        if (k.key == "goal" && atoi(k.value.c_str()) > coins)
            return fail_at(L, k.line, "the goal asks for %d coins but the level holds %d",
                           atoi(k.value.c_str()), coins);
    return true;
}

// Copies a list as plain bytes into memory from malloc, so T must be a simple record. An empty
// list gives a null pointer and the count 0.
template<typename T> static int copy_out(T **p, const std::vector<T> &v)
{
    *p = NULL;
    if (!v.empty())
    {
        if (!(*p = (T *) malloc(v.size() * sizeof (T))))
            return 0;
        memcpy(*p, v.data(), v.size() * sizeof (T));
    }
    return (int) v.size();
}

// The lowest point any geometry of the level reaches, with bodies at the
// lowest point of their paths: the fall-out height is vertex 0's.
static void put_lowest_first(out_level *O, const std::vector<float> &body_low,
                             const std::vector<int> &vert_body)
{
    if (O->vv.empty())
        return;

    int   k = 0;
    // A vertex's height counts with its body's offset: y = 1 in a body whose path goes down to -3
    // counts as -2. The fixed world's offset is 0.
    float low = O->vv[0].p[1] + body_low[vert_body[0]];

    // Only a lower point replaces the first one found, so among equals the earliest stays.
    for (int i = 1; i < (int) O->vv.size(); i++)
        if (O->vv[i].p[1] + body_low[vert_body[i]] < low)
        {
            low = O->vv[i].p[1] + body_low[vert_body[i]];
            k = i;
        }

    // Maps each old vertex number to its new one. It starts as the identity, which also fits when
    // vertex 0 is already the lowest.
    std::vector<int> to((size_t) O->vv.size());
    for (int i = 0; i < (int) to.size(); i++)
        to[i] = i;

    // With an offset of 0 the stored position is the height itself, so the vertex can serve as it
    // is. Otherwise its y is relative to the path and would give a wrong height.
    if (body_low[vert_body[k]] == 0.0f)
    {
        // A vertex of the fixed world: swap it to the front.
        std::swap(O->vv[0], O->vv[k]);
        to[0] = k;
        to[k] = 0;
    }
    else
    {
        // A moving body goes lowest: a vertex of its own marks the height.
        O->vv.insert(O->vv.begin(), { { 0.0f, low, 0.0f } });
        // The mark went in at the front, so each vertex has moved up by one.
        for (int &t : to)
            t++;
    }

    // All places that hold vertex numbers must be translated: edges, triangles and the vertex runs
    // of the lumps.
    for (sol_edge &e : O->ev)
    {
        e.vi = to[e.vi];
        e.vj = to[e.vj];
    }
    for (sol_geom &g : O->gv)
    {
        g.vi = to[g.vi];
        g.vj = to[g.vj];
        g.vk = to[g.vk];
    }
    // iv mixes several kinds of index, so only the vertex run of each lump is changed.
    for (const sol_lump &l : O->lv)
        for (int i = l.v0; i < l.v0 + l.vc; i++)
            O->iv[i] = to[O->iv[i]];
}

static bool build(src_level *L, sol_file *fp)
{
    std::vector<int> next, swch_pi;
    out_level        O;

    // The checks come before any geometry is made, and in this order, because check_switches walks
    // the links that resolve_paths has found.
    if (!check_level(L) || !resolve_paths(L, &next) || !check_switches(L, next, &swch_pi))
        return false;

    std::vector<int>   body_pi;
    std::vector<float> body_low;
    std::vector<int>   vert_body;

    for (size_t b = 0; b < L->bodies.size(); b++)
    {
        const src_body &sb = L->bodies[b];
        int   pi = -1;
        // Stays 0 for a body without a path, which put_lowest_first takes as its offset.
        float low = 0.0f;

        if (!sb.path.empty() && (pi = path_index(L, sb.path)) < 0)
            return fail_at(L, sb.line, "the body follows path '%s', which is not defined",
                           sb.path.c_str());
        if (pi >= 0)
        {
            // Every node the body will reach, one after another.
            std::vector<bool> seen(L->paths.size(), false);
            // Follows the links until a node comes up twice, which must happen in a finite list.
            // Nodes the body cannot reach do not lower it.
            low = L->paths[pi].p.p[1];
            for (int j = pi; !seen[j]; j = next[j])
            {
                seen[j] = true;
                low = std::min(low, L->paths[j].p.p[1]);
            }
        }
        body_pi.push_back(pi);
        body_low.push_back(low);
    }

    for (size_t b = 0; b < L->bodies.size(); b++)
    {
        const src_body &sb = L->bodies[b];
        body_geom       bg;

        // This can only be the fixed world, as end_block refuses an empty body. Bodies may thus be
        // numbered differently in the output, while vert_body keeps the numbers of L->bodies,
        // which body_low uses too.
        if (sb.solids.empty())
            continue;
        if (!make_body_geom(L, sb, &bg))
            return false;

        sol_body body = {};
        size_t   v0 = O.vv.size();

        body.pi = body_pi[b];
        // The lumps of one body form one run, so its first index and the growth of lv describe
        // them all.
        body.l0 = (int) O.lv.size();
        body.ni = out_node(L, &O, sb, bg, 0);
        body.lc = (int) O.lv.size() - body.l0;
        body.g0 = (int) O.iv.size();
        body.gc = 0;
        O.bv.push_back(body);

        // Vertices are shared only within a body: positions of different
        // bodies mean different things.
        O.verts.clear();
        // resize fills only the new entries, so exactly the vertices added by this body get its
        // number.
        vert_body.resize(O.vv.size(), (int) b);
        (void) v0;
    }

    // Must wait until all bodies are out, since it renumbers vertices across the arrays, and must
    // come before these are copied.
    put_lowest_first(&O, body_low, vert_body);

    std::vector<sol_path> pv;
    for (size_t i = 0; i < L->paths.size(); i++)
    {
        pv.push_back(L->paths[i].p);
        // Names become indices here: next was filled in the order of the paths, and the order is
        // kept.
        pv.back().pi = next[i];
    }

    std::vector<sol_swch> xv;
    for (size_t i = 0; i < L->swchs.size(); i++)
    {
        xv.push_back(L->swchs[i].x);
        xv.back().pi = swch_pi[i];
    }

    std::vector<sol_item> hv;
    for (const src_item &h : L->items)
        hv.push_back(h.h);

    std::vector<sol_mtrl> mv;
    for (const src_mtrl &m : L->mtrls)
        mv.push_back(m.m);

    // Keys and values lie in one block of text, each ended by a NUL, and the records hold their
    // offsets. A first key goal with the value 10 has the offsets 0 and 5, and the next key starts
    // at 8.
    std::vector<char>     av;
    std::vector<sol_dict> dv;
    for (const src_key &k : L->keys)
    {
        sol_dict d;
        d.ai = (int) av.size();
        av.insert(av.end(), k.key.begin(), k.key.end());
        av.push_back(0);
        d.aj = (int) av.size();
        av.insert(av.end(), k.value.begin(), k.value.end());
        av.push_back(0);
        dv.push_back(d);
    }

    // Filled aside and handed over at the end, so that an error before then leaves the caller's
    // record as it was.
    sol_file f = {};
    bool ok = true;

    f.ac = copy_out(&f.av, av);       ok = ok && (f.ac == 0 || f.av);
    f.mc = copy_out(&f.mv, mv);       ok = ok && (f.mc == 0 || f.mv);
    f.vc = copy_out(&f.vv, O.vv);     ok = ok && (f.vc == 0 || f.vv);
    f.ec = copy_out(&f.ev, O.ev);     ok = ok && (f.ec == 0 || f.ev);
    f.sc = copy_out(&f.sv, O.sv);     ok = ok && (f.sc == 0 || f.sv);
    f.tc = copy_out(&f.tv, O.tv);     ok = ok && (f.tc == 0 || f.tv);
    f.gc = copy_out(&f.gv, O.gv);     ok = ok && (f.gc == 0 || f.gv);
    f.lc = copy_out(&f.lv, O.lv);     ok = ok && (f.lc == 0 || f.lv);
    f.nc = copy_out(&f.nv, O.nv);     ok = ok && (f.nc == 0 || f.nv);
    f.pc = copy_out(&f.pv, pv);       ok = ok && (f.pc == 0 || f.pv);
    f.bc = copy_out(&f.bv, O.bv);     ok = ok && (f.bc == 0 || f.bv);
    f.hc = copy_out(&f.hv, hv);       ok = ok && (f.hc == 0 || f.hv);
    f.zc = copy_out(&f.zv, L->goals); ok = ok && (f.zc == 0 || f.zv);
    f.jc = copy_out(&f.jv, L->jumps); ok = ok && (f.jc == 0 || f.jv);
    f.xc = copy_out(&f.xv, xv);       ok = ok && (f.xc == 0 || f.xv);
    f.rc = copy_out(&f.rv, L->bills); ok = ok && (f.rc == 0 || f.rv);
    f.uc = copy_out(&f.uv, L->balls); ok = ok && (f.uc == 0 || f.uv);
    f.wc = copy_out(&f.wv, L->views); ok = ok && (f.wc == 0 || f.wv);
    f.dc = copy_out(&f.dv, dv);       ok = ok && (f.dc == 0 || f.dv);
    f.ic = copy_out(&f.iv, O.iv);     ok = ok && (f.ic == 0 || f.iv);

    if (!ok)
    {
        sol_free(&f);
        return fail_at(L, L->line, "out of memory");
    }
    *fp = f;
    return true;
}

int solc_compile(sol_file *fp, const char *text, const char *name, char *err)
{
    src_level L;

    L.name  = name;
    L.line  = 0;
    L.err   = err;
    L.model = false;
    // The fixed world must be there before the first line, as end_solid puts solids outside a body
    // into the first entry.
    L.bodies.push_back({ "", 0, {} });

    err[0] = 0;
    memset(fp, 0, sizeof (*fp));

    const char *p = text;

    // Each round takes one line without its newline. A last line that has none moves p to the
    // final NUL, which ends the loop.
    while (*p)
    {
        const char *q = strchr(p, '\n');
        std::string line = q ? std::string(p, (size_t) (q - p)) : std::string(p);

        L.line++;
        if (line.find('\0') != std::string::npos || !do_line(&L, line))
            return 0;
        p = q ? q + 1 : p + line.size();
    }
    if (L.line == 0)
        L.line = 1;

    return build(&L, fp) ? 1 : 0;
}

int solc_compile_file(sol_file *fp, const char *path, char *err)
{
    FILE       *f = fopen(path, "rb");
    std::string text;
    char        buf[4096];
    size_t      n;

    // Done before the file is looked at, so that the early returns leave an empty record too.
    memset(fp, 0, sizeof (*fp));

    if (!f)
    {
        snprintf(err, SOLC_ERROR_MAX, "%s:0: cannot be read: %s", path, strerror(errno));
        return 0;
    }
    while ((n = fread(buf, 1, sizeof (buf), f)) > 0)
        text.append(buf, n);
    fclose(f);

    // The text is passed on as a C string, so a NUL inside would end it early and the rest of the
    // level would be dropped unnoticed.
    if (text.find('\0') != std::string::npos)
    {
        snprintf(err, SOLC_ERROR_MAX, "%s:1: is not a text file", path);
        return 0;
    }
    return solc_compile(fp, text.c_str(), path, err);
}
