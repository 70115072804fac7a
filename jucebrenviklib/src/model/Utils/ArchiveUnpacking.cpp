#include "jucebrenviklib/src/model/Utils/ArchiveUnpacking.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "basictools/files/RegularFileStream.h"
#include "basictools/stlutils/Utf8Text.h"
#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Far beyond any pack's or playlist's layout.
constexpr size_t kMaximumMemberNameBytes = 1024;
constexpr std::ptrdiff_t kMaximumMemberDepth = 32;

constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr int64_t kEndRecordBytes = 22;
constexpr uint32_t kDirectoryHeaderSignature = 0x02014B50;
constexpr int64_t kDirectoryHeaderBytes = 46;
constexpr int64_t kMaximumCommentBytes = 65535;
// A member's directory record: its fixed part, the longest name accepted,
// and one whole extra or comment field.
constexpr int64_t kMaximumDirectoryBytesPerMember = kDirectoryHeaderBytes + kMaximumMemberNameBytes + 65535;

uint32_t LittleEndian(const std::string& bytes, int64_t at, int count)
{
    uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(at + k)]);
    return value;
}

// Why a member's name, as the archive's directory holds its bytes, may not
// become a file below the folder, or "".
std::string CheckMemberName(const std::string& name)
{
    // Before it becomes a toolkit string: the toolkit steps over a damaged
    // sequence without looking for the text's end.
    if (!IsUtf8Text(name))
        return "refused archive member: its name is not UTF-8";
    // Checked by its text alone: the toolkit's own test of a path below a
    // folder recurses per level, and a name of thousands of levels would
    // exhaust the stack.
    if (!ZipFile::IsSafeMemberName(name) || name.find('\\') != std::string::npos ||
        name.size() > kMaximumMemberNameBytes ||
        std::count(name.begin(), name.end(), '/') > kMaximumMemberDepth)
        return "refused archive member \"" + name + "\"";
    return {};
}

// Why the file's end record and directory are not those of an archive whose
// members may be unpacked, or "". The toolkit's reader holds everything from
// the directory's start to the file's end in memory, takes the file's start
// where it finds no end record, and takes any bytes at the directory's place
// for members: a large file that is no archive would be held whole, and
// more. So the end record must place a directory of just its members before
// it, and every member's name is checked as its bytes stand, before the
// toolkit makes a string of them. members gets the count the end record
// gives.
std::string CheckArchive(const std::string& archivePath, int64_t archiveBytes, int64_t& members)
{
    const int64_t tailBytes = std::min(archiveBytes, kEndRecordBytes + kMaximumCommentBytes);
    std::string tail(static_cast<size_t>(std::max<int64_t>(tailBytes, 0)), '\0');
    RegularFileStream file(archivePath);
    if (!file.seekg(archiveBytes - tailBytes) ||
        !file.read(tail.data(), static_cast<std::streamsize>(tailBytes)))
        return "the archive cannot be read";
    // The last record, as the toolkit's reader takes it: its search also
    // finds a signature in the file's last 21 bytes, and reads the record's
    // fields past the file's end there.
    int64_t at = tailBytes - 4;
    while (at >= 0 && LittleEndian(tail, at, 4) != kEndRecordSignature)
        --at;
    if (at < 0)
        return "the file is no ZIP archive";
    if (tailBytes - at < kEndRecordBytes)
        return "the archive's end record is cut short";
    const int64_t recordStart = archiveBytes - tailBytes + at;
    members = LittleEndian(tail, at + 10, 2);
    const int64_t directoryBytes = LittleEndian(tail, at + 12, 4);
    int64_t directoryStart = LittleEndian(tail, at + 16, 4);
    // That reader looks for the record in steps of its size, the first in a
    // step winning: another signature just before ours would be its choice.
    bool another = false;
    for (int64_t before = std::max<int64_t>(at - kEndRecordBytes + 1, 0); before < at; ++before)
        another = another || LittleEndian(tail, before, 4) == kEndRecordSignature;
    // Some writers place the directory 4 bytes late; the reader allows it.
    constexpr const char* kMismatch = "the archive's end record does not match its directory";
    if (another || directoryStart > recordStart || recordStart - directoryStart > directoryBytes + 4 ||
        directoryBytes > members * kMaximumDirectoryBytesPerMember)
        return kMismatch;

    std::string header(kDirectoryHeaderBytes, '\0');
    const auto readHeader = [&](int64_t position, int64_t bytes)
    {
        file.clear();
        return position + bytes <= recordStart && file.seekg(position) && file.read(header.data(), bytes) &&
               LittleEndian(header, 0, 4) == kDirectoryHeaderSignature;
    };
    // Where the reader starts: the record's place, else 4 bytes before it.
    if (directoryStart >= 4 && !readHeader(directoryStart, 4) && readHeader(directoryStart - 4, 4))
        directoryStart -= 4;
    int64_t position = directoryStart;
    std::string name;
    for (int64_t member = 0; member < members; ++member)
    {
        if (!readHeader(position, kDirectoryHeaderBytes))
            return kMismatch;
        const int64_t nameBytes = LittleEndian(header, 28, 2);
        const int64_t next = position + kDirectoryHeaderBytes + nameBytes + LittleEndian(header, 30, 2) +
                             LittleEndian(header, 32, 2);
        if (next > recordStart)
            return kMismatch;
        // A link points anywhere: never written.
        if (((LittleEndian(header, 38, 4) >> 28) & 0xF) == 0xA)
            return "refused archive member: a link";
        name.resize(static_cast<size_t>(nameBytes));
        if (!file.read(name.data(), static_cast<std::streamsize>(nameBytes)))
            return "the archive cannot be read";
        if (std::string refusal = CheckMemberName(name); !refusal.empty())
            return refusal;
        position = next;
    }
    return {};
}

} // namespace

bool UnpackArchive(const std::string& archivePath, const std::string& folder, std::string& error,
                   const UnpackBounds& bounds)
{
    std::error_code sizeError;
    const auto archiveBytes = static_cast<int64_t>(std::filesystem::file_size(archivePath, sizeError));
    if (sizeError)
    {
        error = "the archive cannot be read";
        return false;
    }
    int64_t members = 0;
    error = CheckArchive(archivePath, archiveBytes, members);
    if (!error.empty())
        return false;
    juce::ZipFile zip{juce::File(juce::String::fromUTF8(archivePath.c_str()))};
    const juce::File target(juce::String::fromUTF8(folder.c_str()));
    if (zip.getNumEntries() == 0 && members == 0 && bounds.acceptsEmpty)
        return true;
    if (zip.getNumEntries() == 0)
    {
        error = "the archive is empty or damaged";
        return false;
    }
    if (zip.getNumEntries() > bounds.maximumMembers)
    {
        error = "the archive holds more than " + std::to_string(bounds.maximumMembers) + " members";
        return false;
    }
    const int64_t budget =
        std::min(bounds.maximumBytes, std::max<int64_t>(archiveBytes, 1) * bounds.maximumRatio);
    const auto tooLarge = [&error, budget]
    {
        error = "the archive unpacks to more than " + std::to_string(budget) + " bytes";
        return false;
    };
    int64_t announced = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        announced += std::max<juce::int64>(zip.getEntry(i)->uncompressedSize, 0);
    if (announced > budget)
        return tooLarge();

    int64_t written = 0;
    std::vector<char> buffer(65536);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const juce::ZipFile::ZipEntry* entry = zip.getEntry(i);
        const juce::File file = target.getChildFile(entry->filename);
        // Where the toolkit places the member, whatever its name read as: a
        // name that lands on the folder itself or beside it is never written.
        // A folder entry naming the folder itself ("./") only says it exists.
        if (entry->filename.endsWithChar('/') && file == target)
            continue;
        if (!file.getFullPathName().startsWith(target.getFullPathName() + "/"))
        {
            error = "refused archive member \"" + entry->filename.toStdString() + "\"";
            return false;
        }
        if (entry->filename.endsWithChar('/'))
        {
            if (!file.createDirectory())
            {
                error = "cannot make " + file.getFullPathName().toStdString();
                return false;
            }
            continue;
        }
        const std::unique_ptr<juce::InputStream> input(zip.createStreamForEntry(i));
        if (input == nullptr || file.exists() || !file.getParentDirectory().createDirectory())
        {
            error = "cannot unpack \"" + entry->filename.toStdString() + "\"";
            return false;
        }
        juce::FileOutputStream output(file);
        if (output.failedToOpen())
        {
            error = "cannot write " + file.getFullPathName().toStdString();
            return false;
        }
        for (int read = input->read(buffer.data(), static_cast<int>(buffer.size())); read > 0;
             read = input->read(buffer.data(), static_cast<int>(buffer.size())))
        {
            written += read;
            if (written > budget)
                return tooLarge();
            if (!output.write(buffer.data(), static_cast<size_t>(read)))
            {
                error = "cannot write " + file.getFullPathName().toStdString();
                return false;
            }
        }
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
