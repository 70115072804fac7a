#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "basictools/CException.h"

namespace Brenvik
{

// The fields of one member's central directory header.
struct DirectoryEntry
{
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0; // 0: stored
    uint16_t modTime = 0;
    uint16_t modDate = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;
    std::string name;
    std::string extra;
    std::string comment;

    bool operator==(const DirectoryEntry&) const = default;
};

// A small in-memory ZIP archive: members are added whole and written stored
// (uncompressed) or deflated; read members keep their bytes exactly as they stand in the
// file, compressed or not. Single disk, no data descriptors, no ZIP64. Used
// by one thread at a time.
class ZipFile
{
public:
    using DataMap = std::map<std::string, std::string>;

    // The most members an archive holds: the count a zip without ZIP64 has.
    static constexpr uint64_t kMaxMembers = 0xFFFF;
    // What Read and ReadIndex throw for an archive beyond a bound the user
    // can act on; UserText says which in the user's words.
    class Refusal : public CException
    {
    public:
        Refusal(const std::string& userText, const char* location, int line)
            : CException(userText, location, line), mUserText(userText)
        {
        }
        const std::string& UserText() const { return mUserText; }

    private:
        std::string mUserText;
    };

    // How AddFile keeps a member: as it is, or deflated at the best
    // compression.
    enum class Storage
    {
        kStored,
        kDeflated,
    };
    // Adds a member with the whole content of input; false (and a warning)
    // when the name is taken or the stream cannot be read.
    bool AddFile(const std::string& name, std::istream& input, Storage storage = Storage::kStored);

    // Writes the archive from the stream's start; throws CException when the
    // archive is inconsistent or too large for the format.
    static std::ostream& Write(std::ostream& output, const ZipFile& archive);

    // Appends the members of the archive in input. Throws CException on a
    // malformed, truncated or oversize archive (Refusal for more members
    // than kMaxMembers), on members that overlap, on a
    // name met twice (in input or already in archive) and on member names that
    // would leave the folder they are extracted to. Memory is bounded by the
    // size of input.
    static ZipFile& Read(std::istream& input, ZipFile& archive);

    // Where one member's bytes lie in the archive Read checked.
    struct Member
    {
        const DirectoryEntry* entry = nullptr;
        uint64_t dataStart = 0;
        uint64_t dataEnd = 0;
    };
    // The same reading and checks as Read without the members' bytes: their
    // places, in name order, over entries (which the places point into). A
    // reader of a large archive takes one member at a time with ReadMember.
    // Given repeated, a name met twice no longer refuses the archive: the
    // first member of that name stays in the index, and the name of each
    // later one is appended to repeated.
    static std::vector<Member> ReadIndex(std::istream& input, std::vector<DirectoryEntry>& entries,
                                         std::vector<std::string>* repeated = nullptr);
    static std::string ReadMember(std::istream& input, const Member& member);

    const DataMap& GetData() const { return data; }
    const std::vector<DirectoryEntry>& GetDirectory() const { return directory; }

    // A relative path that stays inside the folder it is extracted to.
    static bool IsSafeMemberName(std::string_view name);

private:
    static std::vector<Member> ReadIndex(std::istream& input, const ZipFile& archive,
                                         std::vector<DirectoryEntry>& entries,
                                         std::vector<std::string>* repeated);

    DataMap data;
    std::vector<DirectoryEntry> directory;
};

// Writes a ZIP archive member by member as the members come, in the form
// ZipFile::Write gives: only their directory entries stay in memory, so an
// archive of any size is written in the memory of its largest member. The
// bytes go to a sink that answers false once it cannot take more.
class ZipWriter
{
public:
    using Sink = std::function<bool(std::string_view bytes)>;
    explicit ZipWriter(Sink sink) : mSink(std::move(sink)) {}

    // A new stored member; false (and a warning) when the name is taken,
    // the member or the archive would outgrow the format, or the sink
    // failed.
    bool Add(const std::string& name, std::string_view bytes);
    // A member with its directory fields given (a member read elsewhere, its
    // bytes as they stand); false as Add.
    bool Add(DirectoryEntry entry, std::string_view bytes);
    bool Has(const std::string& name) const { return mNames.count(name) != 0; }
    // The sink refused bytes: nothing more is written.
    bool Failed() const { return mFailed; }
    size_t Count() const { return mDirectory.size(); }
    // The central directory and its end record; throws CException when the
    // archive is too large for the format. False when the sink failed.
    bool Finish();

private:
    bool Write(std::string_view bytes);

    Sink mSink;
    std::vector<DirectoryEntry> mDirectory;
    std::unordered_set<std::string> mNames;
    uint64_t mPosition = 0;
    bool mFailed = false;
};

} // namespace Brenvik
