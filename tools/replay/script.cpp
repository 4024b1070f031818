/*
 * Turns a text of timed inputs into a replay by driving the game's own server and client. Parsing
 * fills the script record line by line and leaves the inputs in the order of their updates.
 * Recording then starts client and server on the level, opens the replay with its header, flies
 * the camera in unrecorded, and plays update by update, setting the inputs due before each server
 * step. The result is read at the end of play, before the closing updates run. The file variant
 * does all this in a scratch directory and renames the finished replay to its target.
 */
#include "script.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <sstream>

#include "core/common.h"
#include "core/fs.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "game/level.h"
#include "game/progress.h"

#define SCRIPT_UPS       90         // updates per second of play
#define SCRIPT_FLY_STEPS 180        // the ready and set screens' two seconds
#define SCRIPT_DATE      1717243200 // 2024-06-01T12:00:00 UTC

static const float DT = 1.0f / SCRIPT_UPS;

// Cuts the line at the first '#' and splits the rest at blanks. Without a '#', find gives npos and
// substr keeps the whole line. A blank or comment line gives an empty list.
static std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string w;

    while (in >> w)
        words.push_back(w);
    return words;
}

static bool to_int(const std::string &w, int lo, int hi, int *v)
{
    char *end;
    long  x = strtol(w.c_str(), &end, 10);

    // The empty word needs its own test, because strtol leaves end at its NUL as if all had been
    // read. A failure leaves *v as it was.
    if (w.empty() || *end || x < lo || x > hi)
        return false;
    *v = (int) x;
    return true;
}

static bool to_float(const std::string &w, float lo, float hi, float *v)
{
    char  *end;
    double x = strtod(w.c_str(), &end);

    // The range test is negated so that NaN, which strtod accepts, fails as well.
    if (w.empty() || *end || !(x >= lo && x <= hi))
        return false;
    *v = (float) x;
    return true;
}

static bool to_date(const std::string &w, time_t *t)
{
    struct tm tm;
    int  v[6];
    char tail;

    // The seventh conversion catches trailing text: 2024-06-01T12:00:00 fills six, while a Z after
    // it fills seven and is refused.
    if (sscanf(w.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", v, v + 1, v + 2, v + 3, v + 4, v + 5,
               &tail) != 6)
        return false;

    memset(&tm, 0, sizeof (tm));
    // struct tm counts years from 1900 and months from 0, so June 2024 becomes 124 and 5.
    tm.tm_year = v[0] - 1900;
    tm.tm_mon  = v[1] - 1;
    tm.tm_mday = v[2];
    tm.tm_hour = v[3];
    tm.tm_min  = v[4];
    tm.tm_sec  = v[5];
    *t = make_time_from_utc(&tm);
    return true;
}

static bool to_camera(const std::string &w, int *c)
{
    // The place in this list is the mode number that play() hands to game_set_cam, so the order
    // matters.
    static const char *names[] = { "chase", "lazy", "manual", "top-down" };

    for (int i = 0; i < 4; i++)
        if (w == names[i])
        {
            *c = i;
            return true;
        }
    return false;
}

// One "at T ..." line: the input and the update it holds from.
static const char *parse_input(const std::vector<std::string> &w, script_input *in)
{
    float t;

    if (w.size() < 3 || !to_float(w[1], 0.0f, SCRIPT_TIME_MAX / 100.0f, &t))
        return "expected: at SECONDS tilt|rotate|camera|end ...";

    // Rounds to the nearest update: 1.5 seconds gives 135. A time near 0 rounds to 0 and is raised
    // to 1, the first update play() counts.
    in->update = (int) lround(t * SCRIPT_UPS);
    if (in->update < 1)
        in->update = 1;

    if (w[2] == "tilt")
    {
        in->op = SCRIPT_TILT;
        if (w.size() != 5 || !to_float(w[3], -20, 20, &in->a) || !to_float(w[4], -20, 20, &in->b))
            return "expected: at SECONDS tilt FORWARD RIGHT (degrees, -20 to 20)";
    }
    else if (w[2] == "rotate")
    {
        in->op = SCRIPT_ROTATE;
        if (w.size() != 4 || !to_float(w[3], -10, 10, &in->a))
            return "expected: at SECONDS rotate RATE (-10 to 10)";
    }
    else if (w[2] == "camera")
    {
        in->op = SCRIPT_CAMERA;
        if (w.size() != 4 || !to_camera(w[3], &in->mode))
            return "expected: at SECONDS camera chase|lazy|manual|top-down";
    }
    else if (w[2] == "end")
    {
        in->op = SCRIPT_END;
        if (w.size() != 3)
            return "expected: at SECONDS end";
    }
    else
        return "unknown input (tilt, rotate, camera or end)";

    return NULL;
}

// Gives NULL when the line was taken or blank, else a constant message that script_parse prefixes
// with name and line. A setting given twice keeps its last value.
static const char *parse_line(script *s, const std::string &line, int n)
{
    const std::vector<std::string> w = words_of(line);

    if (w.empty())
        return NULL;

    const std::string &k = w[0];

    if (k == "at")
    {
        script_input in;
        const char  *err;

        memset(&in, 0, sizeof (in));
        in.line = n;
        if ((err = parse_input(w, &in)))
            return err;
        // Rounded updates are compared, so equal ones pass and apply in the order written. play()
        // goes through the list front to back, and an early input behind a late one would be held
        // up.
        if (!s->inputs.empty() && in.update < s->inputs.back().update)
            return "inputs must come in the order of their times";
        s->inputs.push_back(in);
        return NULL;
    }

    // The player's name is the rest of the line, blanks inside it kept.
    if (k == "player")
    {
        std::string rest = line.substr(0, line.find('#'));
        // The keyword is the first word, so the name is sought six characters after it: "player
        // Red Ball # x" gives "Red Ball". With nothing after the keyword the name is empty.
        size_t      b    = rest.find_first_not_of(" \t", rest.find("player") + 6);
        size_t      e    = rest.find_last_not_of(" \t");

        s->player = b == std::string::npos ? "" : rest.substr(b, e - b + 1);
        return NULL;
    }

    // The conversions store their value inside the conditions, hence the empty branches. A value
    // out of range makes its condition false and ends in the last else.
    if (w.size() == 2 && k == "level")
        s->level = w[1];
    else if (w.size() == 2 && k == "mode" && (w[1] == "normal" || w[1] == "challenge"))
        s->mode = w[1] == "normal" ? MODE_NORMAL : MODE_CHALLENGE;
    else if (w.size() == 2 && k == "date" && to_date(w[1], &s->date))
        s->date_given = 1;
    else if (w.size() == 2 && k == "goal-open" && to_int(w[1], 0, 1, &s->goal_open))
        ;
    else if (w.size() == 2 && k == "score" && to_int(w[1], 0, 1000000, &s->score))
        ;
    else if (w.size() == 2 && k == "balls" && to_int(w[1], 0, 1000, &s->balls))
        ;
    else if (w.size() == 2 && k == "total" && to_int(w[1], 0, 100000000, &s->total))
        ;
    else if (w.size() == 3 && k == "after" && w[1] == "goal" && to_int(w[2], 0, 900, &s->after_goal))
        ;
    else if (w.size() == 3 && k == "after" && w[1] == "fall-out" && to_int(w[2], 0, 900, &s->after_fall))
        ;
    else if (w.size() == 3 && k == "after" && w[1] == "time-out" && to_int(w[2], 0, 900, &s->after_time))
        ;
    else
        return "unknown or malformed statement";

    return NULL;
}

int script_parse(script *s, const char *text, const char *name, char *err)
{
    std::istringstream in(text);
    std::string line;
    int n = 0;

    s->level.clear();
    s->player     = "Tiltorama";
    s->date       = SCRIPT_DATE;
    s->date_given = 0;
    s->mode       = MODE_NORMAL;
    s->goal_open  = -1;
    s->score      = 0;
    s->balls      = PROGRESS_BALLS;
    s->total      = 0;
    s->after_goal = 90;             // the goal screen records one more second,
    s->after_fall = 180;            // the fall-out screen two,
    s->after_time = 0;              // the time-out screen none
    s->inputs.clear();

    while (std::getline(in, line))
    {
        const char *e;

        n++;
        // getline takes off only the newline; a carriage return left here would end up in the
        // player's name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        if ((e = parse_line(s, line, n)))
        {
            snprintf(err, SCRIPT_ERROR_MAX, "%s:%d: %s", name, n, e);
            return 0;
        }
    }

    if (s->level.empty())
    {
        snprintf(err, SCRIPT_ERROR_MAX, "%s: no level given", name);
        return 0;
    }
    return 1;
}

void script_date_from_env(script *s)
{
    const char *epoch = getenv("SOURCE_DATE_EPOCH");

    if (!s->date_given && epoch && *epoch)
        s->date = (time_t) strtoll(epoch, NULL, 10);
}

void script_set_tilt(float forward, float right)
{
    // As a joystick would give them: the server keeps fractions.
    game_set_x((int) lroundf(-forward * 32767.0f / 20.0f));
    // Full deflection stands for 20 degrees: 10 to the right gives 16383.5, rounded to 16384, and
    // 20 forward gives -32767 on the other axis.
    game_set_z((int) lroundf(right * 32767.0f / 20.0f));
}

void script_start_play(fs_file rec)
{
    game_command eou;

    game_set_fly(0.0f, NULL);
    memset(&eou, 0, sizeof (eou));
    eou.type = CMD_END_OF_UPDATE;
    // No server step runs here, so the end of update is queued by hand, before the client step
    // that is to take it.
    game_proxy_enq(&eou);
    game_client_step(rec);
}

int script_time_taken(int limit)
{
    // With a limit of 6000 and the clock at 4500 the attempt took 1500.
    return limit > 0 ? limit - curr_clock() : curr_clock();
}

static void header_of(const script *s, const level_record *level, replay_record *r)
{
    memset(r, 0, sizeof (*r));
    snprintf(r->player, sizeof (r->player), "%s", s->player.c_str());
    snprintf(r->shot, sizeof (r->shot), "%s", level->shot);
    snprintf(r->file, sizeof (r->file), "%s", level->file);

    r->date       = s->date;
    r->mode       = s->mode;
    r->level_time = level->time;
    r->goal       = level->goal;
    r->goal_open  = s->goal_open < 0 ? level->goal == 0 : s->goal_open;
    r->score      = s->score;
    r->balls      = s->balls;
    r->total_time = s->total;
}

// The ready and set screens fly the camera down to the ball, unrecorded;
// play begins with the view of its start closed by an end of update.
static void fly_in(void)
{
    for (int n = 0; n < SCRIPT_FLY_STEPS; n++)
    {
        // Runs from 1 down to 1/180; the final 0 is set by script_start_play, whose step is the
        // first of these to be recorded.
        game_set_fly(1.0f - (float) n / SCRIPT_FLY_STEPS, NULL);
        game_client_step(NULL);
    }

    script_start_play(demo_file());
}

static void record_update(void)
{
    game_server_step(DT);
    game_client_step(demo_file());
}

// Plays from the start of play to the end of the attempt, as the play
// screen does with the progress logic's goal opening.
static void play(const script *s, const replay_record *r, script_result *res)
{
    size_t next = 0;
    int    camera = CAMERA_CHASE, opened = r->goal_open;
    float  rotate = 0.0f;

    // 60000 hundredths at 90 updates a second make 54000 updates. An attempt still running then
    // leaves the loop with STATUS_NONE.
    for (int n = 1; n <= SCRIPT_TIME_MAX * SCRIPT_UPS / 100; n++)
    {
        // Takes all inputs due by this update; what they set holds until a later input changes it.
        // An end returns before the update is played, so an end at 2 seconds leaves updates at
        // 179.
        for (; next < s->inputs.size() && s->inputs[next].update <= n; next++)
        {
            const script_input &in = s->inputs[next];

            switch (in.op)
            {
            case SCRIPT_TILT:   script_set_tilt(in.a, in.b);                          break;
            case SCRIPT_ROTATE: rotate = in.a;                                        break;
            case SCRIPT_CAMERA: camera = in.mode;                                     break;
            case SCRIPT_END:    res->status = STATUS_NONE;                            return;
            }
        }

        game_set_rot(rotate);
        game_set_cam(camera);
        record_update();
        res->updates = n;

        if ((res->status = curr_status()) != STATUS_NONE)
            return;

        // Opens the goal once, after the update that brought the last coin needed, so it counts
        // from the next update on.
        if (!opened && r->goal > 0 && curr_coins() >= r->goal)
        {
            game_set_goal();
            opened = 1;
        }
    }
}

int script_record(const script *s, const char *name, script_result *res, char *err)
{
    level_record  level;
    replay_record r;
    int           after = 0;

    memset(res, 0, sizeof (*res));

    if (!level_load(s->level.c_str(), &level))
    {
        snprintf(err, SCRIPT_ERROR_MAX, "%s: the level does not load", s->level.c_str());
        return 0;
    }
    header_of(s, &level, &r);

    // The client goes first: loading it empties the command queue.
    game_client_gl(0);
    if (!game_client_init(level.file) || !game_server_init(level.file, level.time, r.goal_open))
    {
        snprintf(err, SCRIPT_ERROR_MAX, "%s: the game cannot play the level", s->level.c_str());
        game_client_free();
        return 0;
    }

    if (!demo_record_init(name, &r))
    {
        snprintf(err, SCRIPT_ERROR_MAX, "%s: the replay cannot be written", name);
        game_client_free();
        game_server_free();
        return 0;
    }
    // This step goes into the replay, before the fly-in whose steps pass no file.
    game_client_step(demo_file());

    fly_in();
    play(s, &r, res);

    // Coins and time are taken before the closing updates, which res->updates does not count
    // either. An abandoned attempt matches no case below and gets none.
    res->coins = curr_coins();
    res->time  = script_time_taken(level.time);
    demo_play_stat(res->status, res->coins, res->time);

    switch (res->status)
    {
    case STATUS_GOAL:     after = s->after_goal; break;
    case STATUS_FALL_OUT: after = s->after_fall; break;
    case STATUS_TIME_OUT: after = s->after_time; break;
    }
    for (int n = 0; n < after; n++)
        record_update();

    const int written = demo_play_stop();

    game_client_free();
    game_server_free();

    if (!written)
        snprintf(err, SCRIPT_ERROR_MAX, "%.200s: the replay was not written", name);
    return written;
}

int script_record_file(const script *s, const char *out, script_result *res, char *err)
{
    namespace fsys = std::filesystem;

    std::error_code ec;
    fsys::path target  = fsys::absolute(out, ec);
    // The scratch directory lies beside the target, so that the rename stays within one file
    // system.
    fsys::path scratch = target.parent_path() / (".replay-" + target.filename().string());

    // Leftovers of an earlier run must go first: create_directories returns false for a directory
    // that already exists.
    fsys::remove_all(scratch, ec);
    if (!fsys::create_directories(scratch, ec) || !fs_set_write_dir(scratch.c_str()))
    {
        snprintf(err, SCRIPT_ERROR_MAX, "%s: cannot write there", out);
        return 0;
    }

    int ok = script_record(s, "replay", res, err);

    if (ok)
    {
        fsys::rename(scratch / DEMO_DIR / ("replay" DEMO_EXT), target, ec);
        if (ec)
        {
            snprintf(err, SCRIPT_ERROR_MAX, "%s: %s", out, ec.message().c_str());
            ok = 0;
        }
    }

    // Reached after success and failure alike, so neither leaves the scratch directory's contents
    // behind on purpose.
    fsys::remove_all(scratch, ec);
    return ok;
}
