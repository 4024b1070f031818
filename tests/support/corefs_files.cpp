/*
 * Writes and reads host files for the file system tests, and assembles zip archives in memory
 * without a zip library. write_zip drives the static helpers: crc32_of gives the checksum of a
 * member, deflate_stored its body, and put16 and put32 append the header fields low byte first;
 * the finished string goes out through write_host_file. Failures to write a file or make a folder
 * are raised as test failures and the caller carries on, while make_host_pipe returns -1.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/corefs_files.h"

void write_host_file(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);

    out.write(data.data(), data.size());
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

std::string read_host_file(const std::string &path)
{
    std::ifstream      in(path, std::ios::binary);
    std::ostringstream ss;

    ss << in.rdbuf();
    return ss.str();
}

bool host_file_exists(const std::string &path)
{
    struct stat st;

    return stat(path.c_str(), &st) == 0;
}

void make_host_dir(const std::string &path)
{
    std::error_code ec;

    std::filesystem::create_directories(path, ec);
    if (ec)
        ADD_FAILURE() << "cannot make " << path;
}

int make_host_pipe(const std::string &path, const std::string &bytes)
{
    // Opened for reading and writing, the pipe needs no other writer to
    // open, and the reader's open does not wait.
    if (mkfifo(path.c_str(), 0600) != 0)
        return -1;

    const int fd = open(path.c_str(), O_RDWR);

    // Nobody reads yet, so the bytes must fit in the pipe's buffer; a larger write would block
    // here.
    if (fd >= 0 && write(fd, bytes.data(), bytes.size()) != (ssize_t) bytes.size())
    {
        close(fd);
        return -1;
    }
    return fd;
}

// CRC-32 as zip wants it, one bit at a time: the register starts inverted and is inverted again at
// the end, so empty data gives 0.
static unsigned long crc32_of(const std::string &data)
{
    unsigned long crc = 0xFFFFFFFFUL;

    for (unsigned char c : data)
    {
        crc ^= c;
        // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320UL & (0UL - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFUL;
}

static void put16(std::string &out, unsigned v)
{
    out += (char) (v & 0xFF);
    out += (char) ((v >> 8) & 0xFF);
}

static void put32(std::string &out, unsigned long v)
{
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

// A raw deflate stream of stored blocks: valid for any inflater, no
// compressor needed.
static std::string deflate_stored(const std::string &data)
{
    std::string out;
    size_t      pos = 0;

    // Runs once even for empty data, since the stream needs a final block. 70000 bytes make two
    // blocks, 65535 and then 4465, and only the second has the last flag.
    do
    {
        size_t n    = std::min<size_t>(data.size() - pos, 65535);
        bool   last = pos + n == data.size();

        out += (char) (last ? 1 : 0);
        put16(out, (unsigned) n);
        // A stored block repeats its length as a ones' complement, which inflaters check.
        put16(out, (unsigned) (~n & 0xFFFF));
        out.append(data, pos, n);
        pos += n;
    }
    while (pos < data.size());

    return out;
}

void write_zip(const std::string &path, const std::vector<zip_member> &members)
{
    std::string out, central;

    for (const zip_member &m : members)
    {
        std::string   body;
        unsigned      method = m.method == ZIP_STORED ? 0 : 8;
        // Taken before anything of this member is appended, so it is where the local header
        // starts; the central entry points back to it.
        unsigned long offset = out.size();
        unsigned long crc    = crc32_of(m.data);

        if (m.method == ZIP_STORED)
            body = m.data;
        else if (m.method == ZIP_DEFLATED)
            body = deflate_stored(m.data);
        else
            body = std::string(m.data.size() / 2 + 4, '\xff');   // reserved block type 3

        put32(out, 0x04034b50UL);
        put16(out, 20);
        put16(out, 0);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, body.size());
        put32(out, m.data.size());
        put16(out, m.name.size());
        put16(out, 0);
        out += m.name;
        out += body;

        // Central entries gather in a string of their own, because the directory has to follow the
        // last member's data.
        put32(central, 0x02014b50UL);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, body.size());
        put32(central, m.data.size());
        put16(central, m.name.size());
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += m.name;
    }

    unsigned long central_at = out.size();

    out += central;
    // The end record is how readers find the directory. The member count goes in twice, for this
    // disk and for the whole archive.
    put32(out, 0x06054b50UL);
    put16(out, 0);
    put16(out, 0);
    put16(out, members.size());
    put16(out, members.size());
    put32(out, central.size());
    put32(out, central_at);
    put16(out, 0);

    write_host_file(path, out);
}
