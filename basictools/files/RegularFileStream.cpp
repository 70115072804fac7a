#include "basictools/files/RegularFileStream.h"

#include <unistd.h>

#include "basictools/files/RegularFile.h"

namespace Brenvik
{

RegularFileStream::RegularFileStream(const std::string& path) : std::istream(nullptr)
{
    const int descriptor = OpenRegularFileForReading(path, &mWhy);
    if (descriptor >= 0)
    {
        // The buffer owns the descriptor from here and closes it.
        mBuffer =
            std::make_unique<__gnu_cxx::stdio_filebuf<char>>(descriptor, std::ios::in | std::ios::binary);
        if (!mBuffer->is_open())
        {
            mBuffer.reset();
            ::close(descriptor);
            mWhy = "it could not be opened";
        }
    }
    rdbuf(mBuffer.get());
    if (mBuffer == nullptr)
        setstate(std::ios::failbit);
}

RegularFileStream::~RegularFileStream()
{
    rdbuf(nullptr);
}

} // namespace Brenvik
