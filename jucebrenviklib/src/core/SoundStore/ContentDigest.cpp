/*
 * Computes MD5 digests through nettle and decides whether a file already holds a stream's content,
 * by size first and then by digest. The byte, stream and file functions all go through Md5Digest,
 * which keeps the running nettle context between calls, so pieces have to be added in order before
 * the text is taken.
 */
#include "jucebrenviklib/src/core/SoundStore/ContentDigest.h"
#include "basictools/files/RegularFileStream.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

std::string DigestText(md5_ctx& context)
{
    std::array<uint8_t, MD5_DIGEST_SIZE> digest{};
    // nettle resets the context once the digest is written, so asking again without new data gives
    // the digest of no bytes.
    md5_digest(&context, MD5_DIGEST_SIZE, digest.data());
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    text.reserve(2 * MD5_DIGEST_SIZE);
    for (const uint8_t byte : digest)
    {
        // High half first: the byte 0x9f becomes '9' and then 'f'.
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

} // namespace

Md5Digest::Md5Digest()
{
    md5_init(&mContext);
}

void Md5Digest::Update(const char* data, size_t size)
{
    md5_update(&mContext, size, reinterpret_cast<const uint8_t*>(data));
}

std::string Md5Digest::Hex()
{
    return DigestText(mContext);
}

std::string GetBytesMD5Hex(const std::string& bytes)
{
    Md5Digest digest;
    digest.Update(bytes.data(), bytes.size());
    return digest.Hex();
}

std::string GetStreamMD5Hex(std::istream& stream)
{
    Md5Digest digest;
    std::array<char, 8192> buffer{};
    while (stream.good())
    {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last short read sets both eof and fail but still delivers bytes, so the count
        // decides: 20000 bytes arrive as 8192, 8192 and 3616.
        const std::streamsize count = stream.gcount();
        if (count <= 0)
            break;
        digest.Update(buffer.data(), static_cast<size_t>(count));
        // A short read that is not the end is an error: the digest stops there.
        if (stream.bad() || (stream.fail() && !stream.eof()))
            break;
    }
    return digest.Hex();
}

bool FileEqualsStream(const std::string& path, std::istream& stream, uint64_t expectedSize)
{
    const std::filesystem::path file(path);
    // A missing path gives false here, so it takes the same throw as a folder.
    if (!std::filesystem::is_regular_file(file))
        throw std::filesystem::filesystem_error("not a regular file", file,
                                                std::make_error_code(std::errc::invalid_argument));
    if (std::filesystem::file_size(file) != expectedSize)
        return false;
    RegularFileStream input(file);
    if (!input)
        throw std::filesystem::filesystem_error("cannot open", file,
                                                std::make_error_code(std::errc::permission_denied));
    // Both sides are read to their end; the stream is consumed only once the sizes agree.
    return GetStreamMD5Hex(input) == GetStreamMD5Hex(stream);
}

} // namespace Brenvik::JuceBrenvikLib
