/*
 * Puts a standard input stream on top of a descriptor that OpenRegularFileForReading has vetted.
 * Formatted reads go through underflow, which refills the buffer; block reads go through xsgetn,
 * which can pass it by. The descriptor's position therefore runs ahead of the reader by the bytes
 * still unread in the buffer, and seekoff has to allow for them.
 */
#include "basictools/files/RegularFileStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "basictools/files/RegularFile.h"

namespace Brenvik
{

// The base is built before mBuffer exists, so it starts with no buffer, which sets badbit; rdbuf
// in the body attaches the buffer and clears that state. The failbit must come after it.
RegularFileStream::RegularFileStream(const std::string& path) : std::istream(nullptr)
{
    mBuffer.descriptor = OpenRegularFileForReading(path, &mWhy);
    rdbuf(&mBuffer);
    if (mBuffer.descriptor < 0)
        setstate(std::ios::failbit);
}

RegularFileStream::~RegularFileStream()
{
    close();
}

void RegularFileStream::close()
{
    if (mBuffer.descriptor >= 0)
        ::close(mBuffer.descriptor);
    // Makes a second close, such as the destructor's after an explicit one, do nothing, so a
    // number the system has since given to another file is not closed.
    mBuffer.descriptor = -1;
}

RegularFileStream::Buffer::int_type RegularFileStream::Buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (descriptor < 0)
        return traits_type::eof();
    ssize_t count = 0;
    do
        count = ::read(descriptor, bytes.data(), bytes.size());
    while (count < 0 && errno == EINTR);
    // A failed read looks like the end of the file to the stream.
    if (count <= 0)
        return traits_type::eof();
    setg(bytes.data(), bytes.data(), bytes.data() + count);
    return traits_type::to_int_type(*gptr());
}

std::streamsize RegularFileStream::Buffer::xsgetn(char_type* target, std::streamsize count)
{
    // What the buffer holds first, then the rest straight from the file.
    std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
    if (done > 0)
    {
        std::memcpy(target, gptr(), static_cast<size_t>(done));
        gbump(static_cast<int>(done));
    }
    while (done < count && descriptor >= 0)
    {
        // The buffer is empty whenever the loop runs. A rest smaller than it is served through a
        // refill, so many small reads cost few system calls; a larger one goes straight to the
        // target. For 9000 bytes with 8191 buffered, the last 809 come from a refill.
        if (count - done < static_cast<std::streamsize>(bytes.size()))
        {
            if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                break;
            const std::streamsize piece = std::min<std::streamsize>(count - done, egptr() - gptr());
            std::memcpy(target + done, gptr(), static_cast<size_t>(piece));
            gbump(static_cast<int>(piece));
            done += piece;
            continue;
        }
        const ssize_t read = ::read(descriptor, target + done, static_cast<size_t>(count - done));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        done += read;
    }
    return done;
}

RegularFileStream::Buffer::pos_type
RegularFileStream::Buffer::seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode)
{
    if (descriptor < 0)
        return pos_type(off_type(-1));
    // The file's position is past what the buffer still holds.
    const off_type unread = egptr() - gptr();
    // After a first refill of 8192 bytes with one consumed, the file stands at 8192 and 8191 are
    // unread, so the answer is 1.
    if (direction == std::ios_base::cur && offset == 0)
    {
        // Where the reader is, the buffer kept.
        const off_type end = ::lseek(descriptor, 0, SEEK_CUR);
        return end < 0 ? pos_type(off_type(-1)) : pos_type(end - unread);
    }
    off_type position = -1;
    // The offset counts from the reader, not from the file's position, hence the unread bytes come
    // off.
    if (direction == std::ios_base::cur)
        position = ::lseek(descriptor, offset - unread, SEEK_CUR);
    else
        position = ::lseek(descriptor, offset, direction == std::ios_base::beg ? SEEK_SET : SEEK_END);
    if (position < 0)
        return pos_type(off_type(-1));
    // Empties the buffer, so the next read fetches from the new position; a failed seek returns
    // earlier and keeps it.
    setg(bytes.data(), bytes.data(), bytes.data());
    return pos_type(position);
}

RegularFileStream::Buffer::pos_type RegularFileStream::Buffer::seekpos(pos_type position,
                                                                       std::ios_base::openmode mode)
{
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

} // namespace Brenvik
