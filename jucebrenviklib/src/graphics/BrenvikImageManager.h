#pragma once

#include <map>
#include <string>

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

private:
    std::map<std::string, juce::Image> mImages;
};

} // namespace Brenvik::JuceBrenvikLib
