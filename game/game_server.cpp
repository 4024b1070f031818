#include <limits.h>
#include <math.h>
#include <string.h>

#include "core/binary.h"
#include "core/cmd.h"
#include "core/common.h"
#include "core/config.h"
#include "core/solid_phys.h"
#include "core/vec3.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"

#define TILT_MAX   20.0f            // degrees at full input scale
#define ROT_MAX    10.0f            // rotation rate at full input scale
#define INPUT_MAX  32767

#define MOUSE_SENSE_DEFAULT 300
#define ITEM_RADIUS 0.15f           // the reach of an item in the pick-up test
#define GROW_TIME   0.5f            // seconds a size change lasts

// Everything the server knows, in one record that game_server_init resets
// whole (after freeing the level it held).
struct server_record
{
    int      server_state;          // 1 while a level is loaded
    sol_file file;                  // physics copy, no GL objects

    float timer;                    // the clock, seconds
    int   timer_down;               // 1 when the level has a limit and the clock counts down
    int   coins;                    // coins collected
    int   status;                   // STATUS_* of the attempt

    input_record input_current;
    tilt_record  tilt;

    int goal_e;                     // 1 when the goal is open

    int   jump_e;                   // 1 while a jump may start
    int   jump_b;                   // 1 during a jump
    float jump_dt;                  // seconds since the jump started
    float jump_p[3];                // where the jump takes the ball
    float jump_w[3];                // where the jump takes the camera

    int   got_orig;                 // 1 once the normal radius is known
    float grow_orig;                // the ball's normal radius
    int   grow_state;               // -1 small, 0 normal, 1 big
    int   grow;                     // 1 while a size change runs
    float grow_t;                   // seconds into it
    float grow_strt;                // radius at its start
    float grow_goal;                // radius it moves to

    float view_dp;                  // camera height above the ball
    float view_dc;                  // target height above the ball
    float view_dz;                  // camera distance behind the ball
    float view_k;                   // distance factor
    float view_a;                   // camera heading, degrees
    float view_c[3];                // target
    float view_p[3];                // position
    float view_e[3][3];             // basis: right, up, from target towards camera
    float view_v[3];                // the ball's horizontal velocity, negated
    int   view_prev;                // camera mode of the previous tick

    // Every sender fills this one record; words a command does not use
    // keep what the previous command left there.
    game_command cmd;
};

static server_record srv;

// A vector that cannot be normalised (zero, or so small that its length
// underflows) leaves v alone and gives 0, so that no NaN reaches the camera,
// the tilt axes or gravity.
static int v_nrm_safe(float *v, const float *w)
{
    const float d = (float) sqrt((double) (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));

    if (!(d > 0.0f) || !isfinite(d))
        return 0;

    v[0] = w[0] / d;
    v[1] = w[1] / d;
    v[2] = w[2] / d;
    return 1;
}

// Makes the upright basis e (e[1] = (0, 1, 0)) look along d: e[0] = e[1] x d,
// e[2] = e[0] x e[1], both normalised. A d that is zero or vertical gives no
// heading, and e keeps the one it had.
static void view_orient(float e[3][3], const float d[3])
{
    float x[3], z[3];

    v_crs(x, e[1], d);
    v_crs(z, x, e[1]);

    if (v_nrm_safe(x, x) && v_nrm_safe(z, z))
    {
        memcpy(e[0], x, sizeof (x));
        memcpy(e[2], z, sizeof (z));
    }
}

static void v_set(float *v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

static void v_cpy(float *v, const float *w)
{
    v[0] = w[0];
    v[1] = w[1];
    v[2] = w[2];
}

static void cmd_floats(int type, const float *v, int n)
{
    srv.cmd.type = type;
    for (int i = 0; i < n; i++)
        srv.cmd.w[i].f = v[i];
    game_proxy_enq(&srv.cmd);
}

static void cmd_float(int type, float f)
{
    srv.cmd.type   = type;
    srv.cmd.w[0].f = f;
    game_proxy_enq(&srv.cmd);
}

static void cmd_int(int type, int i)
{
    srv.cmd.type   = type;
    srv.cmd.w[0].i = i;
    game_proxy_enq(&srv.cmd);
}

static void cmd_none(int type)
{
    srv.cmd.type = type;
    game_proxy_enq(&srv.cmd);
}

static void cmd_basis(int type, const float *e0, const float *e1)
{
    srv.cmd.type   = type;
    srv.cmd.w[0].f = e0[0];
    srv.cmd.w[1].f = e0[1];
    srv.cmd.w[2].f = e0[2];
    srv.cmd.w[3].f = e1[0];
    srv.cmd.w[4].f = e1[1];
    srv.cmd.w[5].f = e1[2];
    game_proxy_enq(&srv.cmd);
}

void game_cmd_updview(void)
{
    cmd_floats(CMD_VIEW_POSITION, srv.view_p, 3);
    cmd_floats(CMD_VIEW_CENTER,   srv.view_c, 3);
    cmd_basis (CMD_VIEW_BASIS,    srv.view_e[0], srv.view_e[1]);
}

void game_cmd_updball(void)
{
    const sol_ball *up = srv.file.uv;

    cmd_floats(CMD_BALL_POSITION,   up->p, 3);
    cmd_basis (CMD_BALL_BASIS,      up->e[0], up->e[1]);
    cmd_basis (CMD_BALL_PEND_BASIS, up->E[0], up->E[1]);
}

void game_cmd_sound(const char *name, float volume)
{
    srv.cmd.type   = CMD_SOUND;
    srv.cmd.w[0].s = dupe_string(name);
    srv.cmd.w[1].f = volume;
    game_proxy_enq(&srv.cmd);
}

static void game_cmd_map(const char *path, int major, int minor)
{
    srv.cmd.type   = CMD_MAP;
    srv.cmd.w[0].s = dupe_string(path);
    srv.cmd.w[1].i = major;
    srv.cmd.w[2].i = minor;
    game_proxy_enq(&srv.cmd);
}

static void game_cmd_tilt(void)
{
    srv.cmd.type   = CMD_TILT_AXES;
    srv.cmd.w[0].f = srv.tilt.x[0];
    srv.cmd.w[1].f = srv.tilt.x[1];
    srv.cmd.w[2].f = srv.tilt.x[2];
    srv.cmd.w[3].f = srv.tilt.z[0];
    srv.cmd.w[4].f = srv.tilt.z[1];
    srv.cmd.w[5].f = srv.tilt.z[2];
    game_proxy_enq(&srv.cmd);

    srv.cmd.type   = CMD_TILT_ANGLES;
    srv.cmd.w[0].f = srv.tilt.rx;
    srv.cmd.w[1].f = srv.tilt.rz;
    game_proxy_enq(&srv.cmd);
}

static void game_cmd_items(void)
{
    cmd_none(CMD_CLEAR_ITEMS);

    for (int i = 0; i < srv.file.hc; i++)
    {
        const sol_item *hp = srv.file.hv + i;

        srv.cmd.type   = CMD_MAKE_ITEM;
        srv.cmd.w[0].f = hp->p[0];
        srv.cmd.w[1].f = hp->p[1];
        srv.cmd.w[2].f = hp->p[2];
        srv.cmd.w[3].i = hp->t;
        srv.cmd.w[4].i = hp->n;
        game_proxy_enq(&srv.cmd);
    }
}

void view_init(void)
{
    srv.view_dp = (float) config_get_d(CONFIG_VIEW_DP) / 100.0f;
    srv.view_dc = (float) config_get_d(CONFIG_VIEW_DC) / 100.0f;
    srv.view_dz = (float) config_get_d(CONFIG_VIEW_DZ) / 100.0f;
    srv.view_k  = 1.0f;
    srv.view_a  = 0.0f;

    v_set(srv.view_c, 0.0f, srv.view_dc, 0.0f);
    v_set(srv.view_p, 0.0f, srv.view_dp, srv.view_dz);

    v_set(srv.view_e[0], 1.0f, 0.0f, 0.0f);
    v_set(srv.view_e[1], 0.0f, 1.0f, 0.0f);
    v_set(srv.view_e[2], 0.0f, 0.0f, 1.0f);
}

void game_server_free(void)
{
    if (srv.server_state)
    {
        sol_free(&srv.file);
        srv.server_state = 0;
    }
}

int game_server_init(const char *path, int time, int goal_open)
{
    int major, minor;

    game_server_free();
    srv = server_record();

    srv.timer_down = (time > 0);
    srv.status     = STATUS_NONE;
    srv.coins      = 0;
    srv.timer      = (float) time / 100.0f;

    if (!sol_load_only_file(&srv.file, path))
        return 0;

    // Every tick reads ball 0 and the fall-out height of vertex 0.
    if (srv.file.uc < 1 || srv.file.vc < 1)
    {
        sol_free(&srv.file);
        return 0;
    }

    srv.server_state = 1;
    game_level_version(&srv.file, &major, &minor);

    memset(&srv.input_current, 0, sizeof (srv.input_current));
    game_tilt_init(&srv.tilt);
    srv.goal_e = goal_open ? 1 : 0;
    srv.jump_e = 1;
    srv.jump_b = 0;
    view_init();
    srv.grow     = 0;
    srv.got_orig = 0;

    game_cmd_map(path, major, minor);
    cmd_int(CMD_UPDATES_PER_SECOND, SERVER_UPS);
    cmd_float(CMD_TIMER, srv.timer);

    if (srv.goal_e)
        cmd_none(CMD_GOAL_OPEN);

    cmd_none(CMD_CLEAR_BALLS);
    cmd_none(CMD_MAKE_BALL);
    game_cmd_updball();
    cmd_float(CMD_BALL_RADIUS, srv.file.uv[0].r);
    game_cmd_items();

    return 1;
}

void game_set_goal(void)
{
    game_cmd_sound("snd/switch.ogg", 1.0f);
    srv.goal_e = 1;
    cmd_none(CMD_GOAL_OPEN);
}

void game_clr_goal(void)
{
    srv.goal_e = 0;
}

// An angle (or rate) a of full scale lim as an input field.
static short input_scale(float a, float lim)
{
    if (a < -lim)
        return -INPUT_MAX;
    if (a > lim)
        return +INPUT_MAX;

    return (short) (a * (float) INPUT_MAX / lim);
}

static float input_angle(short v)
{
    return (float) v * TILT_MAX / (float) INPUT_MAX;
}

void game_set_x(int v)
{
    srv.input_current.x = input_scale((float) v * -TILT_MAX / (float) INPUT_MAX, TILT_MAX);
}

void game_set_z(int v)
{
    srv.input_current.z = input_scale((float) v * TILT_MAX / (float) INPUT_MAX, TILT_MAX);
}

void game_set_ang(int x, int z)
{
    srv.input_current.x = input_scale((float) x, TILT_MAX);
    srv.input_current.z = input_scale((float) z, TILT_MAX);
}

// One mouse-sense width of motion tilts the floor by 40 degrees.
void game_set_pos(int dx, int dy)
{
    int s = config_get_d(CONFIG_MOUSE_SENSE);

    if (s <= 0)
        s = MOUSE_SENSE_DEFAULT;

    const float ax = input_angle(srv.input_current.x) + (float) dy * 40.0f / (float) s;
    const float az = input_angle(srv.input_current.z) + (float) dx * 40.0f / (float) s;

    srv.input_current.x = input_scale(ax, TILT_MAX);
    srv.input_current.z = input_scale(az, TILT_MAX);
}

void game_set_rot(float r)
{
    srv.input_current.r = input_scale(r, ROT_MAX);
}

void game_set_cam(int c)
{
    srv.input_current.c = (short) c;
}

int input_get(fs_file fh)
{
    if (!srv.server_state)
        return 0;

    get_short(fh, &srv.input_current.x);
    get_short(fh, &srv.input_current.z);
    get_short(fh, &srv.input_current.r);
    get_short(fh, &srv.input_current.c);

    return fs_eof(fh) ? 0 : 1;
}

int input_put(fs_file fh)
{
    if (!srv.server_state)
        return 0;

    put_short(fh, &srv.input_current.x);
    put_short(fh, &srv.input_current.z);
    put_short(fh, &srv.input_current.r);
    put_short(fh, &srv.input_current.c);

    return 1;
}

// A view point that the level does not have leaves the default view in its
// place, so a fly-in never ends at the origin with no direction to look in.
void game_set_fly(float k, const sol_file *fp)
{
    float p[3] = { 0.0f, 0.0f, 0.0f };
    float p0[3], c0[3], vp[3], vq[3], d[3];

    if (fp == nullptr)
        fp = &srv.file;

    view_init();

    if (fp->uc > 0)
        v_cpy(p, fp->uv[0].p);

    v_set(p0, p[0], p[1] + srv.view_dp, p[2] + srv.view_dz);
    v_set(c0, p[0], p[1] + srv.view_dc, p[2]);

    v_cpy(vp, p0);
    v_cpy(vq, c0);

    if (k >= 0.0f && fp->wc > 0)
    {
        v_cpy(vp, fp->wv[0].p);
        v_cpy(vq, fp->wv[0].q);
    }
    if (k <= 0.0f && fp->wc > 1)
    {
        v_cpy(vp, fp->wv[1].p);
        v_cpy(vq, fp->wv[1].q);
    }

    const float w = k * k;

    for (int i = 0; i < 3; i++)
    {
        srv.view_p[i] = p0[i] + (vp[i] - p0[i]) * w;
        srv.view_c[i] = c0[i] + (vq[i] - c0[i]) * w;
        d[i] = srv.view_p[i] - srv.view_c[i];
    }

    view_orient(srv.view_e, d);
    game_cmd_updview();
}

static void game_update_tilt(float dt)
{
    const float X = input_angle(srv.input_current.x);
    const float Z = input_angle(srv.input_current.z);

    srv.tilt.rz += (Z - srv.tilt.rz) * dt / 0.05f;
    srv.tilt.rx += (X - srv.tilt.rx) * dt / 0.05f;

    game_tilt_axes(&srv.tilt, srv.view_e);
    game_cmd_tilt();
}

static void game_update_grow(float dt)
{
    sol_ball *up = srv.file.uv;

    srv.grow_t += dt;

    if (srv.grow_t >= GROW_TIME)
    {
        srv.grow_t = GROW_TIME;
        srv.grow   = 0;
    }

    const float r = srv.grow_strt + (srv.grow_goal - srv.grow_strt) * srv.grow_t / GROW_TIME;

    up->p[1] += r - up->r;
    up->r     = r;

    cmd_float(CMD_BALL_RADIUS, r);
}

static void game_update_motion(const float g[3], float dt)
{
    sol_ball *up = srv.file.uv;

    if (srv.jump_b)
    {
        srv.jump_dt += dt;

        if (srv.jump_dt > JUMP_TIME * 0.5f)
        {
            v_cpy(up->p, srv.jump_p);
            v_cpy(srv.view_p, srv.jump_w);
        }
        if (srv.jump_dt > JUMP_TIME)
            srv.jump_b = 0;
    }
    else
    {
        const float d = sol_step(&srv.file, g, dt, 0);

        if (d > 0.5f)
        {
            const char *name = "snd/bump.ogg";

            if (srv.got_orig && up->r > srv.grow_orig)
                name = "snd/bumpbig.ogg";
            if (srv.got_orig && up->r < srv.grow_orig)
                name = "snd/bumplil.ogg";

            game_cmd_sound(name, (d - 0.5f) * 2.0f);
        }
    }
}

// The camera follows ball 0 in the mode of the input. view_e[1] is the up
// axis (0, 1, 0) throughout, except after a top-down tick.
static void game_update_view(float dt)
{
    const sol_ball *up = srv.file.uv;
    const float *p = up->p;
    const float *v = up->v;
    const int c = srv.input_current.c;

    float (*e)[3] = srv.view_e;
    float d[3];

    // The target sinks to the ball's centre half-way through a jump.
    const float ck = srv.jump_b ? srv.view_dc * fabsf(srv.jump_dt - 0.5f) * 2.0f : srv.view_dc;

    // The camera's velocity opposes the ball's across the floor.
    v_set(srv.view_v, -v[0], 0.0f, -v[2]);

    // Undo the top-down arrangement, but only when the basis really is
    // top-down: a new level starts with the upright basis of its fly-in.
    if (srv.view_prev == CAMERA_TOP_DOWN && fabsf(e[1][1]) < fabsf(e[2][1]))
    {
        v_set(e[2], -e[1][0], -e[1][1], -e[1][2]);
        v_set(e[1], 0.0f, 1.0f, 0.0f);

        for (int i = 0; i < 3; i++)
            srv.view_p[i] = p[i] + e[1][i] * srv.view_dp + e[2][i] * srv.view_dz;
    }

    srv.view_prev = c;

    // The view direction by mode.
    v_cpy(d, e[2]);

    switch (c)
    {
    case CAMERA_CHASE:
    {
        float u[3] = { 0.0f, 0.0f, 0.0f };
        float w[3] = { srv.view_p[0] - p[0], srv.view_p[1] - p[1], srv.view_p[2] - p[2] };

        v_nrm_safe(u, w);

        const float s = dt * (srv.view_v[0] * srv.view_v[0] +
                              srv.view_v[1] * srv.view_v[1] +
                              srv.view_v[2] * srv.view_v[2]) * 0.25f;

        for (int i = 0; i < 3; i++)
            d[i] = u[i] + srv.view_v[i] * s;
        break;
    }
    case CAMERA_LAZY:
        for (int i = 0; i < 3; i++)
            d[i] = srv.view_p[i] - p[i];
        break;

    case CAMERA_MANUAL:
    case CAMERA_TOP_DOWN:
        v_set(d, sinf(srv.view_a * V_DEG_TO_RAD), 0.0f, cosf(srv.view_a * V_DEG_TO_RAD));
        break;
    }

    // The rotation input turns the direction about the vertical.
    if (srv.input_current.r != 0)
    {
        const float Y[3] = { 0.0f, 1.0f, 0.0f };
        const float R = (float) srv.input_current.r * ROT_MAX / (float) INPUT_MAX;
        float M[16], t[3];

        m_rot(M, Y, dt * R * 90.0f * V_DEG_TO_RAD);
        m_vxfm(t, M, d);
        v_cpy(d, t);
    }

    // A direction with no heading keeps the heading of the last tick.
    view_orient(e, d);

    // The camera draws back from a ball coming towards it.
    const float ev = e[2][0] * srv.view_v[0] + e[2][1] * srv.view_v[1] + e[2][2] * srv.view_v[2];

    srv.view_k = srv.view_k + dt * (ev / 10.0f + 1.0f - srv.view_k);

    if (srv.view_k < 0.5f)
        srv.view_k = 0.5f;

    // The eye behind and above the ball, the target above its centre.
    for (int i = 0; i < 3; i++)
    {
        srv.view_p[i] = p[i] + e[1][i] * (srv.view_k * srv.view_dp) + e[2][i] * (srv.view_k * srv.view_dz);
        srv.view_c[i] = p[i] + e[1][i] * ck;
    }

    srv.view_a = atan2f(e[2][0], e[2][2]) * V_RAD_TO_DEG;

    // Straight down, with the old view direction as the up axis.
    if (c == CAMERA_TOP_DOWN)
    {
        v_set(e[1], -e[2][0], -e[2][1], -e[2][2]);
        v_set(e[2], 0.0f, 1.0f, 0.0f);
        v_cpy(srv.view_c, p);
        v_set(srv.view_p, p[0], p[1] + 1.5f * srv.view_dz, p[2]);
    }

    game_cmd_updview();
}

// The clock runs down to 0 whatever the limit: a limit of 600 s or more is
// still a limit, so the time taken can be booked and the attempt can end.
static void game_update_time(float dt)
{
    if (srv.timer_down)
    {
        srv.timer -= dt;

        if (srv.timer < 0.0f)
            srv.timer = 0.0f;
    }
    else
        srv.timer += dt;

    cmd_float(CMD_TIMER, srv.timer);
}

static void game_update_items(void)
{
    float q[3];
    const int hi = sol_item_test(&srv.file, q, ITEM_RADIUS);

    if (hi < 0)
        return;

    sol_item *hp = srv.file.hv + hi;
    sol_ball *up = srv.file.uv;

    cmd_int(CMD_PICK_ITEM, hi);

    if (!srv.got_orig)
    {
        srv.got_orig   = 1;
        srv.grow_state = 0;
        srv.grow_orig  = up->r;
        srv.grow_strt  = up->r;
        srv.grow_goal  = up->r;
    }

    if (hp->t == ITEM_SHRINK && srv.grow_state > -1)
    {
        game_cmd_sound("snd/shrink.ogg", 1.0f);
        srv.grow_goal  = (srv.grow_state == 0) ? srv.grow_orig * 0.5f : srv.grow_orig;
        srv.grow_state = srv.grow_state - 1;
        srv.grow       = 1;
    }
    if (hp->t == ITEM_GROW && srv.grow_state < 1)
    {
        game_cmd_sound("snd/grow.ogg", 1.0f);
        srv.grow_goal  = (srv.grow_state == 0) ? srv.grow_orig * 1.5f : srv.grow_orig;
        srv.grow_state = srv.grow_state + 1;
        srv.grow       = 1;
    }

    // Any item taken during a size change restarts it from the present size.
    if (srv.grow)
    {
        srv.grow_t    = 0.0f;
        srv.grow_strt = up->r;
    }

    if (hp->t == ITEM_COIN)
    {
        // A damaged level may hold coins of any value: the count stops at
        // the ends of its range instead of overflowing.
        if (__builtin_add_overflow(srv.coins, hp->n, &srv.coins))
            srv.coins = (hp->n > 0) ? INT_MAX : INT_MIN;
        cmd_int(CMD_COINS, srv.coins);
    }

    game_cmd_sound("snd/coin.ogg", 1.0f);

    hp->t = ITEM_NONE;
}

static void game_update_swch(void)
{
    if (sol_swch_test(&srv.file, 0))
        game_cmd_sound("snd/switch.ogg", 1.0f);
}

static void game_update_jump(void)
{
    const float *p = srv.file.uv[0].p;

    if (srv.jump_e == 1 && srv.jump_b == 0)
    {
        if (sol_jump_test(&srv.file, srv.jump_p, 0) == 1)
        {
            for (int i = 0; i < 3; i++)
                srv.jump_w[i] = srv.jump_p[i] - p[i] + srv.view_p[i];

            srv.jump_b  = 1;
            srv.jump_e  = 0;
            srv.jump_dt = 0.0f;

            game_cmd_sound("snd/jump.ogg", 1.0f);
            cmd_none(CMD_JUMP_ENTER);
        }
    }
    else if (srv.jump_e == 0 && srv.jump_b == 0)
    {
        if (sol_jump_test(&srv.file, srv.jump_p, 0) == 0)
        {
            srv.jump_e = 1;
            cmd_none(CMD_JUMP_EXIT);
        }
    }
}

static int game_update_state(void)
{
    float q[3];

    if (srv.goal_e && sol_goal_test(&srv.file, q, 0))
    {
        game_cmd_sound("snd/goal.ogg", 1.0f);
        return STATUS_GOAL;
    }

    if (srv.timer_down && srv.timer <= 0.0f)
    {
        game_cmd_sound("snd/time.ogg", 1.0f);
        return STATUS_TIME_OUT;
    }

    if (srv.file.uv[0].p[1] < srv.file.vv[0].p[1])
    {
        game_cmd_sound("snd/fall.ogg", 1.0f);
        return STATUS_FALL_OUT;
    }

    return STATUS_NONE;
}

static int game_tick(const float g[3], int bt, float dt)
{
    float h[3];

    game_update_tilt(dt);

    if (srv.grow)
        game_update_grow(dt);

    game_tilt_grav(h, g, &srv.tilt);
    game_update_motion(h, dt);
    game_cmd_updball();
    game_update_view(dt);

    if (bt)
    {
        game_update_time(dt);
        game_update_items();
    }

    game_update_swch();
    game_update_jump();

    return bt ? game_update_state() : STATUS_NONE;
}

// The physics' commands reach the queue only while the server ticks: any
// other level stepped or tested elsewhere (the client's copy, a snapshot)
// sends nothing into the stream or the replay.
int game_step(const float g[3], int bt, float dt)
{
    if (!srv.server_state)
        return STATUS_NONE;

    sol_cmd_enq_func(game_proxy_enq);
    const int s = game_tick(g, bt, dt);
    sol_cmd_enq_func(nullptr);
    return s;
}

void game_server_step(float dt)
{
    static const float down[3] = { 0.0f, -9.8f, 0.0f };
    static const float up[3]   = { 0.0f, +9.8f, 0.0f };

    switch (srv.status)
    {
    case STATUS_GOAL:
        game_step(up, 0, dt);
        break;

    case STATUS_FALL_OUT:
        game_step(down, 0, dt);
        break;

    case STATUS_NONE:
        if ((srv.status = game_step(down, 1, dt)) != STATUS_NONE)
            cmd_int(CMD_STATUS, srv.status);
        break;
    }

    cmd_none(CMD_END_OF_UPDATE);
}

const sol_file *game_server_file(void)
{
    return &srv.file;
}

const tilt_record *game_server_tilt(void)
{
    return &srv.tilt;
}

float game_server_clock(void)
{
    return srv.timer;
}

int game_server_coins(void)
{
    return srv.coins;
}

int game_server_status(void)
{
    return srv.status;
}

int game_server_goal(void)
{
    return srv.goal_e;
}
