#include "viewer_scene.h"

#include <math.h>
#include <string.h>

#include "core/cmd.h"
#include "core/config.h"
#include "core/vec3.h"
#include "game/game_client.h"
#include "game/game_draw.h"
#include "game/game_proxy.h"
#include "presentation/back.h"
#include "presentation/video.h"

#define VIEWER_UPS 90               // updates per second of the settling stream

void viewer_objects_init(void)
{
    game_draw_objects_init();
}

void viewer_objects_free(void)
{
    game_draw_objects_free();
}

// The client learns everything from commands, the viewer's camera too.
static void send(int type, const float *v, int n, int i = 0)
{
    game_command cmd;

    memset(&cmd, 0, sizeof (cmd));
    cmd.type   = type;
    cmd.w[0].i = i;
    for (int k = 0; k < n; k++)
        cmd.w[k].f = v[k];
    game_proxy_enq(&cmd);
}

// Without a view point the camera looks at the whole level from above and
// in front, as a player would first see it.
static void viewer_aim(viewer_scene *s, const sol_file *fp)
{
    if (fp->wc > 0)
    {
        memcpy(s->eye, fp->wv[0].p, sizeof (s->eye));
        memcpy(s->at,  fp->wv[0].q, sizeof (s->at));
        return;
    }

    float lo[3] = { 0, 0, 0 }, hi[3] = { 0, 0, 0 };

    for (int i = 0; i < fp->vc; i++)
        for (int k = 0; k < 3; k++)
        {
            float v = fp->vv[i].p[k];
            if (i == 0 || v < lo[k]) lo[k] = v;
            if (i == 0 || v > hi[k]) hi[k] = v;
        }

    float size = 1.0f;
    for (int k = 0; k < 3; k++)
    {
        s->at[k] = (lo[k] + hi[k]) / 2;
        if (hi[k] - lo[k] > size)
            size = hi[k] - lo[k];
    }

    s->eye[0] = s->at[0];
    s->eye[1] = s->at[1] + 0.8f * size;
    s->eye[2] = s->at[2] + 1.0f * size;
}

int viewer_load(viewer_scene *s, const char *path, const char *grad)
{
    memset(s, 0, sizeof (*s));

    // The viewer draws: its level needs GL objects, whatever an earlier
    // headless user of the client asked for.
    game_client_gl(1);

    if (!game_client_init(path))
        return 0;

    if (!sol_dict_get(game_client_file(), "grad") && grad)
        back_init(grad, config_get_d(CONFIG_GEOMETRY));

    // The goals show open at once; a second of updates lets the goal ring
    // and the squiggles spread out.
    send(CMD_UPDATES_PER_SECOND, nullptr, 0, VIEWER_UPS);
    send(CMD_GOAL_OPEN, nullptr, 0);

    for (int i = 0; i <= VIEWER_UPS; i++)
        send(CMD_END_OF_UPDATE, nullptr, 0);

    game_client_step(nullptr);
    game_kill_fade();

    viewer_aim(s, game_client_file());
    return 1;
}

void viewer_free(viewer_scene *)
{
    game_client_free();
}

// The camera's basis: up as near to +y as the view allows; looking straight
// down, the screen's top is -z.
static void viewer_basis(float e[6], const float *at, const float *eye)
{
    const float z[3] = { eye[0] - at[0], eye[1] - at[1], eye[2] - at[2] };
    float up[3] = { 0.0f, 1.0f, 0.0f };

    if (fabsf(z[0]) < 1e-6f && fabsf(z[2]) < 1e-6f)
    {
        up[1] = 0.0f;
        up[2] = -1.0f;
    }

    // e0 = up x z, normalised; e1 = up.
    float x[3];

    v_crs(x, up, z);
    if (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] > 0.0f)
        v_nrm(e, x);
    else
    {
        e[0] = 1.0f;
        e[1] = e[2] = 0.0f;
    }
    memcpy(e + 3, up, sizeof (up));
}

void viewer_draw(const viewer_scene *s, float t)
{
    float e[6];

    viewer_basis(e, s->at, s->eye);
    send(CMD_VIEW_POSITION, s->eye, 3);
    send(CMD_VIEW_CENTER,   s->at,  3);
    send(CMD_VIEW_BASIS,    e,      6);
    game_client_step(nullptr);

    video_clear();
    game_draw(POSE_NONE, t);
}
