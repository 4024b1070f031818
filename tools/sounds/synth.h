#ifndef SYNTH_H
#define SYNTH_H

// A small additive synthesizer that turns a readable description of a sound
// effect or a music piece (data/sounds/) into 44100 Hz float samples. The
// sounds tool encodes the result as Ogg Vorbis; the tests use it to make
// their own fixture files.

#include <string>
#include <vector>

enum { SYNTH_RATE = 44100 };

// sine, square, saw and triangle are band-limited; organ sums a set of
// harmonics like drawbars; fm is a sine whose phase a second sine moves
// (bells, electric pianos); pluck is a plucked string (a burst of noise
// ringing in a delay line of the note's period); noise is filtered noise.
enum synth_wave { WAVE_SINE, WAVE_SQUARE, WAVE_SAW, WAVE_TRIANGLE, WAVE_NOISE, WAVE_ORGAN,
                  WAVE_FM, WAVE_PLUCK };

struct synth_instrument
{
    std::string name;
    synth_wave  wave    = WAVE_SINE;
    int   partials      = 8;     // harmonics of square, saw and triangle, below Nyquist
    float attack        = 0.005f; // seconds from silence to full level
    float decay         = 0.2f;  // seconds for the level to fall by 1/e towards sustain
    float sustain       = 1.0f;  // level held while the note is down, 0 to 1
    float release       = 0.05f; // seconds from note off to silence
    float volume        = 0.5f;
    float pan           = 0.0f;  // -1 left to 1 right (stereo pieces only)
    float slide         = 0.0f;  // semitones the pitch moves over the note's length
    float vibrato       = 0.0f;  // vibrato rate in Hz
    float depth         = 0.0f;  // vibrato depth in semitones
    float echo          = 0.0f;  // gain of each repeat, 0 for none
    float delay         = 0.5f;  // beats between repeats
    int   repeats       = 3;
    float lowpass       = 0.0f;  // cut-off in Hz, 0 for none (noise; the tones' own filter)
    float highpass      = 0.0f;  // noise: cut-off in Hz, 0 for none
    float ratio         = 2.0f;  // fm: the moving sine's frequency over the note's
    float index         = 2.0f;  // fm: how far it moves the phase at the note's start, radians
    float fall          = 0.0f;  // fm: seconds for that to fall by 1/e; 0 holds it
    float detune        = 0.0f;  // cents of two more voices, one above and one below; 0 none
    float bright        = 0.5f;  // pluck: 0 dull to 1 bright
};

struct synth_note
{
    int   instrument;            // index into synth_piece::instruments
    float start;                 // beats from the start of the piece
    float length;                // beats the note is held
    float freq;                  // Hz
    int   line;                  // line of the description that plays it
};

// Spoken words: the speech tool's voice, read back by the sounds tool
// (speech.h) into `clip`, then mixed in like a note with its own echo.
struct synth_say
{
    float       start   = 0.0f;  // beats from the start of the piece
    std::string voice   = "en-us"; // the synthesiser's voice name
    int         pitch   = 50;    // the synthesiser's base pitch, 0 to 99
    int         speed   = 160;   // words a minute
    float       shift   = 0.0f;  // semitones the recording is moved by (speed moves with it)
    float       volume  = 0.5f;  // gain of the loudest sample of the clip
    float       pan     = 0.0f;  // -1 left to 1 right (stereo pieces only)
    float       echo    = 0.0f;  // gain of each repeat, 0 for none
    float       delay   = 0.25f; // beats between repeats
    int         repeats = 2;
    std::string words;
    int         line    = 0;     // line of the description that says it
    std::vector<float> clip;     // mono samples at SYNTH_RATE, filled before rendering
};

// A named row of notes that play rows take in with "@NAME".
struct synth_pattern
{
    std::string              name;
    std::vector<std::string> tokens;
};

struct synth_piece
{
    int   music    = 0;          // 1: loops, so the end wraps onto the start
    float tempo    = 60.0f;      // beats per minute
    float length   = 0.0f;       // beats; 0: until the last note has died away
    int   channels = 1;
    float quality  = 0.1f;       // Vorbis VBR quality, -0.1 to 1
    float gain     = 1.0f;       // master gain ahead of the soft limiter
    std::vector<synth_instrument> instruments;
    std::vector<synth_pattern>    patterns;
    std::vector<synth_note>       notes;
    std::vector<synth_say>        says;
};

// Parses a description. On failure returns 0 and puts a message naming the
// line into err.
int synth_parse(const std::string &text, synth_piece &piece, std::string &err);

// Number of sample frames the piece renders to. A sound that says words
// lasts until their clips and echoes have ended too, so fill the clips first.
long synth_frames(const synth_piece &piece);

// Renders the piece into interleaved samples in -1..1, synth_frames() frames.
// A music piece is rendered around a circle: whatever rings past the end is
// added at the start, so that the loop point joins without a click.
std::vector<float> synth_render(const synth_piece &piece);

// Frequency of a note name such as "A4", "C#5" or "Bb3"; 0 when not a note.
float synth_note_freq(const std::string &name);

#endif
