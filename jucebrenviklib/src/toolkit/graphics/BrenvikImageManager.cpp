/*
 * Turns the image names of view files into bitmaps, drawables and pixel sizes, and keeps the
 * results. A name goes through constant expansion and the resource search, then is loaded through
 * JUCE's ImageCache or read as a frame of a strip file. Bitmaps and strips are cached under the
 * name they were requested by, placeholders included, while probed sizes are kept by resolved
 * path. A name with a frame reference passes from LoadImageFile to GetImageFromStrip, which for
 * numbered files calls LoadImageFile again. SetSize and InitSharedFolder supply the constants, so
 * they must run before names using those placeholders are resolved.
 */
#include "BrenvikImageManager.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include "basictools/files/PathUtils.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/graphics/ImageStrip.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The pointer serves as a C string key of mConstants, so the text behind the macro must be
// null-terminated.
constexpr const char* kImageSizePlaceholder = ViewLayoutNames::SizeMacro.data();
constexpr const char* kSharedFolderPlaceholder = ViewLayoutNames::SharedMacro.data();

// Gives the functions that return a reference something that outlives the call when there is no
// image to refer to.
const juce::Image& NullManagedImage()
{
    static const juce::Image null;
    return null;
}

bool ImageNameEndsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Tests the text only: "/a/knob.png" and "~/knob.png" are rooted, "images/knob.png" and the empty
// name are not. Callers of GetFullPath use it to tell a found file from a miss.
bool ImagePathIsRooted(const std::string& path)
{
    return !path.empty() && (path.front() == '/' || path.front() == '~');
}

// A name ending in "[n]" designates frame n: the reference is cut at "[" so
// that the rest names the strip itself.
std::string CutFrameReference(const std::string& name)
{
    if (!name.empty() && name.back() == ']')
    {
        const size_t open = name.rfind('[');
        // A name that ends in "]" but has no "[" is passed back whole; LoadImageFile reports that
        // case.
        if (open != std::string::npos)
            return name.substr(0, open);
    }
    return name;
}

// The numbered file of frame n: "knob.png" gives "knob3.png".
std::string NumberedFrameName(const std::string& name, int64_t frame)
{
    return RemoveExtension(name) + std::to_string(frame) + GetExtension(name);
}

int64_t ImageLoadMicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

uint32_t JpegBigEndian16(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 8) | bytes[1];
}

// Each byte is widened to unsigned before the shift: as a promoted int, a first byte of 0x80 or
// more would be shifted into the sign bit. The bytes 00 00 01 40 give 320.
uint32_t PngBigEndian32(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Strip headers store the low byte first, the reverse of PNG: here 40 01 00 00 gives 320.
uint32_t StripHeaderWord32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The values left out matter: C4 and CC lie in the same range but introduce coding tables, so a
// plain range test would read table bytes as a picture size.
bool IsJpegFrameMarker(uint8_t marker)
{
    switch (marker)
    {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC9:
    case 0xCA:
    case 0xCB:
        return true;
    default:
        return false;
    }
}

// Walks the segments of a JPEG until its start-of-frame; window holds the
// file's first 24 bytes and is reused for each segment head.
std::optional<std::pair<int, int>> ReadJpegFrameSize(std::istream& file, uint64_t fileSize, uint8_t* window)
{
    // File position of the 0xFF that opens the current segment; the first one follows the two-byte
    // start marker. In window that segment begins at index 2, so the marker code is at 3 and the
    // length at 4.
    uint64_t offset = 2;
    while (!IsJpegFrameMarker(window[3]))
    {
        const uint64_t length = JpegBigEndian16(window + 4);
        // The length counts its own two bytes but not the two of the marker, so the next segment
        // starts at offset + length + 2, and 12 bytes must be there to read. With offset 2 and
        // length 16 it starts at 20 and the file needs at least 32 bytes.
        if (fileSize < offset + length + 14)
            return std::nullopt;
        const uint64_t next = offset + length + 2;
        file.clear();
        file.seekg(static_cast<std::streamoff>(next));
        file.read(reinterpret_cast<char*>(window + 2), 12);
        if (file.gcount() < 12 || window[2] != 0xFF)
            return std::nullopt;
        // Grows by at least 2 on each pass, even for a length of 0, so the file size test above
        // ends the loop on a damaged file.
        offset = next;
    }
    if (window[2] != 0xFF)
        return std::nullopt;
    // After the length at 4 and one precision byte at 6 come the height at 7 and the width at 9;
    // they are swapped here to return width first.
    return std::make_pair(static_cast<int>(JpegBigEndian16(window + 9)),
                          static_cast<int>(JpegBigEndian16(window + 7)));
}

// Header fields are unsigned 32-bit, the result is int: a larger value would turn negative in the
// cast, so it counts as unreadable. Zero passes.
std::optional<std::pair<int, int>> CheckedImageSize(uint32_t width, uint32_t height)
{
    if (width > INT_MAX || height > INT_MAX)
        return std::nullopt;
    return std::make_pair(static_cast<int>(width), static_cast<int>(height));
}

// Whether a file of that name exists, found as GetFullPath finds it but
// without logging a miss: most images have no strip beside them.
bool ImageFileExistsQuietly(const std::string& name)
{
    if (name.empty())
        return false;
    if (ImagePathIsRooted(name))
        return PathExists(name);
    // With an error code, a failing file system query gives false instead of throwing.
    std::error_code error;
    std::string found;
    return std::filesystem::exists(name, error) ||
           Resources::GetInstance()->FindFile(name, found, Resources::LookupLog::kNothing);
}

} // namespace

BrenvikImageManager::BrenvikImageManager()
{
    mImages.max_load_factor(1.0f);
    mStrips.max_load_factor(1.0f);
}

BrenvikImageManager::~BrenvikImageManager() = default;

// Until a constant is set, names come back with their placeholders still in them.
std::string BrenvikImageManager::ExpandConstants(const std::string& name) const
{
    if (mConstants.empty())
        return name;
    return stlutils::ReplaceConstantNames(name, mConstants);
}

// The caller learns of a miss from the result itself: it is then still relative or empty.
// LoadImageFile, GetDrawable and ReadStripFrame rely on this and test ImagePathIsRooted before
// opening a file.
std::string BrenvikImageManager::GetFullPath(const std::string& name)
{
    const std::string expanded = CutFrameReference(ExpandConstants(name));
    if (ImagePathIsRooted(expanded))
        return expanded;
    // Images come from the resource folders only, never from the working
    // folder of the host.
    std::string found;
    if (expanded.empty() ||
        !Resources::GetInstance()->FindFile(expanded, found, Resources::LookupLog::kMissAsWarning))
        return expanded;
    return found;
}

bool BrenvikImageManager::FindImage(const std::string& name, std::string& path, bool tryNumbered, bool warn)
{
    const std::string expanded = ExpandConstants(name);
    Resources& resources = *Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    const std::vector<std::string> folders = resources.GetSearchFolders();

    std::string folder;
    std::string candidate;
    // Success leaves the folder of the hit in folder and the name that matched in candidate; both
    // are needed after the last search.
    const auto search = [&](const std::string& fileName, bool warnMiss)
    {
        if (!Resources::SearchFile(fileName, folder, resourcesFolder, folders,
                                   warnMiss ? Resources::LookupLog::kMissAsWarning
                                            : Resources::LookupLog::kMissAsInfo))
            return false;
        candidate = fileName;
        return true;
    };
    bool found = false;
    // The first hit wins. With tryNumbered, "knob.png" is searched as "knob1.png" and then as
    // "knob.png"; "knob.bstr" is searched as the strip itself first. A miss of the strip is logged
    // as information only, whatever warn says, because other names are still to be tried.
    if (tryNumbered && GetExtension(expanded) == ImageStrip::kStripExtension)
        found = search(GetStripPath(expanded), false);
    if (!found && tryNumbered)
        found = search(NumberedFrameName(expanded, 1), warn);
    if (!found)
        found = search(CutFrameReference(expanded), warn);
    if (!found)
        return false;

    // The name is appended unexpanded, so the path still holds its placeholders and can serve as a
    // cache key that survives a size change. Check gets the real file name instead, and path is
    // already written if it throws.
    path = folder + name;
    Check(folder + candidate);
    return true;
}

// The reference points into the map's node, so it stays valid while other images are added and
// sees the new bitmap after a reload. RemoveImage, ClearCache and Clear end its life.
const juce::Image& BrenvikImageManager::GetImage(const std::string& path)
{
    auto entry = mImages.find(path);
    // ReloadImage also stores an entry for an image that came back null, so finding the entry is
    // not enough: the validity test is what makes the next call load again.
    if (entry != mImages.end() && entry->second.image.isValid())
        return entry->second.image;
    // A miss is not remembered: a file that appears later shows at once.
    ReloadImage(path);
    entry = mImages.find(path);
    return entry != mImages.end() ? entry->second.image : NullManagedImage();
}

std::pair<int, int> BrenvikImageManager::GetCachedImageSize(const std::string& path) const
{
    const auto entry = mImages.find(path);
    if (entry == mImages.end())
        return {0, 0};
    return {entry->second.width, entry->second.height};
}

void BrenvikImageManager::ReloadImage(const std::string& path)
{
    if (path.empty())
        return;
    const std::string expanded = ExpandConstants(path);
    try
    {
        // Loaded before the entry is touched: if this throws, an image cached earlier stays as it
        // was.
        const juce::Image image = LoadImageFile(expanded);
        ImageEntry& entry = mImages[path];
        entry.image = image;
        entry.width = image.isValid() ? image.getWidth() : 0;
        entry.height = image.isValid() ? image.getHeight() : 0;
    }
    catch (const std::exception&)
    {
        BRENVIK_LOG_AT("gui", kLogError, "image was not found : ", expanded, "(", path, ")");
    }
}

juce::Image BrenvikImageManager::LoadImageFile(const std::string& name)
{
    BRENVIK_LOG("gui", kLogInfo, "[BrenvikImageManager] Load image from file ", name);
    const std::string fullPath = GetFullPath(name);
    if (fullPath.empty())
        return {};
    // The name decides, not fullPath, since GetFullPath has already cut the frame reference from
    // its result.
    if (name.empty() || name.back() != ']')
    {
        // An unresolved relative name has no file.
        if (!ImagePathIsRooted(fullPath))
            return {};
        const auto start = std::chrono::steady_clock::now();
        juce::Image image = juce::ImageCache::getFromFile(juce::File(fullPath));
        AddLoadingTime(ImageLoadMicrosecondsSince(start));
        return image;
    }

    const size_t open = name.rfind('[');
    if (open == std::string::npos)
    {
        BRENVIK_LOG_AT("gui", kLogError,
                       "[BrenvikImageManager] Cannot load specific image from strip file defined as \"", name,
                       "\" : missing [ ");
        return {};
    }
    try
    {
        // The text between the brackets: in "knob.bstr[3]" the "[" is at 9 and the size is 12, so
        // 12 - 9 - 2 = 1 character, "3", is taken.
        const std::string number = name.substr(open + 1, name.size() - open - 2);
        size_t used = 0;
        const int frame = std::stoi(number, &used);
        // stoi stops at the first character that is no digit, so "3x" would pass as 3. The
        // exception is caught just below, together with those stoi throws for an empty or too
        // large number.
        if (used != number.size())
            throw std::invalid_argument("frame number");
        const auto start = std::chrono::steady_clock::now();
        juce::Image image = GetImageFromStrip(name.substr(0, open), frame);
        AddLoadingTime(ImageLoadMicrosecondsSince(start));
        return image;
    }
    catch (const std::exception&)
    {
        BRENVIK_LOG_AT("gui", kLogError,
                       "[BrenvikImageManager] Cannot load specific image from strip file defined as ", name);
        return {};
    }
}

// The manager keeps ownership of the returned drawable. Unlike GetImage, a miss is stored too: a
// null entry answers later calls without another look at the file.
juce::Drawable* BrenvikImageManager::GetDrawable(const std::string& name)
{
    if (const auto entry = mDrawables.find(name); entry != mDrawables.end())
        return entry->second.get();
    try
    {
        const std::string fullPath = GetFullPath(name);
        if (!fullPath.empty())
        {
            std::unique_ptr<juce::Drawable> drawable;
            if (ImagePathIsRooted(fullPath))
                drawable = juce::Drawable::createFromSVGFile(juce::File(fullPath));
            mDrawables[name] = std::move(drawable);
        }
    }
    catch (const std::exception&)
    {
        BRENVIK_LOG_AT("gui", kLogError, "drawable image was not found : ", name);
        return nullptr;
    }
    return mDrawables[name].get();
}

// Reads no file: it creates or resets the record, and frames are loaded when they are asked for.
// References to frames handed out before become invalid.
void BrenvikImageManager::ReloadImageStrip(const std::string& name)
{
    StripRecord& record = mStrips[name];
    record.resolvedPath = ExpandConstants(name);
    record.frames.clear();
}

const juce::Image& BrenvikImageManager::GetImageFromStrip(const std::string& name, int frame)
{
    auto found = mStrips.find(name);
    if (found == mStrips.end())
    {
        ReloadImageStrip(name);
        found = mStrips.find(name);
    }
    StripRecord& record = found->second;
    if (const auto cached = record.frames.find(frame); cached != record.frames.end())
        return cached->second;

    // A strip beside the image takes precedence over numbered files: frame 3 of "images/knob.png"
    // comes from "images/knob.bstr" if that exists, else from "images/knob3.png".
    const std::string stripPath = GetStripPath(record.resolvedPath);
    const bool fromStrip =
        GetExtension(record.resolvedPath) == ImageStrip::kStripExtension || ImageFileExistsQuietly(stripPath);
    std::string tried;
    juce::Image image;
    if (fromStrip)
    {
        tried = stripPath;
        BRENVIK_LOG("gui", kLogInfo, "[BrenvikImageManager] Load image from strip file ", stripPath);
        const std::string fullPath = GetFullPath(stripPath);
        if (!fullPath.empty())
            image = ReadStripFrame(fullPath, frame);
    }
    else
    {
        tried = NumberedFrameName(record.resolvedPath, frame);
        image = LoadImageFile(tried);
    }

    // The assignment yields the stored element, not the local image. Map nodes do not move, so
    // references to other frames survive the insertion.
    if (image.isValid())
        return record.frames[frame] = image;
    // Nothing is kept of a failure: the next request tries again.
    BRENVIK_LOG_AT("gui", kLogError, "image was not found : ", tried, "(", name, ")");
    return NullManagedImage();
}

juce::Image BrenvikImageManager::ReadStripFrame(const std::string& stripPath, int frame)
{
    const auto start = std::chrono::steady_clock::now();
    // Callers count from 1, the strip from 0. The wider type keeps the subtraction from
    // overflowing for the smallest int.
    const int64_t index = static_cast<int64_t>(frame) - 1;
    // Path and index together name a frame, so each frame of a strip has its own place in JUCE's
    // cache and can be found there after mStrips has been cleared.
    const juce::int64 key = juce::String(stripPath + ":" + std::to_string(index)).hashCode64();
    juce::Image image = juce::ImageCache::getFromHashCode(key);
    if (!image.isValid() && !ImagePathIsRooted(stripPath))
    {
        // A name no resource folder holds: there is no file to open.
        BRENVIK_LOG_AT("gui", kLogError, "Failed to read image strip file '", stripPath,
                       "': ", std::strerror(ENOENT));
    }
    else if (!image.isValid())
    {
        juce::FileInputStream stream{juce::File(stripPath)};
        const auto truncated = [&stripPath] {
            BRENVIK_LOG_AT("gui", kLogError, "Failed to read image strip file '", stripPath,
                           "': truncated header");
        };
        ImageStrip::Header header;
        if (!stream.openedOk())
            BRENVIK_LOG_AT("gui", kLogError, "Failed to read image strip file '", stripPath,
                           "': ", stream.getStatus().getErrorMessage().toStdString());
        else if (const ImageStrip::ReadStatus status = ImageStrip::ReadHeader(stream, header);
                 status == ImageStrip::ReadStatus::TruncatedHeader)
            truncated();
        else if (status == ImageStrip::ReadStatus::Ok)
        {
            // Frame 0 asks for index -1, which reads as the largest unsigned.
            const auto unsignedIndex = static_cast<uint32_t>(index);
            // A strip of 5 frames accepts frames 1 to 5; frame 6 becomes index 5 and is refused
            // before any seek.
            if (index < 0 || index > UINT32_MAX || unsignedIndex >= header.frameCount)
                BRENVIK_LOG_AT("gui", kLogError, "Trying to read bad strip index ", unsignedIndex,
                               " in file '", stripPath, "' containing ", header.frameCount, " images.");
            else if (ImageStrip::SeekToFrame(stream, header, unsignedIndex) != ImageStrip::ReadStatus::Ok)
                truncated();
            else
                image = juce::ImageFileFormat::loadFrom(stream);
        }
        // Only a decoded image is cached, so a failed read is tried again on the next request.
        if (image.isValid())
            juce::ImageCache::addImageToCache(image, key);
    }
    AddLoadingTime(ImageLoadMicrosecondsSince(start));
    return image;
}

// With the size set to "2x", "images/__SIZE__/knob.png" gives "images/2x/knob.bstr". The result is
// only a name; whether the file exists is for the caller to find out.
std::string BrenvikImageManager::GetStripPath(const std::string& name) const
{
    if (GetExtension(name) == ImageStrip::kStripExtension)
        return ExpandConstants(name);
    return ExpandConstants(RemoveTrailingSeparators(RemoveExtension(name)) + ImageStrip::kStripExtension);
}

// Makes the same choice between strip and numbered file as GetImageFromStrip. The header of a
// strip holds one size for its frames, so frame matters for numbered files only and is not checked
// against the strip's count.
bool BrenvikImageManager::GetImageSize(const std::string& name, int frame, int& width, int& height)
{
    const std::string stripPath = GetStripPath(name);
    std::optional<std::pair<int, int>> size;
    if (GetExtension(name) == ImageStrip::kStripExtension || ImageFileExistsQuietly(stripPath))
        size = GetImageFileSize(GetFullPath(stripPath));
    else
        size = GetImageFileSize(GetFullPath(NumberedFrameName(name, frame)));
    if (!size)
        return false;
    width = size->first;
    height = size->second;
    return true;
}

std::optional<std::pair<int, int>> BrenvikImageManager::ProbeImageSize(const std::string& path)
{
    if (const auto [width, height] = GetCachedImageSize(path); width > 0 && height > 0)
        return std::make_pair(width, height);
    const std::string full = GetFullPath(path);
    // Keyed by resolved path, because the same name leads to another file once the size changes;
    // entries for the old size stay correct for their own files.
    if (const auto probed = mProbedSizes.find(full); probed != mProbedSizes.end())
        return probed->second;
    const std::optional<std::pair<int, int>> size = GetImageFileSize(full);
    // Failures are not stored, so a file that becomes readable later is picked up.
    if (size)
        mProbedSizes.emplace(full, *size);
    return size;
}

// The format is recognised by the leading bytes, not by the extension, except that ".svg" is
// turned away first because a vector image has no pixel header.
std::optional<std::pair<int, int>> BrenvikImageManager::GetImageFileSize(const std::string& path)
{
    if (ImageNameEndsWith(path, ".svg"))
        return std::nullopt;
    RegularFileStream file(path);
    if (!file)
        return std::nullopt;
    // 24 bytes reach exactly to the end of the PNG height, the farthest field read from this
    // block. A shorter file is rejected whatever its format.
    uint8_t window[24];
    file.read(reinterpret_cast<char*>(window), sizeof(window));
    if (file.gcount() < static_cast<std::streamsize>(sizeof(window)))
        return std::nullopt;

    if (window[0] == 0xFF && window[1] == 0xD8 && window[2] == 0xFF)
    {
        std::error_code error;
        const uintmax_t fileSize = std::filesystem::file_size(path, error);
        if (error)
            return std::nullopt;
        return ReadJpegFrameSize(file, fileSize, window);
    }
    // GIF stores both sizes in 16 bits, low byte first: 40 01 at offset 6 means a width of 64 +
    // 256 = 320.
    if (window[0] == 'G' && window[1] == 'I' && window[2] == 'F')
        return std::make_pair(static_cast<int>(window[6] | (window[7] << 8)),
                              static_cast<int>(window[8] | (window[9] << 8)));
    static constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // The IHDR chunk must come first in a PNG; checking its name ensures that the bytes at 16 and
    // 20 are the width and height.
    if (std::equal(kPngSignature, kPngSignature + 8, window) && window[12] == 'I' && window[13] == 'H' &&
        window[14] == 'D' && window[15] == 'R')
        return CheckedImageSize(PngBigEndian32(window + 16), PngBigEndian32(window + 20));
    if (window[0] == 'B' && window[1] == 'S' && window[2] == 'T' && window[3] == 'R')
        return CheckedImageSize(StripHeaderWord32(window + 12), StripHeaderWord32(window + 16));
    return std::nullopt;
}

void BrenvikImageManager::SetSize(const std::string& size)
{
    // Set before the comparison, so that even a first call with an empty size defines the
    // placeholder, and before ReloadAll, which expands names with it.
    mConstants[kImageSizePlaceholder] = size;
    if (size == mSize)
        return;
    mSize = size;
    ReloadAll();
}

void BrenvikImageManager::ReloadAll()
{
    for (auto& [name, entry] : mImages)
    {
        // Null entries need no work here, as GetImage loads them again on the next request.
        if (!entry.image.isValid())
            continue;
        // Assigning into the existing entry keeps references from GetImage valid. Loading may add
        // records to mStrips but not to mImages, so this loop's iterator stays good.
        entry.image = LoadImageFile(ExpandConstants(name));
        entry.width = entry.image.isValid() ? entry.image.getWidth() : 0;
        entry.height = entry.image.isValid() ? entry.image.getHeight() : 0;
    }
    // Runs after the images, because reloading names such as "knob.bstr[3]" puts frames into these
    // records; the image entries hold their own handles to the pixels.
    for (auto& [name, record] : mStrips)
    {
        record.resolvedPath = ExpandConstants(name);
        record.frames.clear();
    }
    // JUCE drops only images that nobody else holds, so this must come after the old bitmaps were
    // replaced and the frames cleared.
    juce::ImageCache::releaseUnusedImages();
}

void BrenvikImageManager::InitSharedFolder()
{
    Resources& resources = *Resources::GetInstance();
    const std::string resourcesFolder = resources.GetResourcesFolder();
    // Relies on the resources folder ending in a separator: "/a/Resources/" gives
    // "/a/Resources/../Shared". If that does not exist the program data folder is tried, and the
    // last choice, beside the resources folder, is taken without a test for existence.
    std::string folder = resourcesFolder + ".." + "/" + "Shared";
    if (!PathExists(folder))
    {
        const std::string programData = resources.GetProgramDataFolder() + "/Brenvik/Shared";
        folder = PathExists(programData) ? programData : GetParentFolder(resourcesFolder) + "/" + "Shared";
    }
    if (folder == mSharedFolder)
        return;
    mSharedFolder = folder;
    mConstants[kSharedFolderPlaceholder] = folder;
}

void BrenvikImageManager::RemoveImage(const std::string& path)
{
    const std::string fileName = GetFileName(path);
    for (auto entry = mImages.begin(); entry != mImages.end();)
    {
        // Only the last part of the path counts, so "skins/knob.png" also drops "images/knob.png".
        // Erasing returns the next entry, which keeps the loop valid.
        if (GetFileName(entry->first) == fileName)
            entry = mImages.erase(entry);
        else
            ++entry;
    }
}

// References from GetImage and GetImageFromStrip must not be used after this. The constants stay,
// so the same names resolve as before.
void BrenvikImageManager::ClearCache()
{
    mProbedSizes.clear();
    mImages.clear();
    mStrips.clear();
    juce::ImageCache::releaseUnusedImages();
}

// Unlike ClearCache, it resets the loading time and the case checker's state, and leaves JUCE's
// own cache as it is.
void BrenvikImageManager::Clear()
{
    mProbedSizes.clear();
    mLoadingTime = 0;
    mImages.clear();
    mStrips.clear();
    CaseChecker::Clear();
}

void BrenvikImageManager::AddLoadingTime(int64_t microseconds)
{
    // Summed in 64 bits and capped, so the counter stops at INT32_MAX, about 35 minutes, instead
    // of wrapping to a negative time.
    const int64_t total = static_cast<int64_t>(mLoadingTime) + std::max<int64_t>(microseconds, 0);
    mLoadingTime = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

} // namespace Brenvik::JuceBrenvikLib
