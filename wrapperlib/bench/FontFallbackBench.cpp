// Cost of drawing text through the typeface that lends the letters its font
// lacks from the system's fonts, in a Release build:
// build/release/wrapperlib/bench/font_fallback_bench
#include <string>

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/graphics/FallbackTypeface.h"

namespace
{

using Brenvik::JuceBrenvikLib::FallbackTypeface;

// Debian's fonts-dejavu-core: Latin letters, no CJK.
const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

juce::Typeface::Ptr PlainTypeface()
{
    static const std::string bytes = Brenvik::testing::ReadWhole(kLatinFont);
    return FallbackTypeface::FromFontData(bytes.data(), bytes.size());
}

// A preset's name laid out as a list row is, per iteration. Args: 0 the
// font's own typeface, 1 through the fallbacks; 0 a Latin name, 1 one with
// CJK letters (already loaded).
void LaidOutName(benchmark::State& state)
{
    const juce::Typeface::Ptr plain = PlainTypeface();
    const juce::Typeface::Ptr typeface = state.range(0) == 0 ? plain : FallbackTypeface::Wrap(plain);
    const juce::Font font = juce::Font(typeface).withHeight(12.0f);
    const juce::String name = state.range(1) == 0
                                  ? juce::String("Classic Lead")
                                  : juce::String::fromUTF8("\xC3\x9Cn\xC3\xAF \xE5\x90\x8D\xE5\x89\x8D");
    if (state.range(1) != 0 && state.range(0) != 0)
        dynamic_cast<FallbackTypeface&>(*typeface).FaceFor(0x540D);
    for (auto _ : state)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(font, name, 0.0f, 0.0f);
        benchmark::DoNotOptimize(glyphs.getNumGlyphs());
    }
}
BENCHMARK(LaidOutName)->ArgsProduct({{0, 1}, {0, 1}});

// The first letter a typeface lacks with no other such typeface alive: the
// system's fonts are listed and the one that has it is read.
void FirstMissingLetter(benchmark::State& state)
{
    const juce::Typeface::Ptr plain = PlainTypeface();
    for (auto _ : state)
    {
        const juce::Typeface::Ptr typeface = FallbackTypeface::Wrap(plain);
        benchmark::DoNotOptimize(dynamic_cast<FallbackTypeface&>(*typeface).FaceFor(0x540D));
    }
}
BENCHMARK(FirstMissingLetter)->Unit(benchmark::kMillisecond);

} // namespace
