#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include <juce_graphics/juce_graphics.h>

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/toolkit/graphics/CaseChecker.h"

namespace Brenvik::JuceBrenvikLib
{

// The process-wide font registry of the UI library, created on first use
// (on the message thread: it asks the toolkit for the system's fonts) and
// destroyed with the process-wide look and feel. A font is asked for by a
// system family name or by the file name of a font in the resources'
// "fonts/" folder; each name is resolved once. Message thread only.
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

    // The font of that name, at height 14. A name that is neither a family
    // nor a loadable font file throws CException and is tried again next
    // time.
    juce::Font GetFont(const std::string& name);
    // The typeface of the file "fonts/" + fileName of the resources; throws
    // CException when it is missing, unreadable or not a font.
    juce::Typeface::Ptr LoadFont(const std::string& fileName);
    // The name first asked for that resolved to typefaceName; typefaceName
    // itself when none did.
    std::string GetRegisteredFontName(const std::string& typefaceName) const;

private:
    // Destroyed in reverse: the name map, the family names, then the fonts.
    std::map<std::string, juce::Font> mFonts;
    juce::StringArray mFamilyNames;
    std::unordered_map<std::string, std::string> mNames;
};

} // namespace Brenvik::JuceBrenvikLib
