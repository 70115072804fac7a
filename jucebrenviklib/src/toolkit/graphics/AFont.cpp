/*
 * Turns a font name into a font by three steps in order: the cache of earlier results, the
 * system's family names, then a file loaded through the resources. The constructor takes the
 * family list once, so families installed later are not seen. A second map leads back from a
 * typeface to the name it was asked for by.
 */
#include "AFont.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/graphics/FallbackTypeface.h"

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
    // Sorting comes before the three defaults are added, so they stay at the end in this order.
    mFamilyNames.sort(true);
    mFamilyNames.add(juce::Font::getDefaultSansSerifFontName());
    mFamilyNames.add(juce::Font::getDefaultSerifFontName());
    mFamilyNames.add(juce::Font::getDefaultMonospacedFontName());
}

AFont::~AFont() = default;

juce::Font AFont::GetFont(const std::string& name)
{
    if (const auto found = mFonts.find(name); found != mFonts.end())
        return found->second;

    juce::Font font(14.0f);
    const juce::String family = juce::String::fromUTF8(name.data(), static_cast<int>(name.size()));
    // The comparison respects case, so a family name in other letters goes on to the file lookup.
    if (mFamilyNames.contains(family))
        font.setTypefaceName(family);
    else
    {
        BRENVIK_LOG("gui", kLogInfo, "Font ", name, " not available on the system");
        font = juce::Font(LoadFont(name));
    }

    // emplace keeps an existing entry, so the first name wins when two files hold the same
    // typeface. Both maps are filled after loading, so an exception leaves no trace of the name.
    mNames.emplace(font.getTypefaceName().toStdString(), name);
    return mFonts.insert_or_assign(name, font).first->second;
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& fileName)
{
    std::string path;
    if (!CSingleton<Resources>::GetInstance()->FindFile("fonts/" + fileName, path))
        throw CException("Font " + fileName + " not existing on folder fonts/", "LoadFont", 122);
    Check(path);

    RegularFileStream file(path);
    if (!file)
        throw CException("Failed to open file " + path, "LoadFont", 128);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();

    juce::Typeface::Ptr typeface = FallbackTypeface::FromFontData(bytes.data(), bytes.size());
    if (typeface == nullptr)
        BRENVIK_THROW("Failed to load font " + path);
    return FallbackTypeface::Wrap(typeface);
}

std::string AFont::GetRegisteredFontName(const std::string& typefaceName) const
{
    const auto found = mNames.find(typefaceName);
    return found != mNames.end() ? found->second : typefaceName;
}

} // namespace Brenvik::JuceBrenvikLib
