// The game client fed a replay's command stream: the input is read with
// cmd_get the way playback reads a replay, queued, and applied update by
// update to a client holding a small level with items, moving bodies,
// switches, zones and a ball, without a window. Each command the client
// takes is recorded again, and the recording must read back as the same
// commands.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/cmd.h"
#include "core/fs.h"
#include "core/solid.h"
#include "fuzz_common.h"
#include "game/game_client.h"
#include "game/game_proxy.h"
#include "support/level_build.h"

#define LEVEL "client.sol"

// Three bodies (fixed, on a moving loop, on a stopped loop), four path
// nodes, three items, two switches, a goal, a jump zone and a ball.
static void level_store(void)
{
    level_build L;

    L.dict = { { "version", "1.2" } };

    L.mv.resize(1);
    L.mv[0].fl = MTRL_OPAQUE;
    L.vv.resize(1);
    L.sv.resize(1);
    L.sv[0].n[1] = 1.0f;
    L.nv.resize(1);
    L.nv[0].ni = L.nv[0].nj = -1;

    L.pv.resize(4);
    for (int i = 0; i < 4; i++)
    {
        L.pv[i].p[1] = (float) i;
        L.pv[i].t  = 1.0f;
        L.pv[i].pi = i ^ 1;
        L.pv[i].f  = i < 2;
        L.pv[i].s  = i & 1;
    }

    L.bv.resize(3);
    L.bv[0].pi = -1;
    L.bv[1].pi = 0;
    L.bv[2].pi = 2;

    L.hv.resize(3);
    L.hv[0].t = ITEM_COIN;
    L.hv[0].n = 5;
    L.hv[1].t = ITEM_GROW;
    L.hv[2].t = ITEM_SHRINK;

    L.xv.resize(2);
    L.xv[0].pi = 2;
    L.xv[0].r  = 1.0f;
    L.xv[0].t0 = 2.0f;
    L.xv[1].pi = 2;
    L.xv[1].r  = 1.0f;
    L.xv[1].i  = 1;

    L.zv.resize(1);
    L.zv[0].r = 1.0f;
    L.jv.resize(1);
    L.jv[0].r = 0.5f;

    L.uv.resize(1);
    L.uv[0].r = 0.25f;
    L.uv[0].p[1] = 0.25f;
    L.uv[0].e[0][0] = L.uv[0].e[1][1] = L.uv[0].e[2][2] = 1.0f;
    L.uv[0].E[0][0] = L.uv[0].E[1][1] = L.uv[0].E[2][2] = 1.0f;

    if (!level_build_store(L, LEVEL))
    {
        fprintf(stderr, "fuzz_client: cannot write the level\n");
        abort();
    }
}

// The commands of a stream that carry meaning, in order; strings copied
// out and freed.
struct taken
{
    int type;
    cmd_word w[CMD_WORDS];
    std::vector<char> s;
};

static void keep(std::vector<taken> &out, const game_command &cmd)
{
    taken t;

    t.type = cmd.type;
    memcpy(t.w, cmd.w, sizeof (t.w));

    if (cmd.type == CMD_SOUND || cmd.type == CMD_MAP)
    {
        const char *s = cmd.w[0].s ? cmd.w[0].s : "";
        t.s.assign(s, s + strlen(s) + 1);
        t.w[0].s = nullptr;
    }
    out.push_back(t);
}

static bool same(const taken &a, const taken &b)
{
    return a.type == b.type && a.s == b.s &&
           memcmp(a.w, b.w, sizeof (a.w)) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int made;

    if (!made)
    {
        level_store();
        game_client_gl(0);
        made = 1;
    }

    if (!game_client_init(LEVEL))
        abort();

    fuzz_put_file("in.tlr", data, size);

    fs_file in  = fs_open("in.tlr", "r");
    fs_file out = fs_open("out.tlr", "w");

    if (!in || !out)
        abort();

    std::vector<taken> fed;
    int more = 1;

    while (more)
    {
        game_command cmd;

        memset(&cmd, 0, sizeof (cmd));
        more = cmd_get(in, &cmd);

        // A type the stream does not know reads as nothing.
        if (cmd.type != CMD_NONE)
        {
            keep(fed, cmd);
            game_proxy_enq(&cmd);
        }

        if (cmd.type == CMD_END_OF_UPDATE || !more)
        {
            game_client_step(out);
            game_step_fade(1.0f / 90.0f);
            curr_clock();
        }
    }
    fs_close(in);
    fs_close(out);

    // The recording holds what the client took, as it took it.
    std::vector<taken> back;

    in = fs_open("out.tlr", "r");
    for (more = in != nullptr; more; )
    {
        game_command cmd;

        memset(&cmd, 0, sizeof (cmd));
        more = cmd_get(in, &cmd);

        if (cmd.type != CMD_NONE)
            keep(back, cmd);
        cmd_free(&cmd);
    }
    if (in)
        fs_close(in);

    if (back.size() != fed.size())
    {
        fprintf(stderr, "fuzz_client: %zu commands taken, %zu recorded\n", fed.size(), back.size());
        abort();
    }
    for (size_t i = 0; i < fed.size(); i++)
        if (!same(fed[i], back[i]))
        {
            fprintf(stderr, "fuzz_client: command %zu (type %d) recorded differently\n", i, fed[i].type);
            abort();
        }

    game_client_free();
    return 0;
}
