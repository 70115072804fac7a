/*
 * Checks what a knob draws in its middle and what its feature hooks draw over it, mostly by
 * painting into images and sampling pixels. The usual path is XML attributes through Read, a value
 * through SetKnobValue, then Paint and a sample given in degrees and pixels from the centre. Hooks
 * such as DrawSpan go through PaintHook onto a transparent image, so alpha 0 there means the hook
 * left the pixel alone. Degrees run clockwise from the top and the travel goes from -153 to 153,
 * so value v lies at v * 306 - 153. The last test paints knobs onto one sheet and compares it with
 * an approved picture.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnobTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::Fragment;
using SoftKnobTesting::SoftKnobTestKnob;

const juce::Colour kSoftKnobCenterTestBlue(0xff0000ffu);
const juce::Colour kSoftKnobCenterTestRed(0xffff0000u);

// Whether two colours differ by at most tolerance in every channel.
bool SoftKnobCenterTestNear(juce::Colour a, juce::Colour b, int tolerance)
{
    // The channels are unsigned bytes, but they are promoted to int before the subtraction, so a
    // negative difference reaches std::abs intact.
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

class SoftKnobCenterTest : public ::testing::Test
{
protected:
    // This body runs before the members are destroyed, so the look and feel goes while the knob
    // and the JUCE initialiser still exist.
    ~SoftKnobCenterTest() override { ALookAndFeel::DestroyInstance(); }

    // Applies the attributes to the one shared mKnob, so a test can call it again to restyle the
    // same knob. The fragment lives only for this call.
    void Read(const std::string& xml)
    {
        const Fragment fragment(xml);
        mKnob.SetSpecificAttributes(fragment.Node(), mShared);
    }
    // The displayed and the main value alike.
    void SetKnobValue(float value)
    {
        // The knob's own value and parameter 0 are separate stores. Setting just one would let
        // ring and centre be painted for different values.
        mKnob.value = value;
        mGenerator.params[0].value = value;
    }
    // What one feature hook draws alone.
    juce::Image PaintHook(const std::function<void(juce::Graphics&)>& hook)
    {
        // The image starts out cleared and has the knob's size, so the hook draws in the knob's
        // local coordinates with no ring or disc beneath it.
        juce::Image image(juce::Image::ARGB, mKnob.getWidth(), mKnob.getHeight(), true);
        juce::Graphics g(image);
        hook(g);
        return image;
    }

    // Members are built in this order and destroyed in reverse: JUCE has to be up before the knob
    // is made, and the generator has to outlive the knob that was built on it.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::SShared mShared;
    SliderTesting::GestureControllerGenerator mGenerator;
    SoftKnobTestKnob mKnob{mGenerator};
};

TEST_F(SoftKnobCenterTest, DiscFillsTheMiddleUpToItsDerivedSize)
{
    Read("<k center-color='ff808080'/>");
    const juce::Image image = mKnob.Paint();
    // 0.54 of a radius of 50: the disc ends at 27, the ring starts at 30.
    EXPECT_EQ(SoftKnobTestKnob::At(image, 90.0f, 25.0f), juce::Colour(0xff808080u));
    // Radius 0 is the centre pixel itself, so the disc is shown to be filled and not a band.
    EXPECT_EQ(SoftKnobTestKnob::At(image, 90.0f, 0.0f), juce::Colour(0xff808080u));
    // 28.5 lies half way across the gap between 27 and 30, clear of the smoothed edges on both
    // sides.
    EXPECT_EQ(SoftKnobTestKnob::At(image, 90.0f, 28.5f).getAlpha(), 0);

    // Neither colour nor visible gradient: no disc, but the pointer stays.
    Read("<k center-color='00ffffff' center-hover-color='00ffffff' center-value-color='ff0000ff'/>");
    // Value 0.5 puts the pointer at 0.5 * 306 - 153 = 0 degrees, straight up. The sample at 90
    // degrees is then well away from it and would show only a disc.
    SetKnobValue(0.5f);
    const juce::Image pointerOnly = mKnob.Paint();
    EXPECT_EQ(SoftKnobTestKnob::At(pointerOnly, 90.0f, 15.0f).getAlpha(), 0);
    EXPECT_EQ(SoftKnobTestKnob::At(pointerOnly, 0.0f, 20.0f), kSoftKnobCenterTestBlue);
}

TEST_F(SoftKnobCenterTest, OutlineGradientRunsFromLighterToDarkerDisc)
{
    // Thick enough that the samples sit well inside the stroke.
    Read("<k center-color='ff808080' center-outline='0.3'/>");
    // 0.3 lies at -61.2 degrees, not at the top, so a gradient that followed the value by mistake
    // would fail the two samples below.
    SetKnobValue(0.3f);
    juce::Image image = mKnob.Paint();
    // Without following the value the light side is on top.
    EXPECT_TRUE(
        SoftKnobCenterTestNear(SoftKnobTestKnob::At(image, 0.0f, 27.0f), juce::Colour(0xff8b8b8bu), 2));
    // The disc is grey 0x80, and the outline runs from 0x8b at the top, 11 steps lighter, to 0x74
    // at the bottom, 12 steps darker.
    EXPECT_TRUE(
        SoftKnobCenterTestNear(SoftKnobTestKnob::At(image, 180.0f, 27.0f), juce::Colour(0xff747474u), 2));

    // Following the value: at 0 the light side turns to -153 degrees, then
    // by the gradient angle in half-turns.
    Read("<k center-color='ff808080' center-outline='0.3' center-outline-gradient-follow-value='1'/>");
    SetKnobValue(0.0f);
    image = mKnob.Paint();
    EXPECT_TRUE(
        SoftKnobCenterTestNear(SoftKnobTestKnob::At(image, -153.0f, 27.0f), juce::Colour(0xff8b8b8bu), 2));
    Read("<k center-color='ff808080' center-outline='0.3' center-outline-gradient-follow-value='1'"
         " center-outline-gradient-angle='0.5'/>");
    // The value is still 0. An angle of 0.5 half-turns is 90 degrees, so the light side moves from
    // -153 to -63.
    image = mKnob.Paint();
    EXPECT_TRUE(
        SoftKnobCenterTestNear(SoftKnobTestKnob::At(image, -63.0f, 27.0f), juce::Colour(0xff8b8b8bu), 2));

    // Plain outlines take their colour, the hover colour while hovered.
    Read("<k center-color='ff808080' center-outline='0.3' center-outline-gradient='0'"
         " center-outline-color='ffff0000' center-outline-hover-color='ff0000ff'/>");
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), 90.0f, 27.0f), kSoftKnobCenterTestRed);
    // Setting dragging is enough for the knob to paint its hover look; no pointer event is needed.
    mKnob.dragging = true;
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), 90.0f, 27.0f), kSoftKnobCenterTestBlue);
}

TEST_F(SoftKnobCenterTest, ValuePointerColourFollowsTheValue)
{
    // One row: the attributes, the value and the colour expected on the pointer.
    struct Case
    {
        const char* xml;
        float value;
        juce::Colour expected;
    };
    const char* withoutEnds = "<k center-color='ff202020' center-value-color='ff0000ff'/>";
    // With a maximum colour the pointer is blended from the middle of the travel upwards: 0.75 is
    // half way from 0.5 to 1, so blue and red mix to 800080.
    const char* withMax =
        "<k center-color='ff202020' center-value-color='ff0000ff' center-value-max-color='ffff0000'/>";
    const std::vector<Case> cases = {
        {withoutEnds, 0.0f, kSoftKnobCenterTestBlue},
        {withoutEnds, 0.5f, kSoftKnobCenterTestBlue},
        {withoutEnds, 1.0f, kSoftKnobCenterTestBlue},
        {withMax, 0.75f, juce::Colour(0xff800080u)},
        {withMax, 1.0f, kSoftKnobCenterTestRed},
        // Below the middle it goes towards the minimum colour, here the value colour.
        {withMax, 0.25f, kSoftKnobCenterTestBlue},
    };
    for (const Case& c : cases)
    {
        Read(c.xml);
        SetKnobValue(c.value);
        // The pointer turns with the value, so the sample has to turn too: 0.75 gives 76.5 degrees
        // and 0.25 gives -76.5.
        const float degrees = (c.value * 306.0f) - 153.0f;
        // Along the pointer, from the disc's edge region inwards.
        const juce::Colour drawn = SoftKnobTestKnob::At(mKnob.Paint(), degrees, 20.0f);
        EXPECT_TRUE(SoftKnobCenterTestNear(drawn, c.expected, 2))
            << c.xml << " at " << c.value << ": " << drawn.toDisplayString(true);
    }
}

TEST_F(SoftKnobCenterTest, PointerOfAnInternalParameterShowsItsValue)
{
    // Internal ids have the top bit set: negative as int32, yet parameters.
    constexpr uint32_t kInternal = 0x80000004u;
    // The entry is stored under the same unsigned id that the knob gets. A check for "id below 0
    // means no parameter" would take this id for none, as it is -2147483644 when read as int32.
    mGenerator.params[kInternal] = {"Internal", {}, 1.0f, 1.0f, 0, {}};
    SoftKnobTestKnob knob(mGenerator, kInternal);
    const Fragment fragment("<k center-color='ff202020' center-value-color='ff0000ff'/>");
    knob.SetSpecificAttributes(fragment.Node(), mShared);
    knob.value = 1.0f;
    const juce::Image image = knob.Paint();
    // Value 1 ends at 153 degrees. The opposite end is sampled as well, because a knob that lost
    // the parameter and fell back to 0 would point there.
    EXPECT_TRUE(
        SoftKnobCenterTestNear(SoftKnobTestKnob::At(image, 153.0f, 20.0f), kSoftKnobCenterTestBlue, 2));
    EXPECT_FALSE(
        SoftKnobCenterTestNear(SoftKnobTestKnob::At(image, -153.0f, 20.0f), kSoftKnobCenterTestBlue, 2));
}

TEST_F(SoftKnobCenterTest, TwoSidedSpanKeepsAGapAndAMinimumLength)
{
    mKnob.Edit([](SoftKnobStyle& s) { s.innerRingThickness = 0.2f; });
    // Paints one span that starts at 0.5 and tells whether it covers the given value. Needing more
    // than half alpha keeps a faintly smoothed edge from counting as drawn.
    const auto sideAt = [&](bool twoSided, float length, float value)
    {
        const juce::Image image =
            PaintHook([&](juce::Graphics& g)
                      { mKnob.DrawSpan(g, kSoftKnobCenterTestRed, {}, twoSided, 0.5f, length); });
        return SoftKnobTestKnob::At(image, (value - 0.5f) * 306.0f, 40.0f).getAlpha() > 128;
    };
    // The gap straddles the start; each side keeps 0.01 of the travel.
    EXPECT_FALSE(sideAt(true, 0.005f, 0.5f));
    // 0.018 of the travel is 5.5 degrees from the start. A length of 0.005 is raised to the
    // minimum, so both sides are still seen beyond the gap, while 0.535, at 10.7 degrees, stays
    // empty.
    EXPECT_TRUE(sideAt(true, 0.005f, 0.518f));
    EXPECT_TRUE(sideAt(true, 0.005f, 0.482f));
    EXPECT_FALSE(sideAt(true, 0.005f, 0.535f));
    // A two-sided span uses only the size of its length, so -0.2 also covers 0.15 of the travel to
    // the left and to the right.
    EXPECT_TRUE(sideAt(true, -0.2f, 0.35f));
    EXPECT_TRUE(sideAt(true, -0.2f, 0.65f));
    // One side only, from the start itself.
    EXPECT_TRUE(sideAt(false, 0.2f, 0.6f));
    EXPECT_FALSE(sideAt(false, 0.2f, 0.4f));
    // The minimum length belongs to two-sided spans; a one-sided span of length 0 draws nothing.
    EXPECT_FALSE(sideAt(false, 0.0f, 0.5f));
}

TEST_F(SoftKnobCenterTest, RangesAndMarkersDrawWhereTheyAreAsked)
{
    const juce::Image backwards = PaintHook(
        [&](juce::Graphics& g) {
            // The start 0.8 lies after the end 0.2. Such a range is dropped and neither swapped
            // nor wrapped round the bottom.
            mKnob.DrawRange(g, kSoftKnobCenterTestRed, {}, {true, true}, 0.8f, 0.2f);
        });
    // The whole image is counted, since a stray cap or outline could land anywhere and a single
    // sample would miss it.
    int drawn = 0;
    for (int y = 0; y < backwards.getHeight(); ++y)
        for (int x = 0; x < backwards.getWidth(); ++x)
            drawn += backwards.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    EXPECT_EQ(drawn, 0);

    // Without a disc the band is half the ring, inside it.
    const juce::Image range =
        PaintHook([&](juce::Graphics& g) { mKnob.DrawRange(g, kSoftKnobCenterTestRed, {}, {}, 0.4f, 0.6f); });
    // The range 0.4 to 0.6 spans -30.6 to 30.6 degrees. The ring is 20 pixels wide from 30 to 50,
    // so 24 falls in the band inside it, 35 in the ring and 90 degrees past the end.
    EXPECT_TRUE(SoftKnobCenterTestNear(SoftKnobTestKnob::At(range, 0.0f, 24.0f), kSoftKnobCenterTestRed, 2));
    EXPECT_EQ(SoftKnobTestKnob::At(range, 0.0f, 35.0f).getAlpha(), 0);
    EXPECT_EQ(SoftKnobTestKnob::At(range, 90.0f, 24.0f).getAlpha(), 0);

    // The second colour lies over the first; the marker sits on the value.
    const juce::Image marker =
        PaintHook([&](juce::Graphics& g)
                  { mKnob.DrawValueMarker(g, kSoftKnobCenterTestBlue, kSoftKnobCenterTestRed, 0, 0.75f); });
    EXPECT_TRUE(
        SoftKnobCenterTestNear(SoftKnobTestKnob::At(marker, 76.5f, 40.0f), kSoftKnobCenterTestRed, 2));
    // Value 0.75 lies at 76.5 degrees. The sample at 60 degrees is about 0.05 of the travel before
    // it, so the marker must be narrower than that on this side.
    EXPECT_EQ(SoftKnobTestKnob::At(marker, 60.0f, 40.0f).getAlpha(), 0);
}

TEST_F(SoftKnobCenterTest, RepaintAreasCoverOnlyTheMarkerOrTheRange)
{
    const juce::Rectangle<int> low = mKnob.GetValueMarkerArea(0.0f);
    const juce::Rectangle<int> high = mKnob.GetValueMarkerArea(1.0f);
    ASSERT_FALSE(low.isEmpty());
    ASSERT_FALSE(high.isEmpty());
    // Each marker's own corner of the knob, grown by the ring's thickness.
    EXPECT_LT(low.getCentreX(), 50);
    EXPECT_GT(high.getCentreX(), 50);
    // Value 0 sits at -153 degrees, near x 32 and y 86 in the middle of the ring, hence the lower
    // left. Value 1 mirrors it on the right.
    EXPECT_GT(low.getY(), 55);
    // The limit is a quarter of the 100 x 100 knob, so an area that fell back to the full bounds
    // would fail.
    EXPECT_LT(low.getWidth() * low.getHeight(), 50 * 50);
    EXPECT_TRUE(mKnob.getLocalBounds().contains(low));

    // A range over the top reaches the top of the ring; one on the left does not.
    const juce::Rectangle<int> top = mKnob.GetValueRangeArea({0.4f, 0.6f});
    // The area has to take in the ring's outer edge, which touches y 0 at the top; a smaller one
    // would leave old pixels behind after a repaint.
    EXPECT_LE(top.getY(), 0);
    EXPECT_TRUE(top.contains(50, 10));
    // 0.1 to 0.2 runs from about -122 to -92 degrees, so this stretch of ring stays left of x 40
    // and below the middle of the knob.
    const juce::Rectangle<int> left = mKnob.GetValueRangeArea({0.1f, 0.2f});
    EXPECT_GT(left.getY(), 20);
    EXPECT_LT(left.getRight(), 40);
    // A range given backwards draws nothing, so it asks for no repaint either.
    EXPECT_TRUE(mKnob.GetValueRangeArea({0.6f, 0.4f}).isEmpty());
}

TEST_F(SoftKnobCenterTest, CentreTextWithAMissingFontStillShows)
{
    Read("<k center-color='ff000000' center-text-display='1' center-text='MM' center-text-size='20'"
         " center-text-font='NoSuchFont.ttf' center-text-color='ffffffff'/>");
    // The second paint makes sure that the fallback holds again once the first has already looked
    // for the font.
    for (int paint = 0; paint < 2; ++paint)
    {
        const juce::Image image = mKnob.Paint();
        int lit = 0;
        // This 40 x 20 window reaches at most about 22 pixels from the centre and so stays on the
        // black disc of 27. Bright pixels in it can only come from the text.
        for (int y = 40; y < 60; ++y)
            for (int x = 30; x < 70; ++x)
                lit += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_GT(lit, 10) << paint;
    }
}

// Knobs with centres as the editor shows them, on its dark panel, for a
// person to look at.
TEST_F(SoftKnobCenterTest, SnapshotsOfCentreLooks)
{
    const juce::Colour panel(0xff22252bu);
    const int size = 96;
    // The fourth look names this constant in center-text-display-value, so it has to be known
    // before that look's attributes are read.
    mShared.mNumericConstants["VALUE_TEXT"] = 1.0;
    const std::vector<std::pair<float, std::string>> looks = {
        {0.3f,
         "<k ring-thickness='0.16' center-size='0.62' center-color='ff3a3f48' center-value-color='fff29b38'"
         " center-value-width='0.45' rounded-center-value='1' center-outline='0.06' center-shadow='1'"
         " shadow-offset-x-factor='0' shadow-offset-y-factor='3'/>"},
        {0.75f,
         "<k ring-thickness='0.16' ring-rounded-corners='1' center-size='0.62' center-color='ff2d3138'"
         " center-value-color='ff6a7079' center-value-max-color='fff29b38' center-value-thickness='0.25'"
         " center-outer-outline='0.05' center-outer-outline-color='ff121418'/>"},
        {0.5f, "<k ring-thickness='0.14' center-size='0.66' center-color='ff30343c' center-text-display='1'"
               " center-text='LFO' center-text-size='18' center-text-font='DejaVu Sans' "
               "center-text-color='ffd0d4da'/>"},
        {0.62f, "<k ring-thickness='0.14' center-size='0.66' center-color='ff30343c' center-text-display='1'"
                " center-text-display-value='VALUE_TEXT' center-text-size='16' center-text-font='DejaVu Sans'"
                " center-text-color='fff29b38'/>"},
        {0.4f, "<k ring-thickness='0.2' center-gradient='1' center-gradient-color='0,ff4a505a;1,ff1c1f24'"
               " center-color='ff30343c' center-outline='0.05' center-outline-gradient-follow-value='1'"
               " center-value-color='ffffffff' center-value-start='0.15' center-value-width='0.35'/>"},
        // An icon on the value's angle, turned with it.
        {0.8f,
         "<k ring-thickness='0.16' center-size='0.62' center-color='ff30343c' center-value-color='ffffffff'"
         " center-value-display-as-icon='1' center-value-icon-text='&#9650;' center-value-icon-size='14'"
         " center-value-icon-color='fff29b38' center-value-icon-position='0.7'/>"},
    };
    // What features draw over a plain knob: spans, a range, markers and a trail.
    const juce::Colour accent(0xfff29b38u);
    const juce::Colour mod(0xff5fb3ffu);
    // These capture the two colours by reference, so they may only run while this test's locals
    // exist.
    const std::vector<std::function<void(SoftKnobTestKnob&, juce::Graphics&)>> hooks = {
        [&](SoftKnobTestKnob& k, juce::Graphics& g) { k.DrawSpan(g, mod, {}, false, 0.3f, 0.35f); },
        [&](SoftKnobTestKnob& k, juce::Graphics& g) { k.DrawSpan(g, mod, {}, true, 0.5f, 0.2f); },
        [&](SoftKnobTestKnob& k, juce::Graphics& g) {
            k.DrawRange(g, mod, {}, {true, true}, 0.25f, 0.6f);
        },
        [&](SoftKnobTestKnob& k, juce::Graphics& g)
        {
            k.DrawValueMarker(g, accent, {}, 0, 0.2f);
            k.DrawValueMarker(g, mod, {}, 0, 0.8f);
        },
        [&](SoftKnobTestKnob& k, juce::Graphics& g) {
            k.DrawValueMarkerWithTrail(g, {0.1f, 0.7f, 0.55f, 0.0f, 0.3f}, mod, {}, 0);
        },
    };
    // Six looks fill the top row and five hooks the bottom one, which makes 576 x 192 pixels. The
    // last cell at the bottom stays plain panel.
    juce::Image sheet(juce::Image::ARGB, size * static_cast<int>(std::max(looks.size(), hooks.size())),
                      2 * size, true);
    juce::Graphics sheetGraphics(sheet);
    sheetGraphics.fillAll(panel);
    for (size_t i = 0; i < hooks.size(); ++i)
    {
        SoftKnobTestKnob knob(mGenerator);
        knob.setSize(size, size);
        // A transparent foreground leaves just the ring's background under the hook's drawing.
        knob.GetForeground().SetColour(juce::Colour(0x00ffffffu));
        knob.GetBackground().SetColour(juce::Colour(0xff30343cu));
        const Fragment fragment("<k ring-thickness='0.18' radius='0.85' show-span-outline='1'/>");
        knob.SetSpecificAttributes(fragment.Node(), mShared);
        // setOrigin moves relative to the current origin, so it has to be undone for each cell.
        // Otherwise the second hook would start at y 96 + 96 = 192, below the sheet.
        juce::Graphics::ScopedSaveState state(sheetGraphics);
        sheetGraphics.setOrigin(static_cast<int>(i) * size, size);
        knob.DrawBackground(sheetGraphics);
        hooks[i](knob, sheetGraphics);
    }
    for (size_t i = 0; i < looks.size(); ++i)
    {
        SoftKnobTestKnob knob(mGenerator);
        knob.setSize(size, size);
        knob.GetForeground().SetColour(juce::Colour(0xfff29b38u));
        knob.GetBackground().SetColour(juce::Colour(0xff30343cu));
        const Fragment fragment(looks[i].second);
        knob.SetSpecificAttributes(fragment.Node(), mShared);
        knob.value = looks[i].first;
        // The parameter is shared by the knobs of this sheet, so it is set just before this one is
        // painted and may be overwritten afterwards.
        mGenerator.params[0].value = looks[i].first;
        juce::Graphics::ScopedSaveState state(sheetGraphics);
        sheetGraphics.setOrigin(static_cast<int>(i) * size, 0);
        knob.DrawBackground(sheetGraphics);
    }
    // Every disc was drawn: its middle is no longer the panel.
    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_NE(sheet.getPixelAt(static_cast<int>(i) * size + size / 2 - 6, size / 2 + 10), panel) << i;

    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(sheet, "looks"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
