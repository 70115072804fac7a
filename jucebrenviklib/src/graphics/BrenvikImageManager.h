#pragma once

#include <map>
#include <string>
#include <utility>

#include <juce_graphics/juce_graphics.h>

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/graphics/CaseChecker.h"

namespace Brenvik::JuceBrenvikLib
{

// The process-wide cache of image files and strips, shared by every editor
// of the process and destroyed with the last plug-in instance.
class BrenvikImageManager : public CaseChecker, public CSingleton<BrenvikImageManager>
{
public:
    BrenvikImageManager() = default;
    ~BrenvikImageManager() override = default;

    using CSingleton<BrenvikImageManager>::DestroyInstance;
    using CSingleton<BrenvikImageManager>::IsCreated;

    // Empties the cache; images still shown elsewhere live on in their users.
    void ClearCache() { mImages.clear(); }

    // The folder of the editor's current size ("100/"): image paths are
    // resolved against it from then on. Message thread.
    void SetImageFolder(std::string folder) { mImageFolder = std::move(folder); }
    const std::string& GetImageFolder() const { return mImageFolder; }

private:
    std::map<std::string, juce::Image> mImages;
    std::string mImageFolder;
};

} // namespace Brenvik::JuceBrenvikLib
