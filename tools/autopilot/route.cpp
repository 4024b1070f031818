/*
 * Turns the text of a level source into the list of steps that pilot.cpp follows. Each line is
 * split into words, the words are sorted into a step name, numbers, bare words and options, and
 * these are checked before a step is built from them; lines not starting with "route" are skipped.
 * Reading stops at the first error, which leaves one message with name and line number in err and
 * an empty route. The functions here return 1 for success and 0 for failure, so checks are chained
 * with && and the first message survives.
 */
#include "route.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "game/game_common.h"

// Values a step takes when its line gives no such option. The near distances are in units: go and
// stop measure them horizontally, await in all three dimensions.
#define GO_SPEED    3.0f            // units per second
#define GO_NEAR     0.4f
#define STOP_NEAR   0.15f
#define AWAIT_NEAR  0.25f
#define TURN_RATE   1.0f            // rotation input: 90 degrees per second

// One route line's words after "route": the step's name, its numbers and
// its name=value options.
struct route_words
{
    // For "route go 4 -2 speed=2" kind is "go", num holds 4 and -2, and opt maps "speed" to the
    // text "2", which stays unparsed until the step asks for it.
    std::string                        kind;
    std::vector<float>                 num;
    std::vector<std::string>           word;
    std::map<std::string, std::string> opt;
};

// Writes "name:line: message" into err, which must hold ROUTE_ERROR_MAX bytes; longer text is cut.
// It returns 0 so that a caller can report and give up in one statement.
__attribute__((format(printf, 4, 5)))
static int fail(char *err, const char *name, int line, const char *fmt, ...)
{
    char    msg[ROUTE_ERROR_MAX];
    va_list ap;

    va_start(ap, fmt);
    vsnprintf(msg, sizeof (msg), fmt, ap);
    va_end(ap);

    std::string all = std::string(name) + ":" + std::to_string(line) + ": " + msg;

    snprintf(err, ROUTE_ERROR_MAX, "%s", all.c_str());
    return 0;
}

// Accepts a string only when all of it is a number, and leaves *v alone otherwise.
static int to_float(const std::string &s, float *v)
{
    char  *end;
    double d;

    errno = 0;
    d = strtod(s.c_str(), &end);
    // An empty string has to be tested apart, because strtod then stops at the terminator just as
    // after a good number. "1.5x" fails on *end, and "nan" and "inf", which strtod does read, fail
    // on isfinite. The bound of 1e6 also keeps tick counts in range: 1e6 seconds are 90 million
    // updates, which an int holds.
    if (s.empty() || *end || errno || !std::isfinite(d) || std::fabs(d) > 1e6)
        return 0;
    *v = (float) d;
    return 1;
}

// Reads exactly n numbers separated by commas. On failure v may already hold the first of them.
static int to_floats(const std::string &s, float *v, int n)
{
    std::stringstream in(s);
    std::string       part;
    int               i = 0;

    while (std::getline(in, part, ','))
    {
        if (i == n || !to_float(part, v + i))
            return 0;
        i++;
    }
    // getline yields no empty part after a final comma, so "1,2,3," would count as three numbers
    // without the last test. In "1,,3" the empty part is refused by to_float.
    return i == n && !s.empty() && s.back() != ',';
}

// Splits the words of a line that begins with "route"; 0 for any other
// line. A '#' begins a comment.
static int split_words(const std::string &line, std::vector<std::string> *w)
{
    // Without a '#', find gives npos and substr keeps the whole line.
    std::string text = line.substr(0, line.find('#'));
    std::stringstream in(text);
    std::string word;

    w->clear();
    while (in >> word)
        w->push_back(word);

    return !w->empty() && (*w)[0] == "route";
}

// Appends to a, which must therefore be fresh for each line. Which names are allowed is left to
// check_words.
static int sort_words(const std::vector<std::string> &w, route_words *a,
                      char *err, const char *name, int line)
{
    if (w.size() < 2)
        return fail(err, name, line, "a route line names a step");

    a->kind = w[1];

    for (size_t i = 2; i < w.size(); i++)
    {
        size_t eq = w[i].find('=');
        float  v;

        if (eq != std::string::npos)
        {
            std::string k = w[i].substr(0, eq);

            if (a->opt.count(k))
                return fail(err, name, line, "option '%s' given twice", k.c_str());
            a->opt[k] = w[i].substr(eq + 1);
        }
        else if (to_float(w[i], &v))
        {
            if (!a->opt.empty() || !a->word.empty())
                return fail(err, name, line, "numbers must come before options");
            a->num.push_back(v);
        }
        else
            a->word.push_back(w[i]);
    }
    return 1;
}

// Checks that the step has n numbers, no bare word but those in words and
// no option but those in opts (blank-separated lists).
static int check_words(const route_words &a, size_t n, const char *opts, const char *words,
                       char *err, const char *name, int line)
{
    // The blanks around list and name make only whole words match: " near " is found in " speed
    // near on ", " ea " is not.
    std::string o = std::string(" ") + opts + " ";
    std::string b = std::string(" ") + words + " ";

    if (a.num.size() != n)
        return fail(err, name, line, "'%s' takes %d numbers, not %d",
                    a.kind.c_str(), (int) n, (int) a.num.size());

    for (auto &kv : a.opt)
        if (o.find(" " + kv.first + " ") == std::string::npos)
            return fail(err, name, line, "'%s' takes no option '%s'", a.kind.c_str(), kv.first.c_str());

    for (auto &x : a.word)
        if (b.find(" " + x + " ") == std::string::npos)
            return fail(err, name, line, "'%s' does not understand '%s'", a.kind.c_str(), x.c_str());

    return 1;
}

// Reads option k as a number of at least lo, when it is given.
static int opt_float(const route_words &a, const char *k, float lo, float *v,
                     char *err, const char *name, int line)
{
    auto it = a.opt.find(k);

    // An absent option is a success and leaves *v as it was, so callers store the default first.
    if (it == a.opt.end())
        return 1;
    if (!to_float(it->second, v) || *v < lo)
        return fail(err, name, line, "%s=%s is not a number of %g or more", k, it->second.c_str(), lo);
    return 1;
}

static int opt_floats(const route_words &a, const char *k, float *v, int *given,
                      char *err, const char *name, int line)
{
    auto it = a.opt.find(k);

    if (it == a.opt.end())
        return 1;
    if (!to_floats(it->second, v, 3))
        return fail(err, name, line, "%s=%s is not 3 numbers separated by commas", k, it->second.c_str());
    // Lets the caller tell a point of 0,0,0 from no point at all; null when that does not matter.
    if (given)
        *given = 1;
    return 1;
}

static int parse_step(const route_words &a, route_step *s, char *err, const char *name, int line)
{
    // Fields the step does not use stay 0, among them on, which then means the point belongs to
    // the world.
    memset(s, 0, sizeof (*s));
    s->line = line;

    if (a.kind == "go" || a.kind == "stop")
    {
        s->kind  = (a.kind == "go") ? ROUTE_GO : ROUTE_STOP;
        s->speed = GO_SPEED;
        s->near  = (s->kind == ROUTE_GO) ? GO_NEAR : STOP_NEAR;

        // Must come before a.num is indexed, since it proves that both numbers exist. They are x
        // and z; the height p[1] stays 0, and steering ignores it.
        if (!check_words(a, 2, "speed near on", "", err, name, line))
            return 0;
        s->p[0] = a.num[0];
        s->p[2] = a.num[1];

        return opt_float(a, "speed", 0.1f, &s->speed, err, name, line) &&
               opt_float(a, "near", 0.01f, &s->near, err, name, line) &&
               opt_floats(a, "on", s->o, &s->on, err, name, line);
    }
    if (a.kind == "wait" || a.kind == "until")
    {
        s->kind = (a.kind == "wait") ? ROUTE_WAIT : ROUTE_UNTIL;

        if (!check_words(a, 1, "", "", err, name, line))
            return 0;
        if (a.num[0] < 0.0f)
            return fail(err, name, line, "'%s' takes seconds of 0 or more", a.kind.c_str());
        s->t = a.num[0];
        return 1;
    }
    if (a.kind == "await")
    {
        s->kind = ROUTE_AWAIT;
        s->near = AWAIT_NEAR;

        if (!check_words(a, 3, "at near", "", err, name, line))
            return 0;
        // opt_floats takes a missing option as success, which would leave the target at 0,0,0.
        if (!a.opt.count("at"))
            return fail(err, name, line, "'await' needs at=X,Y,Z, where the point must come");

        s->p[0] = a.num[0];
        s->p[1] = a.num[1];
        s->p[2] = a.num[2];

        return opt_floats(a, "at", s->q, nullptr, err, name, line) &&
               opt_float(a, "near", 0.01f, &s->near, err, name, line);
    }
    if (a.kind == "tilt")
    {
        s->kind = ROUTE_TILT;

        if (!check_words(a, 3, "", "", err, name, line))
            return 0;
        // The same limit as TILT_MAX in pilot.cpp.
        if (std::fabs(a.num[0]) > 20.0f || std::fabs(a.num[1]) > 20.0f)
            return fail(err, name, line, "the floor tilts 20 degrees at most");
        if (a.num[2] < 0.0f)
            return fail(err, name, line, "'tilt' takes seconds of 0 or more");

        s->tilt[0] = a.num[0];
        s->tilt[1] = a.num[1];
        s->t       = a.num[2];
        return 1;
    }
    if (a.kind == "camera")
    {
        s->kind = ROUTE_CAMERA;

        if (!check_words(a, 0, "", "chase lazy manual", err, name, line))
            return 0;
        // check_words vets each word but not how many there are, so "camera" alone and "camera
        // chase lazy" are caught here.
        if (a.word.size() != 1)
            return fail(err, name, line, "'camera' takes one of chase, lazy and manual");

        s->camera = (a.word[0] == "chase") ? CAMERA_CHASE :
                    (a.word[0] == "lazy")  ? CAMERA_LAZY  : CAMERA_MANUAL;
        return 1;
    }
    if (a.kind == "turn" || a.kind == "heading")
    {
        s->kind = (a.kind == "turn") ? ROUTE_TURN : ROUTE_HEADING;
        s->rate = TURN_RATE;

        if (!check_words(a, 1, "rate", "", err, name, line))
            return 0;
        // Degrees: an amount to turn by for turn, the view's final heading for heading. At rate 1
        // the view turns one degree per update, so "turn 45" takes 45 updates, half a second.
        s->turn = a.num[0];

        // The lower bound keeps the rate above 0, as the pilot divides by it.
        if (!opt_float(a, "rate", 0.01f, &s->rate, err, name, line))
            return 0;
        if (s->rate > 10.0f)
            return fail(err, name, line, "the camera turns at rate 10 at most");
        return 1;
    }
    return fail(err, name, line, "no route step '%s'", a.kind.c_str());
}

// "route end goal|time-out": not a step but how the attempt is to end.
static int parse_end(const route_words &a, route *r, int *given, char *err, const char *name, int line)
{
    if (!check_words(a, 0, "", "goal time-out", err, name, line))
        return 0;
    if (a.word.size() != 1)
        return fail(err, name, line, "'end' takes one of goal and time-out");
    // The count is 0 at the first end line and 1 at the second, which is refused even if it says
    // the same.
    if ((*given)++)
        return fail(err, name, line, "the route's end is given twice");

    r->end = (a.word[0] == "goal") ? ROUTE_END_GOAL : ROUTE_END_TIME_OUT;
    return 1;
}

// Text without route lines is no error and gives a route with no steps.
int route_parse(route *r, const char *text, const char *name, char *err)
{
    std::stringstream in(text);
    std::string       line;
    int               n = 0, end_given = 0;

    *r = route();

    while (std::getline(in, line))
    {
        std::vector<std::string> w;
        route_words a;
        route_step  s;

        // Counts skipped lines too, so that messages and step lines match the source.
        n++;
        if (!split_words(line, &w))
            continue;

        const int ok = sort_words(w, &a, err, name, n) &&
                       (a.kind == "end" ? parse_end(a, r, &end_given, err, name, n)
                                        : parse_step(a, &s, err, name, n));
        if (!ok)
        {
            *r = route();
            return 0;
        }
        // An end line has set r->end already and leaves s unfilled.
        if (a.kind != "end")
            r->steps.push_back(s);
    }
    return 1;
}

int route_load(route *r, const char *path, char *err)
{
    std::ifstream in(path, std::ios::binary);

    if (!in)
    {
        r->steps.clear();
        return fail(err, path, 0, "cannot be read");
    }

    std::stringstream text;
    text << in.rdbuf();
    return route_parse(r, text.str().c_str(), path, err);
}
