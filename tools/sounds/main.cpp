// sounds: synthesizes one sound effect or music piece from its description
// (with the words it says spoken by the speech synthesiser) and writes it as
// Ogg Vorbis.  Usage: sounds DESCRIPTION.txt OUTPUT.ogg

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "ogg_write.h"
#include "speech.h"
#include "synth.h"

// The stream serial number comes from the output's file name, so that every
// build writes the same bytes.
static int serial_of(const char *path)
{
    const char *base = strrchr(path, '/');
    unsigned h = 2166136261u;

    for (const char *c = base ? base + 1 : path; *c; c++)
        h = (h ^ (unsigned char) *c) * 16777619u;
    return (int) (h & 0x7fffffff);
}

int main(int argc, char *argv[])
{
    if (argc != 3)
    {
        fprintf(stderr, "Usage: %s DESCRIPTION.txt OUTPUT.ogg\n", argv[0]);
        return 1;
    }

    std::ifstream in(argv[1]);
    if (!in)
    {
        fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    synth_piece piece;
    std::string err;
    if (!synth_parse(text.str(), piece, err))
    {
        fprintf(stderr, "%s: %s\n", argv[1], err.c_str());
        return 1;
    }

    for (synth_say &say : piece.says)
        if (!speech_say(say, err))
        {
            fprintf(stderr, "%s: line %d: %s\n", argv[1], say.line, err.c_str());
            return 1;
        }

    std::vector<float> samples = synth_render(piece);
    if (!ogg_write(argv[2], samples.data(), synth_frames(piece), piece.channels,
                   piece.quality, serial_of(argv[2])))
    {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
