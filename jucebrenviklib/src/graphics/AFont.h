#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <juce_graphics/juce_graphics.h>

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/graphics/CaseChecker.h"

namespace Brenvik::JuceBrenvikLib
{

// The process-wide font registry of the UI library, created on first use
// (on the message thread: it asks the toolkit for the system's fonts) and
// destroyed with the process-wide look and feel.
class AFont : public CaseChecker, public CSingleton<AFont>
{
public:
    AFont();
    ~AFont() override;

    using CSingleton<AFont>::DestroyInstance;
    using CSingleton<AFont>::IsCreated;

    // The system's typeface families (sorted ignoring case, none starting
    // with a dot), then the toolkit's "<Sans-Serif>", "<Serif>" and
    // "<Monospaced>".
    const juce::StringArray& GetFamilyNames() const { return mFamilyNames; }

private:
    // Destroyed in reverse: the name map, the family names, then the fonts.
    std::map<std::string, std::shared_ptr<juce::Font>> mFonts;
    juce::StringArray mFamilyNames;
    std::unordered_map<std::string, std::string> mNames;
};

} // namespace Brenvik::JuceBrenvikLib
