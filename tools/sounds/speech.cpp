/*
 * Turns a say statement into a clip of mono samples. speech_say starts the synthesiser as a child
 * process, gathers the WAV it prints through a pipe and hands the bytes to speech_decode. That
 * walks the WAV's chunks, mixes the channels down, resamples with the semitone shift folded into
 * the reading step, and trims the silence. A failure at any stage returns 0 with a message in err,
 * and nothing is kept between calls.
 */
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "speech.h"

extern char **environ;

static const double PI = 3.14159265358979323846;

// Longest recording taken in; spoken words last a second or two.
static const double MAX_SECONDS = 30.0;

// Samples further from silence than this share of the loudest one are words.
static const double QUIET = 0.004;

// Kept ahead of the first loud sample, so that a soft onset is not cut.
static const long LEAD_IN = SYNTH_RATE / 100;

// Taps on each side of the resampler's windowed sinc.
static const int TAPS = 8;

// The caller must have checked that at + bytes stays inside b.
static unsigned read_le(const std::string &b, size_t at, int bytes)
{
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | (unsigned char) b[at + i];
    return v;
}

static double sinc(double x)
{
    return fabs(x) < 1e-9 ? 1.0 : sin(PI * x) / (PI * x);
}

// Resamples x by reading it `step` input samples per output sample, through
// a windowed sinc whose cut-off follows the lower of the two rates.
static std::vector<float> resample(const std::vector<double> &x, double step)
{
    std::vector<float> out;
    if (x.empty())
        return out;

    // At step 2, cut is 0.5 and reach 16 input samples: the filter widens as its cut-off drops, so
    // that high frequencies do not fold back as false tones.
    const double cut   = fmin(1.0, 1.0 / step);
    const double reach = TAPS / cut;
    const long   n     = (long) x.size();
    // Keeps the last reading position inside the input: 10 samples at step 2 give floor(9 / 2) + 1
    // = 5 outputs, read at 0, 2, 4, 6 and 8.
    const long   count = (long) floor((double) (n - 1) / step) + 1;

    out.resize((size_t) count);
    for (long i = 0; i < count; i++)
    {
        const double pos = (double) i * step;
        const long   lo  = (long) ceil(pos - reach), hi = (long) floor(pos + reach);
        double sum = 0.0;
        for (long k = lo < 0 ? 0 : lo; k <= hi && k < n; k++)
        {
            // The second sinc is the window, reaching zero at TAPS; the factor cut keeps the level
            // steady as the filter widens.
            const double d = (pos - (double) k) * cut;
            sum += x[(size_t) k] * cut * sinc(d) * sinc(d / TAPS);
        }
        out[(size_t) i] = (float) sum;
    }
    return out;
}

// Cuts the silence before and after the words.
static void trim(std::vector<float> &x)
{
    float top = 0.0f;
    for (float v : x)
        top = fmaxf(top, fabsf(v));

    long first = -1, last = -1;
    for (long i = 0; i < (long) x.size(); i++)
        if (fabsf(x[(size_t) i]) > top * QUIET)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    // The loudest sample passes its own threshold unless it is zero, so this catches just empty or
    // all-zero input.
    if (first < 0)
    {
        x.clear();
        return;
    }
    first = first > LEAD_IN ? first - LEAD_IN : 0;
    x = std::vector<float>(x.begin() + first, x.begin() + last + 1);
}

int speech_decode(const std::string &wav, float shift, std::vector<float> &out, std::string &err)
{
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
        return err = "not a WAV file", 0;

    unsigned channels = 0, rate = 0;
    size_t at = 12;

    while (at + 8 <= wav.size())
    {
        const std::string id = wav.substr(at, 4);
        const size_t size = read_le(wav, at + 4, 4), body = at + 8;
        // The size field may claim more than the string holds, so reads are bounded by what is
        // left.
        const size_t left = wav.size() - body;

        if (id == "fmt ")
        {
            if (size < 16 || left < 16)
                return err = "the WAV's format is cut short", 0;
            if (read_le(wav, body, 2) != 1 || read_le(wav, body + 14, 2) != 16)
                return err = "the WAV is not 16-bit PCM", 0;
            channels = read_le(wav, body + 2, 2);
            rate     = read_le(wav, body + 4, 4);
            if (channels < 1 || channels > 2 || rate < 8000 || rate > 96000)
                return err = "the WAV has an unusable channel count or rate", 0;
        }
        else if (id == "data")
        {
            if (!channels)
                return err = "the WAV's samples come before its format", 0;

            const size_t frame  = 2 * channels;
            // The division also drops an incomplete last frame.
            size_t       frames = (size < left ? size : left) / frame;
            if (frames > (size_t) (MAX_SECONDS * rate))
                return err = "the WAV is too long", 0;

            std::vector<double> mono(frames);
            for (size_t i = 0; i < frames; i++)
            {
                double sum = 0.0;
                // The cast to short restores the sign: bytes FF FF read as 65535 and become -1.
                for (unsigned c = 0; c < channels; c++)
                    sum += (short) read_le(wav, body + i * frame + 2 * c, 2) / 32768.0;
                mono[i] = sum / channels;
            }
            // A shift of 12 doubles the step, giving a clip an octave higher and half as long.
            out = resample(mono, rate / (double) SYNTH_RATE * pow(2.0, shift / 12.0));
            trim(out);
            if (out.empty())
                return err = "the WAV is silent", 0;
            return 1;
        }
        if (size > left)
            break;
        // Chunks are padded to an even length: one of 5 bytes moves on by 6.
        at = body + size + (size & 1);
    }
    return err = "the WAV holds no samples", 0;
}

// Runs the synthesiser with these arguments, its output into *wav.
static int run_synthesiser(const std::vector<std::string> &args, std::string *wav, std::string &err)
{
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0)
        return err = "cannot make a pipe", 0;

    std::vector<char *> argv;
    // These pointers borrow the strings in args, which must stay unchanged until the spawn.
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(NULL);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The write end must become standard output before the child closes its own copies of the
    // pipe.
    posix_spawn_file_actions_adddup2(&actions, pipe_fd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fd[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fd[1]);

    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, NULL, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the read loop below would never see the end of the
    // output.
    close(pipe_fd[1]);
    if (spawned != 0)
    {
        close(pipe_fd[0]);
        return err = std::string("cannot run " SPEECH_PROGRAM ": ") + strerror(spawned), 0;
    }

    const size_t most = (size_t) (MAX_SECONDS * 96000 * 4) + 4096;
    char buf[65536];
    ssize_t n;
    wav->clear();
    // Output beyond the limit is read and thrown away, since a child facing a full pipe would
    // block and never exit.
    while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && wav->size() < most)
            wav->append(buf, (size_t) n);
    close(pipe_fd[0]);

    int status;
    // Waiting also reaps the child; a signal that interrupts the wait just repeats it.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return err = SPEECH_PROGRAM " was lost", 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return err = SPEECH_PROGRAM " failed", 0;
    return 1;
}

int speech_say(synth_say &say, std::string &err)
{
    std::string wav;
    if (!run_synthesiser({ SPEECH_PROGRAM, "-v", say.voice, "-p", std::to_string(say.pitch),
                           "-s", std::to_string(say.speed), "--stdout", say.words }, &wav, err))
        return 0;
    if (!speech_decode(wav, say.shift, say.clip, err))
        return err = SPEECH_PROGRAM " said \"" + say.words + "\": " + err, 0;
    return 1;
}
