/*
 * Fills the list of font families once, at construction, from the system's typefaces and the
 * toolkit's default names.
 */
#include "AFont.h"

namespace Brenvik::JuceBrenvikLib
{

AFont::AFont()
{
    mNames.max_load_factor(1.0f);
    for (const juce::String& name : juce::Font::findAllTypefaceNames())
    {
        if (!name.startsWithChar('.'))
            mFamilyNames.add(name);
    }
    // Sorted before the defaults are added, so those three stay last.
    mFamilyNames.sort(true);
    mFamilyNames.add(juce::Font::getDefaultSansSerifFontName());
    mFamilyNames.add(juce::Font::getDefaultSerifFontName());
    mFamilyNames.add(juce::Font::getDefaultMonospacedFontName());
}

AFont::~AFont() = default;

} // namespace Brenvik::JuceBrenvikLib
