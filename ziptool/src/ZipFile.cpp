/*
 * Builds, writes and reads zip archives with 32-bit sizes and offsets, keeping member bytes in the
 * form the archive stores them, so a deflated member is handed back still deflated. ZipFile pairs
 * a map of bytes by name with a list of directory entries in archive order; adding and reading
 * extend both together. Writing passes that list through ZipWriter, which sends headers and data
 * to a sink as members arrive, remembers where they landed and emits the central directory in
 * Finish. Reading first builds a checked index through FieldReader and copies member bytes
 * afterwards, so a damaged structure is rejected before member data is loaded.
 */
#include "ziptool/src/ZipFile.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/Utf8Text.h"

namespace Brenvik
{
namespace
{

// Signatures are written low byte first, so this one appears in the file as 50 4B 03 04, "PK" and
// two numbers.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint16_t kUtf8NameFlag = 0x0800;
constexpr uint16_t kDeflateMethod = 8;
// The version of the format that knows deflate (2.0).
constexpr uint16_t kDeflateVersionNeeded = 20;
// The fixed part that LocalHeader writes before the name: 4 bytes of signature, five 16-bit
// fields, three 32-bit fields and two 16-bit lengths, 4 + 10 + 12 + 4 = 30. AddFile computes
// offsets from it, so the two must change together.
constexpr uint64_t kLocalHeaderSize = 30;
// Counts the signature too: 4 + 4 * 2 + 2 * 4 + 2 = 22. ReadIndex subtracts 4 where it has already
// read the signature.
constexpr uint64_t kEndRecordSize = 22;

constexpr const char* kTruncated = "incorrect file format, the zip file is truncated";

// Low byte first, whatever the byte order of the machine: 0x0800 becomes 00 08.
void Put16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads little-endian fields of a seekable stream of known length; every
// read is checked, so a short file throws instead of looping on stale data.
class FieldReader
{
public:
    // Measures the stream once by seeking to its end. A stream that cannot seek reports -1, which
    // becomes length 0, so the first real read throws as truncated. The error flags are cleared
    // before going back because seekg does nothing while the stream is marked failed.
    explicit FieldReader(std::istream& input) : input(input)
    {
        input.seekg(0, std::ios::end);
        const std::streamoff end = input.tellg();
        length = end > 0 ? static_cast<uint64_t>(end) : 0;
        input.clear();
        input.seekg(0);
    }

    uint64_t Length() const { return length; }
    uint64_t Position() const { return position; }

    // Going exactly to the end is allowed; the next read of a byte then throws. Together with the
    // check in Bytes this keeps position <= length, which CanRead depends on.
    void Seek(uint64_t to)
    {
        if (to > length)
            BRENVIK_THROW(kTruncated);
        input.clear();
        input.seekg(static_cast<std::streamoff>(to));
        position = to;
    }

    void Skip(uint64_t count) { Seek(position + count); }

    // Compares with the remaining bytes instead of adding count to position, so a huge count
    // cannot overflow. The subtraction cannot wrap because position stays within length.
    bool CanRead(uint64_t count) const { return count <= length - position; }

    // Checks the count against the remaining length before allocating, so a corrupt length field
    // throws instead of requesting that much memory. position moves on only after a successful
    // read.
    std::string Bytes(uint64_t count)
    {
        if (!CanRead(count))
            BRENVIK_THROW(kTruncated);
        std::string bytes(count, '\0');
        if (count > 0 && !input.read(bytes.data(), static_cast<std::streamsize>(count)))
            BRENVIK_THROW(kTruncated);
        position += count;
        return bytes;
    }

    uint16_t U16()
    {
        const std::string bytes = Bytes(2);
        // The bytes go through uint8_t because plain char may be signed, and a byte of 0x80 or
        // more would otherwise spread its sign over the high bits.
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
    }

    uint32_t U32()
    {
        const std::string bytes = Bytes(4);
        uint32_t value = 0;
        // Starts at the last byte, the most significant one: 50 4B 03 04 gives 0x04034B50.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
        return value;
    }

private:
    // Borrowed, so the stream must outlive the reader. Moving the stream by other means would put
    // it out of step with position.
    std::istream& input;
    uint64_t length = 0;
    uint64_t position = 0;
};

// Packs local time into the two 16-bit fields of the zip format. The time holds hours from bit 11,
// minutes from bit 5 and seconds halved, so 13:45:30 is 13 * 2048 + 45 * 32 + 15 = 28079 and an
// odd second is rounded down. The date holds years since 1980 from bit 9, the month from bit 5 and
// the day; tm_mon counts from 0, hence the + 1.
void CurrentDosTime(uint16_t& time, uint16_t& date)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    time = static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
    date =
        static_cast<uint16_t>((local.tm_year + 1900 - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
}

// A member added whole, stored as it is, now.
DirectoryEntry StoredEntry(const std::string& name, std::string_view bytes)
{
    DirectoryEntry entry;
    CurrentDosTime(entry.modTime, entry.modDate);
    // The checksum covers the bytes before compression, as the format requires, so it stays valid
    // when AddFile deflates them afterwards. The inner call with Z_NULL returns zlib's starting
    // value.
    entry.crc32 =
        static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                      static_cast<uInt>(bytes.size())));
    // Clamped so that an oversized member does not wrap to a small size. ZipWriter::Add builds the
    // entry before its own size check, which then refuses such bytes.
    entry.compressedSize =
        static_cast<uint32_t>(std::min<uint64_t>(bytes.size(), std::numeric_limits<uint32_t>::max()));
    entry.uncompressedSize = entry.compressedSize;
    entry.name = name;
    // A name beyond ASCII is marked as UTF-8 (bit 11), else other tools
    // read it in their own code page.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
        IsWellFormedUtf8(name))
        entry.flags |= kUtf8NameFlag;
    return entry;
}

// Raw deflate (the form a zip member holds); nothing when zlib fails.
std::optional<std::string> Deflate(std::string_view bytes)
{
    // The negative window size is what makes zlib leave out its own header and trailer, which a
    // zip member must not contain.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the largest output for this input and these settings, so a single deflate
    // call with Z_FINISH has room to complete. It must be asked after deflateInit2, as it depends
    // on the stream's settings.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    // zlib's next_in is not const by default; deflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Taken before deflateEnd, which runs before the result is tested so that zlib's state is
    // freed on failure as well.
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.resize(produced);
    return out;
}

// The result is 30 bytes plus the name, so 35 for "a.txt". The field order must match the walk and
// the comparison in ReadIndex.
std::string LocalHeader(const DirectoryEntry& entry)
{
    std::string out;
    Put32(out, kLocalHeaderSignature);
    Put16(out, entry.versionNeeded);
    Put16(out, entry.flags);
    Put16(out, entry.method);
    Put16(out, entry.modTime);
    Put16(out, entry.modDate);
    Put32(out, entry.crc32);
    Put32(out, entry.compressedSize);
    Put32(out, entry.uncompressedSize);
    Put16(out, static_cast<uint16_t>(entry.name.size()));
    // The local extra field is written empty, even for an entry that carries extra data; that goes
    // into the central header alone. AddFile's offset sum counts on this.
    Put16(out, 0);
    out += entry.name;
    return out;
}

// Mirrors ReadCentralHeader field by field, so a change to one needs the other. Extra data,
// comment and attributes are written back, so they survive reading an archive and writing it
// again.
std::string CentralHeader(const DirectoryEntry& entry, uint32_t localHeaderOffset)
{
    std::string out;
    Put32(out, kCentralHeaderSignature);
    Put16(out, entry.versionMadeBy);
    Put16(out, entry.versionNeeded);
    Put16(out, entry.flags);
    Put16(out, entry.method);
    Put16(out, entry.modTime);
    Put16(out, entry.modDate);
    Put32(out, entry.crc32);
    Put32(out, entry.compressedSize);
    Put32(out, entry.uncompressedSize);
    Put16(out, static_cast<uint16_t>(entry.name.size()));
    Put16(out, static_cast<uint16_t>(entry.extra.size()));
    Put16(out, static_cast<uint16_t>(entry.comment.size()));
    Put16(out, entry.diskNumberStart);
    Put16(out, entry.internalAttributes);
    Put32(out, entry.externalAttributes);
    Put32(out, localHeaderOffset);
    out += entry.name;
    out += entry.extra;
    out += entry.comment;
    return out;
}

// Expects the signature to have been read already. The three lengths sit in the middle of the
// fixed part while the texts they measure come after it, so they are kept until the end.
DirectoryEntry ReadCentralHeader(FieldReader& reader)
{
    DirectoryEntry entry;
    entry.versionMadeBy = reader.U16();
    entry.versionNeeded = reader.U16();
    entry.flags = reader.U16();
    entry.method = reader.U16();
    entry.modTime = reader.U16();
    entry.modDate = reader.U16();
    entry.crc32 = reader.U32();
    entry.compressedSize = reader.U32();
    entry.uncompressedSize = reader.U32();
    const uint16_t nameLength = reader.U16();
    const uint16_t extraLength = reader.U16();
    const uint16_t commentLength = reader.U16();
    entry.diskNumberStart = reader.U16();
    entry.internalAttributes = reader.U16();
    entry.externalAttributes = reader.U32();
    entry.localHeaderOffset = reader.U32();
    entry.name = reader.Bytes(nameLength);
    entry.extra = reader.Bytes(extraLength);
    entry.comment = reader.Bytes(commentLength);
    return entry;
}

} // namespace

// Refuses an empty name, a leading separator, an embedded zero character and a ".." component,
// treating both slashes as separators on any platform. Only a whole component counts: "a..b"
// passes, while "a/../b" is refused although it would resolve inside the folder.
bool ZipFile::IsSafeMemberName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // start may equal the size: after the trailing slash of "dir/" the last component is empty,
    // substr at the end is still valid, and the name is accepted.
    while (start <= name.size())
    {
        const size_t end = name.find_first_of("/\\", start);
        const std::string_view part =
            name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return true;
}

// Reads the stream from its beginning, wherever it stood, to its end. The failure returns all come
// before the two insertions at the bottom, so a refused member leaves both the map and the
// directory as they were.
bool ZipFile::AddFile(const std::string& name, std::istream& input, Storage storage)
{
    if (data.count(name) != 0)
    {
        BRENVIK_LOG("common", kLogWarning, "This file ", name, " is already in the ZipFile");
        return false;
    }
    input.seekg(0, std::ios::end);
    const std::streamoff size = input.tellg();
    input.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which must not be converted to an enormous size here; the check
    // below then rejects it.
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    // Sizes and name lengths must fit the format's 32- and 16-bit fields.
    if (size < 0 || !input || static_cast<uint64_t>(size) > std::numeric_limits<uint32_t>::max() ||
        name.size() > std::numeric_limits<uint16_t>::max() ||
        (size > 0 && !input.read(bytes.data(), static_cast<std::streamsize>(size))))
    {
        BRENVIK_LOG("common", kLogWarning, "This file ", name, " cannot be added to the ZipFile");
        return false;
    }

    // Adds up what the members already present will occupy: "a" with 10 stored bytes and "bc" with
    // 5 take 30 + 1 + 10 and 30 + 2 + 5, so the next header would start at 78. The lookup also
    // catches a directory entry that has lost its bytes.
    uint64_t offset = 0;
    for (const DirectoryEntry& entry : directory)
    {
        const auto found = data.find(entry.name);
        if (found == data.end())
        {
            BRENVIK_LOG("common", kLogWarning, "This file ", entry.name,
                        " is in the directories entry but not in the data map");
            return false;
        }
        offset += kLocalHeaderSize + entry.name.size() + found->second.size();
    }

    // Made before compression, so the checksum and the uncompressed size describe the original
    // content. The deflate branch then replaces what differs.
    DirectoryEntry entry = StoredEntry(name, bytes);
    if (storage == Storage::kDeflated)
    {
        std::optional<std::string> deflated = Deflate(bytes);
        if (!deflated)
        {
            BRENVIK_LOG("common", kLogWarning, "This file ", name, " cannot be compressed into the ZipFile");
            return false;
        }
        bytes = std::move(*deflated);
        entry.method = kDeflateMethod;
        entry.versionNeeded = kDeflateVersionNeeded;
        // The deflated form is kept even when it is larger than the input, as happens with an
        // empty member, whose deflate stream still takes some bytes.
        entry.compressedSize = static_cast<uint32_t>(bytes.size());
    }
    // A forecast, clamped rather than wrapped. ZipWriter::Add replaces it with the real position
    // when the archive is written.
    entry.localHeaderOffset =
        static_cast<uint32_t>(std::min<uint64_t>(offset, std::numeric_limits<uint32_t>::max()));
    data.emplace(name, std::move(bytes));
    directory.push_back(std::move(entry));
    return true;
}

// Writes members in directory order, looking up their bytes by name. A bad archive throws, but a
// failing output stream does not: the caller has to test the returned stream.
std::ostream& ZipFile::Write(std::ostream& output, const ZipFile& archive)
{
    if (archive.directory.size() > std::numeric_limits<uint16_t>::max())
        BRENVIK_THROW("ZipFile has too many entries for the zip format");
    // Recorded offsets are relative to the start of the archive, so the output begins at position
    // 0 of the stream.
    output.seekp(0);
    ZipWriter writer(
        [&output](std::string_view bytes)
        {
            // Reports the stream's state after the write, which is how ZipWriter learns of a full
            // disk or a closed file.
            output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(output);
        });
    for (const DirectoryEntry& entry : archive.directory)
    {
        const auto found = archive.data.find(entry.name);
        if (found == archive.data.end())
        {
            BRENVIK_LOG("common", kLogError,
                        "ZipFile is corrupted, a directory entry does not exist in datas");
            BRENVIK_THROW("ZipFile is corrupted, a directory entry does not exist in datas");
        }
        // Add also returns false when the sink failed. That case is let through without an
        // exception, since the stream itself carries the error.
        if (!writer.Add(entry, found->second) && !writer.Failed())
            BRENVIK_THROW("ZipFile is too large for the zip format");
    }
    writer.Finish();
    return output;
}

// The first failure sticks: the short circuit keeps the sink from being called again, and later
// calls return false. The position goes on counting regardless.
bool ZipWriter::Write(std::string_view bytes)
{
    mFailed = mFailed || !mSink(bytes);
    mPosition += bytes.size();
    return !mFailed;
}

bool ZipWriter::Add(const std::string& name, std::string_view bytes)
{
    return Add(StoredEntry(name, bytes), bytes);
}

// bytes must already be in the form entry describes, since their size is not compared with
// compressedSize here. The entry is taken by value because its offset is rewritten. The count
// check lets the 65535th member in and refuses the next one.
bool ZipWriter::Add(DirectoryEntry entry, std::string_view bytes)
{
    if (mNames.count(entry.name) != 0)
    {
        BRENVIK_LOG("common", kLogWarning, "This file ", entry.name, " is already in the ZipFile");
        return false;
    }
    // Sizes, offsets, counts and name lengths must fit the format's fields.
    if (bytes.size() > std::numeric_limits<uint32_t>::max() ||
        entry.name.size() > std::numeric_limits<uint16_t>::max() ||
        mDirectory.size() >= std::numeric_limits<uint16_t>::max() ||
        mPosition > std::numeric_limits<uint32_t>::max())
    {
        BRENVIK_LOG("common", kLogWarning, "This file ", entry.name, " cannot be added to the ZipFile");
        return false;
    }
    // Offsets are where the headers really land, so that an archive read
    // from another tool (local extra fields, other offsets) writes out right.
    entry.localHeaderOffset = static_cast<uint32_t>(mPosition);
    // A member is entered in the names and the directory after both writes succeed, so one cut
    // short by the sink is not listed.
    if (!Write(LocalHeader(entry)) || !Write(bytes))
        return false;
    // Must come before the push_back, which moves the name out of entry.
    mNames.insert(entry.name);
    mDirectory.push_back(std::move(entry));
    return true;
}

// Call it once, after the last Add. Without members it writes the 22-byte end record alone, which
// ReadIndex answers with a warning and an empty index.
bool ZipWriter::Finish()
{
    const uint64_t directoryStart = mPosition;
    if (directoryStart > std::numeric_limits<uint32_t>::max())
        BRENVIK_THROW("ZipFile is too large for the zip format");
    for (const DirectoryEntry& entry : mDirectory)
        Write(CentralHeader(entry, entry.localHeaderOffset));
    // Checked again because the directory itself may cross the 32-bit limit. It also guarantees
    // that the directory size written below fits its field.
    if (mPosition > std::numeric_limits<uint32_t>::max())
        BRENVIK_THROW("ZipFile is too large for the zip format");
    std::string end;
    Put32(end, kEndRecordSignature);
    // Two disk numbers, both zero for an archive in one piece; ReadIndex refuses other values.
    Put16(end, 0);
    Put16(end, 0);
    // The count goes out twice, for this disk and for the whole archive, and ReadIndex requires
    // the two to agree. The limit in Add keeps the casts from truncating.
    Put16(end, static_cast<uint16_t>(mDirectory.size()));
    Put16(end, static_cast<uint16_t>(mDirectory.size()));
    Put32(end, static_cast<uint32_t>(mPosition - directoryStart));
    Put32(end, static_cast<uint32_t>(directoryStart));
    Put16(end, 0);
    // Also false if an earlier write failed, because the failure is remembered.
    return Write(end);
}

// Adds the members of input to those archive already holds. Input that does not begin with a local
// header adds nothing and does not throw.
ZipFile& ZipFile::Read(std::istream& input, ZipFile& archive)
{
    // The index points into this vector, so it must stay unchanged until the member bytes have
    // been read.
    std::vector<DirectoryEntry> entries;
    const std::vector<Member> index = ReadIndex(input, archive, entries, nullptr);
    DataMap members;
    for (const Member& member : index)
        members.emplace(member.entry->name, ReadMember(input, member));
    // Nothing of a rejected archive reaches the object.
    archive.data.merge(members);
    for (DirectoryEntry& entry : entries)
        archive.directory.push_back(std::move(entry));
    return archive;
}

std::vector<ZipFile::Member> ZipFile::ReadIndex(std::istream& input, std::vector<DirectoryEntry>& entries,
                                                std::vector<std::string>* repeated)
{
    // An empty archive, so the check against names already held finds no match.
    const ZipFile none;
    return ReadIndex(input, none, entries, repeated);
}

// Returns the bytes as stored, without inflating them or verifying the checksum. input must be the
// stream the index was built from, as the extents are positions in it.
std::string ZipFile::ReadMember(std::istream& input, const Member& member)
{
    FieldReader reader(input);
    reader.Seek(member.dataStart);
    return reader.Bytes(member.dataEnd - member.dataStart);
}

// Walks the file once to locate the directory and count members, then parses the entries, compares
// them with their local headers and checks that extents do not overlap. The returned members point
// into entries, so that vector must outlive them and not be resized. With repeated null, a
// duplicate name throws; otherwise it is reported there.
std::vector<ZipFile::Member> ZipFile::ReadIndex(std::istream& input, const ZipFile& archive,
                                                std::vector<DirectoryEntry>& entries,
                                                std::vector<std::string>* repeated)
{
    FieldReader reader(input);
    entries.clear();
    // An archive without members begins with the end record and lands here too, giving an empty
    // index instead of an exception.
    if (!reader.CanRead(4) || reader.U32() != kLocalHeaderSignature)
    {
        BRENVIK_LOG("common", kLogWarning, "there is no data in this zip, or it is corrupted");
        return {};
    }

    // Walk the local headers to find where the central directory starts.
    uint32_t signature = kLocalHeaderSignature;
    // Members must lie back to back with their sizes in the local header, since nothing is
    // searched for. The 14 skipped bytes are version, flags, method, time, date and checksum. A
    // turn moves on at least 30 bytes, so the loop ends at another signature or throws at the end
    // of the file.
    while (signature == kLocalHeaderSignature)
    {
        reader.Skip(14);
        const uint32_t compressedSize = reader.U32();
        reader.Skip(4);
        const uint16_t nameLength = reader.U16();
        const uint16_t extraLength = reader.U16();
        reader.Skip(static_cast<uint64_t>(nameLength) + extraLength + compressedSize);
        signature = reader.U32();
    }
    // The signature just read already belongs to what follows the members, so the start lies 4
    // bytes back.
    const uint64_t computedStart = reader.Position() - 4;

    uint64_t members = 0;
    // Only counts and steps over the headers, so too many members are refused before any entry is
    // stored. A header has 4 + 24 + 6 + 12 = 46 fixed bytes, followed by its three texts.
    while (signature == kCentralHeaderSignature)
    {
        ++members;
        reader.Skip(24);
        const uint16_t nameLength = reader.U16();
        const uint16_t extraLength = reader.U16();
        const uint16_t commentLength = reader.U16();
        reader.Skip(12 + static_cast<uint64_t>(nameLength) + extraLength + commentLength);
        signature = reader.U32();
    }

    // Beyond the count an end record can hold, the archive is no use to
    // read: say so with the bound rather than as a damaged file.
    if (members > kMaxMembers)
        throw Refusal("the archive holds " + std::to_string(members) + " members; an archive holds at most " +
                          std::to_string(kMaxMembers),
                      __FILE__, __LINE__);
    if (signature != kEndRecordSignature)
        BRENVIK_THROW("incorrect file format, signature of end dir central in zip file is " +
                      std::to_string(signature));
    // The end record is whole, comment length included.
    if (!reader.CanRead(kEndRecordSize - 4))
        BRENVIK_THROW(kTruncated);
    const uint16_t disk = reader.U16();
    const uint16_t directoryDisk = reader.U16();
    if (disk != 0 || directoryDisk != 0)
        BRENVIK_THROW("We dont support more than one disk, this disk id is " + std::to_string(disk) +
                      "the central dir records start on disk " + std::to_string(directoryDisk));
    const uint16_t entriesOnDisk = reader.U16();
    const uint16_t entryCount = reader.U16();
    if (entriesOnDisk != entryCount)
        BRENVIK_THROW("We dont support more than one disk, this disk id is ");
    reader.U32(); // directory size
    const uint32_t directoryOffset = reader.U32();
    // A difference is logged but not fatal; the position found by walking the file is the one used
    // below.
    if (directoryOffset != computedStart)
        BRENVIK_LOG(
            "common", kLogError,
            "the position of the central directory computed by parsing the file and the one using the "
            "end central dir are different");

    reader.Seek(computedStart);
    entries.reserve(entryCount);
    // Holds views into the names in entries, so it is filled after that vector is complete: growth
    // could move short names and leave the views dangling.
    std::set<std::string_view> names;
    for (uint16_t i = 0; i < entryCount; ++i)
    {
        const uint32_t entrySignature = reader.U32();
        if (entrySignature != kCentralHeaderSignature)
            BRENVIK_THROW("incorrect file format, signature of dir central in zip file is " +
                          std::to_string(entrySignature));
        entries.push_back(ReadCentralHeader(reader));
        const std::string& name = entries.back().name;
        // The importer writes members below its own folder: one that would
        // land elsewhere refuses the archive, in words the user can act on.
        if (!IsSafeMemberName(name))
            throw Refusal("the archive's member \"" + name + "\" " +
                              (!name.empty() && (name.front() == '/' || name.front() == '\\')
                                   ? "has an absolute path"
                                   : "names a place outside the folder it is unpacked in"),
                          __FILE__, __LINE__);
        // A second member of one name could never be written back readable.
        if (archive.data.count(name) != 0)
            BRENVIK_THROW("incorrect file format, member name repeated in zip file: " + name);
    }
    // Entries whose name came earlier in the directory. For a, b, a the second a is reported and
    // marked, and the first one is indexed. Marked entries stay in entries and still go through
    // the header and overlap checks.
    std::set<const DirectoryEntry*> later;
    for (const DirectoryEntry& entry : entries)
    {
        if (names.insert(entry.name).second)
            continue;
        if (repeated == nullptr)
            BRENVIK_THROW("incorrect file format, member name repeated in zip file: " + entry.name);
        repeated->push_back(entry.name);
        later.insert(&entry);
    }

    // Every member's extent, header to last byte, checked before anything
    // is copied: members that overlap would multiply the file's size.
    struct Extent
    {
        uint64_t start = 0;
        uint64_t dataStart = 0;
        uint64_t end = 0;
        const DirectoryEntry* entry = nullptr;
    };
    std::vector<Extent> extents;
    extents.reserve(entries.size());
    for (const DirectoryEntry& entry : entries)
    {
        // The directory's offset is followed independently of the walk above, so it may point
        // anywhere; the signature check makes sure a local header is there.
        reader.Seek(entry.localHeaderOffset);
        const uint32_t localSignature = reader.U32();
        if (localSignature != kLocalHeaderSignature)
            BRENVIK_THROW("incorrect file format, signature of local header in zip file is " +
                          std::to_string(localSignature));
        reader.Skip(4); // version needed, flags
        const uint16_t method = reader.U16();
        reader.Skip(4); // time, date
        const uint32_t crc = reader.U32();
        const uint32_t compressedSize = reader.U32();
        const uint32_t uncompressedSize = reader.U32();
        const uint16_t nameLength = reader.U16();
        const uint16_t extraLength = reader.U16();
        const std::string name = reader.Bytes(nameLength);
        // Flags, times and extra data may differ between the two headers; the fields that decide
        // how the data is read must not.
        if (crc != entry.crc32 || compressedSize != entry.compressedSize ||
            uncompressedSize != entry.uncompressedSize || method != entry.method || name != entry.name)
        {
            std::ostringstream text;
            text << "incorrect local header always <local value>[<directory value>]\n"
                 << std::string(284, ' ')
                 << "crc32, compressedsize, uncompressed, compressmethod, filename \n"
                 << crc << '[' << entry.crc32 << "]\n"
                 << compressedSize << '[' << entry.compressedSize << "]\n"
                 << uncompressedSize << '[' << entry.uncompressedSize << "]\n"
                 << method << '[' << entry.method << "]\n"
                 << name << '[' << entry.name << "]\n";
            BRENVIK_THROW(text.str());
        }
        // The local extra field can differ in length from the directory's, so the start of the
        // data has to come from the local header.
        reader.Skip(extraLength);
        if (!reader.CanRead(compressedSize))
            BRENVIK_THROW(kTruncated);
        extents.push_back(
            {entry.localHeaderOffset, reader.Position(), reader.Position() + compressedSize, &entry});
    }
    // In order of position it is enough to compare neighbours: if no member reaches past the next
    // start, no two overlap.
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.start < b.start; });
    for (size_t i = 0; i < extents.size(); ++i)
    {
        // The last member is bounded by the directory. An extent from 0 to 41 followed by one
        // starting at 40 is refused, while a start at 41 is accepted. Two entries sharing one
        // local header fail here as well.
        const uint64_t limit = i + 1 < extents.size() ? extents[i + 1].start : computedStart;
        if (extents[i].end > limit)
            BRENVIK_THROW("incorrect file format, member " + extents[i].entry->name +
                          " overlaps the next member or the central directory in zip file");
    }

    std::vector<Member> index;
    index.reserve(extents.size());
    for (const Extent& extent : extents)
    {
        if (later.count(extent.entry) == 0)
            index.push_back({extent.entry, extent.dataStart, extent.end});
    }
    // The extents were in file order; sorting by name makes the result independent of the
    // archive's layout. Names are unique by now, so the order is fully determined.
    std::sort(index.begin(), index.end(),
              [](const Member& a, const Member& b) { return a.entry->name < b.entry->name; });
    return index;
}

} // namespace Brenvik
