#ifndef OGG_WRITE_H
#define OGG_WRITE_H

// Encodes float samples as an Ogg Vorbis file with libvorbisenc. The file
// decodes to exactly the frames given, so that a looping piece rewinds
// sample-exactly. Used by the sounds tool and by tests that need fixtures.

// samples: frames × channels interleaved values in -1..1; quality: Vorbis VBR
// quality (-0.1 to 1); serial: the Ogg stream serial number (fixed, so that
// builds are reproducible). Returns 1 on success, 0 on failure.
int ogg_write(const char *path, const float *samples, long frames, int channels,
              float quality, int serial);

#endif
