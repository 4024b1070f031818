// Cost of one audio callback: decoding and mixing 2048 frames (46 ms of
// sound) of the shipped music, alone and with sound effects on top. The
// "realtime" counter says how many times faster than playback that runs.

#include <stdlib.h>

#include <vector>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "core/config.h"
#include "core/fs.h"
#include "presentation/audio.h"

static const int FRAMES = 2048;

static const char *const effects[] = {
    "snd/coin.ogg", "snd/bump.ogg", "snd/jump.ogg", "snd/switch.ogg", "snd/tick.ogg", "snd/grow.ogg",
};

static void open_mixer()
{
    static int done;
    if (done++)
        return;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fs_init("bench_audio");
    fs_add_path(BENCH_DATA_DIR);
    config_init();
    SDL_Init(SDL_INIT_AUDIO);
    audio_init();
    SDL_PauseAudio(1);
    audio_volume(10, 10);
    audio_music_fade_to("bgm/track1.ogg", 0.0f);
}

static void mix(benchmark::State &state, int sounds)
{
    std::vector<Uint8> out(FRAMES * 4);
    open_mixer();

    for (auto _ : state)
    {
        // Restarting keeps every effect sounding in every callback.
        for (int i = 0; i < sounds; i++)
            audio_play(effects[i], 1.0f);
        audio_step(NULL, out.data(), (int) out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter(
        (double) FRAMES / 44100.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}

static void BM_MusicAlone(benchmark::State &state)        { mix(state, 0); }
static void BM_MusicAndSixSounds(benchmark::State &state) { mix(state, 6); }

BENCHMARK(BM_MusicAlone);
BENCHMARK(BM_MusicAndSixSounds);

BENCHMARK_MAIN();
