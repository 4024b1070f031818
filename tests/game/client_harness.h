#ifndef CLIENT_HARNESS_H
#define CLIENT_HARNESS_H

// Holds the game client's state against the server's and against another
// run: what the client shows of an attempt, reduced to one plain record
// that can be compared field by field, and single commands made by hand.

#include <math.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/cmd.h"
#include "core/solid.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"

// The part of the state that the server and the client both hold.
struct client_snap
{
    std::vector<float> balls;       // per ball: p, e[0], e[1], E[0], E[1], r
    std::vector<float> bodies_t;
    std::vector<int>   bodies_pi;
    std::vector<int>   swch;        // per switch: f, e
    std::vector<int>   paths_f;
    std::vector<sol_item> items;
    float timer;
    int   coins;
    int   status;
    int   goal_e;
    tilt_record tilt;
};

static inline void snap_level(client_snap &s, const sol_file *fp)
{
    for (int i = 0; i < fp->uc; i++)
    {
        const sol_ball *up = fp->uv + i;
        const float *rows[5] = { up->p, up->e[0], up->e[1], up->E[0], up->E[1] };

        for (const float *r : rows)
            s.balls.insert(s.balls.end(), r, r + 3);
        s.balls.push_back(up->r);
    }
    for (int i = 0; i < fp->bc; i++)
    {
        s.bodies_t.push_back(fp->bv[i].t);
        s.bodies_pi.push_back(fp->bv[i].pi);
    }
    for (int i = 0; i < fp->xc; i++)
    {
        s.swch.push_back(fp->xv[i].f);
        s.swch.push_back(fp->xv[i].e);
    }
    for (int i = 0; i < fp->pc; i++)
        s.paths_f.push_back(fp->pv[i].f);

    s.items.assign(fp->hv, fp->hv + fp->hc);
}

static inline client_snap snap_client(void)
{
    const client_record *c = game_client_get();
    client_snap s;

    snap_level(s, game_client_file());
    s.timer  = c->timer;
    s.coins  = c->coins;
    s.status = c->status;
    s.goal_e = c->goal_e;
    s.tilt   = c->tilt;
    return s;
}

static inline client_snap snap_server(void)
{
    client_snap s;

    snap_level(s, game_server_file());
    s.timer  = game_server_clock();
    s.coins  = game_server_coins();
    s.status = game_server_status();
    s.goal_e = game_server_goal();
    s.tilt   = *game_server_tilt();
    return s;
}

// Bit for bit: a NaN equals itself, and 0 and -0 differ.
static inline bool same_bits(const void *a, const void *b, size_t n)
{
    return memcmp(a, b, n) == 0;
}

template <class T>
static inline bool same_vec(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() && (a.empty() || same_bits(a.data(), b.data(), a.size() * sizeof (T)));
}

// Empty when the two states are the same, else the names of the fields
// that differ.
static inline std::string snap_diff(const client_snap &a, const client_snap &b)
{
    std::ostringstream out;

    if (!same_vec(a.balls, b.balls))         out << " balls";
    if (!same_vec(a.bodies_t, b.bodies_t))   out << " body-times";
    if (!same_vec(a.bodies_pi, b.bodies_pi)) out << " body-paths";
    if (!same_vec(a.swch, b.swch))           out << " switches";
    if (!same_vec(a.paths_f, b.paths_f))     out << " path-flags";
    if (!same_vec(a.items, b.items))         out << " items";
    if (!same_bits(&a.timer, &b.timer, sizeof (float))) out << " clock";
    if (a.coins != b.coins)                  out << " coins";
    if (a.status != b.status)                out << " status";
    if (a.goal_e != b.goal_e)                out << " goal";
    if (!same_bits(&a.tilt, &b.tilt, sizeof (tilt_record))) out << " tilt";

    return out.str();
}

// One command made by hand and queued.
static inline void queue_cmd(int type, std::vector<cmd_word> w = {})
{
    game_command cmd;

    memset(&cmd, 0, sizeof (cmd));
    cmd.type = type;
    for (size_t k = 0; k < w.size() && k < CMD_WORDS; k++)
        cmd.w[k] = w[k];
    game_proxy_enq(&cmd);
}

static inline cmd_word wi(int i)
{
    cmd_word w;
    w.i = i;
    return w;
}

static inline cmd_word wf(float f)
{
    cmd_word w;
    w.f = f;
    return w;
}

static inline cmd_word ws(const char *s)
{
    cmd_word w;
    w.s = s ? strdup(s) : nullptr;
    return w;
}

#endif
