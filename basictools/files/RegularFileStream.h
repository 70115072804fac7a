#pragma once

#include <ext/stdio_filebuf.h>

#include <istream>
#include <memory>
#include <string>

namespace Brenvik
{

// An input stream over a regular file (a link followed to one), opened
// without waiting (OpenRegularFileForReading): where a std::ifstream would
// hold its thread on a FIFO or read a device without end, this stream is
// not open and says why. Binary, like every file the program reads whole.
class RegularFileStream : public std::istream
{
public:
    explicit RegularFileStream(const std::string& path);
    ~RegularFileStream() override;
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    bool is_open() const { return mBuffer != nullptr && mBuffer->is_open(); }
    void close()
    {
        if (mBuffer != nullptr)
            mBuffer->close();
    }
    // Why it is not open ("it is a FIFO", "No such file or directory").
    const std::string& Why() const { return mWhy; }

private:
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> mBuffer;
    std::string mWhy;
};

} // namespace Brenvik
