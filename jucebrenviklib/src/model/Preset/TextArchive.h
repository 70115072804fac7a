#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The versioned text archive that presets, host states and the files lists of
// exports are stored in (archive library version 10). Records write themselves
// member by member; each record, list, map and map-entry type carries its
// class information (tracking flag, class version) at its first occurrence in
// an archive. Readers take input from files and hosts: every count and length
// is checked against what the stream really holds before anything is sized by
// it, so a malformed archive ends in an ArchiveException, never in a huge
// allocation.
namespace Brenvik::JuceBrenvikLib
{

class ArchiveException : public std::runtime_error
{
public:
    enum Kind
    {
        kInvalidSignature,
        kUnsupportedVersion,
        kInputStreamError,
        kOutputStreamError,
    };

    explicit ArchiveException(Kind kind);
    // A text saying what failed where, after the kind's own text.
    ArchiveException(Kind kind, const std::string& detail);
    Kind GetKind() const { return mKind; }

private:
    Kind mKind;
};

inline constexpr std::string_view kArchiveSignature = "serialization::archive";
inline constexpr uint32_t kArchiveLibraryVersion = 10;

// Writes tokens separated by single spaces: the header at construction, the
// closing line feed at Close() (or destruction). Any stream failure throws
// "output stream error".
class TextArchiveWriter
{
public:
    explicit TextArchiveWriter(std::ostream& stream);
    ~TextArchiveWriter();
    TextArchiveWriter(const TextArchiveWriter&) = delete;
    TextArchiveWriter& operator=(const TextArchiveWriter&) = delete;

    void WriteInt(int64_t value);
    void WriteUInt(uint64_t value);
    void WriteBool(bool value) { WriteUInt(value ? 1 : 0); }
    // 8 significant digits, the shorter of fixed and exponent form, C locale.
    void WriteFloat(float value);
    // Length, one space, then the bytes unescaped.
    void WriteString(std::string_view bytes);

    // Writes "0 <version>" (untracked) the first time typeKey is met in this
    // archive, nothing afterwards.
    void WriteClassInfo(std::string_view typeKey, uint32_t classVersion);

    // Writes the line feed that ends the archive; later writes are refused.
    void Close();

private:
    void BeginToken();
    void Put(std::string_view text);
    void CheckStream();

    std::ostream& mStream;
    bool mFirstToken = true;
    bool mClosed = false;
    // Transparent lookup: the per-entry checks of a map allocate nothing.
    std::map<std::string, uint32_t, std::less<>> mClassInfoWritten;
};

// Reads what TextArchiveWriter writes. The header is read and checked at
// construction. The stream is left just after the last character read, so a
// second archive may follow on the same stream. Every read takes the name of
// the field it reads: errors name it and the byte of the archive where
// reading stopped ("input stream error: PresetDataId.name: length 900 is
// beyond the 12 bytes left, at byte 40").
class TextArchiveReader
{
public:
    explicit TextArchiveReader(std::istream& stream);
    TextArchiveReader(const TextArchiveReader&) = delete;
    TextArchiveReader& operator=(const TextArchiveReader&) = delete;

    uint32_t GetLibraryVersion() const { return mLibraryVersion; }

    int64_t ReadInt(int64_t minimum, int64_t maximum, std::string_view field = {});
    uint64_t ReadUInt(uint64_t maximum = UINT64_MAX, std::string_view field = {});
    int32_t ReadInt32(std::string_view field = {})
    {
        return static_cast<int32_t>(ReadInt(INT32_MIN, INT32_MAX, field));
    }
    // An 8-bit value is stored as a 16-bit number and cut to 8 bits.
    uint8_t ReadUInt8(std::string_view field = {})
    {
        return static_cast<uint8_t>(ReadUInt(UINT16_MAX, field) & 0xFF);
    }
    bool ReadBool(std::string_view field = {});
    // Finite numbers only: the writers never store infinity or not-a-number.
    float ReadFloat(std::string_view field = {});
    // A length above maximum is refused before anything is sized by it.
    std::string ReadString(std::string_view field = {}, uint64_t maximum = UINT64_MAX);

    // The class version of typeKey: read with the tracking flag at its first
    // occurrence, remembered afterwards. A tracked type is followed by an
    // object id at each occurrence, which is read and checked.
    uint32_t ReadClassInfo(std::string_view typeKey);

    // A collection's element count. Each element takes at least one byte of
    // the stream, so a count the stream cannot hold is refused here, as is
    // one above maximum.
    uint64_t ReadCount(uint64_t maximum = UINT64_MAX, std::string_view field = {});
    // The item version that precedes the elements of lists and maps (absent
    // below library version 4).
    void ReadItemVersion(std::string_view field = {});

private:
    [[noreturn]] void Fail(std::string_view field, const std::string& problem) const;
    std::string_view ReadToken(std::string_view field);
    int Peek();
    void Bump();
    void SkipOne(std::string_view field);
    void ReadBytes(char* target, size_t count, std::string_view field);
    void SkipSpaces();
    void CheckRemaining(uint64_t bytes, std::string_view what, std::string_view field);

    std::istream& mStream;
    std::streambuf* mBuffer = nullptr;
    uint32_t mLibraryVersion = 0;
    uint64_t mConsumed = 0;
    uint64_t mAvailable = 0;
    bool mKnowsAvailable = false;
    std::string mToken;
    struct ClassInfo
    {
        uint32_t version = 0;
        bool tracked = false;
    };
    std::map<std::string, ClassInfo, std::less<>> mClassInfo;
    // The entries of a list or map name one class after another.
    std::map<std::string, ClassInfo, std::less<>>::iterator mLastClassInfo = mClassInfo.end();
    uint64_t mNextObjectId = 0;
};

// Collections. A list or map type with a non-empty key carries class
// information; the list of integers is the one type stored without it.
template <typename T, typename WriteItem>
void WriteList(TextArchiveWriter& archive, std::string_view typeKey, const std::vector<T>& items,
               uint32_t itemVersion, WriteItem&& writeItem)
{
    if (!typeKey.empty())
        archive.WriteClassInfo(typeKey, 0);
    archive.WriteUInt(items.size());
    archive.WriteUInt(itemVersion);
    for (const T& item : items)
        writeItem(item);
}

// A count above maximum is refused (ReadCount).
template <typename T, typename ReadItem>
void ReadList(TextArchiveReader& archive, std::string_view typeKey, std::vector<T>& items,
              ReadItem&& readItem, uint64_t maximum = UINT64_MAX)
{
    if (!typeKey.empty())
        archive.ReadClassInfo(typeKey);
    const uint64_t count = archive.ReadCount(maximum, typeKey);
    archive.ReadItemVersion(typeKey);
    items.clear();
    // Grows with what is really read; the count alone sizes nothing.
    for (uint64_t i = 0; i < count; ++i)
        items.push_back(readItem());
}

template <typename Key, typename Value, typename Compare, typename WriteEntry>
void WriteMap(TextArchiveWriter& archive, std::string_view typeKey, std::string_view entryTypeKey,
              const std::map<Key, Value, Compare>& entries, WriteEntry&& writeEntry)
{
    archive.WriteClassInfo(typeKey, 0);
    archive.WriteUInt(entries.size());
    archive.WriteUInt(0);
    for (const auto& [key, value] : entries)
    {
        archive.WriteClassInfo(entryTypeKey, 0);
        writeEntry(key, value);
    }
}

// readEntry(map) reads one key and its value and inserts them; a repeated
// key keeps its first value. A count above maximum is refused (ReadCount).
template <typename Map, typename ReadEntry>
void ReadMap(TextArchiveReader& archive, std::string_view typeKey, std::string_view entryTypeKey,
             Map& entries, ReadEntry&& readEntry, uint64_t maximum = UINT64_MAX)
{
    archive.ReadClassInfo(typeKey);
    const uint64_t count = archive.ReadCount(maximum, typeKey);
    archive.ReadItemVersion(typeKey);
    entries.clear();
    for (uint64_t i = 0; i < count; ++i)
    {
        archive.ReadClassInfo(entryTypeKey);
        readEntry(entries);
    }
}

} // namespace Brenvik::JuceBrenvikLib
