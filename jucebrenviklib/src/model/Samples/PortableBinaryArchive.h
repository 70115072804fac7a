#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The failures of the portable binary archives; what() is the text the
// record readers log.
class archive_exception : public std::runtime_error
{
public:
    enum exception_code
    {
        other_exception,
        invalid_signature,
        unsupported_version,
        invalid_class_name,
        input_stream_error,
        output_stream_error,
        unsupported_class_version,
    };

    archive_exception(exception_code code, const char* text) : std::runtime_error(text), code(code) {}

    exception_code code;
};

class portable_binary_oarchive_exception : public archive_exception
{
public:
    explicit portable_binary_oarchive_exception(const char* text) : archive_exception(other_exception, text)
    {
    }
};

class portable_binary_iarchive_exception : public archive_exception
{
public:
    explicit portable_binary_iarchive_exception(const char* text) : archive_exception(other_exception, text)
    {
    }
};

// Construction flags of both archives.
enum : uint32_t
{
    no_header = 0x0001,
    archive_big_endian = 0x4000,
    archive_little_endian = 0x8000,
};

// Writes the compact byte form that sample references travel in: integers
// of any width as a signed byte count and the magnitude, so a value reads
// back the same whatever the machine. Works on a stream buffer.
class portable_binary_oarchive
{
public:
    // Writes the preamble; throws when both byte orders are asked for.
    portable_binary_oarchive(std::streambuf& buffer, uint32_t flags);

    void save_integer(int64_t value);
    void save_string(const std::string& text);
    // Raw bytes, never in integer form.
    void save_binary(const void* data, size_t size);

    // Class information, each with the integer or string form.
    void save_class_version(uint32_t version) { save_integer(version); }
    void save_object_id(uint32_t id) { save_integer(id); }
    void save_object_reference(uint32_t id) { save_integer(id); }
    void save_class_id(int16_t id) { save_integer(id); }
    void save_class_id_optional() {}
    void save_class_id_reference(int16_t id) { save_integer(id); }
    void save_class_name(const std::string& name) { save_string(name); }
    void save_tracking(bool tracking) { save_integer(tracking ? 1 : 0); }

private:
    void write_preamble(uint32_t flags);

    std::streambuf& mBuffer;
    uint32_t mEndian = 0;
};

// Reads what portable_binary_oarchive writes, refusing damaged input with an
// archive_exception and allocating no more than the bytes that arrive.
class portable_binary_iarchive
{
public:
    static constexpr size_t kMaxClassNameLength = 127;

    // Reads and checks the preamble.
    portable_binary_iarchive(std::streambuf& buffer, uint32_t flags);

    // maxWidth: the magnitude bytes the target type holds (1 to 8); the
    // caller truncates the result to its type.
    int64_t load_integer(size_t maxWidth);
    std::string load_string();
    void load_binary(void* data, size_t size);

    uint32_t load_class_version() { return static_cast<uint32_t>(load_integer(4)); }
    uint32_t load_object_id() { return static_cast<uint32_t>(load_integer(4)); }
    int16_t load_class_id() { return static_cast<int16_t>(load_integer(2)); }
    void load_class_id_optional() {}
    std::string load_class_name();
    bool load_tracking() { return load_integer(1) != 0; }

    uint32_t GetEndianState() const { return mEndian; }

private:
    void read_preamble(uint32_t flags);
    std::string load_string(uint64_t maxLength, const char* tooLong);
    uint8_t load_byte();

    std::streambuf& mBuffer;
    uint32_t mEndian = 0;
};

} // namespace Brenvik::JuceBrenvikLib
