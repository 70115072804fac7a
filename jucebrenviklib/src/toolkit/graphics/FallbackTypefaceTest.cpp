/*
 * Loads one real font file, wraps it, and holds the wrapped typeface against the plain one through
 * face choice, layout and drawing. Face 0 stands for the wrapped font itself and a higher number
 * for an installed font that steps in. The glyph numbers that layout returns are the ones fed back
 * for outlines, so the test covers that round trip too.
 */
#include "jucebrenviklib/src/toolkit/graphics/FallbackTypeface.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Debian's fonts-dejavu-core: Latin letters, no CJK.
const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr juce::juce_wchar kName = 0x540D;

// A letter the font lacks is drawn by an installed font that has it, the
// font's own letters by the font itself; the width the toolkit lays a text
// out by is where its glyphs end.
TEST(FallbackTypefaceTest, LettersTheFontLacksAreDrawnByAnInstalledFontThatHasThem)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::string bytes = Brenvik::testing::ReadWhole(kLatinFont);
    const juce::Typeface::Ptr plain = FallbackTypeface::FromFontData(bytes.data(), bytes.size());
    // Stops here when the file gave no typeface, since Wrap and the reference cast below need a
    // real one.
    ASSERT_NE(plain, nullptr) << "fonts-dejavu-core is not installed";
    const juce::Typeface::Ptr typeface = FallbackTypeface::Wrap(plain);
    auto& fallback = dynamic_cast<FallbackTypeface&>(*typeface);
    // Wrapping twice must not nest: the second call returns the same object.
    EXPECT_EQ(FallbackTypeface::Wrap(typeface), typeface);
    EXPECT_EQ(typeface->getName(), plain->getName());

    for (const juce::juce_wchar own : {juce::juce_wchar('A'), juce::juce_wchar(0xDC), juce::juce_wchar(' ')})
        EXPECT_EQ(fallback.FaceFor(own), 0) << static_cast<int>(own);
    ASSERT_GT(fallback.FaceFor(kName), 0)
        << "no installed font has U+540D (scripts/install-deps installs one)";

    // The bytes E5 90 8D are U+540D in UTF-8. The literal is split because a hex escape takes
    // every hex digit after it, so a B in the same literal would join \x8D.
    const juce::String text = juce::String::fromUTF8("A\xE5\x90\x8D"
                                                     "B");
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions(text, glyphs, offsets);
    ASSERT_EQ(glyphs.size(), 3);
    // One offset more than glyphs: the last one is where the final glyph ends.
    ASSERT_EQ(offsets.size(), 4);
    for (int k = 0; k < 3; ++k)
        EXPECT_LT(offsets[k], offsets[k + 1]) << k;
    EXPECT_FLOAT_EQ(typeface->getStringWidth(text), offsets.getLast());
    juce::Path box;
    juce::Path drawn;
    plain->getOutlineForGlyph(static_cast<int>(kName), box);
    ASSERT_TRUE(typeface->getOutlineForGlyph(glyphs[1], drawn));
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_FALSE(drawn == box) << "the font's box for what it lacks";
    juce::Path letter;
    juce::Path own;
    ASSERT_TRUE(typeface->getOutlineForGlyph(glyphs[0], letter));
    plain->getOutlineForGlyph('A', own);
    EXPECT_TRUE(letter == own);

    // sizeof counts the closing zero, so 11 bytes are offered.
    const char junk[] = "not a font";
    EXPECT_EQ(FallbackTypeface::FromFontData(junk, sizeof(junk)), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
