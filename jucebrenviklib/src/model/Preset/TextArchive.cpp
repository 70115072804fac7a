/*
 * Writes and reads a text archive: a signature and library version, then tokens separated by white
 * space, with strings stored as a length, one space and raw bytes. Both constructors handle the
 * header, so a reader that exists has accepted it. Values carry no names or types, so they must be
 * read in the order they were written. Class information appears once per type, and writer and
 * reader each keep a table to agree on when. Problems surface as ArchiveException; the reader's
 * input errors carry a byte offset counted from where it started.
 */
#include "jucebrenviklib/src/model/Preset/TextArchive.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

const char* KindText(ArchiveException::Kind kind)
{
    switch (kind)
    {
    case ArchiveException::kInvalidSignature:
        return "invalid signature";
    case ArchiveException::kUnsupportedVersion:
        return "unsupported version";
    case ArchiveException::kInputStreamError:
        return "input stream error";
    case ArchiveException::kOutputStreamError:
        return "output stream error";
    }
    // Reached only for a value outside the enumeration, so the exception still has a text.
    return "input stream error";
}

// Takes an int so that the end-of-file value can be passed in; it matches none of these and ends a
// skipping loop.
bool IsSpace(int c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

// Longest token the reader accepts: numbers never need more, and a run of
// garbage must not grow the token buffer without end.
constexpr size_t kMaxTokenLength = 64;
// Strings are read in pieces of this size, so a claimed length only costs
// memory for the bytes that really follow.
constexpr size_t kStringChunk = 64 * 1024;

} // namespace

ArchiveException::ArchiveException(Kind kind) : std::runtime_error(KindText(kind)), mKind(kind)
{
}

ArchiveException::ArchiveException(Kind kind, const std::string& detail)
    : std::runtime_error(std::string(KindText(kind)) + ": " + detail), mKind(kind)
{
}

// ---------------------------------------------------------------------------
// Writer

TextArchiveWriter::TextArchiveWriter(std::ostream& stream) : mStream(stream)
{
    // A stream that has already failed is reported before the header is attempted.
    CheckStream();
    WriteString(kArchiveSignature);
    WriteUInt(kArchiveLibraryVersion);
}

TextArchiveWriter::~TextArchiveWriter()
{
    if (mClosed)
        return;
    // A destructor must not throw; a failed stream has already been reported
    // by the write that failed.
    mClosed = true;
    // A failure of this last newline goes unnoticed here; Close is the way to have it reported.
    if (mStream)
        mStream.put('\n');
}

void TextArchiveWriter::Close()
{
    if (mClosed)
        return;
    // Set before the write, so that if the check below throws, the destructor does not try the
    // newline again.
    mClosed = true;
    mStream.put('\n');
    CheckStream();
}

void TextArchiveWriter::CheckStream()
{
    if (!mStream)
        throw ArchiveException(ArchiveException::kOutputStreamError);
}

void TextArchiveWriter::Put(std::string_view text)
{
    mStream.write(text.data(), static_cast<std::streamsize>(text.size()));
    CheckStream();
}

// Starts each token: the separator goes in front of it, so the first has none and the last leaves
// no space before the closing newline.
void TextArchiveWriter::BeginToken()
{
    if (mClosed)
        throw ArchiveException(ArchiveException::kOutputStreamError);
    CheckStream();
    if (!mFirstToken)
        Put(" ");
    mFirstToken = false;
}

void TextArchiveWriter::WriteInt(int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room. to_chars adds no terminator, hence the length from the end pointer.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    BeginToken();
    Put(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void TextArchiveWriter::WriteUInt(uint64_t value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    BeginToken();
    Put(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// Eight significant digits with trailing zeros dropped: 0.1f is written as "0.1".
void TextArchiveWriter::WriteFloat(float value)
{
    char buffer[64];
    // to_chars with a precision prints as printf's "%.8g" in the C locale,
    // whatever locale the host has installed.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 8);
    BeginToken();
    Put(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// "a b" is written as "3 a b". The length lets the bytes hold spaces or line breaks. The single
// space is written even for an empty string, because the reader skips exactly one byte after the
// length.
void TextArchiveWriter::WriteString(std::string_view bytes)
{
    WriteUInt(bytes.size());
    Put(" ");
    Put(bytes);
}

// Only the first record of a type writes its information: for version 3 that is "0 3". Later calls
// with the same key write nothing, and the reader skips the read in the same way.
void TextArchiveWriter::WriteClassInfo(std::string_view typeKey, uint32_t classVersion)
{
    if (mClassInfoWritten.find(typeKey) != mClassInfoWritten.end())
        return;
    mClassInfoWritten.emplace(std::string(typeKey), classVersion);
    WriteUInt(0); // never tracked
    WriteUInt(classVersion);
}

// ---------------------------------------------------------------------------
// Reader

TextArchiveReader::TextArchiveReader(std::istream& stream) : mStream(stream), mBuffer(stream.rdbuf())
{
    if (!mStream || mBuffer == nullptr)
        Fail("header", "stream not readable");
    // What a seekable stream holds is measured once; reads then count what
    // they take, so the bound costs no further seeks.
    const std::streampos start = mBuffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    // A stream that cannot seek reports -1 and is read without a known bound.
    if (start != std::streampos(-1))
    {
        const std::streampos end = mBuffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        // Measuring moved the position to the end, so it has to return before the first read.
        if (mBuffer->pubseekpos(start, std::ios_base::in) != start)
            Fail("header", "stream cannot seek back");
        if (end != std::streampos(-1) && end >= start)
        {
            // Counted from the starting position, as mConsumed is, so an archive that begins in
            // the middle of a stream is measured correctly.
            mAvailable = static_cast<uint64_t>(end - start);
            mKnowsAvailable = true;
        }
    }
    // No upper limit, so that a wrong number is reported as an invalid signature rather than as
    // out of range. A first token that is no number is still an input stream error.
    const uint64_t length = ReadUInt(UINT64_MAX, "signature");
    if (length != kArchiveSignature.size())
        throw ArchiveException(ArchiveException::kInvalidSignature,
                               "length " + std::to_string(length) + " at byte 0");
    SkipOne("signature");
    char signature[kArchiveSignature.size()];
    ReadBytes(signature, sizeof(signature), "signature");
    if (std::string_view(signature, sizeof(signature)) != kArchiveSignature)
        throw ArchiveException(ArchiveException::kInvalidSignature,
                               "text at byte " + std::to_string(mConsumed - sizeof(signature)));
    const uint64_t version = ReadUInt(UINT64_MAX, "library version");
    // Older library versions are accepted; ReadItemVersion uses the number to tell their layouts
    // apart.
    if (version > kArchiveLibraryVersion)
        throw ArchiveException(ArchiveException::kUnsupportedVersion,
                               "library version " + std::to_string(version) + ", at most " +
                                   std::to_string(kArchiveLibraryVersion));
    mLibraryVersion = static_cast<uint32_t>(version);
}

// Always throws, and the callers rely on it: they carry on after the call as if the checked
// condition held. A text reads like "input stream error: name: count 9 is above the limit of 4, at
// byte 120".
void TextArchiveReader::Fail(std::string_view field, const std::string& problem) const
{
    std::string detail;
    if (!field.empty())
    {
        detail += field;
        detail += ": ";
    }
    detail += problem;
    detail += ", at byte ";
    detail += std::to_string(mConsumed);
    throw ArchiveException(ArchiveException::kInputStreamError, detail);
}

int TextArchiveReader::Peek()
{
    // Looks without consuming. Going to the buffer directly leaves the stream's own state flags
    // untouched.
    return mBuffer->sgetc();
}

// Call it only after Peek has shown a character; at the end it would still count a byte.
void TextArchiveReader::Bump()
{
    mBuffer->sbumpc();
    ++mConsumed;
}

void TextArchiveReader::SkipOne(std::string_view field)
{
    if (Peek() == std::char_traits<char>::eof())
        Fail(field, "unexpected end of the archive");
    Bump();
}

void TextArchiveReader::ReadBytes(char* target, size_t count, std::string_view field)
{
    const std::streamsize got = mBuffer->sgetn(target, static_cast<std::streamsize>(count));
    // A short read is counted before it fails, so the offset in the error is where the data ended.
    if (got > 0)
        mConsumed += static_cast<uint64_t>(got);
    if (got != static_cast<std::streamsize>(count))
        Fail(field, "unexpected end of the archive");
}

void TextArchiveReader::SkipSpaces()
{
    while (IsSpace(Peek()))
        Bump();
}

// The view points into mToken and lasts only until the next token is read. The white space after
// the token stays unread, which ReadString depends on.
std::string_view TextArchiveReader::ReadToken(std::string_view field)
{
    SkipSpaces();
    mToken.clear();
    for (int c = Peek(); c != std::char_traits<char>::eof() && !IsSpace(c); c = Peek())
    {
        // Tested before adding, so 64 characters pass and the 65th fails.
        if (mToken.size() >= kMaxTokenLength)
            Fail(field, "token longer than " + std::to_string(kMaxTokenLength) + " characters");
        mToken.push_back(static_cast<char>(c));
        Bump();
    }
    if (mToken.empty())
        Fail(field, "unexpected end of the archive");
    return mToken;
}

namespace
{

// The token quoted for an error text; tokens are short and bounded.
std::string Quoted(std::string_view token)
{
    return "\"" + std::string(token) + "\"";
}

} // namespace

// Both limits are included. Numbers too large for 64 bits and numbers outside the limits share one
// error text.
int64_t TextArchiveReader::ReadInt(int64_t minimum, int64_t maximum, std::string_view field)
{
    const std::string_view token = ReadToken(field);
    int64_t value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec == std::errc::result_out_of_range ||
        (result.ec == std::errc() && result.ptr == token.data() + token.size() &&
         (value < minimum || value > maximum)))
        Fail(field,
             Quoted(token) + " is out of range " + std::to_string(minimum) + ".." + std::to_string(maximum));
    // from_chars stops at the first character it cannot use, so "12x" would pass as 12 without the
    // check that the whole token was taken.
    if (result.ec != std::errc() || result.ptr != token.data() + token.size())
        Fail(field, Quoted(token) + " is not an integer");
    return value;
}

uint64_t TextArchiveReader::ReadUInt(uint64_t maximum, std::string_view field)
{
    const std::string_view token = ReadToken(field);
    uint64_t value = 0;
    // from_chars refuses a sign, so "-1" is an error rather than a wrapped
    // huge number.
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec == std::errc::result_out_of_range ||
        (result.ec == std::errc() && result.ptr == token.data() + token.size() && value > maximum))
        Fail(field, Quoted(token) + " is out of range 0.." + std::to_string(maximum));
    if (result.ec != std::errc() || result.ptr != token.data() + token.size())
        Fail(field, Quoted(token) + " is not an unsigned integer");
    return value;
}

bool TextArchiveReader::ReadBool(std::string_view field)
{
    // Anything but 0 or 1 is an error: a 2 is out of range, not true.
    return ReadUInt(1, field) != 0;
}

float TextArchiveReader::ReadFloat(std::string_view field)
{
    const std::string_view token = ReadToken(field);
    float value = 0.0f;
    const auto result =
        std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", so finiteness needs its own check. A value too
    // large for a float, such as "1e99", fails through the error code.
    if (result.ec != std::errc() || result.ptr != token.data() + token.size() || !std::isfinite(value))
        Fail(field, Quoted(token) + " is not a finite number");
    return value;
}

std::string TextArchiveReader::ReadString(std::string_view field, uint64_t maximum)
{
    const uint64_t length = ReadUInt(UINT64_MAX, field);
    if (length > maximum)
        Fail(field, "length " + std::to_string(length) + " is above the limit of " + std::to_string(maximum));
    // Both length checks come before any memory is taken for the string.
    CheckRemaining(length, "length", field);
    // Exactly one separator, not a run of spaces, because the string itself may begin with a
    // space.
    SkipOne(field);
    std::string bytes;
    while (bytes.size() < length)
    {
        // A length of 100000 is read as 65536 and then 34464 bytes. The minimum is taken in 64
        // bits, so the length is not cut before the comparison.
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(kStringChunk, length - bytes.size()));
        const size_t before = bytes.size();
        bytes.resize(before + piece);
        ReadBytes(bytes.data() + before, piece, field);
    }
    return bytes;
}

uint32_t TextArchiveReader::ReadClassInfo(std::string_view typeKey)
{
    // Runs of records of one type reuse the last entry and save the lookup.
    auto it = mLastClassInfo != mClassInfo.end() && mLastClassInfo->first == typeKey
                  ? mLastClassInfo
                  : mClassInfo.find(typeKey);
    if (it == mClassInfo.end())
    {
        ClassInfo info;
        info.tracked = ReadBool(typeKey);
        info.version = static_cast<uint32_t>(ReadUInt(UINT32_MAX, typeKey));
        // Stored only after both reads succeeded, so a failure leaves no half-filled entry.
        it = mClassInfo.emplace(std::string(typeKey), info).first;
    }
    mLastClassInfo = it;
    if (it->second.tracked)
    {
        // Records are stored by value, so every tracked object is a new one;
        // a reference back to an earlier object cannot occur in our archives.
        const uint64_t id = ReadUInt(UINT64_MAX, typeKey);
        // The ids form one sequence shared by all types, and a gap or a repeat is an error.
        if (id != mNextObjectId)
            Fail(typeKey,
                 "object id " + std::to_string(id) + " where " + std::to_string(mNextObjectId) + " was due");
        ++mNextObjectId;
    }
    return it->second.version;
}

uint64_t TextArchiveReader::ReadCount(uint64_t maximum, std::string_view field)
{
    const uint64_t count = ReadUInt(UINT64_MAX, field);
    if (count > maximum)
        Fail(field, "count " + std::to_string(count) + " is above the limit of " + std::to_string(maximum));
    // The count is compared with the bytes left, taking an item to need at least one byte. This
    // refuses an impossible count before the caller starts on its items.
    CheckRemaining(count, "count", field);
    return count;
}

// The number is read only to move past it; archives below library version 4 do not store it, and
// reading there would swallow the next value.
void TextArchiveReader::ReadItemVersion(std::string_view field)
{
    if (mLibraryVersion >= 4)
        ReadUInt(UINT32_MAX, field);
}

void TextArchiveReader::CheckRemaining(uint64_t bytes, std::string_view what, std::string_view field)
{
    // Streams that cannot seek are still safe: nothing is sized from a count,
    // and strings grow only with the bytes really read.
    const uint64_t left = mAvailable - std::min(mAvailable, mConsumed);
    if (mKnowsAvailable && bytes > left)
        Fail(field, std::string(what) + " " + std::to_string(bytes) + " is beyond the " +
                        std::to_string(left) + " bytes left");
}

} // namespace Brenvik::JuceBrenvikLib
