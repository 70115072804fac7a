#pragma once

#include <nettle/md5.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

// MD5 digests of byte streams as 32 lower-case hexadecimal digits, and the
// test whether a file already holds a stream's content, so that a writer
// can leave an equal file alone.
namespace Brenvik::JuceBrenvikLib
{

// The digest of bytes.
std::string GetBytesMD5Hex(const std::string& bytes);

// The digest of bytes that arrive in pieces.
class Md5Digest
{
public:
    Md5Digest();
    void Update(const char* data, size_t size);
    // Ends the digest; the object then starts over.
    std::string Hex();

private:
    md5_ctx mContext;
};

// The digest of what the stream delivers from its position to its end, read
// in blocks of 8192 bytes; a read error ends it early (the digest covers
// what came before).
std::string GetStreamMD5Hex(std::istream& stream);

// The file has expectedSize bytes and the stream's digest. The size comes
// first: a file of another size is never read. A file that cannot be
// examined, or is not a regular file, throws std::filesystem::filesystem_error.
bool FileEqualsStream(const std::string& path, std::istream& stream, uint64_t expectedSize);

} // namespace Brenvik::JuceBrenvikLib
