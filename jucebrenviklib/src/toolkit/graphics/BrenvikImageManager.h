#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CSingleton.h"
#include "basictools/stlutils/ReplaceVariables.h"
#include "jucebrenviklib/src/toolkit/graphics/CaseChecker.h"

namespace Brenvik::JuceBrenvikLib
{

// The process-wide owner of every bitmap and vector image the editor draws,
// shared by every editor of the process. Images are kept under their names
// as view files write them ("images/__SIZE__/knob.png"): placeholders are
// expanded only when a file is touched, so that a size change reloads the
// same entries in place and components keep valid references. Frames of
// animated images come from a strip file or from numbered files
// ("knob1.png", "knob2.png", ...); a name may designate one frame of a strip
// ("knob.bstr[3]"). Message thread only; the toolkit's image cache below it
// locks for itself.
class BrenvikImageManager : public CaseChecker, public CSingleton<BrenvikImageManager>
{
public:
    BrenvikImageManager();
    ~BrenvikImageManager() override;

    using CSingleton<BrenvikImageManager>::DestroyInstance;
    using CSingleton<BrenvikImageManager>::IsCreated;

    // The file of a name: an absolute name as it is, else a file relative to
    // the working folder, else one found in the resource folders; the name
    // (placeholders expanded, frame reference cut) when nothing is found.
    std::string GetFullPath(const std::string& name);
    // Finds the file of an image as a view file names it. With tryNumbered a
    // strip or a first numbered frame stands for the image. On success path
    // is the folder where it lies followed by the name as given. Throws the
    // case checker's CException on a wrongly cased file.
    bool FindImage(const std::string& name, std::string& path, bool tryNumbered, bool warn);

    // The cached image of a path, loaded on first use; the null image when it
    // cannot be loaded, which the next call tries to load again.
    const juce::Image& GetImage(const std::string& path);
    // The pixel size of a cached image; (0, 0) for an unknown or null one.
    std::pair<int, int> GetCachedImageSize(const std::string& path) const;
    void ReloadImage(const std::string& path);
    // One image file, or one frame for a name ending in "[n]".
    juce::Image LoadImageFile(const std::string& name);
    // The vector image of an SVG file, read once; none when it is unreadable.
    juce::Drawable* GetDrawable(const std::string& name);

    // Frame numbers count from 1.
    void ReloadImageStrip(const std::string& name);
    const juce::Image& GetImageFromStrip(const std::string& name, int frame);
    // The strip file of an image: the same folder and stem, ".bstr".
    std::string GetStripPath(const std::string& name) const;
    // The size of frame n without decoding it; the outputs are written only
    // on success.
    bool GetImageSize(const std::string& name, int frame, int& width, int& height);
    // The pixel size in a PNG, JPEG, GIF or strip file's header.
    static std::optional<std::pair<int, int>> GetImageFileSize(const std::string& path);
    // The size of a cached image, else its file header's, read once per
    // full path until the cache is cleared; none for an unreadable file.
    std::optional<std::pair<int, int>> ProbeImageSize(const std::string& path);

    // The resolution folder that "__SIZE__" stands for; a new value reloads
    // every cached image and forgets the strips' frames.
    void SetSize(const std::string& size);
    const std::string& GetSize() const { return mSize; }
    // Makes "__SHARED__" the maker's shared folder beside the resources.
    void InitSharedFolder();
    const std::string& GetSharedFolder() const { return mSharedFolder; }

    // Forgets the cached images of the file name of path, in any folder, so
    // that the next use reads the file anew.
    void RemoveImage(const std::string& path);
    void ClearCache();
    void Clear() override;

    // Microseconds spent decoding since the last Clear.
    int32_t GetLoadingTime() const { return mLoadingTime; }
    // The names and placeholders expanded with the manager's constants.
    std::string ExpandConstants(const std::string& name) const;

private:
    struct ImageEntry
    {
        juce::Image image;
        int width = 0;
        int height = 0;
    };
    struct StripRecord
    {
        std::string resolvedPath;
        std::map<int, juce::Image> frames;
    };

    void ReloadAll();
    void AddLoadingTime(int64_t microseconds);
    juce::Image ReadStripFrame(const std::string& stripPath, int frame);

    int32_t mLoadingTime = 0;
    std::map<std::string, std::unique_ptr<juce::Drawable>> mDrawables;
    std::unordered_map<std::string, ImageEntry> mImages;
    // Header sizes read by ProbeImageSize, by full path.
    std::unordered_map<std::string, std::pair<int, int>> mProbedSizes;
    std::unordered_map<std::string, StripRecord> mStrips;
    std::string mSize;
    std::string mSharedFolder;
    StringConstantMap mConstants;
};

} // namespace Brenvik::JuceBrenvikLib
