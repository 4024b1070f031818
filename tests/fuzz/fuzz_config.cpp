// Settings file reader: "tiltoramarc" as a player may have edited it. After
// a load every text option must be a string and the values that later code
// divides by or indexes with must lie in their ranges.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/config.h"
#include "fuzz_common.h"

static int config_init_once(void)
{
    config_init();
    return 1;
}

static void expect_range(const char *what, int i, int lo, int hi)
{
    const int v = config_get_d(i);

    if (v < lo || v > hi)
    {
        fprintf(stderr, "settings: %s is %d after a load\n", what, v);
        abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = config_init_once();

    (void) ready;
    fuzz_put_file(CONFIG_FILE, data, size);
    config_load();

    const int texts[] = { CONFIG_PLAYER, CONFIG_BALL_FILE, CONFIG_WIIMOTE_ADDR, CONFIG_REPLAY_NAME };
    for (int i : texts)
        if (config_get_s(i))
            (void) strlen(config_get_s(i));

    expect_range("textures", CONFIG_TEXTURES, 1, 0x7fffffff);
    expect_range("mouse_sense", CONFIG_MOUSE_SENSE, 1, 0x7fffffff);
    expect_range("width", CONFIG_WIDTH, 1, 0x7fffffff);
    expect_range("height", CONFIG_HEIGHT, 1, 0x7fffffff);
    expect_range("view_dz", CONFIG_VIEW_DZ, 1, 0x7fffffff);
    expect_range("sound_volume", CONFIG_SOUND_VOLUME, 0, 10);
    expect_range("music_volume", CONFIG_MUSIC_VOLUME, 0, 10);
    expect_range("audio_buff", CONFIG_AUDIO_BUFF, 256, 65535);
    return 0;
}
