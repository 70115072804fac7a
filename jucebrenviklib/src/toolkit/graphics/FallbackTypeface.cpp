/*
 * Draws text with a primary typeface and hands characters it has no glyph for to installed fonts
 * found through fontconfig. FaceFor picks a place for each character, 0 for the primary and from 1
 * for a fallback, and the text methods split a string into runs of one place. The place travels in
 * the high bits of each glyph number, so the outline and edge table calls find the right typeface
 * again without the text. SystemFallbackFonts holds the font list that live typefaces share, while
 * each typeface caches its own choices. The typeface's lock may be held while the registry's is
 * taken, never the other way round.
 */
#include "jucebrenviklib/src/toolkit/graphics/FallbackTypeface.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "basictools/KeptStatic.h"
#include "basictools/log/CLog.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A character takes 21 bits of a glyph number; the font's place the rest.
constexpr int kPlaceShift = 21;
// The low 21 bits, enough for Unicode's highest character, 0x10FFFF. Character 0x4E2D (20013) from
// place 2 becomes 2 * 2097152 + 20013 = 4214317.
constexpr int kCharacterMask = (1 << kPlaceShift) - 1;
// 255 << 21 is 534773760, so a glyph number stays a positive int and shifting it right gives the
// place back. A place also fits the int16_t entries of the Latin cache.
constexpr int kMaxPlaces = 255;
// No font has a glyph for it: its outline is the font's box for what it
// lacks.
constexpr juce::juce_wchar kNonCharacter = 0xFFFF;

// fontconfig, opened when first needed and kept for the process: the host
// may use it too, and it keeps its configuration in statics of its own,
// which an unload would lose. Null functions when it is not installed.
struct Fontconfig
{
    // decltype takes just the type from the header and makes no reference to the function itself,
    // so the binary does not need fontconfig to load.
    decltype(&FcNameParse) nameParse = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontSort) fontSort = nullptr;
    decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcPatternGetCharSet) patternGetCharSet = nullptr;
    decltype(&FcPatternGetInteger) patternGetInteger = nullptr;
    decltype(&FcPatternGetBool) patternGetBool = nullptr;
    decltype(&FcCharSetCopy) charSetCopy = nullptr;
    decltype(&FcCharSetDestroy) charSetDestroy = nullptr;
    decltype(&FcCharSetHasChar) charSetHasChar = nullptr;

    // One pointer answers for the whole table, because Open returns either a table with each
    // function bound or an empty one.
    bool IsLoaded() const { return charSetHasChar != nullptr; }

    // The first call opens the library, and the language makes other threads wait for it. A
    // failure is kept as well, so it is logged once and not tried again.
    static const Fontconfig& Get()
    {
        static const Fontconfig library = Open();
        return library;
    }

private:
    static Fontconfig Open()
    {
        void* handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NODELETE);
        if (handle == nullptr)
        {
            BRENVIK_LOG("gui", kLogWarning, "[FallbackTypeface] no fontconfig: ", dlerror());
            return {};
        }
        Fontconfig found;
        // Looks name up and stores it in function, with the pointer type taken from the member
        // passed in. The result says whether the symbol was found.
        const auto bind = [handle](auto& function, const char* name) {
            return (function = reinterpret_cast<std::decay_t<decltype(function)>>(dlsym(handle, name))) !=
                   nullptr;
        };
        // The chain stops at the first missing symbol. The partly filled table is then dropped and
        // an empty one returned, so no caller meets a mix of bound and null functions.
        if (bind(found.nameParse, "FcNameParse") && bind(found.configSubstitute, "FcConfigSubstitute") &&
            bind(found.defaultSubstitute, "FcDefaultSubstitute") && bind(found.fontSort, "FcFontSort") &&
            bind(found.fontSetDestroy, "FcFontSetDestroy") &&
            bind(found.patternDestroy, "FcPatternDestroy") &&
            bind(found.patternGetString, "FcPatternGetString") &&
            bind(found.patternGetCharSet, "FcPatternGetCharSet") &&
            bind(found.patternGetInteger, "FcPatternGetInteger") &&
            bind(found.patternGetBool, "FcPatternGetBool") && bind(found.charSetCopy, "FcCharSetCopy") &&
            bind(found.charSetDestroy, "FcCharSetDestroy") && bind(found.charSetHasChar, "FcCharSetHasChar"))
            return found;
        BRENVIK_LOG("gui", kLogWarning, "[FallbackTypeface] fontconfig lacks a function");
        return {};
    }
};

// Opens the bytes as a font on trial with a FreeType instance of its own and closes it again, so
// nothing refers to data afterwards.
bool IsLoadableFont(const void* data, size_t size)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool loadable = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data),
                                             static_cast<FT_Long>(size), 0, &face) == 0;
    // The face stays null when opening failed. A face belongs to its library, so it must be closed
    // before the library is.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return loadable;
}

// Characters no font draws ink for, and controls: always the primary's.
bool IsBlank(juce::juce_wchar c)
{
    // Covers both control ranges, white space, the zero-width characters and the byte order mark.
    // Without this, such a character could look like one the primary lacks, start a search through
    // the fonts and split a run in two.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || juce::CharacterFunctions::isWhitespace(c) || c == 0x200B ||
           c == 0x200C || c == 0x200D || c == 0xFEFF;
}

} // namespace

// The system's fonts for sans-serif text, in its order of preference, each
// with the characters it has, read once; a font's typeface is made when a
// character first needs it.
class SystemFallbackFonts
{
public:
    // The registry while a typeface uses it: it goes with the last, and
    // the fonts it loaded with it.
    static std::shared_ptr<SystemFallbackFonts> Shared()
    {
        struct Sharing
        {
            std::mutex mutex;
            // Weak, so that this entry does not keep the fonts alive: once the last typeface has
            // gone, lock() gives null and the next caller builds a new registry.
            std::weak_ptr<SystemFallbackFonts> current;
        };
        static KeptStatic<Sharing> sharing([] { return Sharing{}; });
        // Held over both the check and the creation, so two threads cannot each make a registry.
        std::lock_guard<std::mutex> lock(sharing.Get().mutex);
        std::shared_ptr<SystemFallbackFonts> fallbacks = sharing.Get().current.lock();
        if (fallbacks == nullptr)
        {
            // The constructor is private, which std::make_shared could not reach.
            fallbacks.reset(new SystemFallbackFonts);
            sharing.Get().current = fallbacks;
        }
        return fallbacks;
    }
    ~SystemFallbackFonts()
    {
        // Gives back the character sets copied in ReadFontsOnce. Without fontconfig the list is
        // empty, so the null function is not called.
        for (Font& font : mFonts)
            Fontconfig::Get().charSetDestroy(font.characters);
    }
    SystemFallbackFonts(const SystemFallbackFonts&) = delete;
    SystemFallbackFonts& operator=(const SystemFallbackFonts&) = delete;

    // The first place (from 1) whose font has c; 0 when none has.
    int PlaceFor(juce::juce_wchar c)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ReadFontsOnce();
        // The character set is asked first, so a font file is read only if the font claims c. One
        // that claims it but cannot be loaded is passed over for the next. Places count from 1
        // because 0 means the primary.
        for (size_t k = 0; k < mFonts.size(); ++k)
            if (Fontconfig::Get().charSetHasChar(mFonts[k].characters, static_cast<FcChar32>(c)) &&
                Load(mFonts[k]) != nullptr)
                return static_cast<int>(k) + 1;
        return 0;
    }

    juce::Typeface::Ptr Face(int place)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Place 0 and places past the list give null. A place from PlaceFor stays valid, since the
        // list does not change after it was read.
        if (place < 1 || static_cast<size_t>(place) > mFonts.size())
            return nullptr;
        return Load(mFonts[static_cast<size_t>(place) - 1]);
    }

private:
    struct Font
    {
        std::string file;
        // A reference owned by this entry, released in the registry's destructor.
        FcCharSet* characters = nullptr;
        juce::Typeface::Ptr face;
        // Tells a font not read yet from one that failed: both have a null face.
        bool tried = false;
    };

    SystemFallbackFonts() = default;

    // Called with the lock held. Leaves the list empty when fontconfig is not installed or finds
    // nothing, and PlaceFor then answers 0.
    void ReadFontsOnce()
    {
        if (mRead)
            return;
        // Set before the early returns, so a failed read is not repeated for each character.
        mRead = true;
        const Fontconfig& fc = Fontconfig::Get();
        if (!fc.IsLoaded())
            return;
        FcPattern* pattern = fc.nameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        if (pattern == nullptr)
            return;
        // Both substitutions must be done before sorting: they add the user's and system's
        // configured preferences and the default values that the match relies on.
        fc.configSubstitute(nullptr, pattern, FcMatchPattern);
        fc.defaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcTrue trims the result: a font that adds no characters to those before it is left out.
        FcFontSet* sorted = fc.fontSort(nullptr, pattern, FcTrue, nullptr, &result);
        fc.patternDestroy(pattern);
        if (sorted == nullptr)
            return;
        // Skipped fonts take no place. If the first sorted font is a bitmap font, the second one
        // gets place 1.
        for (int k = 0; k < sorted->nfont && mFonts.size() < static_cast<size_t>(kMaxPlaces); ++k)
        {
            // file and characters point into the font set, so they must be copied before it is
            // destroyed below. A pattern without an index or scalable entry is accepted; one
            // without a file or character set is not.
            FcChar8* file = nullptr;
            FcCharSet* characters = nullptr;
            int index = 0;
            FcBool scalable = FcFalse;
            // The toolkit reads the first face of a file's bytes only.
            if (fc.patternGetString(sorted->fonts[k], FC_FILE, 0, &file) != FcResultMatch ||
                fc.patternGetCharSet(sorted->fonts[k], FC_CHARSET, 0, &characters) != FcResultMatch ||
                (fc.patternGetInteger(sorted->fonts[k], FC_INDEX, 0, &index) == FcResultMatch &&
                 index != 0) ||
                (fc.patternGetBool(sorted->fonts[k], FC_SCALABLE, 0, &scalable) == FcResultMatch &&
                 !scalable))
                continue;
            mFonts.push_back(
                {reinterpret_cast<const char*>(file), fc.charSetCopy(characters), nullptr, false});
        }
        fc.fontSetDestroy(sorted);
        BRENVIK_LOG("gui", kLogInfo, "[FallbackTypeface] ", mFonts.size(), " fonts for missing glyphs");
    }

    // Under the lock.
    juce::Typeface* Load(Font& font)
    {
        if (font.tried)
            return font.face.get();
        // Set before reading, so a broken file is read and logged once and later calls return its
        // null face at once.
        font.tried = true;
        // A file that cannot be opened yields no bytes, which FromFontData turns into null like
        // any unreadable font.
        std::ifstream file(font.file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        font.face = FallbackTypeface::FromFontData(bytes.data(), bytes.size());
        if (font.face == nullptr)
            BRENVIK_LOG("gui", kLogWarning, "[FallbackTypeface] cannot read the font ", font.file);
        return font.face.get();
    }

    // Guards the list, the read flag and the loading of faces, as several typefaces on different
    // threads share this object.
    std::mutex mMutex;
    bool mRead = false;
    std::vector<Font> mFonts;
};

juce::Typeface::Ptr FallbackTypeface::Wrap(juce::Typeface::Ptr primary)
{
    // Wrapping twice would put a second place into bits that already hold one.
    if (primary == nullptr || dynamic_cast<FallbackTypeface*>(primary.get()) != nullptr)
        return primary;
    return new FallbackTypeface(std::move(primary));
}

juce::Typeface::Ptr FallbackTypeface::FromFontData(const void* data, size_t size)
{
    // The trial load comes last, after the null and empty checks, and before the toolkit sees the
    // bytes.
    if (data == nullptr || size == 0 || !IsLoadableFont(data, size))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data, size);
}

// The base class is initialised first, so the name and style are read before primary is moved
// from.
FallbackTypeface::FallbackTypeface(juce::Typeface::Ptr primary)
    : juce::Typeface(primary->getName(), primary->getStyle()), mPrimary(std::move(primary)),
      mSystemFonts(SystemFallbackFonts::Shared())
{
    // Relaxed is enough, as no other thread can see the object yet.
    for (std::atomic<int16_t>& face : mLatinFaces)
        face.store(-1, std::memory_order_relaxed);
    mPrimary->getOutlineForGlyph(static_cast<int>(kNonCharacter), mMissingGlyph);
}

// Compares outlines, because a font draws the same box for whatever it lacks. A character whose
// own glyph has exactly that outline counts as lacking too.
bool FallbackTypeface::PrimaryLacks(juce::juce_wchar c)
{
    juce::Path glyph;
    mPrimary->getOutlineForGlyph(static_cast<int>(c), glyph);
    return glyph == mMissingGlyph;
}

// Answers from the lock-free Latin table, then from the map, and searches the fonts only for a
// character not asked for before. Blank characters and values too large for the glyph number's low
// bits go to the primary.
int FallbackTypeface::FaceFor(juce::juce_wchar c)
{
    if (IsBlank(c) || c > kCharacterMask)
        return 0;
    const bool latin = c < static_cast<juce::juce_wchar>(mLatinFaces.size());
    if (latin)
        if (const int16_t face = mLatinFaces[static_cast<size_t>(c)].load(std::memory_order_acquire);
            face >= 0)
            return face;
    std::lock_guard<std::mutex> lock(mMutex);
    if (const auto found = mFaces.find(c); found != mFaces.end())
        return found->second;
    int place = 0;
    if (PrimaryLacks(c))
    {
        // The registry takes its own lock inside these calls while this typeface's is held. It
        // must not call back into a typeface's locked methods.
        SystemFallbackFonts& fonts = *mSystemFonts;
        place = fonts.PlaceFor(c);
        // Slots follow the places, so gaps stay null: if place 3 is the first one used, the vector
        // grows to 3 and slots 0 and 1 are empty.
        if (place > 0 && static_cast<size_t>(place) > mFallbacks.size())
            mFallbacks.resize(static_cast<size_t>(place));
        if (place > 0 && mFallbacks[static_cast<size_t>(place) - 1] == nullptr)
            mFallbacks[static_cast<size_t>(place) - 1] = fonts.Face(place);
    }
    // A 0 is kept as well, whether the primary has the character or no font does, so neither is
    // searched for again.
    mFaces.emplace(c, place);
    // Stored last, when the fallback's slot is already filled, so a thread that reads the place
    // without the lock finds a typeface for it.
    if (latin)
        mLatinFaces[static_cast<size_t>(c)].store(static_cast<int16_t>(place), std::memory_order_release);
    return place;
}

// The pointer stays good after the lock is released: slots are not cleared while this object
// lives, and growing the vector moves the references, not the typefaces.
juce::Typeface* FallbackTypeface::Face(int place)
{
    if (place == 0)
        return mPrimary.get();
    std::lock_guard<std::mutex> lock(mMutex);
    const auto index = static_cast<size_t>(place) - 1;
    // The toolkit lays a text out a glyph per character: a run no fallback
    // draws is the primary's.
    return index < mFallbacks.size() && mFallbacks[index] != nullptr ? mFallbacks[index].get()
                                                                     : mPrimary.get();
}

// With "a" and "b" from the primary and the next character from place 2, the text gives run(0,
// "ab") and then run(2, that character). No lock is held during run, which matters because the
// callers use Face there and the mutex is not recursive.
template <typename Run> void FallbackTypeface::ForEachRun(const juce::String& text, Run&& run)
{
    juce::String::CharPointerType start = text.getCharPointer();
    int place = -1;
    for (juce::String::CharPointerType at = start; !at.isEmpty();)
    {
        const juce::String::CharPointerType here = at;
        const int face = FaceFor(at.getAndAdvance());
        // The starting place of -1 keeps the first character from ending a run that has not begun.
        if (face != place && place >= 0)
        {
            run(place, juce::String(start, here));
            start = here;
        }
        place = face;
    }
    // Passes on the last stretch, which no change of face ended. Empty text leaves place at -1 and
    // gives no run.
    if (place >= 0)
        run(place, juce::String(start));
}

bool FallbackTypeface::OnlyPrimary(const juce::String& text)
{
    for (juce::String::CharPointerType at = text.getCharPointer(); !at.isEmpty();)
        if (FaceFor(at.getAndAdvance()) != 0)
            return false;
    return true;
}

float FallbackTypeface::getStringWidth(const juce::String& text)
{
    if (OnlyPrimary(text))
        return mPrimary->getStringWidth(text);
    float width = 0.0f;
    // The width is the plain sum of the runs' widths, so there is no kerning across a change of
    // typeface.
    ForEachRun(text, [&](int place, const juce::String& run) { width += Face(place)->getStringWidth(run); });
    return width;
}

void FallbackTypeface::getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                                         juce::Array<float>& xOffsets)
{
    if (OnlyPrimary(text))
    {
        mPrimary->getGlyphPositions(text, glyphs, xOffsets);
        return;
    }
    float x = 0.0f;
    // The offsets hold one entry more than the glyphs, starting with 0 and ending with the total
    // width, as the toolkit expects of a typeface.
    xOffsets.add(0.0f);
    ForEachRun(text,
               [&](int place, const juce::String& run)
               {
                   juce::Array<int> runGlyphs;
                   juce::Array<float> runOffsets;
                   Face(place)->getGlyphPositions(run, runGlyphs, runOffsets);
                   for (int k = 0; k < runGlyphs.size(); ++k)
                   {
                       glyphs.add(runGlyphs[k] | (place << kPlaceShift));
                       // Skips the run's own leading 0 and shifts by the width so far. Runs with
                       // offsets 0, 0.5, 1.1 and 0, 0.9 join to 0, 0.5, 1.1, 2.0.
                       xOffsets.add(x + runOffsets[k + 1]);
                   }
                   if (!runOffsets.isEmpty())
                       x += runOffsets.getLast();
               });
}

bool FallbackTypeface::getOutlineForGlyph(int glyphNumber, juce::Path& path)
{
    // Undoes the packing from getGlyphPositions: 4214317 >> 21 is place 2, and the low bits give
    // 20013. A plain number below 1 << 21 has place 0 and goes to the primary unchanged.
    return Face(glyphNumber >> kPlaceShift)->getOutlineForGlyph(glyphNumber & kCharacterMask, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph(int glyphNumber,
                                                        const juce::AffineTransform& transform,
                                                        float fontHeight)
{
    return Face(glyphNumber >> kPlaceShift)
        ->getEdgeTableForGlyph(glyphNumber & kCharacterMask, transform, fontHeight);
}

} // namespace Brenvik::JuceBrenvikLib
