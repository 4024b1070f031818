/*
 * Keeps one static client record in step with a stream of commands. game_client_init frees the old
 * level, loads the new one and sets the starting state. game_client_step then takes commands off
 * the queue one by one, and client_apply hands each to the code that changes the record. Commands
 * build on earlier ones: ball commands address the ball made or chosen last, and CMD_END_OF_UPDATE
 * closes an update by moving animations and particles on. The getters read the same record, while
 * the fade is stepped apart from the stream.
 */
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/cmd.h"
#include "core/config.h"
#include "core/solid.h"
#include "core/vec3.h"
#include "game/demo.h"
#include "game/game_client.h"
#include "game/game_common.h"
#include "game/game_proxy.h"
#include "game/game_server.h"
#include "presentation/audio.h"
#include "presentation/back.h"
#include "presentation/item.h"
#include "presentation/part.h"
#include "presentation/solid_gl.h"

client_version version;
int game_compat_map;

static client_record client;        // the state of the client
static int client_gl = 1;           // 1: levels are loaded with their GL objects

// Three floats of a command's payload from word k on.
static void cmd_vec(float *v, const game_command *cmd, int k)
{
    v[0] = cmd->w[k + 0].f;
    v[1] = cmd->w[k + 1].f;
    v[2] = cmd->w[k + 2].f;
}

// Rows e[0] and e[1] from the payload; e[2] = e[0] x e[1].
static void cmd_basis(float e[3][3], const game_command *cmd)
{
    cmd_vec(e[0], cmd, 0);
    cmd_vec(e[1], cmd, 3);
    // No row is normalised: e[2] has unit length only when the two sent rows are perpendicular
    // unit vectors, as (1,0,0) and (0,1,0) give (0,0,1).
    v_crs(e[2], e[0], e[1]);
}

// Commands from a replay file can carry any index: each is checked against
// the client's level, and one outside it leaves the level alone.

static sol_ball *curr_ball_get(void)
{
    // The index is tested at each use, not when CMD_CURRENT_BALL stores it, because
    // CMD_CLEAR_BALLS can make a good index stale.
    const int ui = client.curr_ball;

    return (ui >= 0 && ui < client.file.uc) ? client.file.uv + ui : nullptr;
}

static sol_item *item_get(int hi)
{
    return (hi >= 0 && hi < client.file.hc) ? client.file.hv + hi : nullptr;
}

static sol_body *body_get(int bi)
{
    return (bi >= 0 && bi < client.file.bc) ? client.file.bv + bi : nullptr;
}

static sol_path *path_get(int pi)
{
    return (pi >= 0 && pi < client.file.pc) ? client.file.pv + pi : nullptr;
}

static sol_swch *swch_get(int xi)
{
    return (xi >= 0 && xi < client.file.xc) ? client.file.xv + xi : nullptr;
}

static void client_end_of_update(void)
{
    static const float down[3] = { 0.0f, -9.8f, 0.0f };
    static const float up[3]   = { 0.0f, +9.8f, 0.0f };

    // Dropped ahead of the early return below, so that axes sent in one update, even the first,
    // are not taken for those of the next.
    client.got_tilt_axes = 0;

    if (client.first_update)
    {
        client.first_update = 0;
        return;
    }

    // ups is stored as the stream sends it, so this test also guards the division. Without a rate
    // the animations and particles stand still.
    if (client.ups > 0)
    {
        const float dt = 1.0f / (float) client.ups;
        float g[3];

        game_tilt_grav(g, client.status == STATUS_GOAL ? up : down, &client.tilt);

        // The limit is tested before the step, so goal_k can end above 1 by less than one dt. At 4
        // updates a second it goes 0.25, 0.5, 0.75, 1 and stays.
        if (client.goal_e && client.goal_k < 1.0f)
            client.goal_k += dt;

        if (client.jump_b)
        {
            client.jump_dt += dt;

            // Strictly greater: at 4 updates a second jump_dt is 1 after the fourth, and the jump
            // ends on the fifth.
            if (client.jump_dt > JUMP_TIME)
                client.jump_b = 0;
        }

        part_step(g, dt);
    }
}

// A new array element, zero-filled; null when the array cannot grow.
static void *array_grow(void **v, int *c, size_t size)
{
    if (*c == INT_MAX)
        return nullptr;

    // realloc leaves the old block alone when it fails, so its result goes to w first: *v and *c
    // then still describe the old array. When it succeeds the array may have moved, and pointers
    // to its elements from before are stale.
    void *w = realloc(*v, (size_t) (*c + 1) * size);

    if (w == nullptr)
        return nullptr;

    *v = w;

    char *p = (char *) w + (size_t) *c * size;

    memset(p, 0, size);
    *c += 1;
    return p;
}

static void client_make_ball(void)
{
    sol_file *fp = &client.file;
    sol_ball *up = (sol_ball *) array_grow((void **) &fp->uv, &fp->uc, sizeof (sol_ball));

    if (up == nullptr)
        return;

    // Until its commands arrive the ball stands upright at the origin.
    up->e[0][0] = up->e[1][1] = up->e[2][2] = 1.0f;
    up->E[0][0] = up->E[1][1] = up->E[2][2] = 1.0f;

    client.curr_ball = fp->uc - 1;
}

static void client_make_item(const game_command *cmd)
{
    sol_file *fp = &client.file;
    sol_item *hp = (sol_item *) array_grow((void **) &fp->hv, &fp->hc, sizeof (sol_item));

    if (hp == nullptr)
        return;

    cmd_vec(hp->p, cmd, 0);
    hp->t = cmd->w[3].i;
    hp->n = cmd->w[4].i;
}

static void client_pick_item(const game_command *cmd)
{
    sol_item *hp = item_get(cmd->w[0].i);

    if (hp == nullptr)
        return;

    // A coin worth nothing has no colour of its own: its burst is white.
    float c[3] = { 1.0f, 1.0f, 1.0f };

    item_color(hp, c);
    part_burst(hp->p, c);

    // The item stays in the array, so the indices in later commands still name the same items.
    hp->t = ITEM_NONE;
}

// view_e is read as it stands when the angles arrive; a view command later in the same update does
// not change these axes.
static void client_tilt_angles(const game_command *cmd)
{
    // A stream without tilt axes takes them from the camera, as the
    // server would.
    if (!client.got_tilt_axes)
        game_tilt_axes(&client.tilt, client.view_e);

    client.tilt.rx = cmd->w[0].f;
    client.tilt.rz = cmd->w[1].f;
}

static void client_tilt_axes(const game_command *cmd)
{
    client.got_tilt_axes = 1;

    cmd_vec(client.tilt.x, cmd, 0);
    cmd_vec(client.tilt.z, cmd, 3);
}

static void client_sound(const game_command *cmd)
{
    if (cmd->w[0].s)
        audio_play(cmd->w[0].s, cmd->w[1].f);
}

static void client_goal_open(void)
{
    // A repeated command must not restart the beam. A goal opened before the first end of update,
    // as in level_snap, has its full height at once; one opened later grows from 0.
    if (client.goal_e == 0)
    {
        client.goal_e = 1;
        client.goal_k = client.first_update ? 1.0f : 0.0f;
    }
}

// A path index at or above pc is dropped and the body keeps the one it had. client_step_simulation
// relies on that upper bound when it indexes pv after testing only for a negative pi.
static void client_body_path(const game_command *cmd)
{
    sol_body *bp = body_get(cmd->w[0].i);
    const int pi = cmd->w[1].i;

    // A negative node is a body that does not move.
    if (bp && pi < client.file.pc)
        bp->pi = pi;
}

static void client_body_time(const game_command *cmd)
{
    sol_body *bp = body_get(cmd->w[0].i);

    if (bp)
        bp->t = cmd->w[1].f;
}

static void client_swch_enter(const game_command *cmd)
{
    sol_swch *xp = swch_get(cmd->w[0].i);

    if (xp)
        xp->e = 1;
}

static void client_swch_toggle(const game_command *cmd)
{
    sol_swch *xp = swch_get(cmd->w[0].i);

    if (xp)
        xp->f = (xp->f == 0) ? 1 : 0;
}

static void client_swch_exit(const game_command *cmd)
{
    sol_swch *xp = swch_get(cmd->w[0].i);

    if (xp)
        xp->e = 0;
}

static void client_ball_radius(const game_command *cmd)
{
    sol_ball *up = curr_ball_get();

    if (up)
        up->r = cmd->w[0].f;
}

static void client_ball_position(const game_command *cmd)
{
    sol_ball *up = curr_ball_get();

    if (up)
        cmd_vec(up->p, cmd, 0);
}

static void client_ball_basis(const game_command *cmd)
{
    sol_ball *up = curr_ball_get();

    if (up)
        cmd_basis(up->e, cmd);
}

static void client_ball_pend_basis(const game_command *cmd)
{
    sol_ball *up = curr_ball_get();

    if (up)
        cmd_basis(up->E, cmd);
}

// A cleared array is nulled with its count, so that the level's own free
// does not free it again.
static void client_clear_items(void)
{
    free(client.file.hv);
    client.file.hv = nullptr;
    client.file.hc = 0;
}

static void client_clear_balls(void)
{
    free(client.file.uv);
    client.file.uv = nullptr;
    client.file.uc = 0;
}

static void client_path_flag(const game_command *cmd)
{
    sol_path *pp = path_get(cmd->w[0].i);

    if (pp)
        pp->f = cmd->w[1].i;
}

// Advances the bodies' times by the step the command carries, not by ups. Nothing is wrapped at
// the end of a path: a new path or time arrives with CMD_BODY_PATH and CMD_BODY_TIME.
static void client_step_simulation(const game_command *cmd)
{
    const sol_file *fp = &client.file;
    const float dt = cmd->w[0].f;

    for (int i = 0; i < fp->bc; i++)
    {
        sol_body *bp = fp->bv + i;

        if (bp->pi >= 0 && fp->pv[bp->pi].f)
            bp->t += dt;
    }
}

// Only the major number counts: a level of version 2.3 fits a stream that says 2 but not one that
// says 1. The result replaces the first guess of game_client_init.
static void client_map(const game_command *cmd)
{
    game_compat_map = (version.major == cmd->w[1].i) ? 1 : 0;
}

// One handler per command type; unknown types are skipped.
static void client_apply(const game_command *cmd)
{
    switch (cmd->type)
    {
    case CMD_END_OF_UPDATE:      client_end_of_update();          break;
    case CMD_MAKE_BALL:          client_make_ball();              break;
    case CMD_MAKE_ITEM:          client_make_item(cmd);           break;
    case CMD_PICK_ITEM:          client_pick_item(cmd);           break;
    case CMD_TILT_ANGLES:        client_tilt_angles(cmd);         break;
    case CMD_SOUND:              client_sound(cmd);               break;
    case CMD_TIMER:              client.timer  = cmd->w[0].f;     break;
    case CMD_STATUS:             client.status = cmd->w[0].i;     break;
    case CMD_COINS:              client.coins  = cmd->w[0].i;     break;
    case CMD_JUMP_ENTER:
        // Entering again during a jump starts its time over. jump_b ends by time in
        // client_end_of_update, while jump_e waits for CMD_JUMP_EXIT, so either can end first.
        client.jump_dt = 0.0f;
        client.jump_b  = 1;
        client.jump_e  = 0;
        break;
    case CMD_JUMP_EXIT:          client.jump_e = 1;               break;
    case CMD_BODY_PATH:          client_body_path(cmd);           break;
    case CMD_BODY_TIME:          client_body_time(cmd);           break;
    case CMD_GOAL_OPEN:          client_goal_open();              break;
    case CMD_SWCH_ENTER:         client_swch_enter(cmd);          break;
    case CMD_SWCH_TOGGLE:        client_swch_toggle(cmd);         break;
    case CMD_SWCH_EXIT:          client_swch_exit(cmd);           break;
    case CMD_UPDATES_PER_SECOND: client.ups = cmd->w[0].i;        break;
    case CMD_BALL_RADIUS:        client_ball_radius(cmd);         break;
    case CMD_CLEAR_ITEMS:        client_clear_items();            break;
    case CMD_CLEAR_BALLS:        client_clear_balls();            break;
    case CMD_BALL_POSITION:      client_ball_position(cmd);       break;
    case CMD_BALL_BASIS:         client_ball_basis(cmd);          break;
    case CMD_BALL_PEND_BASIS:    client_ball_pend_basis(cmd);     break;
    case CMD_VIEW_POSITION:      cmd_vec(client.view_p, cmd, 0);  break;
    case CMD_VIEW_CENTER:        cmd_vec(client.view_c, cmd, 0);  break;
    case CMD_VIEW_BASIS:         cmd_basis(client.view_e, cmd);   break;
    case CMD_CURRENT_BALL:       client.curr_ball = cmd->w[0].i;  break;
    case CMD_PATH_FLAG:          client_path_flag(cmd);           break;
    case CMD_STEP_SIMULATION:    client_step_simulation(cmd);     break;
    case CMD_MAP:                client_map(cmd);                 break;
    case CMD_TILT_AXES:          client_tilt_axes(cmd);           break;
    default:                                                      break;
    }
}

void game_client_step(fs_file fh)
{
    game_command *cmd;

    while ((cmd = game_proxy_deq()) != nullptr)
    {
        if (fh)
            cmd_put(fh, cmd);

        // Without a level the command is recorded but not applied. A ball or item made then would
        // be an allocation that game_client_free passes over, as it frees only while loaded is
        // set.
        if (client.loaded)
            client_apply(cmd);

        // The name a command carries goes with it, applied or not.
        cmd_free(cmd);
    }
}

// Returns 0 for a null path, which is how a level naming no background gets an empty one.
// client_gl is read here, so a change through game_client_gl counts from the next load on.
static int client_load(sol_file *fp, const char *path, int shadow)
{
    if (path == nullptr)
        return 0;

    if (client_gl)
        return sol_load_gl(fp, path, config_get_d(CONFIG_TEXTURES), shadow);

    return sol_load_only_file(fp, path);
}

void game_client_install(void)
{
    static const demo_client_funcs funcs = {
        game_client_init, game_client_step, curr_coins, curr_clock,
    };

    demo_client_func(&funcs);
}

void game_client_gl(int on)
{
    client_gl = on ? 1 : 0;
}

void game_client_free(void)
{
    // Once loaded is 0 a further call frees nothing. The queue goes too, since commands left in it
    // carry indices meant for the level being freed.
    if (client.loaded)
    {
        game_proxy_clr();
        sol_free_gl(&client.file);
        sol_free_gl(&client.back);
        back_free();
    }
    client.loaded = 0;
}

int game_client_init(const char *path)
{
    const char *back_name = nullptr;
    const char *grad_name = nullptr;

    // The clock shows its last value until the stream reports one.
    const float timer = client.timer;

    // Has to come before the memset, which would wipe the pointers to the old level's arrays.
    game_client_free();
    memset(&client, 0, sizeof (client));
    // Put back ahead of the load, so that it survives a failed one too.
    client.timer = timer;

    if (!client_load(&client.file, path, config_get_d(CONFIG_SHADOW)))
    {
        memset(&client.file, 0, sizeof (client.file));
        return 0;
    }

    client.reflective = sol_reflective(&client.file);
    client.loaded     = 1;

    // The scene fades in from black over half a second.
    game_tilt_init(&client.tilt);
    client.jump_e = 1;
    client.fade_k = 1.0f;
    client.fade_d = -2.0f;
    client.view_e[0][0] = client.view_e[1][1] = client.view_e[2][2] = 1.0f;

    // Later entries win.
    game_level_version(&client.file, &version.major, &version.minor);

    for (int i = 0; i < client.file.dc; i++)
    {
        const char *k = sol_dict_key(&client.file, i);
        const char *v = sol_dict_value(&client.file, i);

        if (k == nullptr || v == nullptr)
            continue;
        if (strcmp(k, "back") == 0)
            back_name = v;
        if (strcmp(k, "grad") == 0)
            grad_name = v;
    }

    // Until a stream names the version it was made on, one of major
    // version 1 fits.
    game_compat_map = (version.major == 1) ? 1 : 0;

    part_reset(GOAL_PART_HEIGHT, JUMP_PART_HEIGHT);

    client.ups          = 0;
    client.first_update = 1;

    // A background that does not load is only missing from the picture.
    if (client_gl)
        back_init(grad_name, config_get_d(CONFIG_GEOMETRY));

    if (!client_load(&client.back, back_name, 0))
        memset(&client.back, 0, sizeof (client.back));

    return 1;
}

// The clock is whatever the stream said, held to the range of hundredths.
int curr_clock(void)
{
    return game_hundredths(client.timer);
}

int curr_coins(void)
{
    return client.coins;
}

int curr_status(void)
{
    return client.status;
}

void game_fade(float d)
{
    client.fade_d = d;
}

void game_kill_fade(void)
{
    client.fade_k = 0.0f;
    client.fade_d = 0.0f;
}

// The fade stops itself only once it has overshot: landing exactly on 0 or
// 1 leaves the rate set, but nothing changes any more.
void game_step_fade(float dt)
{
    // Each branch moves only towards an end not yet reached. With fade_k 0.3, a rate of -2 and dt
    // 0.25 the sum is -0.2, which the test below sets to 0, clearing the rate.
    if (client.fade_k < 1.0f && client.fade_d > 0.0f)
        client.fade_k += dt * client.fade_d;
    else if (client.fade_k > 0.0f && client.fade_d < 0.0f)
        client.fade_k += dt * client.fade_d;

    if (client.fade_k < 0.0f)
    {
        client.fade_k = 0.0f;
        client.fade_d = 0.0f;
    }
    if (client.fade_k > 1.0f)
    {
        client.fade_k = 1.0f;
        client.fade_d = 0.0f;
    }
}

const sol_file *game_client_file(void)
{
    // The address is the same for every level and never null, so it does not tell whether a level
    // is loaded; game_client_loaded does.
    return &client.file;
}

const client_record *game_client_get(void)
{
    return &client;
}

void game_look(float phi, float theta)
{
    const float t = theta * V_DEG_TO_RAD;
    const float p = phi * V_DEG_TO_RAD;
    // A unit vector: angles 0 and 0 give (0, 0, -1), and theta 90 with phi 0 gives (1, 0, 0). Only
    // the target moves; view_e is left as it is.
    const float d[3] = { sinf(t) * cosf(p), sinf(p), -cosf(p) * cosf(t) };

    for (int i = 0; i < 3; i++)
        client.view_c[i] = client.view_p[i] + d[i];
}

int game_client_loaded(void)
{
    return client.loaded;
}

int game_client_compat(void)
{
    return game_compat_map;
}

void game_client_fly(float k)
{
    game_set_fly(k, game_client_file());
    // Empties the whole queue, so commands waiting from before are applied too and miss the
    // replay. level_snap has its CMD_GOAL_OPEN applied this way.
    game_client_step(NULL);
}
