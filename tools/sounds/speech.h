#ifndef SPEECH_H
#define SPEECH_H

// Spoken words for the sounds tool: the speech synthesiser (espeak-ng) runs
// as a program of its own at build time, and the WAV it writes becomes the
// clip of a "say" statement (synth.h). The game itself only reads the Ogg
// files that result.

#include <string>
#include <vector>

#include "synth.h"

// The synthesiser the sounds tool runs, found on the PATH.
#define SPEECH_PROGRAM "espeak-ng"

// Decodes a RIFF WAV of 16-bit PCM (1 or 2 channels, 8000 to 96000 Hz) into
// mono samples in -1..1 at SYNTH_RATE, moved by shift semitones (higher and
// quicker above 0, lower and slower below), with the silence before and after
// the words cut off. A data chunk whose size runs past the end of the file (a
// WAV written to a pipe says "as long as it takes") is taken up to the end.
// Returns 1, or 0 with a message in err.
int speech_decode(const std::string &wav, float shift, std::vector<float> &out, std::string &err);

// Runs the synthesiser for say's words, voice, pitch and speed and fills
// say.clip. Returns 1, or 0 with a message in err.
int speech_say(synth_say &say, std::string &err);

#endif
