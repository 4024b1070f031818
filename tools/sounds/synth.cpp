#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "synth.h"

static const double PI = 3.14159265358979323846;

// The highest partial a waveform may carry, kept below Nyquist with margin.
static const double TOP_HZ = 18000.0;

// A sound that stops at a non-zero sample clicks: the last frames of an
// effect fall linearly to silence.
static const int END_FADE = 256;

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
    static const char *names[] = { "sine", "square", "saw", "triangle", "noise", "organ", "fm", "pluck" };

    for (int i = 0; i < (int) (sizeof names / sizeof names[0]); i++)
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
        { "highpass", &ins.highpass }, { "ratio",   &ins.ratio   },
        { "index",    &ins.index    }, { "fall",    &ins.fall    },
        { "detune",   &ins.detune   }, { "bright",  &ins.bright  },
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

static const synth_pattern *find_pattern(const synth_piece &piece, const std::string &name)
{
    for (const synth_pattern &p : piece.patterns)
        if (p.name == name)
            return &p;
    return NULL;
}

// Patterns taken in by patterns taken in by ... a play row: deeper is an error.
static const int PATTERN_DEPTH = 8;

// Adds the notes of the tokens for instrument ins from beat *t on, moved
// by shift semitones, and moves *t past them. A token is NOTE/BEATS (NOTE
// a name, "*", "-" or a chord joined by "+"), or @NAME, @NAME+N or @NAME-N:
// the notes of a pattern, moved N semitones up or down.
static int play_tokens(synth_piece &piece, int ins, const std::vector<std::string> &tokens,
                       float *t, int shift, int depth, int line, std::string &err)
{
    for (const std::string &s : tokens)
    {
        if (s[0] == '@')
        {
            std::string name = s.substr(1);
            int    move = 0;
            size_t sign = name.find_first_of("+-");
            if (sign != std::string::npos)
            {
                float k;
                if (!parse_float(name.substr(sign), k) || k != floorf(k) || fabsf(k) > 48)
                    return err = "bad transposition in " + s, 0;
                move = (int) k;
                name = name.substr(0, sign);
            }
            const synth_pattern *p = find_pattern(piece, name);
            if (!p)
                return err = "unknown pattern " + name, 0;
            if (depth >= PATTERN_DEPTH)
                return err = "patterns nest too deep at " + s, 0;
            if (!play_tokens(piece, ins, p->tokens, t, shift + move, depth + 1, line, err))
                return 0;
            continue;
        }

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
                if (p != "*")
                    f *= (float) pow(2.0, shift / 12.0);
                piece.notes.push_back({ ins, *t, beats, f, line });
            }
        }
        *t += beats;
    }
    return 1;
}

// "play NAME AT [xN] : TOKENS..." plays the tokens from beat AT, N times over.
static int parse_play(synth_piece &piece, std::istringstream &in, int line, std::string &err)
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
        if (!play_tokens(piece, ins, tokens, &t, 0, 0, line, err))
            return 0;
    return 1;
}

// What the speech synthesiser is handed goes to it as arguments of its own,
// never through a shell; even so a voice or words that could read as one of
// its options, or that hold anything but plain text, are refused.
static int plain_text(const std::string &s, const char *extra)
{
    if (s.empty() || s[0] == '-')
        return 0;
    for (char c : s)
        if (!isalnum((unsigned char) c) && !strchr(extra, c))
            return 0;
    return 1;
}

static int parse_say_setting(synth_say &say, const std::string &key, const std::string &val)
{
    struct { const char *key; float *field; } floats[] = {
        { "shift", &say.shift }, { "volume", &say.volume }, { "pan",   &say.pan },
        { "echo",  &say.echo  }, { "delay",  &say.delay  },
    };
    struct { const char *key; int *field; float lo, hi; } ints[] = {
        { "pitch", &say.pitch, 0, 99 }, { "speed", &say.speed, 80, 450 },
        { "repeats", &say.repeats, 1, 16 },
    };

    if (key == "voice")
    {
        say.voice = val;
        return plain_text(val, "+-_");
    }
    for (auto &f : ints)
        if (key == f.key)
        {
            float v;
            if (!parse_float(val, v) || v != floorf(v) || v < f.lo || v > f.hi)
                return 0;
            *f.field = (int) v;
            return 1;
        }
    for (auto &f : floats)
        if (key == f.key)
            return parse_float(val, *f.field) && fabsf(*f.field) <= 48;
    return 0;
}

// "say AT [KEY=VALUE ...] : WORDS..." says the words from beat AT.
static int parse_say(synth_piece &piece, std::istringstream &in, int line, std::string &err)
{
    synth_say say;
    std::string at, tok;

    if (!(in >> at) || !parse_float(at, say.start) || say.start < 0)
        return err = "say needs a start beat", 0;
    while (in >> tok && tok != ":")
    {
        size_t eq = tok.find('=');
        if (eq == std::string::npos || !parse_say_setting(say, tok.substr(0, eq), tok.substr(eq + 1)))
            return err = "bad say setting " + tok, 0;
    }
    if (tok != ":")
        return err = "say needs ':' and words", 0;
    while (in >> tok)
        say.words += (say.words.empty() ? "" : " ") + tok;
    if (!plain_text(say.words, " ?!.,'"))
        return err = "say needs plain words", 0;
    say.line = line;
    piece.says.push_back(say);
    return 1;
}

// "pattern NAME : TOKENS..." names a row of notes for later play rows.
static int parse_pattern(synth_piece &piece, std::istringstream &in, std::string &err)
{
    synth_pattern p;
    std::string tok;

    if (!(in >> p.name) || find_pattern(piece, p.name))
        return err = "pattern needs a new name", 0;
    if (!(in >> tok) || tok != ":")
        return err = "expected ':' before the notes", 0;
    while (in >> tok)
        p.tokens.push_back(tok);
    if (p.tokens.empty())
        return err = "a pattern needs notes", 0;
    piece.patterns.push_back(p);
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
            parse_play(piece, in, number, why);
        else if (word == "pattern")
            parse_pattern(piece, in, why);
        else if (word == "say")
            parse_say(piece, in, number, why);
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
    if (piece.notes.empty() && piece.says.empty())
        return err = "nothing is played", 0;

    // A looping piece wraps what rings past its end onto its start: a note
    // that starts after the end would sound a second time over the start.
    if (piece.music)
        for (const synth_note &n : piece.notes)
            if (n.start >= piece.length)
            {
                std::ostringstream why;
                why << "line " << n.line << ": a note starts at beat " << n.start
                    << ", past the end of the piece at beat " << piece.length;
                err = why.str();
                return 0;
            }
    if (piece.music)
        for (const synth_say &s : piece.says)
            if (s.start >= piece.length)
                return err = "line " + std::to_string(s.line) + ": the words start past the end of the piece", 0;
    return 1;
}

static double beat_seconds(const synth_piece &piece)
{
    return 60.0 / piece.tempo;
}

// How often a note or a say comes again after itself: an echo of no gain
// has no repeats.
static int echo_repeats(float echo, int repeats)
{
    return echo > 0 ? repeats : 0;
}

// Seconds from a note's start until it and its repeats have died away.
static double note_span(const synth_piece &piece, const synth_note &n)
{
    const synth_instrument &ins = piece.instruments[n.instrument];

    return n.length * beat_seconds(piece) + ins.release +
           echo_repeats(ins.echo, ins.repeats) * ins.delay * beat_seconds(piece);
}

long synth_frames(const synth_piece &piece)
{
    if (piece.length > 0)
        return lround(piece.length * beat_seconds(piece) * SYNTH_RATE);

    double end = 0;
    for (const synth_note &n : piece.notes)
        end = fmax(end, n.start * beat_seconds(piece) + note_span(piece, n));
    for (const synth_say &s : piece.says)
    {
        double echoes = echo_repeats(s.echo, s.repeats) * s.delay * beat_seconds(piece);
        end = fmax(end, s.start * beat_seconds(piece) + echoes + (double) s.clip.size() / SYNTH_RATE);
    }
    return lround(end * SYNTH_RATE) + END_FADE;
}

// The level of a note, sample by sample: a linear attack, a fall by 1/e
// every `decay` seconds towards the sustain level while the note is held,
// then a linear release. The fall is kept as a running product, which
// costs one multiply a sample.
struct envelope_state
{
    double fall;                    // exp(-(time since the attack) / decay)
    double step;                    // its factor per sample
    double held;                    // the level when the note was let go
};

static void envelope_init(envelope_state &e, const synth_instrument &ins)
{
    e.fall = 1.0;
    e.step = exp(-1.0 / (fmax(ins.decay, 1e-4) * SYNTH_RATE));
    e.held = -1.0;
}

static double envelope_step(envelope_state &e, const synth_instrument &ins, double t, double gate)
{
    if (t <= gate)
    {
        if (t < ins.attack)
            return t / ins.attack;
        double level = ins.sustain + (1.0 - ins.sustain) * e.fall;
        e.fall *= e.step;
        return level;
    }
    if (e.held < 0)
        e.held = gate < ins.attack ? gate / ins.attack : ins.sustain + (1.0 - ins.sustain) * e.fall;
    return e.held * fmax(0.0, 1.0 - (t - gate) / fmax(ins.release, 1e-4));
}

// One sample of a band-limited waveform at the phase whose sine and
// cosine are sx and cx, with the partials that fit below TOP_HZ at
// frequency f. sin(kx) comes from the Chebyshev recurrence, so each
// partial costs one multiply-add.
static double waveform(synth_wave wave, int partials, double sx, double cx, double f)
{
    // The organ's drawbars: the weights of harmonics 1 to 8.
    static const double organ[8] = { 1.0, 0.7, 0.45, 0.3, 0.0, 0.2, 0.0, 0.12 };

    int top = (int) fmin(wave == WAVE_ORGAN ? 8 : partials, TOP_HZ / f);
    if (wave == WAVE_SINE || top < 1)
        return sx;

    double c2 = 2.0 * cx, s0 = 0.0, s1 = sx, sum = 0.0;

    for (int k = 1; k <= top; k++)
    {
        switch (wave)
        {
        case WAVE_SQUARE:   if (k & 1) sum += s1 / k * (4.0 / PI); break;
        case WAVE_SAW:      sum += ((k & 1) ? s1 : -s1) / k * (2.0 / PI); break;
        case WAVE_TRIANGLE: if (k & 1) sum += ((k & 2) ? -s1 : s1) / (k * k) * (8.0 / (PI * PI)); break;
        case WAVE_ORGAN:    sum += organ[k - 1] * s1 * 0.5; break;
        default: break;
        }
        double s2 = c2 * s1 - s0;
        s0 = s1;
        s1 = s2;
    }
    return sum;
}

// White noise from -1 to 1: one step of the xorshift generator in rng.
static double white(unsigned &rng)
{
    rng ^= rng << 13; rng ^= rng >> 17; rng ^= rng << 5;
    return (double) rng / 2147483648.0 - 1.0;
}

// A plucked string: a delay line one period long, filled with a burst of
// noise (duller for a lower "bright") and fed back through a two-point
// average, which damps the high partials first, as a string does.
struct pluck_string
{
    std::vector<double> line;
    double period;                  // samples, fractional
    long   w;                       // write position
    double last;                    // the previous output
    double loss;                    // gain per pass
};

static void pluck_init(pluck_string &p, const synth_instrument &ins, double f, unsigned &rng)
{
    p.period = fmax(2.0, SYNTH_RATE / f);
    p.line.assign((size_t) ceil(p.period) + 2, 0.0);
    p.w = 0;
    p.last = 0;
    const double bright = fmin(fmax(ins.bright, 0.0f), 1.0f);

    p.loss = 0.990 + 0.0099 * bright;

    double a = 0.15 + 0.85 * bright, y = 0, mean = 0;
    for (double &v : p.line)
    {
        y += a * (white(rng) - y);
        v = y;
        mean += y;
    }
    mean /= (double) p.line.size();
    for (double &v : p.line)
        v -= mean;
}

static double pluck_step(pluck_string &p)
{
    const long n = (long) p.line.size();
    double r = (double) p.w - p.period;
    while (r < 0)
        r += (double) n;
    long   i = (long) r;
    double k = r - (double) i;
    double y = p.line[(size_t) (i % n)] * (1 - k) + p.line[(size_t) ((i + 1) % n)] * k;

    p.line[(size_t) p.w] = p.loss * 0.5 * (y + p.last);
    p.last = y;
    p.w = (p.w + 1) % n;
    return y * 2.0;
}

// The gains of the left and right channels for a pan from -1 to 1: equal
// power, both 1 in the middle; a mono piece takes the sound as it is.
static void pan_gains(int channels, float pan, double *l, double *r)
{
    *l = *r = 1.0;
    if (channels == 2)
    {
        double a = (fmin(fmax(pan, -1.0f), 1.0f) + 1.0) * PI / 4.0;
        *l = cos(a) * sqrt(2.0);
        *r = sin(a) * sqrt(2.0);
    }
}

// Adds v at frame j of mix with the gains of pan_gains. A music piece wraps
// what rings past its end onto its start; a sound effect ends there, and
// then the result is 0.
static int mix_add(const synth_piece &piece, std::vector<double> &mix, long frames, long j, double v,
                   double pan_l, double pan_r)
{
    if (piece.music)
        j = j < frames ? j : j % frames;
    else if (j >= frames)
        return 0;

    if (piece.channels == 2)
    {
        mix[j * 2 + 0] += v * pan_l;
        mix[j * 2 + 1] += v * pan_r;
    }
    else
        mix[j] += v;
    return 1;
}

// One voice of a note at frequency n.freq times `tune`, added into mix.
static void render_voice(const synth_piece &piece, const synth_note &n, double start, double gain,
                         unsigned seed, double tune, std::vector<double> &mix, long frames)
{
    const synth_instrument &ins = piece.instruments[n.instrument];
    const double gate = n.length * beat_seconds(piece);
    const long   len  = lround((gate + ins.release) * SYNTH_RATE);
    const long   at   = lround(start * SYNTH_RATE);
    const double lp_a = ins.lowpass  > 0 ? 1.0 - exp(-2.0 * PI * ins.lowpass  / SYNTH_RATE) : 1.0;
    const double hp_a = ins.highpass > 0 ? 1.0 - exp(-2.0 * PI * ins.highpass / SYNTH_RATE) : 0.0;

    double pan_l, pan_r;
    pan_gains(piece.channels, ins.pan, &pan_l, &pan_r);

    double phase = 0.0, mod = 0.0, lp = 0.0, lp2 = 0.0, hp = 0.0;
    unsigned rng = seed * 2654435761u + 12345u;
    pluck_string string;
    if (ins.wave == WAVE_PLUCK)
        pluck_init(string, ins, n.freq * tune, rng);

    envelope_state env;
    envelope_init(env, ins);

    // A note that keeps its pitch turns its phase by a fixed step: the sine
    // and cosine of the phase come from rotating them by that step.
    const bool   steady = ins.slide == 0 && (ins.depth == 0 || ins.vibrato == 0);
    const double f0 = n.freq * tune, step = 2.0 * PI * f0 / SYNTH_RATE;
    const double rc = cos(step), rs = sin(step);
    double sx = 0.0, cx = 1.0;

    for (long i = 0; i < len; i++)
    {
        double t = (double) i / SYNTH_RATE;
        double v;

        if (ins.wave == WAVE_NOISE)
        {
            lp += lp_a * (white(rng) - lp);
            hp += hp_a * (lp - hp);
            v = lp - hp;
        }
        else
        {
            if (ins.wave == WAVE_PLUCK)
                v = pluck_step(string);
            else if (steady && ins.wave != WAVE_FM)
            {
                v = waveform(ins.wave, ins.partials, sx, cx, f0);
                double nx = sx * rc + cx * rs;
                cx = cx * rc - sx * rs;
                sx = nx;
                // Rounding would slowly change the circle's radius.
                if ((i & 1023) == 1023)
                {
                    double r = 1.0 / sqrt(sx * sx + cx * cx);
                    sx *= r;
                    cx *= r;
                }
            }
            else
            {
                double f = f0;
                if (!steady)
                {
                    double semis = ins.slide * fmin(t / fmax(gate, 1e-6), 1.0) +
                                   ins.depth * sin(2.0 * PI * ins.vibrato * t);
                    f *= pow(2.0, semis / 12.0);
                }
                if (ins.wave == WAVE_FM)
                {
                    double index = ins.index * (ins.fall > 0 ? exp(-t / ins.fall) : 1.0);
                    v = sin(phase + index * sin(mod));
                    mod = fmod(mod + 2.0 * PI * f * ins.ratio / SYNTH_RATE, 2.0 * PI);
                }
                else
                    v = waveform(ins.wave, ins.partials, sin(phase), cos(phase), f);
                phase = fmod(phase + 2.0 * PI * f / SYNTH_RATE, 2.0 * PI);
            }
            // The tone's own filter: two gentle poles, so that it darkens
            // the tone rather than cutting it.
            if (ins.lowpass > 0)
            {
                lp  += lp_a * (v - lp);
                lp2 += lp_a * (lp - lp2);
                v = lp2;
            }
        }

        v *= envelope_step(env, ins, t, gate) * ins.volume * gain;

        if (!mix_add(piece, mix, frames, at + i, v, pan_l, pan_r))
            break;
    }
}

// A note: one voice, or three with "detune", the two others that many
// cents above and below it.
static void render_note(const synth_piece &piece, const synth_note &n, double start,
                        double gain, unsigned seed, std::vector<double> &mix, long frames)
{
    const synth_instrument &ins = piece.instruments[n.instrument];

    if (ins.detune <= 0)
    {
        render_voice(piece, n, start, gain, seed, 1.0, mix, frames);
        return;
    }
    const double up = pow(2.0, ins.detune / 1200.0), k = gain / sqrt(3.0);
    render_voice(piece, n, start, k, seed, 1.0, mix, frames);
    render_voice(piece, n, start, k, seed + 1, up, mix, frames);
    render_voice(piece, n, start, k, seed + 2, 1.0 / up, mix, frames);
}

// Spoken words and their echoes, the loudest sample of the clip at the
// say's volume, added into mix.
static void render_say(const synth_piece &piece, const synth_say &say, std::vector<double> &mix,
                       long frames)
{
    double top = 0.0;
    for (float v : say.clip)
        top = fmax(top, fabs(v));
    if (top <= 0.0)
        return;

    double pan_l, pan_r;
    pan_gains(piece.channels, say.pan, &pan_l, &pan_r);

    const int repeats = echo_repeats(say.echo, say.repeats);
    for (int r = 0; r <= repeats; r++)
    {
        const double gain = say.volume / top * pow(say.echo, r);
        const long   at   = lround((say.start + r * say.delay) * beat_seconds(piece) * SYNTH_RATE);

        for (size_t i = 0; i < say.clip.size(); i++)
            if (!mix_add(piece, mix, frames, at + (long) i, say.clip[i] * gain, pan_l, pan_r))
                break;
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
        int repeats = echo_repeats(ins.echo, ins.repeats);

        for (int r = 0; r <= repeats; r++)
            render_note(piece, n, (n.start + r * ins.delay) * beat_seconds(piece),
                        pow(ins.echo, r), (unsigned) (k * 7 + r), mix, frames);
    }
    for (const synth_say &say : piece.says)
        render_say(piece, say, mix, frames);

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
