// Writes the seed inputs of the fuzz targets that are not levels: command
// streams, text files and ".zip" archives (stored and deflated entries).
// Usage: make_seeds FOLDER

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/binary.h"
#include "core/cmd.h"
#include "core/fs.h"

static int write_commands(const char *path, int with_unknown)
{
    fs_file fh = fs_open(path, "w");
    if (!fh)
        return 0;

    char sound[] = "snd/coin.ogg";
    char map[] = "map-easy/easy.sol";

    for (int type = CMD_END_OF_UPDATE; type < CMD_MAX; type++)
    {
        game_command cmd;

        memset(&cmd, 0, sizeof (cmd));
        cmd.type = type;
        // Fills every word with a float, 0.5, 1.0, 1.5 and so on; the branches below then set the
        // words that hold a string or an integer for their type.
        for (int k = 0; k < CMD_WORDS; k++)
            cmd.w[k].f = 0.5f * (float) (k + 1);
        if (type == CMD_SOUND)
            cmd.w[0].s = sound;
        if (type == CMD_MAP)
        {
            cmd.w[0].s = map;
            cmd.w[1].i = 1;
            cmd.w[2].i = 5;
        }
        if (type == CMD_MAKE_ITEM)
        {
            cmd.w[3].i = 1;
            cmd.w[4].i = 5;
        }
        cmd_put(fh, &cmd);
    }
    if (with_unknown)
    {
        const unsigned char skip[] = { 33, 3, 0, 0xAA, 0xBB, 0xCC };
        fs_write(skip, 1, sizeof (skip), fh);
    }
    return fs_close(fh);
}

// A replay for the replay target: its first byte 1 for a whole file (a
// header naming the target's level, then the stream) or 0 for a stream
// alone; the stream holds a few updates of ball, clock and coin commands.
static int write_replay(const char *path, int whole)
{
    fs_file fh = fs_open(path, "w");
    if (!fh)
        return 0;

    // The replay target strips this byte and tests its lowest bit: 1 keeps the rest as a whole
    // file, 0 puts a valid header before it.
    fs_putc(whole, fh);

    if (whole)
    {
        const int head[] = { (int) 0x524C54AF, 9, 1234, 2, 2, 2 };
        // 3000 and 2 repeat the time and goal values that the replay target gives its level, and
        // the file name written below must stay the name under which it stores that level.
        const int tail[] = { 3000, 2, 0, 0, 2, 0 };

        for (int v : head)
            put_index(fh, &v);
        put_string(fh, "Seed");
        put_string(fh, "2024-01-31T23:59:58");
        put_string(fh, "");
        put_string(fh, "replay.sol");
        for (int v : tail)
            put_index(fh, &v);
    }

    // Four updates, each closed by CMD_END_OF_UPDATE. The clock falls by 1/90 each time, from 30.0
    // to about 29.97, and the third update, n = 2, also opens the goal before it ends.
    for (int n = 0; n < 4; n++)
    {
        game_command cmd;

        memset(&cmd, 0, sizeof (cmd));
        cmd.type = CMD_BALL_POSITION;
        cmd.w[1].f = 0.25f + 0.1f * (float) n;
        cmd_put(fh, &cmd);
        cmd.type = CMD_TIMER;
        cmd.w[0].f = 30.0f - (float) n / 90.0f;
        cmd_put(fh, &cmd);
        cmd.type = CMD_COINS;
        cmd.w[0].i = n;
        cmd_put(fh, &cmd);
        if (n == 2)
        {
            cmd.type = CMD_GOAL_OPEN;
            cmd_put(fh, &cmd);
        }
        cmd.type = CMD_END_OF_UPDATE;
        cmd_put(fh, &cmd);
    }
    return fs_close(fh);
}

static int write_text(const char *path, const std::string &text)
{
    fs_file fh = fs_open(path, "w");
    if (!fh)
        return 0;
    fs_write(text.data(), 1, (int) text.size(), fh);
    return fs_close(fh);
}

// Low byte first, as the zip format stores numbers: 0x1234 becomes 34 12.
static void put16(std::vector<uint8_t> &b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04.
static void put32(std::vector<uint8_t> &b, unsigned long v)
{
    put16(b, v & 0xFFFF);
    put16(b, (v >> 16) & 0xFFFF);
}

struct zip_entry
{
    std::string name;
    std::string body;
    int deflate;
};

// A minimal archive: local headers with the data, a central directory and
// its end record.
static std::vector<uint8_t> make_zip(const std::vector<zip_entry> &entries)
{
    std::vector<uint8_t> out, central;

    for (const zip_entry &e : entries)
    {
        std::vector<uint8_t> data(e.body.begin(), e.body.end());
        // The checksum covers the uncompressed body in both cases, because a reader checks it
        // after inflating.
        unsigned long crc = crc32(0, (const Bytef *) e.body.data(), (uInt) e.body.size());

        if (e.deflate)
        {
            z_stream z;
            memset(&z, 0, sizeof (z));
            // Negative window bits give a raw deflate stream without the zlib header and trailer,
            // which is what a zip entry holds.
            deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            // deflateBound gives the worst-case size, so the single Z_FINISH call below has room
            // to complete; total_out then cuts data to the real length, which the size fields use.
            data.assign(deflateBound(&z, (uLong) e.body.size()), 0);
            z.next_in = (Bytef *) e.body.data();
            z.avail_in = (uInt) e.body.size();
            z.next_out = data.data();
            z.avail_out = (uInt) data.size();
            deflate(&z, Z_FINISH);
            data.resize(z.total_out);
            deflateEnd(&z);
        }

        // Taken before the local header is appended, since the central directory must point at
        // that header's first byte.
        unsigned long offset = out.size();
        unsigned method = e.deflate ? 8 : 0;

        put32(out, 0x04034b50);
        put16(out, 20); put16(out, 0); put16(out, method);
        // 0x21 is the date 1 January 1980, the earliest the format has; a zero would mean month 0
        // and day 0.
        put16(out, 0); put16(out, 0x21);
        put32(out, crc); put32(out, data.size()); put32(out, e.body.size());
        put16(out, e.name.size()); put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), data.begin(), data.end());

        // Repeats the local header's values in a second buffer, as the directory must follow the
        // last entry's data.
        put32(central, 0x02014b50);
        put16(central, 20); put16(central, 20); put16(central, 0); put16(central, method);
        put16(central, 0); put16(central, 0x21);
        put32(central, crc); put32(central, data.size()); put32(central, e.body.size());
        put16(central, e.name.size()); put16(central, 0); put16(central, 0);
        put16(central, 0); put16(central, 0); put32(central, 0);
        put32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }

    // Read before central is appended, so that it marks where the directory begins.
    unsigned long dir_offset = out.size();
    out.insert(out.end(), central.begin(), central.end());
    put32(out, 0x06054b50);
    put16(out, 0); put16(out, 0);
    put16(out, entries.size()); put16(out, entries.size());
    put32(out, central.size()); put32(out, dir_offset);
    put16(out, 0);
    return out;
}

static int write_bytes(const char *path, const std::vector<uint8_t> &b)
{
    fs_file fh = fs_open(path, "w");
    if (!fh)
        return 0;
    fs_write(b.data(), 1, (int) b.size(), fh);
    return fs_close(fh);
}

int main(int argc, char *argv[])
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    if (!fs_init(argv[0]) || !fs_set_write_dir(argv[1]))
    {
        fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[1]);
        return 1;
    }

    const std::string set_list = "set-easy.txt\nset-medium.txt\r\nset-hard.txt";
    // 700 characters overrun the 256-byte buffer of line_walk, so that line takes several reads;
    // 255 fill it exactly beside the terminator, with no room for the newline.
    const std::string long_line = std::string(700, 'x') + "\n\n" + std::string(255, 'y') + "\n";
    const std::string settings = "width                     800\nheight 600\nplayer Zymor\n"
                                 "key_pause                 Escape\nbogus 12\n";

    const std::string set_file = "Easy\nFirst steps\\and more\neasy\nshot/easy.jpg\n"
                                 "100 200 300 30 20 10\na.sol\nb.sol\n\nc.sol\n";
    std::string scores = "OCL\n";
    // 33 lines make three for each of the 11 tables that the score target compares: two of the set
    // and nine of its three levels. The line for i = 4 is 2000 4 with an empty name.
    for (int i = 0; i < 6 + 27; i++)
        scores += std::to_string(1000 * (i % 3 + 1)) + " " + std::to_string(i) +
                  (i == 4 ? " \n" : " Hard\n");

    // Folders come before the files inside them, and the && chain runs nothing more after the
    // first failure, so the error text printed below can belong to it.
    int ok = fs_mkdir("fuzz_cmd") && fs_mkdir("fuzz_lines") && fs_mkdir("fuzz_zip_lines") &&
             fs_mkdir("fuzz_config") && fs_mkdir("fuzz_set_file") && fs_mkdir("fuzz_score_file") &&
             fs_mkdir("fuzz_replay");

    ok = ok && write_commands("fuzz_cmd/all.tlr", 0) && write_commands("fuzz_cmd/unknown.tlr", 1);
    ok = ok && write_text("fuzz_lines/sets.txt", set_list) &&
               write_text("fuzz_lines/long.txt", long_line);
    ok = ok && write_text("fuzz_config/tiltoramarc", settings);
    ok = ok && write_text("fuzz_set_file/set.txt", set_file) &&
               write_text("fuzz_score_file/scores.txt", scores);
    ok = ok && write_replay("fuzz_replay/whole.tlr", 1) && write_replay("fuzz_replay/stream.tlr", 0);
    // The name a/b.txt gives the archive a folder, so walk_tree has something to descend into.
    ok = ok && write_bytes("fuzz_zip_lines/stored.zip",
                           make_zip({ { "sets.txt", set_list, 0 }, { "a/b.txt", long_line, 0 } }));
    ok = ok && write_bytes("fuzz_zip_lines/deflated.zip",
                           make_zip({ { "sets.txt", set_list, 1 }, { "long.txt", long_line, 1 } }));

    if (!ok)
    {
        fprintf(stderr, "%s: cannot write the seeds: %s\n", argv[0], fs_error() ? fs_error() : "");
        return 1;
    }
    return 0;
}
