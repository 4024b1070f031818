#ifndef AUDIO_CLIPS_H
#define AUDIO_CLIPS_H

// Reference decodes of Ogg Vorbis files for the sound tests: Vorbis is
// lossy, so only a decode of the very file says which samples to expect.

#include <string>
#include <vector>

struct audio_clip
{
    int  channels = 0;                  // 0 when the file could not be decoded
    long rate     = 0;                  // Hz
    std::vector<short> s;               // interleaved 16-bit samples, host order

    long frames() const { return channels ? (long) s.size() / channels : 0; }
};

audio_clip audio_clip_decode(const std::string &host_path);

// Makes SDL open its dummy audio driver, whatever the environment names:
// the sound tests mix by calling the callback themselves and need no sound
// card. Called before the audio subsystem starts.
void audio_dummy_device(void);

#endif
