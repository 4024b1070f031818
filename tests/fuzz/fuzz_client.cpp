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

#define LEVEL "client.sol"

template <class T> static T *make(int *count, int n)
{
    *count = n;
    return (T *) calloc((size_t) n, sizeof (T));
}

// Three bodies (fixed, on a moving loop, on a stopped loop), four path
// nodes, three items, two switches, a goal, a jump zone and a ball.
static void level_store(void)
{
    static const char text[] = "version\0" "1.2";
    sol_file f;

    memset(&f, 0, sizeof (f));

    f.av = make<char>(&f.ac, sizeof (text));
    memcpy(f.av, text, sizeof (text));
    f.dv = make<sol_dict>(&f.dc, 1);
    f.dv[0].aj = 8;

    f.mv = make<sol_mtrl>(&f.mc, 1);
    f.mv[0].fl = MTRL_OPAQUE;
    f.vv = make<sol_vert>(&f.vc, 1);
    f.sv = make<sol_side>(&f.sc, 1);
    f.sv[0].n[1] = 1.0f;
    f.nv = make<sol_node>(&f.nc, 1);
    f.nv[0].ni = f.nv[0].nj = -1;

    f.pv = make<sol_path>(&f.pc, 4);
    for (int i = 0; i < 4; i++)
    {
        f.pv[i].p[1] = (float) i;
        f.pv[i].t  = 1.0f;
        f.pv[i].pi = i ^ 1;
        f.pv[i].f  = i < 2;
        f.pv[i].s  = i & 1;
    }

    f.bv = make<sol_body>(&f.bc, 3);
    f.bv[0].pi = -1;
    f.bv[1].pi = 0;
    f.bv[2].pi = 2;

    f.hv = make<sol_item>(&f.hc, 3);
    f.hv[0].t = ITEM_COIN;
    f.hv[0].n = 5;
    f.hv[1].t = ITEM_GROW;
    f.hv[2].t = ITEM_SHRINK;

    f.xv = make<sol_swch>(&f.xc, 2);
    f.xv[0].pi = 2;
    f.xv[0].r  = 1.0f;
    f.xv[0].t0 = 2.0f;
    f.xv[1].pi = 2;
    f.xv[1].r  = 1.0f;
    f.xv[1].i  = 1;

    f.zv = make<sol_goal>(&f.zc, 1);
    f.zv[0].r = 1.0f;
    f.jv = make<sol_jump>(&f.jc, 1);
    f.jv[0].r = 0.5f;

    f.uv = make<sol_ball>(&f.uc, 1);
    f.uv[0].r = 0.25f;
    f.uv[0].p[1] = 0.25f;
    f.uv[0].e[0][0] = f.uv[0].e[1][1] = f.uv[0].e[2][2] = 1.0f;
    f.uv[0].E[0][0] = f.uv[0].E[1][1] = f.uv[0].E[2][2] = 1.0f;

    if (!sol_stor(&f, LEVEL))
    {
        fprintf(stderr, "fuzz_client: cannot write the level\n");
        abort();
    }
    sol_free(&f);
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
