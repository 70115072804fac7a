#pragma once

#include <array>
#include <istream>
#include <streambuf>
#include <string>

namespace Brenvik
{

// An input stream over a regular file (a link followed to one), opened
// without waiting (OpenRegularFileForReading): where a std::ifstream would
// hold its thread on a FIFO or read a device without end, this stream is
// not open and says why. Binary, like every file the program reads whole;
// it seeks as a file stream does.
class RegularFileStream : public std::istream
{
public:
    explicit RegularFileStream(const std::string& path);
    ~RegularFileStream() override;
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    bool is_open() const { return mBuffer.descriptor >= 0; }
    void close();
    // Why it is not open ("it is a FIFO", "No such file or directory").
    const std::string& Why() const { return mWhy; }

private:
    // Reads the descriptor through a buffer of its own.
    struct Buffer : std::streambuf
    {
        int descriptor = -1;
        std::array<char, 8192> bytes{};

        int_type underflow() override;
        std::streamsize xsgetn(char_type* target, std::streamsize count) override;
        pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    };

    Buffer mBuffer;
    std::string mWhy;
};

} // namespace Brenvik
