#include "pilot.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/solid.h"
#include "core/solid_phys.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_server.h"

#define DT         (1.0f / 90.0f)   // seconds of one server update
#define G          9.8f             // units per second squared
#define TILT_MAX   20.0f            // degrees
#define TILT_EASE  (DT / 0.05f)     // part of the gap the server's tilt closes per update

#define PULL_MAX   6.0f             // units per second squared asked of the floor at most
#define BRAKE      2.0f             // units per second squared planned for stopping
#define GAIN_V     5.0f             // per second: how fast a velocity error is closed
#define GAIN_SIDE  2.5f             // per second: how fast the ball returns to its line
#define REST_SPEED 0.12f            // units per second that count as at rest
#define TELEPORT   0.5f             // units in one update that only a jump moves

#define RAD (3.14159265f / 180.0f)

// Where a point is measured from: the world, or a moving body whose offset
// is added to it.
struct pilot_point
{
    int   body;                     // -1: the world
    float p[3];
};

// Module state, reset whole by pilot_play.
static struct
{
    const route *r;
    std::vector<int> step_body;     // per step: the body its point moves with, -1 none

    const sol_file *fp;             // the client's level, kept in step by the commands
    std::vector<float> off;         // per body: offset now (3 floats each)
    std::vector<float> off_v;       // per body: velocity of the offset

    // What the client shows.
    float p[3];                     // ball centre
    float v[3];                     // ball velocity, from the last two centres
    int   have_p;                   // 1 once a centre was told
    int   moved;                    // 1 when the last update carried the ball away (a jump)
    float e0[3], e2[3];             // view basis: right and backward
    float rx, rz;                   // the tilt the server has reached, degrees
    int   coins;
    int   status;
    int   jumping;                  // 1 during a jump
    int   jump_began;               // 1 when a jump began in the last update

    // The level and the game's part.
    int   goal;                     // coins the goal needs
    int   goal_left;                // coins still needed before the goal opens
    int   limit;                    // hundredths, 0: none

    // Following the route.
    int   k;                        // step being followed
    int   started;                  // 1 once the step has taken its start
    int   away;                     // await: 1 once the body was seen away from the place
    int   ticks;                    // updates spent on the step
    int   play_ticks;               // updates of play so far
    pilot_point a;                  // start of the line of a go or stop step
    pilot_point last;               // where the last go or stop step led
    int   last_valid;               // 0 until a go or stop step ended, or after a tilt
    pilot_point hold;               // where a waiting step keeps the ball
    int   camera;                   // CAMERA_* mode chosen
    float rot;                      // rotation input, -10 to 10

    // The inputs written down as a replay script, when one is asked for.
    script *out;
    float  out_tilt[2];             // the tilt last written down
    float  out_rot;
    int    out_cam;
    int    out_any;                 // 0 until the first input is written down
} P;

static float dot2(const float *a, const float *b)
{
    return a[0] * b[0] + a[2] * b[2];
}

static float len2(const float *a)
{
    return sqrtf(dot2(a, a));
}

static float clampf(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// The tilt angles for a horizontal pull, before any limit: the pull along
// the view's forward axis comes from the angle about its right axis, and
// the pull to the right from the angle about its backward axis, which acts
// on gravity already turned by the first.
static void tilt_angles(const float a[3], const float fwd[3], const float right[3],
                        float *rx, float *rz)
{
    const float af = dot2(a, fwd);
    const float ar = dot2(a, right);

    *rx = asinf(clampf(af / G, -1.0f, 1.0f)) / RAD;
    *rz = asinf(clampf(ar / (G * cosf(*rx * RAD)), -1.0f, 1.0f)) / RAD;
}

void pilot_tilt_for(const float a[3], const float e0[3], const float e2[3],
                    float *rx, float *rz)
{
    float fwd[3]   = { -e2[0], 0.0f, -e2[2] };
    float right[3] = {  e0[0], 0.0f,  e0[2] };
    const float nf = len2(fwd), nr = len2(right);

    *rx = *rz = 0.0f;

    if (!(nf > 0.0f) || !(nr > 0.0f))
        return;

    for (int i = 0; i < 3; i += 2)
    {
        fwd[i]   /= nf;
        right[i] /= nr;
    }

    tilt_angles(a, fwd, right, rx, rz);

    if (fabsf(*rx) <= TILT_MAX && fabsf(*rz) <= TILT_MAX)
        return;

    // Too strong: the largest share of the pull that both angles can give.
    float lo = 0.0f, hi = 1.0f;

    for (int i = 0; i < 24; i++)
    {
        const float m = 0.5f * (lo + hi);
        const float b[3] = { a[0] * m, 0.0f, a[2] * m };

        tilt_angles(b, fwd, right, rx, rz);

        if (fabsf(*rx) <= TILT_MAX && fabsf(*rz) <= TILT_MAX)
            lo = m;
        else
            hi = m;
    }

    const float b[3] = { a[0] * lo, 0.0f, a[2] * lo };
    tilt_angles(b, fwd, right, rx, rz);
}

int pilot_finished(const pilot_result *res)
{
    if (res->end == ROUTE_END_TIME_OUT)
        return res->status == STATUS_TIME_OUT && res->line == 0;

    return res->status == STATUS_GOAL && res->coins >= res->goal &&
           (res->limit == 0 || res->time <= res->limit);
}

// Where the per-update trace goes, null for none; kept between plays.
static FILE *trace_fp;

void pilot_trace(FILE *fp)
{
    trace_fp = fp;
}

// The client's level and its moving bodies.

static int dict_int(const sol_file *fp, const char *key)
{
    const char *v = sol_dict_get(fp, key);

    return v ? atoi(v) : 0;
}

// The moving body one of whose solids holds the point o where the source
// places it (at offset 0), or -1.
static int body_at(const float o[3])
{
    const sol_file *fp = P.fp;

    for (int b = 0; b < fp->bc; b++)
    {
        const sol_body *bp = fp->bv + b;

        if (bp->pi < 0)
            continue;

        for (int l = bp->l0; l < bp->l0 + bp->lc; l++)
        {
            const sol_lump *lp = fp->lv + l;
            int inside = 1;

            for (int s = 0; s < lp->sc && inside; s++)
            {
                const sol_side *sp = fp->sv + fp->iv[lp->s0 + s];
                const float d = sp->n[0] * o[0] + sp->n[1] * o[1] + sp->n[2] * o[2];

                if (d > sp->d + 0.01f)
                    inside = 0;
            }
            if (inside)
                return b;
        }
    }
    return -1;
}

static void bodies_update(int first)
{
    const sol_file *fp = P.fp;

    for (int b = 0; b < fp->bc; b++)
    {
        float o[3];

        sol_body_p(o, fp, fp->bv + b);

        for (int i = 0; i < 3; i++)
        {
            P.off_v[b * 3 + i] = first ? 0.0f : (o[i] - P.off[b * 3 + i]) / DT;
            P.off[b * 3 + i]   = o[i];
        }
    }
}

// A world point in the frame of a body.
static void to_frame(float out[3], int body, const float w[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = w[i] - (body >= 0 ? P.off[body * 3 + i] : 0.0f);
}

// The ball's velocity in the frame of a body.
static void velocity_in(float out[3], int body)
{
    for (int i = 0; i < 3; i++)
        out[i] = P.v[i] - (body >= 0 ? P.off_v[body * 3 + i] : 0.0f);
}

// Reading what the client holds after an update.

static void observe(void)
{
    const client_record *c = game_client_get();
    const sol_file *fp = &c->file;

    P.fp = fp;

    if (c->curr_ball >= 0 && c->curr_ball < fp->uc)
    {
        const float *q = fp->uv[c->curr_ball].p;
        float d[3];

        for (int i = 0; i < 3; i++)
            d[i] = q[i] - P.p[i];

        if (P.have_p && sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > TELEPORT)
            P.moved = 1;
        else if (P.have_p)
            for (int i = 0; i < 3; i++)
                P.v[i] = d[i] / DT;

        memcpy(P.p, q, sizeof (P.p));
        P.have_p = 1;
    }

    memcpy(P.e0, c->view_e[0], sizeof (P.e0));
    memcpy(P.e2, c->view_e[2], sizeof (P.e2));
    P.rx         = c->tilt.rx;
    P.rz         = c->tilt.rz;
    P.jump_began = c->jump_b && !P.jumping;
    P.jumping    = c->jump_b;
    P.coins      = curr_coins();
    P.status     = curr_status();
}

// Steering.

// The pull that takes the ball along the line from a to b, both in the
// frame of b's body: at most `speed` along it, back onto it from the side,
// and, when it is to stop at b, slowing down in time.
static void steer(float acc[3], const pilot_point *a, const pilot_point *b, float speed, int stop)
{
    float p[3], v[3], d[3], t[3], rel[3], want[3];
    const int body = b->body;

    to_frame(p, body, P.p);
    velocity_in(v, body);

    for (int i = 0; i < 3; i++)
        d[i] = b->p[i] - a->p[i];
    d[1] = 0.0f;

    const float L = len2(d);

    if (L < 1e-3f)
    {
        // No line: straight for the point.
        for (int i = 0; i < 3; i++)
            rel[i] = b->p[i] - p[i];
        rel[1] = 0.0f;

        const float r = len2(rel);
        const float s = fminf(speed, sqrtf(2.0f * BRAKE * r));

        for (int i = 0; i < 3; i++)
            want[i] = r > 1e-4f ? rel[i] / r * s : 0.0f;
    }
    else
    {
        for (int i = 0; i < 3; i++)
        {
            t[i]   = d[i] / L;
            rel[i] = p[i] - a->p[i];
        }
        t[1] = rel[1] = 0.0f;

        const float s    = dot2(rel, t);
        const float left = L - s;
        float along = speed;

        if (stop)
            along = copysignf(fminf(speed, sqrtf(2.0f * BRAKE * fabsf(left))), left);

        for (int i = 0; i < 3; i++)
        {
            const float side = rel[i] - t[i] * s;
            want[i] = t[i] * along - side * GAIN_SIDE;
        }
        want[1] = 0.0f;
    }

    for (int i = 0; i < 3; i++)
        acc[i] = (want[i] - v[i]) * GAIN_V;
    acc[1] = 0.0f;

    const float n = len2(acc);

    if (n > PULL_MAX)
        for (int i = 0; i < 3; i++)
            acc[i] *= PULL_MAX / n;
}

static float distance_to(const pilot_point *b)
{
    float p[3], d[3];

    to_frame(p, b->body, P.p);
    for (int i = 0; i < 3; i++)
        d[i] = b->p[i] - p[i];
    d[1] = 0.0f;
    return len2(d);
}

// 1 once the ball has passed b on the line from a, or come near it.
static int passed(const pilot_point *a, const pilot_point *b, float near)
{
    float p[3], d[3], rel[3];

    if (distance_to(b) < near)
        return 1;

    to_frame(p, b->body, P.p);
    for (int i = 0; i < 3; i++)
    {
        d[i]   = b->p[i] - a->p[i];
        rel[i] = p[i] - a->p[i];
    }
    return len2(d) > 1e-3f && dot2(rel, d) >= dot2(d, d);
}

static float speed_in(int body)
{
    float v[3];

    velocity_in(v, body);
    return len2(v);
}

// The point where the ball is now, in the frame of a body.
static pilot_point here(int body)
{
    pilot_point q;

    q.body = body;
    to_frame(q.p, body, P.p);
    return q;
}

// Keeps the ball where a waiting step holds it.
static void hold(float acc[3])
{
    if (!P.started)
    {
        P.hold    = P.last_valid ? P.last : here(-1);
        P.started = 1;
    }
    steer(acc, &P.hold, &P.hold, 3.0f, 1);
}

// Follows the route for one update: the pull wanted of the floor in acc,
// or a fixed tilt in tilt (then raw is 1).
static void follow(float acc[3], float tilt[2], int *raw)
{
    const route *r = P.r;

    acc[0] = acc[1] = acc[2] = 0.0f;
    *raw = 0;
    P.rot = 0.0f;

    if (P.moved)
    {
        // After a jump a line starts again from where the ball landed.
        P.moved = 0;
        if (P.started && P.k < (int) r->steps.size() &&
            (r->steps[P.k].kind == ROUTE_GO || r->steps[P.k].kind == ROUTE_STOP))
            P.a = here(P.a.body);
    }

    while (P.k < (int) r->steps.size())
    {
        const route_step *s = &r->steps[P.k];
        int done = 0;

        switch (s->kind)
        {
        case ROUTE_CAMERA:
            P.camera = s->camera;
            done = 1;
            break;

        case ROUTE_GO:
        case ROUTE_STOP:
        {
            pilot_point b;

            b.body = P.step_body[P.k];
            memcpy(b.p, s->p, sizeof (b.p));

            if (!P.started)
            {
                P.a = (P.last_valid && P.last.body == b.body) ? P.last : here(b.body);
                P.started = 1;
            }

            if (s->kind == ROUTE_GO)
                done = passed(&P.a, &b, s->near);
            else
                done = distance_to(&b) < s->near && speed_in(b.body) < REST_SPEED;

            if (done)
            {
                P.last = b;
                P.last_valid = 1;
            }
            else
                steer(acc, &P.a, &b, s->speed, s->kind == ROUTE_STOP);
            break;
        }
        case ROUTE_WAIT:
            hold(acc);
            done = P.ticks >= (int) lroundf(s->t / DT);
            break;

        case ROUTE_UNTIL:
            hold(acc);
            done = (float) P.play_ticks * DT >= s->t;
            break;

        case ROUTE_AWAIT:
        {
            hold(acc);

            const int body = P.step_body[P.k];
            float d[3];

            for (int i = 0; i < 3; i++)
                d[i] = s->p[i] + P.off[body * 3 + i] - s->q[i];

            // The body must arrive: it counts only once it has been away.
            if (sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < s->near)
                done = P.away;
            else
                P.away = 1;
            break;
        }
        case ROUTE_TILT:
            tilt[0] = s->tilt[0];
            tilt[1] = s->tilt[1];
            *raw = 1;
            P.last_valid = 0;
            done = P.ticks >= (int) lroundf(s->t / DT);
            break;

        case ROUTE_TURN:
        {
            hold(acc);

            const int n = (int) lroundf(fabsf(s->turn) / (s->rate * 90.0f * DT));

            if (P.ticks < n)
                P.rot = copysignf(s->rate, s->turn);
            else
                done = 1;
            break;
        }
        case ROUTE_HEADING:
        {
            hold(acc);

            // The heading of the view, degrees: the rotation input turns
            // it by rate x 90 degrees a second, the shorter way round.
            const float h    = atan2f(P.e2[0], P.e2[2]) / RAD;
            const float left = remainderf(s->turn - h, 360.0f);
            const float step = s->rate * 90.0f * DT;

            if (fabsf(left) > step * 0.5f)
                P.rot = copysignf(fminf(s->rate, fabsf(left) / (90.0f * DT)), left);
            else
                done = 1;
            break;
        }
        }

        if (!done)
        {
            P.ticks++;
            return;
        }

        // Steps that are done at once hand this update to the next.
        P.k++;
        P.started = 0;
        P.away = 0;
        P.ticks = 0;
        acc[0] = acc[1] = acc[2] = 0.0f;
        *raw = 0;
    }

    // The route is done: stay where it ended.
    hold(acc);
}

// Adds to the script what changed in the input of the coming update of
// play, as a script gives it: the floor tilt the same way the play screen
// sets it from the stick, so that playing the script repeats the attempt.
static void write_down(float X, float Z)
{
    script *s = P.out;
    script_input in;

    if (!s)
        return;

    memset(&in, 0, sizeof (in));
    in.update = P.play_ticks + 1;

    if (!P.out_any || X != P.out_tilt[0] || Z != P.out_tilt[1])
    {
        in.op = SCRIPT_TILT;
        in.a  = X;
        in.b  = Z;
        s->inputs.push_back(in);
        P.out_tilt[0] = X;
        P.out_tilt[1] = Z;
    }
    if (P.rot != P.out_rot)
    {
        in.op = SCRIPT_ROTATE;
        in.a  = P.rot;
        in.b  = 0.0f;
        s->inputs.push_back(in);
        P.out_rot = P.rot;
    }
    if (P.camera != P.out_cam)
    {
        in.op   = SCRIPT_CAMERA;
        in.mode = P.camera;
        s->inputs.push_back(in);
        P.out_cam = P.camera;
    }
    P.out_any = 1;
}

// Sets the server's input for the next update.
static void control(void)
{
    float acc[3], tilt[2] = { 0.0f, 0.0f };
    int   raw;

    const route *r = P.r;

    if (P.jump_began && P.k < (int) r->steps.size() &&
        (r->steps[P.k].kind == ROUTE_GO || r->steps[P.k].kind == ROUTE_STOP))
    {
        // The step led into the jump pad: the jump ends it, and the next
        // step starts from where the ball lands.
        P.k++;
        P.started = 0;
        P.ticks = 0;
        P.last_valid = 0;
    }
    P.jump_began = 0;

    // Nothing steers during a jump, and the route waits: the floor is
    // let go until the ball has landed.
    if (P.jumping)
    {
        acc[0] = acc[1] = acc[2] = 0.0f;
        raw = 1;
        P.rot = 0.0f;
    }
    else
        follow(acc, tilt, &raw);
    if (!raw)
        pilot_tilt_for(acc, P.e0, P.e2, &tilt[0], &tilt[1]);

    // Ask for more than the angle wanted, so that the server's easing
    // reaches it in one update.
    const float X = clampf(P.rx + (tilt[0] - P.rx) / TILT_EASE, -TILT_MAX, TILT_MAX);
    const float Z = clampf(P.rz + (tilt[1] - P.rz) / TILT_EASE, -TILT_MAX, TILT_MAX);

    if (trace_fp)
        fprintf(trace_fp, "%6.2f step %2d line %3d  p %7.2f %6.2f %7.2f  v %6.2f %6.2f %6.2f  "
                "tilt %6.2f %6.2f  in %6.2f %6.2f\n",
                (float) P.play_ticks * DT, P.k,
                P.k < (int) P.r->steps.size() ? P.r->steps[P.k].line : 0,
                P.p[0], P.p[1], P.p[2], P.v[0], P.v[1], P.v[2], P.rx, P.rz, X, Z);

    script_set_tilt(X, Z);
    game_set_rot(P.rot);
    game_set_cam(P.camera);

    write_down(X, Z);
}

__attribute__((format(printf, 2, 3)))
static int fail(char *err, const char *fmt, ...)
{
    va_list ap;

    va_start(ap, fmt);
    vsnprintf(err, PILOT_ERROR_MAX, fmt, ap);
    va_end(ap);
    return 0;
}

static void reset(const route *r)
{
    P.r  = r;
    P.fp = nullptr;
    P.step_body.assign(r->steps.size(), -1);
    P.off.clear();
    P.off_v.clear();

    memset(P.p, 0, sizeof (P.p));
    memset(P.v, 0, sizeof (P.v));
    P.have_p = P.moved = 0;
    P.e0[0] = 1.0f; P.e0[1] = 0.0f; P.e0[2] = 0.0f;
    P.e2[0] = 0.0f; P.e2[1] = 0.0f; P.e2[2] = 1.0f;
    P.rx = P.rz = 0.0f;
    P.coins = 0;
    P.status = STATUS_NONE;
    P.jumping = P.jump_began = 0;
    P.goal = P.goal_left = P.limit = 0;
    P.k = P.started = P.away = P.ticks = P.play_ticks = 0;
    P.last_valid = 0;
    P.camera = CAMERA_CHASE;
    P.rot = 0.0f;

    P.out     = nullptr;
    P.out_rot = 0.0f;
    P.out_cam = CAMERA_CHASE;
    P.out_any = 0;
}

// Names each step's body, so that a route that names none fails before play.
static int find_bodies(const char *path, char *err)
{
    for (size_t k = 0; k < P.r->steps.size(); k++)
    {
        const route_step *s = &P.r->steps[k];

        if ((s->kind == ROUTE_GO || s->kind == ROUTE_STOP) && s->on)
        {
            if ((P.step_body[k] = body_at(s->o)) < 0)
                return fail(err, "%s: route line %d: no moving body holds the point of on=", path, s->line);
        }
        if (s->kind == ROUTE_AWAIT && (P.step_body[k] = body_at(s->p)) < 0)
            return fail(err, "%s: route line %d: no moving body holds the point", path, s->line);
    }
    return 1;
}

// One update of play: the input, the server's tick, the client's share.
static void update(void)
{
    control();
    game_server_step(DT);
    game_client_step(nullptr);
    observe();
    bodies_update(0);
}

int pilot_play(const route *r, const char *path, pilot_result *res, script *out, char *err)
{
    memset(res, 0, sizeof (*res));
    reset(r);

    if (out)
    {
        out->level = path;
        out->inputs.clear();
    }

    // The client holds the level as the game shows it, without a window;
    // loading it empties the queue, so it goes first.
    game_client_gl(0);

    if (!game_client_init(path))
        return fail(err, "%s: the level cannot be loaded", path);

    P.fp = game_client_file();
    P.off.assign(P.fp->bc * 3, 0.0f);
    P.off_v.assign(P.fp->bc * 3, 0.0f);
    P.goal  = P.goal_left = dict_int(P.fp, "goal");
    P.limit = dict_int(P.fp, "time");

    if (!find_bodies(path, err))
    {
        game_client_free();
        return 0;
    }

    // A new player's first attempt: the goal is open only when it needs
    // no coins.
    if (!game_server_init(path, P.limit, P.goal == 0))
    {
        game_client_free();
        return fail(err, "%s: the game server cannot load the level", path);
    }
    game_client_step(nullptr);
    observe();
    bodies_update(1);

    // The start of play: the view behind the ball, closed by an update end.
    script_start_play(nullptr);
    observe();
    P.out = out;

    const int max_ticks = (P.limit > 0 ? P.limit : PILOT_UNTIMED_MAX) * 90 / 100 + 90;

    while (P.status == STATUS_NONE && P.play_ticks < max_ticks)
    {
        update();
        P.play_ticks++;

        // As the play screen does after each update: the goal opens once
        // the coins it needs are taken.
        if (P.status == STATUS_NONE && P.goal_left > 0)
        {
            P.goal_left = P.goal - P.coins;

            if (P.goal_left <= 0)
            {
                P.goal_left = 0;
                game_set_goal();
            }
        }
    }

    res->status = P.status;
    res->coins  = P.coins;
    res->goal   = P.goal;
    res->limit  = P.limit;
    res->time   = script_time_taken(P.limit);
    res->updates = P.play_ticks;
    res->step   = P.k;
    res->line   = P.k < (int) r->steps.size() ? r->steps[P.k].line : 0;
    memcpy(res->p, P.p, sizeof (res->p));
    res->end    = r->end;

    game_client_free();
    return 1;
}
