#include "AFont.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Whether the font engine can open bytes as a font. The toolkit itself does
// not check: it crashes on bytes that are not a font.
bool IsLoadableFont(const std::vector<char>& bytes)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool loadable = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                             static_cast<FT_Long>(bytes.size()), 0, &face) == 0;
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return loadable;
}

} // namespace

AFont::AFont()
{
    mNames.max_load_factor(1.0f);
    for (const juce::String& name : juce::Font::findAllTypefaceNames())
    {
        if (!name.startsWithChar('.'))
            mFamilyNames.add(name);
    }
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
    if (mFamilyNames.contains(family))
        font.setTypefaceName(family);
    else
    {
        BRENVIK_LOG("gui", kLogInfo, "Font ", name, " not available on the system");
        font = juce::Font(LoadFont(name));
    }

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

    if (!IsLoadableFont(bytes))
        BRENVIK_THROW("Failed to load font " + path);
    return juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size());
}

std::string AFont::GetRegisteredFontName(const std::string& typefaceName) const
{
    const auto found = mNames.find(typefaceName);
    return found != mNames.end() ? found->second : typefaceName;
}

} // namespace Brenvik::JuceBrenvikLib
