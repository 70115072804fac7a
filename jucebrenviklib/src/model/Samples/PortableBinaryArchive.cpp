#include "jucebrenviklib/src/model/Samples/PortableBinaryArchive.h"

#include <algorithm>
#include <limits>
#include <streambuf>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kSignature = "serialization::archive";
// The library version the format was fixed at; newer ones are refused.
constexpr int64_t kLibraryVersion = 10;
// Strings are read in chunks of this size, so that a damaged length costs
// no more memory than the bytes that are really there.
constexpr size_t kArchiveReadChunk = 4096;

} // namespace

portable_binary_oarchive::portable_binary_oarchive(std::streambuf& buffer, uint32_t flags) : mBuffer(buffer)
{
    write_preamble(flags);
}

void portable_binary_oarchive::write_preamble(uint32_t flags)
{
    if ((flags & archive_big_endian) != 0 && (flags & archive_little_endian) != 0)
        throw portable_binary_oarchive_exception("cannot be both big and little endian");
    mEndian = flags & (archive_big_endian | archive_little_endian);
    if ((flags & no_header) == 0)
    {
        save_string(kSignature);
        save_integer(kLibraryVersion);
    }
    const char endian = static_cast<char>(mEndian >> 8);
    save_binary(&endian, 1);
}

void portable_binary_oarchive::save_integer(int64_t value)
{
    if (value == 0)
    {
        save_binary("", 1);
        return;
    }
    // Unsigned negation: the most negative value has no signed magnitude.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char bytes[9];
    int count = 0;
    while (magnitude != 0)
    {
        bytes[1 + count++] = static_cast<char>(magnitude & 0xff);
        magnitude >>= 8;
    }
    if ((mEndian & archive_big_endian) != 0)
        std::reverse(bytes + 1, bytes + 1 + count);
    bytes[0] = static_cast<char>(value < 0 ? -count : count);
    save_binary(bytes, static_cast<size_t>(count) + 1);
}

void portable_binary_oarchive::save_string(const std::string& text)
{
    save_integer(static_cast<int64_t>(text.size()));
    save_binary(text.data(), text.size());
}

void portable_binary_oarchive::save_binary(const void* data, size_t size)
{
    if (size == 0)
        return;
    const auto written = mBuffer.sputn(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (written != static_cast<std::streamsize>(size))
        throw archive_exception(archive_exception::output_stream_error, "output stream error");
}

portable_binary_iarchive::portable_binary_iarchive(std::streambuf& buffer, uint32_t flags) : mBuffer(buffer)
{
    read_preamble(flags);
}

void portable_binary_iarchive::read_preamble(uint32_t flags)
{
    if ((flags & no_header) == 0)
    {
        // The signature is short: anything longer is not ours.
        if (load_string(64, nullptr) != kSignature)
            throw archive_exception(archive_exception::invalid_signature, "invalid signature");
        if (load_integer(2) > kLibraryVersion)
            throw archive_exception(archive_exception::unsupported_version, "unsupported version");
    }
    mEndian = static_cast<uint32_t>(load_byte()) << 8;
}

uint8_t portable_binary_iarchive::load_byte()
{
    const auto c = mBuffer.sbumpc();
    if (c == std::streambuf::traits_type::eof())
        throw archive_exception(archive_exception::input_stream_error, "input stream error");
    return static_cast<uint8_t>(c);
}

int64_t portable_binary_iarchive::load_integer(size_t maxWidth)
{
    const auto size = static_cast<int8_t>(load_byte());
    if (size == 0)
        return 0;
    if (size == std::numeric_limits<int8_t>::min())
        throw archive_exception(archive_exception::input_stream_error, "input stream error");
    const bool negative = size < 0;
    const auto count = static_cast<size_t>(negative ? -size : size);
    if (count > maxWidth || count > 8)
        throw portable_binary_iarchive_exception("integer cannot be represented");
    uint8_t bytes[8] = {};
    load_binary(bytes, count);
    if ((mEndian & archive_big_endian) != 0)
        std::reverse(bytes, bytes + count);
    uint64_t magnitude = 0;
    for (size_t k = 0; k < count; ++k)
        magnitude |= static_cast<uint64_t>(bytes[k]) << (8 * k);
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

void portable_binary_iarchive::load_binary(void* data, size_t size)
{
    if (size == 0)
        return;
    const auto read = mBuffer.sgetn(static_cast<char*>(data), static_cast<std::streamsize>(size));
    if (read != static_cast<std::streamsize>(size))
        throw archive_exception(archive_exception::input_stream_error, "input stream error");
}

std::string portable_binary_iarchive::load_string(uint64_t maxLength, const char* tooLong)
{
    const auto length = static_cast<uint64_t>(load_integer(8));
    if (length > maxLength)
    {
        if (tooLong != nullptr)
            throw archive_exception(archive_exception::invalid_class_name, tooLong);
        // Cannot be the signature: reported as such.
        throw archive_exception(archive_exception::invalid_signature, "invalid signature");
    }
    std::string text;
    while (text.size() < length)
    {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kArchiveReadChunk, length - text.size()));
        const size_t start = text.size();
        text.resize(start + chunk);
        load_binary(text.data() + start, chunk);
    }
    return text;
}

std::string portable_binary_iarchive::load_string()
{
    return load_string(std::numeric_limits<uint64_t>::max(), nullptr);
}

std::string portable_binary_iarchive::load_class_name()
{
    return load_string(kMaxClassNameLength, "class name too long");
}

} // namespace Brenvik::JuceBrenvikLib
