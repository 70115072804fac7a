/*
 * Unpacks a ZIP archive into a folder in two passes over its directory. The first pass writes
 * nothing: it checks the member count, each name and the sum of the announced sizes, so an archive
 * refused there leaves the target folder untouched. The second pass creates folders and files and
 * counts the bytes that really come out. Both passes share one byte budget, and a failure in the
 * second leaves the members already written on disk.
 */
#include "jucebrenviklib/src/Utils/ArchiveUnpacking.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "ziptool/src/ZipFile.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Far beyond any pack's or playlist's layout.
constexpr size_t kMaximumMemberNameBytes = 1024;
// Counts the slashes in a name, including a folder's closing one: "a/b/c.txt" and "a/b/" both
// count 2.
constexpr std::ptrdiff_t kMaximumMemberDepth = 32;

} // namespace

// Returns true once each member is written. On false, error holds the reason; on success it is not
// touched.
bool UnpackArchive(const std::string& archivePath, const std::string& folder, std::string& error,
                   const UnpackBounds& bounds)
{
    juce::ZipFile zip{juce::File(juce::String::fromUTF8(archivePath.c_str()))};
    const juce::File target(juce::String::fromUTF8(folder.c_str()));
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
    std::error_code sizeError;
    // A size that cannot be read comes back as -1 and is raised to 1 below, so the budget then
    // falls to at most maximumRatio bytes. With a ratio of 100, a 2000 byte archive may unpack to
    // 200000 bytes, or to maximumBytes if that is less.
    const auto archiveBytes = static_cast<int64_t>(std::filesystem::file_size(archivePath, sizeError));
    const int64_t budget =
        std::min(bounds.maximumBytes, std::max<int64_t>(archiveBytes, 1) * bounds.maximumRatio);
    const auto tooLarge = [&error, budget]
    {
        error = "the archive unpacks to more than " + std::to_string(budget) + " bytes";
        return false;
    };
    int64_t announced = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const juce::ZipFile::ZipEntry* entry = zip.getEntry(i);
        const juce::String name = entry->filename;
        // Checked by its text alone: the toolkit's own test of a path below a
        // folder recurses per level, and a name of thousands of levels would
        // exhaust the stack; its paths of text that is not UTF-8 may never
        // end being tidied.
        const std::string text = name.toStdString();
        if (entry->isSymbolicLink ||
            !juce::CharPointer_UTF8::isValidString(name.toRawUTF8(),
                                                   static_cast<int>(name.getNumBytesAsUTF8())) ||
            !ZipFile::IsSafeMemberName(text) || name.containsChar('\\') ||
            text.size() > kMaximumMemberNameBytes ||
            std::count(text.begin(), text.end(), '/') > kMaximumMemberDepth)
        {
            error = "refused archive member \"" + name.toStdString() + "\"";
            return false;
        }
        // A negative size counts as 0, so it cannot lower the sum and make room for other members.
        announced += std::max<juce::int64>(entry->uncompressedSize, 0);
    }
    if (announced > budget)
        return tooLarge();

    // The announced sizes are only the archive's own claim, so the real output is counted again
    // from zero.
    int64_t written = 0;
    std::vector<char> buffer(65536);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const juce::ZipFile::ZipEntry* entry = zip.getEntry(i);
        const juce::File file = target.getChildFile(entry->filename);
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
        // An existing file is never overwritten, which also refuses a second member of the same
        // name. The parent is made here because an archive need not list its folders as members.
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
            // Counted before the write, so the block that passes the budget does not reach the
            // file.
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
