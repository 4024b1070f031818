#ifndef AUDIO_H
#define AUDIO_H

// The audio mixer: sound effects started by file name and one stream of
// looping background music with fades and a queued successor, all Ogg Vorbis
// files of the virtual file system, decoded and mixed on SDL's audio thread.
// A missing or unreadable file is no error: that sound or piece is silent,
// and one that is there but cannot be played is named once on the error
// stream.

#include <SDL.h>

void audio_init(void);
void audio_free(void);

// Volume settings 0 to 10 for the sounds and the music.
void audio_volume(int s, int m);

// Plays a sound at gain a (0 to 1); a sound that is still playing restarts.
void audio_play(const char *name, float a);

// Music: play starts a piece silent; queue makes a piece follow the current
// one once it has faded out, fading in over t seconds; fade_to cross-fades.
void audio_music_play(const char *name);
void audio_music_queue(const char *name, float t);
void audio_music_stop(void);
void audio_music_fade_in(float t);
void audio_music_fade_out(float t);
void audio_music_fade_to(const char *name, float t);

// SDL's audio callback: mixes len bytes of 16-bit stereo into out. Runs on
// the audio thread under SDL's audio lock; tests call it directly with the
// device paused.
void audio_step(void *data, Uint8 *out, int len);

#endif
