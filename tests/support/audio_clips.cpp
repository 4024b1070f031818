/*
 * Decodes a whole Ogg Vorbis file into 16-bit samples with vorbisfile, and selects SDL's dummy
 * audio driver through the environment.
 */
#include <stdlib.h>
#include <vorbis/vorbisfile.h>

#include "support/audio_clips.h"

audio_clip audio_clip_decode(const std::string &host_path)
{
    audio_clip d;
    OggVorbis_File vf;

    // On failure the clip keeps 0 channels and no samples.
    if (ov_fopen(host_path.c_str(), &vf) != 0)
        return d;

    vorbis_info *vi = ov_info(&vf, -1);
    d.channels = vi->channels;
    d.rate     = vi->rate;

    char buf[4096];
    int  bit;
    long n;
    while ((n = ov_read(&vf, buf, sizeof (buf), 0, 2, 1, &bit)) > 0)
        d.s.insert(d.s.end(), (short *) buf, (short *) (buf + n));
    ov_clear(&vf);
    return d;
}

void audio_dummy_device(void)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
