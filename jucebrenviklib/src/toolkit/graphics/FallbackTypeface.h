#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

class SystemFallbackFonts;

// A typeface that draws each character its own font has no glyph for with
// an installed font that has one, as the text services of other systems do
// on their own: the toolkit here draws such a character as its font's empty
// box. The fonts tried, in the system's order of preference for sans-serif
// text, are the system's (fontconfig); each is loaded once, when a
// character first needs it, and kept while such typefaces live. Glyph numbers are those of the font that
// draws them, a fallback's with its place in the high bits. Safe from any
// thread that draws text.
class FallbackTypeface : public juce::Typeface
{
public:
    // primary with fallbacks; primary itself when it has them already or
    // is null.
    static juce::Typeface::Ptr Wrap(juce::Typeface::Ptr primary);
    // The typeface of a font file's bytes; null when the font engine cannot
    // read them as a font (the toolkit does not check, and fails on them).
    static juce::Typeface::Ptr FromFontData(const void* data, size_t size);

    float getAscent() const override { return mPrimary->getAscent(); }
    float getDescent() const override { return mPrimary->getDescent(); }
    float getHeightToPointsFactor() const override { return mPrimary->getHeightToPointsFactor(); }
    bool isSuitableForFont(const juce::Font& font) const override
    {
        return mPrimary->isSuitableForFont(font);
    }
    bool isHinted() const override { return mPrimary->isHinted(); }
    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs,
                           juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph(int glyphNumber, juce::Path& path) override;
    // The drawing typeface's own, which may differ from the outline's
    // (hinted or not).
    juce::EdgeTable* getEdgeTableForGlyph(int glyphNumber, const juce::AffineTransform& transform,
                                          float fontHeight) override;

    // Which typeface draws c: 0 the primary, k > 0 the fallback of place k.
    int FaceFor(juce::juce_wchar c);

private:
    explicit FallbackTypeface(juce::Typeface::Ptr primary);
    // The typeface of a place; the primary for a place no font took.
    juce::Typeface* Face(int place);
    // Whether the primary's glyph for c is its box for what it lacks.
    bool PrimaryLacks(juce::juce_wchar c);
    // Whether the primary draws every character of text: it then lays the
    // text out alone, as fast as without fallbacks.
    bool OnlyPrimary(const juce::String& text);
    // run(place, text) for each stretch of text one typeface draws, in order.
    template <typename Run> void ForEachRun(const juce::String& text, Run&& run);

    juce::Typeface::Ptr mPrimary;
    // The system's fonts, shared by every such typeface while one lives.
    std::shared_ptr<SystemFallbackFonts> mSystemFonts;
    std::mutex mMutex;
    juce::Path mMissingGlyph;
    // The typeface of each character asked for, and the fallbacks used; the
    // first 256 characters, which most texts hold only, are read without the
    // lock (-1: not asked for yet).
    std::array<std::atomic<int16_t>, 256> mLatinFaces;
    std::unordered_map<juce::juce_wchar, int> mFaces;
    std::vector<juce::Typeface::Ptr> mFallbacks;
};

} // namespace Brenvik::JuceBrenvikLib
