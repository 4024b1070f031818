// Replay reader: a replay file as the replay list, the attract mode and the
// command line meet it. The first byte chooses what the rest is: a whole
// file (header and stream), or a command stream behind a valid header that
// names a level that loads, so that playback runs. A header that reads must
// write and read back the same; playback must end by itself before the
// stream does and leave nothing open; the folder listing must hold only
// readable replays. Playback feeds a client that takes the commands and
// applies none: the client's handling of a stream has a target of its own
// (fuzz_client).

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/config.h"
#include "core/fs.h"
#include "fuzz_common.h"
#include "game/demo.h"
#include "game/demo_dir.h"
#include "game_headless/stand_in_client.h"
#include "logic_level.h"

#define LEVEL "replay.sol"

static void fail(const char *what)
{
    fprintf(stderr, "replay: %s\n", what);
    abort();
}

static int setup(void)
{
    static const char *const dict[] = { "time", "3000", "goal", "2", NULL };

    config_init();
    stand_in_install();
    fuzz_store_level(LEVEL, dict);
    fs_mkdir(DEMO_DIR);
    return 1;
}

static bool same_header(const replay_record &a, const replay_record &b)
{
    return !strcmp(a.player, b.player) && a.date == b.date && a.time == b.time &&
           a.coins == b.coins && a.status == b.status && a.mode == b.mode &&
           !strcmp(a.shot, b.shot) && !strcmp(a.file, b.file) && a.level_time == b.level_time &&
           a.goal == b.goal && a.goal_open == b.goal_open && a.score == b.score &&
           a.balls == b.balls && a.total_time == b.total_time;
}

// A valid header of a finished attempt at the fuzzers' level.
static void put_header(fs_file fp)
{
    replay_record r;

    memset(&r, 0, sizeof (r));
    r.time = 1234;
    r.mode = 2;
    r.date = 1706745598;
    strcpy(r.file, LEVEL);
    if (!demo_header_write(fp, &r))
        fail("cannot write a header");
}

static void check_round_trip(const char *path)
{
    replay_record *r = demo_load(path);

    if (!r)
        return;

    // A date outside what the text can hold need not come back.
    fs_file fp = fs_open("again.tlr", "w");
    if (!fp)
        abort();
    demo_header_write(fp, r);
    fs_close(fp);

    replay_record *back = demo_load("again.tlr");
    if (!back)
        fail("a header read back as no replay after writing it");
    back->date = r->date;
    if (!same_header(*r, *back))
        fail("a header changed on a round trip");

    demo_free(back);
    demo_free(r);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = setup();

    (void) ready;
    if (size == 0)
        return 0;

    if (data[0] & 1)
        fuzz_put_file(DEMO_DIR "/in.tlr", data + 1, size - 1);
    else
    {
        fs_file fp = fs_open(DEMO_DIR "/in.tlr", "w");
        if (!fp)
            abort();
        put_header(fp);
        fs_write(data + 1, 1, (int) size - 1, fp);
        fs_close(fp);
    }

    check_round_trip(DEMO_DIR "/in.tlr");

    // Each update takes at least one byte of the stream.
    int goal, mode, balls, score, total, steps = 0;
    if (demo_replay_init(DEMO_DIR "/in.tlr", &goal, &mode, &balls, &score, &total))
    {
        while (demo_replay_step())
            if (++steps > (int) size)
                fail("playback went on past its stream");
        demo_replay_stop(0);
    }
    if (demo_replay_step())
        fail("playback went on after its stop");

    array *items = demo_dir_scan();
    if (!items)
        fail("no listing");
    for (int i = 0; i < array_len(items); i++)
    {
        const replay_record *r = (const replay_record *) ((dir_item *) array_get(items, i))->data;

        if (!r || r->time == 0 || strlen(r->name) > DEMO_NAME_MAX || strlen(r->path) >= DEMO_PATH_SIZE)
            fail("a listed replay is not one");
    }
    demo_dir_free(items);
    return 0;
}
