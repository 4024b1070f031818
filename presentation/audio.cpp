#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include <vorbis/vorbisfile.h>

#include "core/common.h"
#include "core/config.h"
#include "core/fs.h"
#include "core/fs_ov.h"
#include "presentation/audio.h"

enum { AUDIO_RATE = 44100 };

// Sample frames per device buffer, whatever the settings file says: fewer
// starve the device, more do not fit SDL's 16-bit count.
enum { AUDIO_BUFF_MIN = 256, AUDIO_BUFF_MAX = 65535 };

struct voice
{
    OggVorbis_File vf;   // the open decoder over the file
    float  amp;          // current gain, 0 to 1
    float  damp;         // change of amp per output frame; 0 = steady
    int    chan;         // channels of the stream, 1 or 2; 0 when not opened
    int    play;         // 1 when the stream is open and playable
    int    loop;         // 1: restart at the end (music); 0: finish (sounds)
    char  *name;         // file name, to find a sound again
    voice *next;         // next voice in the sound list
};

// Everything the mixer holds; audio_init resets it whole.
struct audio_record
{
    // Shared with the audio thread: changed on the main thread only under
    // the audio lock.
    voice *music     = nullptr;         // the playing music, or null
    voice *queue     = nullptr;         // music that replaces it once faded out
    voice *voices    = nullptr;         // sound effects, newest first
    float  sound_vol = 1.0f;            // sound volume setting / 10
    float  music_vol = 1.0f;            // music volume setting / 10

    // Written only by audio_init, before the audio thread starts.
    Sint16       *buffer     = nullptr; // decode scratch space
    int           buffer_len = 0;       // its size in bytes
    SDL_AudioSpec spec       = {};
    int           open       = 0;       // 1 while the device is open

    // Main thread only: files that were there but could not be played,
    // named once on the error stream since the mixer started.
    std::set<std::string> reported;
};

static audio_record audio;

static ov_callbacks callbacks = { fs_ov_read, fs_ov_seek, fs_ov_close, fs_ov_tell };

// Gains come from callers and from replay files: anything that is not a
// number between 0 and 1 is brought into that range, NaN to silence.
static float clamp_gain(float a)
{
    if (!(a > 0.0f)) return 0.0f;
    if (a > 1.0f)    return 1.0f;
    return a;
}

// Gain change per output frame for a fade over t seconds; a time of 0 (or
// less) makes the whole change at the next frame.
static float fade_rate(float t)
{
    return t > 0.0f ? 1.0f / (t * AUDIO_RATE) : 1.0f;
}

static int same_name(const char *a, const char *b)
{
    return a && b && strcmp(a, b) == 0;
}

static int add_sample(int out, int k)
{
    int s = out + k;
    return s < -32768 ? -32768 : (s > 32767 ? 32767 : s);
}

// A missing file is no fault (a level may name no music), but one that is
// there and cannot be played would be silent without a word.
static void voice_report(const char *name)
{
    if (name && audio.reported.insert(name).second)
        fprintf(stderr, "Failure to load sound file '%s'\n", name);
}

static voice *voice_init(const char *name, float a)
{
    voice *V = (voice *) calloc(1, sizeof (voice));
    fs_file fh;

    if (!V)
        return NULL;

    V->name = dupe_string(name);

    if (!(fh = fs_open(name, "r")))
        return V;

    if (ov_open_callbacks(fh, &V->vf, NULL, 0, callbacks) != 0)
    {
        fs_close(fh);
        voice_report(name);
        return V;
    }

    V->chan = ov_info(&V->vf, -1)->channels;

    if (V->chan != 1 && V->chan != 2)
        voice_report(name);
    V->amp  = clamp_gain(a);
    V->damp = 0.0f;
    V->play = 1;
    V->loop = 0;

    return V;
}

static void voice_free(voice *V)
{
    if (V->play)
        ov_clear(&V->vf);
    free(V->name);
    free(V);
}

// Mixes len bytes of the voice into out at the given volume; 1 when a voice
// that does not loop has reached its end.
static int voice_step(voice *V, Sint16 *out, int len, float volume)
{
    if (V->chan != 1 && V->chan != 2)
        return 0;

    // Each mono sample feeds one stereo frame.
    int   want    = (len / 4) * 2 * V->chan;
    int   p       = 0;
    int   rewound = 0;
    float amp     = V->amp;

    while (want > 0)
    {
        int  bitstream;
        long n = ov_read(&V->vf, (char *) audio.buffer,
                         want < audio.buffer_len ? want : audio.buffer_len, 0, 2, 1, &bitstream);

        // A hole in a damaged stream loses some samples; what follows plays.
        if (n == OV_HOLE)
            continue;

        if (n > 0)
        {
            if (V->chan == 1)
                for (long i = 0; i < n / 2; i++, p += 2)
                {
                    float g = volume * amp;
                    int   k = (int) (audio.buffer[i] * g);

                    out[p + 0] = (Sint16) add_sample(out[p + 0], k);
                    out[p + 1] = (Sint16) add_sample(out[p + 1], k);
                    amp = clamp_gain(amp + V->damp);
                }
            else
                for (long i = 0; i < n / 4; i++, p += 2)
                {
                    float g = volume * amp;

                    out[p + 0] = (Sint16) add_sample(out[p + 0], (int) (audio.buffer[i * 2 + 0] * g));
                    out[p + 1] = (Sint16) add_sample(out[p + 1], (int) (audio.buffer[i * 2 + 1] * g));
                    amp = clamp_gain(amp + V->damp);
                }

            V->amp  = amp;
            want   -= (int) n;
            rewound = 0;
        }
        else if (V->loop && !rewound)
        {
            ov_raw_seek(&V->vf, 0);
            rewound = 1;
        }
        else
            // A looping stream that gives nothing even from its start is
            // damaged: it stays silent for the rest of this buffer.
            return V->loop ? 0 : 1;
    }
    return 0;
}

void audio_step(void *data, Uint8 *stream, int len)
{
    Sint16 *out = (Sint16 *) stream;
    voice **link;

    (void) data;

    memset(stream, 0, (size_t) len);

    if (audio.music)
    {
        voice_step(audio.music, out, len, audio.music_vol);

        if (audio.music->amp <= 0.0f && audio.music->damp < 0.0f && audio.queue)
        {
            voice_free(audio.music);
            audio.music = audio.queue;
            audio.queue = NULL;
        }
    }

    for (link = &audio.voices; *link; )
    {
        voice *V = *link;

        if (V->play && voice_step(V, out, len, audio.sound_vol))
        {
            *link = V->next;
            voice_free(V);
        }
        else
            link = &V->next;
    }
}

void audio_init(void)
{
    int frames = config_get_d(CONFIG_AUDIO_BUFF);

    if (frames < AUDIO_BUFF_MIN) frames = AUDIO_BUFF_MIN;
    if (frames > AUDIO_BUFF_MAX) frames = AUDIO_BUFF_MAX;

    // Starting again lets go of what the mixer held before.
    audio_free();
    audio = audio_record();

    audio.spec.freq     = AUDIO_RATE;
    audio.spec.format   = AUDIO_S16SYS;
    audio.spec.channels = 2;
    audio.spec.samples  = (Uint16) frames;
    audio.spec.callback = audio_step;
    audio.spec.userdata = NULL;

    // Decoding is bounded by this buffer, not by the length SDL asks for,
    // so a device buffer of another size costs only more decoding calls.
    audio.buffer_len = frames * 4;

    if ((audio.buffer = (Sint16 *) malloc((size_t) audio.buffer_len)))
    {
        if (SDL_OpenAudio(&audio.spec, NULL) == 0)
        {
            audio.open = 1;
            SDL_PauseAudio(0);
        }
        else
            fprintf(stderr, "%s\n", SDL_GetError());
    }

    audio_volume(config_get_d(CONFIG_SOUND_VOLUME),
                 config_get_d(CONFIG_MUSIC_VOLUME));
}

void audio_free(void)
{
    if (audio.open)
        SDL_CloseAudio();
    audio.open = 0;

    // With the device closed no callback runs: the streams can go.
    while (audio.voices)
    {
        voice *V = audio.voices;
        audio.voices = V->next;
        voice_free(V);
    }
    if (audio.music) voice_free(audio.music);
    if (audio.queue) voice_free(audio.queue);
    audio.music = audio.queue = NULL;

    free(audio.buffer);
    audio.buffer     = NULL;
    audio.buffer_len = 0;
}

void audio_volume(int s, int m)
{
    // Volumes above 10 would push a scaled sample past the range of int.
    s = s < 0 ? 0 : (s > 10 ? 10 : s);
    m = m < 0 ? 0 : (m > 10 ? 10 : m);

    SDL_LockAudio();
    audio.sound_vol = (float) s / 10.0f;
    audio.music_vol = (float) m / 10.0f;
    SDL_UnlockAudio();
}

void audio_play(const char *name, float a)
{
    voice *V;

    if (!audio.open)
        return;

    SDL_LockAudio();
    for (V = audio.voices; V; V = V->next)
        if (same_name(V->name, name))
        {
            if (V->play)
                ov_raw_seek(&V->vf, 0);
            V->amp = clamp_gain(a);
            SDL_UnlockAudio();
            return;
        }
    SDL_UnlockAudio();

    // Opening and parsing the file takes time: not under the lock.
    if ((V = voice_init(name, a)))
    {
        SDL_LockAudio();
        V->next = audio.voices;
        audio.voices = V;
        SDL_UnlockAudio();
    }
}

// The helpers below expect the audio lock to be held.

static void music_stop(void)
{
    if (audio.music)
        voice_free(audio.music);
    audio.music = NULL;
}

static void music_queue(const char *name, float t)
{
    if (audio.queue)
        voice_free(audio.queue);

    if ((audio.queue = voice_init(name, 0.0f)))
    {
        audio.queue->loop = 1;

        // Without a fade-in time the piece comes in at full gain: left
        // silent it would never be heard.
        if (t > 0.0f)
            audio.queue->damp = fade_rate(t);
        else
            audio.queue->amp = 1.0f;
    }
}

static void music_fade(float t, float sign)
{
    if (audio.music)
        audio.music->damp = sign * fade_rate(t);
}

void audio_music_stop(void)
{
    if (!audio.open)
        return;

    SDL_LockAudio();
    music_stop();
    SDL_UnlockAudio();
}

void audio_music_play(const char *name)
{
    if (!audio.open)
        return;

    SDL_LockAudio();
    music_stop();
    if ((audio.music = voice_init(name, 0.0f)))
        audio.music->loop = 1;
    SDL_UnlockAudio();
}

void audio_music_queue(const char *name, float t)
{
    if (!audio.open)
        return;

    SDL_LockAudio();
    music_queue(name, t);
    SDL_UnlockAudio();
}

void audio_music_fade_in(float t)
{
    SDL_LockAudio();
    music_fade(t, +1.0f);
    SDL_UnlockAudio();
}

void audio_music_fade_out(float t)
{
    SDL_LockAudio();
    music_fade(t, -1.0f);
    SDL_UnlockAudio();
}

void audio_music_fade_to(const char *name, float t)
{
    if (!audio.open)
        return;

    SDL_LockAudio();

    if (audio.music && !same_name(audio.music->name, name))
    {
        music_fade(t, -1.0f);
        music_queue(name, t);
    }
    else if (audio.music)
    {
        if (audio.queue)
            voice_free(audio.queue);
        audio.queue = NULL;
        music_fade(t, +1.0f);
    }
    else
    {
        // A piece left queued when the music was stopped would otherwise
        // come in at the next fade-out of this one.
        if (audio.queue)
            voice_free(audio.queue);
        audio.queue = NULL;

        if ((audio.music = voice_init(name, 0.0f)))
            audio.music->loop = 1;
        music_fade(t, +1.0f);
    }

    SDL_UnlockAudio();
}
