#include <ctype.h>
#include <math.h>
#include <stdlib.h>

#include <sstream>

#include "synth.h"

static const double PI = 3.14159265358979323846;

// The highest partial a waveform may carry, kept below Nyquist with margin.
static const double TOP_HZ = 18000.0;

// A sound that stops at a non-zero sample clicks: the last frames of an
// effect fall linearly to silence.
static const int END_FADE = 256;

/*---------------------------------------------------------------------------*/

float synth_note_freq(const std::string &name)
{
    static const int steps[7] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G from C

    if (name == "*")
        return 440.0f;
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return 0.0f;

    int    semi = steps[name[0] - 'A'];
    size_t i    = 1;

    if (name[i] == '#')      { semi++; i++; }
    else if (name[i] == 'b') { semi--; i++; }

    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
        return 0.0f;

    int octave = name[i] - '0';
    int midi   = (octave + 1) * 12 + semi;

    return (float) (440.0 * pow(2.0, (midi - 69) / 12.0));
}

/*---------------------------------------------------------------------------*/

static int find_instrument(const synth_piece &piece, const std::string &name)
{
    for (size_t i = 0; i < piece.instruments.size(); i++)
        if (piece.instruments[i].name == name)
            return (int) i;
    return -1;
}

static int parse_float(const std::string &s, float &out)
{
    char *end;
    double d = strtod(s.c_str(), &end);

    if (s.empty() || *end || !isfinite(d))
        return 0;
    out = (float) d;
    return 1;
}

static int parse_wave(const std::string &s, synth_wave &out)
{
    static const char *names[] = { "sine", "square", "saw", "triangle", "noise" };

    for (int i = 0; i < 5; i++)
        if (s == names[i])
        {
            out = (synth_wave) i;
            return 1;
        }
    return 0;
}

static int parse_setting(synth_instrument &ins, const std::string &key, const std::string &val)
{
    struct { const char *key; float *field; } floats[] = {
        { "attack",   &ins.attack   }, { "decay",   &ins.decay   },
        { "sustain",  &ins.sustain  }, { "release", &ins.release },
        { "volume",   &ins.volume   }, { "pan",     &ins.pan     },
        { "slide",    &ins.slide    }, { "vibrato", &ins.vibrato },
        { "depth",    &ins.depth    }, { "echo",    &ins.echo    },
        { "delay",    &ins.delay    }, { "lowpass", &ins.lowpass },
        { "highpass", &ins.highpass },
    };

    if (key == "wave")
        return parse_wave(val, ins.wave);

    if (key == "partials" || key == "repeats")
    {
        float f;
        if (!parse_float(val, f) || f < 1 || f > 64)
            return 0;
        (key == "partials" ? ins.partials : ins.repeats) = (int) f;
        return 1;
    }

    for (auto &f : floats)
        if (key == f.key)
            return parse_float(val, *f.field);

    return 0;
}

// "play NAME AT [xN] : NOTE/BEATS ..." where NOTE is a note name, "*" (no
// pitch, for noise), "-" (a rest) or several names joined by "+" (a chord).
static int parse_play(synth_piece &piece, std::istringstream &in, std::string &err)
{
    std::string name, at, tok;
    float start;
    int   times = 1;

    if (!(in >> name >> at) || !parse_float(at, start))
        return err = "play needs an instrument and a start beat", 0;

    int ins = find_instrument(piece, name);
    if (ins < 0)
        return err = "unknown instrument " + name, 0;

    if (!(in >> tok))
        return err = "play needs ':' and notes", 0;
    if (tok[0] == 'x')
    {
        float n;
        if (!parse_float(tok.substr(1), n) || n < 1)
            return err = "bad repeat count " + tok, 0;
        times = (int) n;
        if (!(in >> tok))
            return err = "play needs ':' and notes", 0;
    }
    if (tok != ":")
        return err = "expected ':' before the notes", 0;

    std::vector<std::string> tokens;
    while (in >> tok)
        tokens.push_back(tok);

    float t = start;
    for (int r = 0; r < times; r++)
        for (const std::string &s : tokens)
        {
            size_t slash = s.find('/');
            float  beats;

            if (slash == std::string::npos || !parse_float(s.substr(slash + 1), beats) || beats <= 0)
                return err = "bad note " + s + " (expected NOTE/BEATS)", 0;

            std::string pitches = s.substr(0, slash);
            if (pitches != "-")
            {
                std::istringstream chord(pitches);
                std::string p;
                while (std::getline(chord, p, '+'))
                {
                    float f = synth_note_freq(p);
                    if (f <= 0)
                        return err = "bad note name " + p, 0;
                    piece.notes.push_back({ ins, t, beats, f });
                }
            }
            t += beats;
        }
    return 1;
}

// A comment starts at a "#" that begins a word, so that sharps stay notes.
static std::string strip_comment(const std::string &line)
{
    for (size_t i = 0; i < line.size(); i++)
        if (line[i] == '#' && (i == 0 || isspace((unsigned char) line[i - 1])))
            return line.substr(0, i);
    return line;
}

int synth_parse(const std::string &text, synth_piece &piece, std::string &err)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;

    piece = synth_piece();

    while (std::getline(lines, line))
    {
        number++;
        line = strip_comment(line);

        std::istringstream in(line);
        std::string word, val;
        std::string why;

        if (!(in >> word))
            continue;

        if (word == "kind")
        {
            in >> val;
            if (val == "sound" || val == "music")
                piece.music = (val == "music");
            else
                why = "kind is sound or music";
        }
        else if (word == "tempo" || word == "length" || word == "quality" || word == "gain")
        {
            float *field = word == "tempo"   ? &piece.tempo :
                           word == "length"  ? &piece.length :
                           word == "quality" ? &piece.quality : &piece.gain;
            if (!(in >> val) || !parse_float(val, *field))
                why = word + " needs a number";
        }
        else if (word == "channels")
        {
            float n;
            if (!(in >> val) || !parse_float(val, n) || (n != 1 && n != 2))
                why = "channels is 1 or 2";
            else
                piece.channels = (int) n;
        }
        else if (word == "instrument")
        {
            synth_instrument ins;
            if (!(in >> ins.name) || find_instrument(piece, ins.name) >= 0)
                why = "instrument needs a new name";
            while (why.empty() && in >> val)
            {
                size_t eq = val.find('=');
                if (eq == std::string::npos ||
                    !parse_setting(ins, val.substr(0, eq), val.substr(eq + 1)))
                    why = "bad instrument setting " + val;
            }
            piece.instruments.push_back(ins);
        }
        else if (word == "play")
            parse_play(piece, in, why);
        else
            why = "unknown word " + word;

        if (!why.empty())
        {
            err = "line " + std::to_string(number) + ": " + why;
            return 0;
        }
    }

    if (piece.tempo <= 0 || piece.length < 0)
        return err = "tempo must be positive and length not negative", 0;
    if (piece.music && piece.length <= 0)
        return err = "a music piece needs a length", 0;
    if (piece.notes.empty())
        return err = "nothing is played", 0;
    return 1;
}

/*---------------------------------------------------------------------------*/

static double beat_seconds(const synth_piece &piece)
{
    return 60.0 / piece.tempo;
}

// Seconds from a note's start until it and its repeats have died away.
static double note_span(const synth_piece &piece, const synth_note &n)
{
    const synth_instrument &ins = piece.instruments[n.instrument];
    double span = n.length * beat_seconds(piece) + ins.release;

    if (ins.echo > 0)
        span += ins.repeats * ins.delay * beat_seconds(piece);
    return span;
}

long synth_frames(const synth_piece &piece)
{
    if (piece.length > 0)
        return lround(piece.length * beat_seconds(piece) * SYNTH_RATE);

    double end = 0;
    for (const synth_note &n : piece.notes)
        end = fmax(end, n.start * beat_seconds(piece) + note_span(piece, n));
    return lround(end * SYNTH_RATE) + END_FADE;
}

static double envelope(const synth_instrument &ins, double t, double gate)
{
    double held = fmin(t, gate);
    double level;

    if (held < ins.attack)
        level = held / ins.attack;
    else
        level = ins.sustain + (1.0 - ins.sustain) *
                exp(-(held - ins.attack) / fmax(ins.decay, 1e-4));

    if (t > gate)
        level *= fmax(0.0, 1.0 - (t - gate) / fmax(ins.release, 1e-4));
    return level;
}

// One sample of a band-limited waveform at phase x, with the partials that
// fit below TOP_HZ at frequency f. sin(kx) comes from the Chebyshev
// recurrence, so each partial costs one multiply-add.
static double waveform(synth_wave wave, int partials, double x, double f)
{
    int top = (int) fmin(partials, TOP_HZ / f);
    if (wave == WAVE_SINE || top < 1)
        return sin(x);

    double c2 = 2.0 * cos(x), s0 = 0.0, s1 = sin(x), sum = 0.0;

    for (int k = 1; k <= top; k++)
    {
        switch (wave)
        {
        case WAVE_SQUARE:   if (k & 1) sum += s1 / k * (4.0 / PI); break;
        case WAVE_SAW:      sum += ((k & 1) ? s1 : -s1) / k * (2.0 / PI); break;
        case WAVE_TRIANGLE: if (k & 1) sum += ((k & 2) ? -s1 : s1) / (k * k) * (8.0 / (PI * PI)); break;
        default: break;
        }
        double s2 = c2 * s1 - s0;
        s0 = s1;
        s1 = s2;
    }
    return sum;
}

static void render_note(const synth_piece &piece, const synth_note &n, double start,
                        double gain, unsigned seed, std::vector<double> &mix, long frames)
{
    const synth_instrument &ins = piece.instruments[n.instrument];
    const int    ch   = piece.channels;
    const double gate = n.length * beat_seconds(piece);
    const long   len  = lround((gate + ins.release) * SYNTH_RATE);
    const long   at   = lround(start * SYNTH_RATE);
    const double lp_a = ins.lowpass  > 0 ? 1.0 - exp(-2.0 * PI * ins.lowpass  / SYNTH_RATE) : 1.0;
    const double hp_a = ins.highpass > 0 ? 1.0 - exp(-2.0 * PI * ins.highpass / SYNTH_RATE) : 0.0;

    double pan_l = 1.0, pan_r = 1.0;
    if (ch == 2)
    {
        double a = (fmin(fmax(ins.pan, -1.0f), 1.0f) + 1.0) * PI / 4.0;
        pan_l = cos(a) * sqrt(2.0);
        pan_r = sin(a) * sqrt(2.0);
    }

    double phase = 0.0, lp = 0.0, hp = 0.0;
    unsigned rng = seed * 2654435761u + 12345u;

    for (long i = 0; i < len; i++)
    {
        double t = (double) i / SYNTH_RATE;
        double v;

        if (ins.wave == WAVE_NOISE)
        {
            rng ^= rng << 13; rng ^= rng >> 17; rng ^= rng << 5;
            double x = (double) rng / 2147483648.0 - 1.0;
            lp += lp_a * (x - lp);
            hp += hp_a * (lp - hp);
            v = lp - hp;
        }
        else
        {
            double semis = ins.slide * fmin(t / fmax(gate, 1e-6), 1.0) +
                           ins.depth * sin(2.0 * PI * ins.vibrato * t);
            double f = n.freq * pow(2.0, semis / 12.0);
            v = waveform(ins.wave, ins.partials, phase, f);
            phase = fmod(phase + 2.0 * PI * f / SYNTH_RATE, 2.0 * PI);
        }

        v *= envelope(ins, t, gate) * ins.volume * gain;

        long j = at + i;
        if (piece.music)
            j %= frames;
        else if (j >= frames)
            break;

        if (ch == 2)
        {
            mix[j * 2 + 0] += v * pan_l;
            mix[j * 2 + 1] += v * pan_r;
        }
        else
            mix[j] += v;
    }
}

std::vector<float> synth_render(const synth_piece &piece)
{
    const long frames = synth_frames(piece);
    std::vector<double> mix((size_t) frames * piece.channels, 0.0);

    for (size_t k = 0; k < piece.notes.size(); k++)
    {
        const synth_note       &n   = piece.notes[k];
        const synth_instrument &ins = piece.instruments[n.instrument];
        int repeats = ins.echo > 0 ? ins.repeats : 0;

        for (int r = 0; r <= repeats; r++)
            render_note(piece, n, (n.start + r * ins.delay) * beat_seconds(piece),
                        pow(ins.echo, r), (unsigned) (k * 7 + r), mix, frames);
    }

    // A soft limiter: quiet passages stay nearly linear and loud chords
    // round off instead of clipping. It holds no state, so a looped piece
    // stays continuous across its loop point.
    std::vector<float> out(mix.size());
    for (size_t i = 0; i < mix.size(); i++)
        out[i] = (float) tanh(mix[i] * piece.gain);

    if (!piece.music)
        for (long i = 0; i < END_FADE && i < frames; i++)
            for (int c = 0; c < piece.channels; c++)
                out[(size_t) (frames - 1 - i) * piece.channels + c] *= (float) i / END_FADE;

    return out;
}
