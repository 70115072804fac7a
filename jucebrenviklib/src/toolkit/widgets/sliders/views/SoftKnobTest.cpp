/*
 * Checks the ring of a knob, how the pointer is split between ring and centre, and the slots that
 * change its style. Most tests edit the style, set the value and state fields straight on mKnob,
 * call Paint and compare pixels given in degrees and pixels from the centre. The default knob is
 * 100 x 100 with a travel from -153 to 153 degrees, clockwise from the top, and a ring from 30 to
 * 50 pixels. Style and state stay on mKnob between steps of a test, so the order of the edits
 * matters. The pointer tests send mouse events and read back zone, parameter and cursor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnobTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace SoftKnobTesting;

class SoftKnobTest : public ::testing::Test
{
protected:
    // Glows are painted by the process-wide look and feel.
    ~SoftKnobTest() override { ALookAndFeel::DestroyInstance(); }

    // JUCE is started first and shut down last, and the generator outlives the knob that is built
    // on it.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::GestureControllerGenerator mGenerator;
    SoftKnobTestKnob mKnob{mGenerator};
};

// Sample points along the middle of the ring band (radius 40 of 50) and
// whether each shows the span colour; the rest of the travel shows the ring.
struct SoftKnobTestSpanCase
{
    const char* name;
    // Changes the default style, which the loop restores before it calls this.
    std::function<void(SoftKnobStyle&)> style;
    float value;
    // Pairs of degrees and whether the span is expected there; false expects the ring colour and
    // not an empty pixel.
    std::vector<std::pair<float, bool>> spanAt;
};

TEST_F(SoftKnobTest, ValueSpanFollowsTheValueFromItsStart)
{
    // The samples bracket the angle where the span ends. Bipolar 0.2 ends at 0.2 * 306 - 153 =
    // -91.8 degrees, so -80 is span and -120 is ring; bipolar 0.75 ends at 76.5, between 70 and
    // 85. The narrow travel runs from -90 to 90, so its half ends at the top.
    const std::vector<SoftKnobTestSpanCase> cases = {
        {"zero",
         [](SoftKnobStyle&) {},
         0.0f,
         {{-150.0f, false}, {-5.0f, false}, {5.0f, false}, {150.0f, false}}},
        {"half",
         [](SoftKnobStyle&) {},
         0.5f,
         {{-150.0f, true}, {-5.0f, true}, {5.0f, false}, {150.0f, false}}},
        {"full", [](SoftKnobStyle&) {}, 1.0f, {{-150.0f, true}, {5.0f, true}, {150.0f, true}}},
        {"bipolar middle",
         [](SoftKnobStyle& s) { s.bipolar = true; },
         0.5f,
         {{-30.0f, false}, {-5.0f, false}, {5.0f, false}, {30.0f, false}}},
        {"bipolar low",
         [](SoftKnobStyle& s) { s.bipolar = true; },
         0.2f,
         {{-120.0f, false}, {-80.0f, true}, {-5.0f, true}, {5.0f, false}}},
        {"bipolar high",
         [](SoftKnobStyle& s) { s.bipolar = true; },
         0.75f,
         {{-5.0f, false}, {5.0f, true}, {70.0f, true}, {85.0f, false}}},
        {"from the end, at 1",
         [](SoftKnobStyle& s) { s.reverseRingDrawing = true; },
         1.0f,
         {{-150.0f, false}, {150.0f, false}}},
        {"from the end, at 0",
         [](SoftKnobStyle& s) { s.reverseRingDrawing = true; },
         0.0f,
         {{-150.0f, true}, {0.0f, true}, {150.0f, true}}},
        {"narrow travel",
         [](SoftKnobStyle& s) { s.angle = s.leftAngle = 90.0f * kSoftKnobTestDeg; },
         0.5f,
         {{-80.0f, true}, {80.0f, false}}},
    };
    for (const SoftKnobTestSpanCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the defaults again, or a bipolar or reversed case would leak into the next
        // one.
        mKnob.SetStyle(SoftKnobStyle());
        mKnob.Edit(c.style);
        mKnob.value = c.value;
        const juce::Image image = mKnob.Paint();
        for (const auto& [degrees, span] : c.spanAt)
            EXPECT_EQ(SoftKnobTestKnob::At(image, degrees, 40.0f),
                      span ? kSoftKnobTestSpan : kSoftKnobTestRing)
                << degrees << " degrees";
        // Below the travel, inside the band's hole and outside the knob
        // nothing is drawn.
        EXPECT_EQ(SoftKnobTestKnob::At(image, 180.0f, 40.0f).getAlpha(), 0);
        EXPECT_EQ(SoftKnobTestKnob::At(image, 0.0f, 20.0f).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(1, 1).getAlpha(), 0);
    }
}

TEST_F(SoftKnobTest, ReversedValueHiddenSpanAndOddValues)
{
    mKnob.value = 0.25f;
    mKnob.reversed = true;
    // Reversed, 0.25 is shown as 0.75 and the span ends at 76.5 degrees, so it covers 60.
    // Unreversed it would end at -76.5.
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), 60.0f, 40.0f), kSoftKnobTestSpan);

    mKnob.reversed = false;
    mKnob.value = 1.0f;
    mKnob.hiddenMode = 2;
    // The value is 1, so the span would cover -90 degrees if hidden mode 2 did not suppress it.
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), -90.0f, 40.0f), kSoftKnobTestRing);

    mKnob.hiddenMode = 0;
    // Not a number, below the range and far above it. Which span such a value gives is left open;
    // it must only stay within the travel and leave the bottom empty.
    for (const float odd : {std::nanf(""), -5.0f, 1.0e30f})
    {
        mKnob.value = odd;
        const juce::Image image = mKnob.Paint();
        EXPECT_EQ(SoftKnobTestKnob::At(image, 180.0f, 40.0f).getAlpha(), 0) << odd;
    }
}

TEST_F(SoftKnobTest, HoverChangesSpanBorderAndTint)
{
    mKnob.SetBorderEnabled(true);
    mKnob.GetBorder().SetColour(kSoftKnobTestMark);
    mKnob.GetBorder().SetThickness(4.0f);
    mKnob.Edit(
        [](SoftKnobStyle& s)
        {
            s.ringHoverColour = kSoftKnobTestHover;
            s.borderHoverColour = juce::Colour(0xffffffffu);
            s.hoverRadius = 0.9f;
        });
    const juce::Colour white(0xffffffffu);

    // The outline runs along the outer edge of the ring, over the ring and
    // under the span.
    mKnob.value = 0.0f;
    // Value 0 keeps the span away, which would otherwise cover the border at this angle.
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), -90.0f, 49.5f), kSoftKnobTestMark);
    mKnob.value = 1.0f;
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), -90.0f, 40.0f), kSoftKnobTestSpan);

    // Hovered: hover colours, and the hover radius shrinks the ring to 45
    // pixels.
    mKnob.dragging = true;
    // The dragging flag alone stands for hovering here. With the ring's outer edge at 0.9 * 50 =
    // 45, a sample at 38 is still well inside the band.
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), -90.0f, 38.0f), kSoftKnobTestHover);
    mKnob.value = 0.0f;
    const juce::Image hovered = mKnob.Paint();
    EXPECT_EQ(SoftKnobTestKnob::At(hovered, -90.0f, 44.5f), white);
    // 49 was ring before hovering and is empty now, so the ring really shrank and was not just
    // recoloured.
    EXPECT_EQ(SoftKnobTestKnob::At(hovered, -90.0f, 49.0f).getAlpha(), 0);

    // With the hover fade the radius follows its level: 47.5 pixels half way.
    mKnob.hoverAnimated = true;
    // The dragging flag is still set, but with the animation on the level decides: half way
    // between 50 and 45 is 47.5. At 44.5, where the border was a moment ago, the ring shows again.
    mKnob.hoverAmount = 0.5f;
    const juce::Image fading = mKnob.Paint();
    EXPECT_EQ(SoftKnobTestKnob::At(fading, -90.0f, 47.0f), white);
    EXPECT_EQ(SoftKnobTestKnob::At(fading, -90.0f, 44.5f), kSoftKnobTestRing);
    mKnob.hoverAnimated = false;

    // A hover background of the hover state's own tints the whole ring.
    mKnob.SetStyle(SoftKnobStyle());
    mKnob.SetBorderEnabled(false);
    // Half-transparent white lightens the ring below it. The style was reset just before, so the
    // hover colours set earlier cannot cause the change.
    mKnob.GetHoverDrawable().GetBackground().SetColour(juce::Colour(0x80ffffffu));
    const juce::Colour tinted = SoftKnobTestKnob::At(mKnob.Paint(), 90.0f, 40.0f);
    EXPECT_GT(tinted.getRed(), kSoftKnobTestRing.getRed());
    mKnob.dragging = false;
    // Exact equality shows that the tint goes away completely with the hover state.
    EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), 90.0f, 40.0f), kSoftKnobTestRing);
}

TEST_F(SoftKnobTest, OverlaysForMidiLearnAndDisabledKnob)
{
    mKnob.midiOverlay = juce::Colour(0x80ff0000u);
    const juce::Colour learning = SoftKnobTestKnob::At(mKnob.Paint(), 90.0f, 40.0f);
    // Half-transparent red over the ring raises red and leaves little green, so two loose limits
    // do without the exact blend.
    EXPECT_GT(learning.getRed(), 0x90);
    EXPECT_LT(learning.getGreen(), 0x40);

    // A disabled knob drops the learn colour and is veiled.
    mKnob.setEnabled(false);
    // The learn colour is still set on the knob. Equal red and blue show that it was left out, and
    // the difference from the ring colour shows the veil.
    const juce::Colour disabled = SoftKnobTestKnob::At(mKnob.Paint(), 90.0f, 40.0f);
    EXPECT_NE(disabled, kSoftKnobTestRing);
    EXPECT_EQ(disabled.getRed(), disabled.getBlue());
}

TEST_F(SoftKnobTest, EndMarksSitOutsideTheRing)
{
    mKnob.Edit(
        [](SoftKnobStyle& s)
        {
            s.radius = 0.5f;
            s.maxAngleColour = kSoftKnobTestMark;
        });
    const juce::Image image = mKnob.Paint();
    // R 25, marks from 28.75 to 43.75 pixels over the first and last 0.016
    // of the travel.
    EXPECT_EQ(SoftKnobTestKnob::At(image, -151.0f, 36.0f), kSoftKnobTestMark);
    EXPECT_EQ(SoftKnobTestKnob::At(image, 151.0f, 36.0f), kSoftKnobTestMark);
    EXPECT_EQ(SoftKnobTestKnob::At(image, 0.0f, 36.0f).getAlpha(), 0);
    // With R 25 the ring covers 15 to 25 pixels, so 20 shows that the mark does not run inwards
    // over it.
    EXPECT_EQ(SoftKnobTestKnob::At(image, -151.0f, 20.0f), kSoftKnobTestRing);
}

TEST_F(SoftKnobTest, PaintBoundsGrowOnlyForWhatReachesOut)
{
    // A position away from the origin shows that the paint bounds are given in the parent's
    // coordinates, as getBounds is.
    mKnob.setBounds(200, 100, 100, 100);
    EXPECT_EQ(mKnob.GetPaintBounds(), mKnob.getBounds());
    // Default marks reach 1.75 radii out: 38 pixels past the bounds.
    mKnob.Edit([](SoftKnobStyle& s) { s.maxAngleColour = kSoftKnobTestMark; });
    // 1.75 * 50 = 87.5, which is 37.5 past the edge at 50 and is rounded up so that no part of a
    // pixel is cut off.
    EXPECT_EQ(mKnob.GetPaintBounds(), mKnob.getBounds().expanded(38));
    mKnob.Edit([](SoftKnobStyle& s) { s.radius = s.hoverRadius = 0.5f; });
    // At half the radius the marks end at 43.75 pixels, inside the knob's own 50, so nothing has
    // to grow.
    EXPECT_EQ(mKnob.GetPaintBounds(), mKnob.getBounds());
    // The marks cast the ring's shadow too: 43.75 + 6 + 4 pixels from the
    // centre.
    mKnob.Edit([](SoftKnobStyle& s)
               { s.ringDropShadow = {true, juce::Colour(0xff000000u), 6.0f, 0, 4, false}; });
    // The sum is 53.75, so 3.75 pixels stick out and round up to 4.
    EXPECT_EQ(mKnob.GetPaintBounds(), mKnob.getBounds().expanded(4));
    mKnob.Edit(
        [](SoftKnobStyle& s)
        {
            s.radius = s.hoverRadius = 1.0f;
            s.maxAngleColour = juce::Colour(0x00ffffffu);
        });
    // Transparent marks do not count any more. The ring's own shadow reaches 50 + 6 + 4 = 60
    // pixels, 10 past the edge.
    EXPECT_EQ(mKnob.GetPaintBounds(), mKnob.getBounds().expanded(10));
    mKnob.Edit([](SoftKnobStyle& s) { s.radius = 1.0e20f; });
    // The growth is capped, here at 200 pixels for a knob of 100, so an absurd radius cannot
    // overflow the integer rectangle.
    EXPECT_EQ(mKnob.GetPaintBounds(), mKnob.getBounds().expanded(200));

    // In its parent the marks show outside the knob's own rectangle.
    DeclarativeUI::SmartComponent parent("panel");
    parent.setSize(300, 300);
    mKnob.setBounds(100, 100, 100, 100);
    mKnob.Edit(
        [](SoftKnobStyle& s)
        {
            // Drops the shadow and the huge radius from the steps above, so that only the marks
            // reach out.
            s = SoftKnobStyle();
            s.maxAngleColour = kSoftKnobTestMark;
        });
    parent.addAndMakeVisible(mKnob);
    juce::Image image(juce::Image::ARGB, 300, 300, true);
    juce::Graphics g(image);
    parent.PaintEntireComponent(g);
    // 80 pixels from the knob's centre, just inside the start of the travel.
    const float angle = -151.0f * kSoftKnobTestDeg;
    // Clockwise from the top means x grows with the sine and y shrinks with the cosine. The point
    // comes to 111, 219, below the knob's bottom edge at 200 and within the mark's 57.5 to 87.5
    // pixels.
    const juce::Point<int> mark(static_cast<int>(150.0f + 80.0f * std::sin(angle)),
                                static_cast<int>(150.0f - 80.0f * std::cos(angle)));
    EXPECT_FALSE(mKnob.getBounds().contains(mark));
    EXPECT_EQ(image.getPixelAt(mark.x, mark.y), kSoftKnobTestMark);
    // The parent is a local and mKnob a member that outlives it, so the knob is detached before
    // the parent is destroyed.
    parent.removeChildComponent(&mKnob);
}

TEST_F(SoftKnobTest, FittedGradientRunsAlongTheSpan)
{
    const juce::Colour red(0xffff0000u);
    const juce::Colour blue(0xff0000ffu);
    mKnob.GetForeground().SetUseGradient(true);
    mKnob.value = 0.5f;
    mKnob.Edit(
        [&](SoftKnobStyle& s)
        {
            s.ringGradient.kind = Gradient::Kind::Angular;
            s.ringGradient.stops = {{0.0f, red}, {1.0f, blue}};
        });
    // Samples the middle of the ring at a position on the travel, from 0 for its start to 1 for
    // its end.
    const auto at = [&](const juce::Image& image, float v)
    { return SoftKnobTestKnob::At(image, -153.0f + 306.0f * v, 40.0f); };
    const juce::Image forward = mKnob.Paint();
    EXPECT_GT(at(forward, 0.02f).getRed(), 0xe0);
    // The stops are fitted to the drawn span and not to the whole travel: 0.48 is 0.96 of a span
    // that ends at 0.5 and so nearly pure blue. Over the whole travel it would be about half red.
    EXPECT_GT(at(forward, 0.48f).getBlue(), 0xe0);
    EXPECT_EQ(at(forward, 0.6f), kSoftKnobTestRing);

    // Drawn from the end, the gradient starts at the end.
    mKnob.Edit([](SoftKnobStyle& s) { s.reverseRingDrawing = true; });
    const juce::Image backward = mKnob.Paint();
    // The span now runs from 1 down to 0.5, so red sits near 1, blue near 0.5, and 0.4 is bare
    // ring.
    EXPECT_GT(at(backward, 0.98f).getRed(), 0xe0);
    EXPECT_GT(at(backward, 0.52f).getBlue(), 0xe0);
    EXPECT_EQ(at(backward, 0.4f), kSoftKnobTestRing);
}

TEST_F(SoftKnobTest, RingOutlineWidensTheBand)
{
    const juce::Colour outline(0xff101010u);
    mKnob.Edit(
        [&](SoftKnobStyle& s)
        {
            // A radius of 0.8 leaves room for the outline outside the ring. The hover radius is
            // kept equal, so hovering could not move the band.
            s.radius = s.hoverRadius = 0.8f;
            s.ringOutlineThickness = 0.1f;
            s.ringOutlineColour = outline;
        });
    // Ring band 24..40 pixels, outline 4 pixels on each side of it.
    const juce::Image plain = mKnob.Paint();
    // The inner outline covers 20 to 24 pixels and the outer one 40 to 44, so 21.5 and 42.5 are
    // inside them and 46 is beyond both.
    EXPECT_EQ(SoftKnobTestKnob::At(plain, -90.0f, 21.5f), outline);
    EXPECT_EQ(SoftKnobTestKnob::At(plain, -90.0f, 32.0f), kSoftKnobTestRing);
    EXPECT_EQ(SoftKnobTestKnob::At(plain, -90.0f, 42.5f), outline);
    EXPECT_EQ(SoftKnobTestKnob::At(plain, -90.0f, 46.0f).getAlpha(), 0);

    // Lit from above: the outline fades out on parts of the travel.
    mKnob.Edit([](SoftKnobStyle& s) { s.ringOutline3D = true; });
    const juce::Image lit = mKnob.Paint();
    EXPECT_EQ(SoftKnobTestKnob::At(lit, -90.0f, 32.0f), kSoftKnobTestRing);
    int faded = 0;
    // Walks along the inner outline in 61 samples. At least one has to be faint and at least two
    // must not be, which rules out both an unchanged outline and one that vanished; the exact
    // light angle is left open.
    for (float degrees = -150.0f; degrees <= 150.0f; degrees += 5.0f)
        faded += SoftKnobTestKnob::At(lit, degrees, 21.5f).getAlpha() < 0x80 ? 1 : 0;
    EXPECT_GT(faded, 0);
    EXPECT_LT(faded, 60);
}

TEST_F(SoftKnobTest, RingShadowsFollowTheirPosition)
{
    // One row: which parts cast the shadow, the value, and whether a shadow is expected just
    // outside the ring.
    struct Case
    {
        RingShadowPosition position;
        float value;
        bool shadowed;
    };
    // At value 0 only the ring, in the background colour, is drawn.
    const std::vector<Case> cases = {
        {RingShadowPosition::All, 0.0f, true},
        {RingShadowPosition::Background, 0.0f, true},
        {RingShadowPosition::Foreground, 0.0f, false},
        {RingShadowPosition::Foreground, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        mKnob.Edit(
            [&](SoftKnobStyle& s)
            {
                // At 0.6 the ring leaves 20 pixels of empty image round it, where a shadow can be
                // told from the ring itself.
                s.radius = s.hoverRadius = 0.6f;
                s.ringDropShadow = {true, juce::Colour(0xff000000u), 5.0f, 0, 0, false};
                s.ringDropShadowPosition = c.position;
            });
        mKnob.value = c.value;
        // The ring ends 30 pixels from the centre.
        EXPECT_EQ(SoftKnobTestKnob::At(mKnob.Paint(), -90.0f, 31.5f).getAlpha() != 0, c.shadowed)
            << static_cast<int>(c.position) << " at " << c.value;
    }

    mKnob.value = 0.0f;
    mKnob.Edit(
        [](SoftKnobStyle& s)
        {
            // The drop shadow has to be off here, or it would darken the pixel outside that is
            // expected to stay empty.
            s.ringDropShadow.enabled = false;
            s.ringInnerShadow = {true, juce::Colour(0xff000000u), 5.0f, 0, 0, true};
        });
    const juce::Image inner = mKnob.Paint();
    // The value is 0, so this sample just inside the edge shows the ring colour, darkened by the
    // inner shadow.
    EXPECT_LT(SoftKnobTestKnob::At(inner, -90.0f, 29.0f).getBrightness(), kSoftKnobTestRing.getBrightness());
    EXPECT_EQ(SoftKnobTestKnob::At(inner, -90.0f, 31.5f).getAlpha(), 0);
}

TEST_F(SoftKnobTest, DiscreteRingPutsDotsOnTheStepsReached)
{
    mKnob.Edit([](SoftKnobStyle& s) { s.ringDiscrete = true; });
    mKnob.steps = 5;
    mKnob.value = 0.5f;
    // Dots of 10 pixels centred on the ring's outer edge (radius 50); the
    // ring itself shows none.
    const auto dotAt = [&](const juce::Image& image, float v)
    { return SoftKnobTestKnob::At(image, -153.0f + 306.0f * v, 48.0f); };
    const juce::Image half = mKnob.Paint();
    // Five steps sit at 0, 0.25, 0.5, 0.75 and 1. A step equal to the value counts as reached;
    // 0.75 is not reached, and 0.125 is no step at all.
    for (const float v : {0.0f, 0.25f, 0.5f})
        EXPECT_EQ(dotAt(half, v), kSoftKnobTestSpan) << v;
    EXPECT_NE(dotAt(half, 0.75f), kSoftKnobTestSpan);
    EXPECT_NE(dotAt(half, 0.125f), kSoftKnobTestSpan);

    // One value: dots at both ends once the value reaches 1.
    mKnob.Edit([](SoftKnobStyle& s) { s.ringDiscreteNbValues = 1; });
    mKnob.value = 1.0f;
    const juce::Image one = mKnob.Paint();
    EXPECT_EQ(dotAt(one, 0.0f), kSoftKnobTestSpan);
    EXPECT_EQ(dotAt(one, 1.0f), kSoftKnobTestSpan);
    EXPECT_NE(dotAt(one, 0.5f), kSoftKnobTestSpan);

    // No count to go by, a negative one or a huge one: no endless loop.
    for (const int32_t count : {0, -3, 2000000000})
    {
        // With no steps on the knob the count in the style is the only one. The value is still 1,
        // so a dot at 0 would show if any were drawn; the huge count only has to come to an end.
        mKnob.steps = 0;
        mKnob.Edit([count](SoftKnobStyle& s) { s.ringDiscreteNbValues = count; });
        const juce::Image image = mKnob.Paint();
        if (count <= 0)
        {
            EXPECT_NE(dotAt(image, 0.0f), kSoftKnobTestSpan) << count;
        }
    }
}

TEST_F(SoftKnobTest, WrappingSpanContinuesFromTheStart)
{
    SoftKnobTestKnob::ArcPiece piece;
    piece.colour = kSoftKnobTestHover;
    // The piece runs from 0.9 to 1.2 of the travel, so 0.2 of it lies past the end.
    piece.start = 0.9f;
    piece.length = 0.3f;
    piece.thickness = 0.4f;
    // Reads piece by reference at the time of the call, so the changes to start and length below
    // take effect in the next picture.
    const auto paint = [&]
    {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        mKnob.DrawArc(g, piece);
        return image;
    };
    const float atTenth = -153.0f + 306.0f * 0.1f;
    EXPECT_EQ(SoftKnobTestKnob::At(paint(), atTenth, 40.0f).getAlpha(), 0);
    mKnob.wrapped = true;
    // Wrapped, the surplus 0.2 is drawn from the start of the travel, and 0.1 lies within it.
    EXPECT_EQ(SoftKnobTestKnob::At(paint(), atTenth, 40.0f), kSoftKnobTestHover);
    // 45 degrees further on is about 0.25 of the travel, past the end of the wrapped part.
    EXPECT_EQ(SoftKnobTestKnob::At(paint(), atTenth + 45.0f, 40.0f).getAlpha(), 0);

    // A whole-turn knob draws the span across the bottom instead.
    mKnob.Edit([](SoftKnobStyle& s) { s.angle = s.leftAngle = juce::MathConstants<float>::pi; });
    piece.start = 0.4f;
    piece.length = 0.2f;
    // Over a full turn 0.4 to 0.6 covers -36 to 36 degrees round the top. A start of 0.9 begins at
    // 144 degrees and passes through 180.
    EXPECT_EQ(SoftKnobTestKnob::At(paint(), 180.0f, 40.0f).getAlpha(), 0);
    piece.start = 0.9f;
    EXPECT_EQ(SoftKnobTestKnob::At(paint(), 180.0f, 40.0f), kSoftKnobTestHover);
    // Spans of many turns, and odd travels, draw at most one turn.
    piece.length = 1.0e9f;
    EXPECT_EQ(SoftKnobTestKnob::At(paint(), 90.0f, 40.0f), kSoftKnobTestHover);
    mKnob.Edit(
        [](SoftKnobStyle& s)
        {
            s.angle = 1.0e9f;
            s.leftAngle = -2.0f;
        });
    mKnob.wrapped = false;
    piece.length = 0.5f;
    // Nothing is compared here: an enormous travel to one side and a negative one to the other
    // only have to be drawn without hanging or crashing.
    paint();
}

// Pointer position -> zone, displayed parameter and cursor, on a 100 x 100
// knob with a centre colour: ring band 30..50 px, disc 27 px, so the ring
// zone starts at 28.5 px from the centre.
TEST_F(SoftKnobTest, PointerZonesSplitCentreAndRing)
{
    // A pointer position with the zone and the parameter expected there.
    struct Case
    {
        float x;
        float y;
        int32_t zone;
        int32_t displayed;
    };
    // The first three rows pin the border, which is half way between disc and ring: 22 is 28
    // pixels from the centre and 21 is 29. The point 85, 70 is about 40 pixels out at 120 degrees,
    // still on the travel.
    const std::vector<Case> cases = {
        {50.0f, 50.0f, SoftKnob::kZoneCenter, 0},
        {50.0f, 22.0f, SoftKnob::kZoneCenter, 0},
        {50.0f, 21.0f, SoftKnob::kZoneRing, 7},
        {15.0f, 50.0f, SoftKnob::kZoneRing, 7},
        {85.0f, 70.0f, SoftKnob::kZoneRing, 7},
        // Below the travel the ring does not take the pointer.
        {50.0f, 90.0f, SoftKnob::kZoneCenter, 0},
    };
    mKnob.Edit(
        [](SoftKnobStyle& s)
        {
            s.centerColour = juce::Colour(0xff303030u);
            // Both sizes are equal, so hovering does not shift the border between the zones during
            // the test.
            s.centerSize = s.hoverCenterSize = 0.54f;
        });
    // The parameter that the features show on the ring. The centre always shows the knob's own
    // parameter 0.
    mKnob.featureParamId = 7;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        mKnob.mouseMove(SoftKnobTestMove(mKnob, c.x, c.y));
        EXPECT_EQ(mKnob.GetHoverZone(), c.zone);
        EXPECT_EQ(mKnob.displayedParamId, c.displayed);
        EXPECT_EQ(mKnob.IsPointerOverRing(), c.zone == SoftKnob::kZoneRing);
        EXPECT_EQ(mKnob.FeaturesTakeMouse(), c.zone != SoftKnob::kZoneCenter);
        const bool resize =
            mKnob.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor);
        EXPECT_EQ(resize, c.zone == SoftKnob::kZoneRing);
        // Goes in as the features' parameter. In the centre the call swaps it for the knob's own,
        // on the ring it leaves it, and in neither case does it consume the event.
        int32_t target = 7;
        EXPECT_FALSE(mKnob.OnPointerEvent(2, SoftKnobTestMove(mKnob, c.x, c.y), target));
        EXPECT_EQ(target, c.zone == SoftKnob::kZoneCenter ? 0 : 7);
    }

    mKnob.mouseExit(SoftKnobTestMove(mKnob, 0.0f, 0.0f));
    // Leaving the knob forgets the split, and the resize cursor goes with it.
    EXPECT_EQ(mKnob.GetHoverZone(), SoftKnob::kZoneWhole);
    EXPECT_NE(mKnob.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
}

TEST_F(SoftKnobTest, KnobsThatDoNotSplitStayWhole)
{
    // Without a centre colour, or when no feature claims the pointer.
    mKnob.featureParamId = 7;
    // This point is 35 pixels from the centre and would be ring on a knob that splits. Without a
    // centre colour the features get the whole knob instead.
    mKnob.mouseMove(SoftKnobTestMove(mKnob, 50.0f, 15.0f));
    EXPECT_EQ(mKnob.GetHoverZone(), SoftKnob::kZoneWhole);
    EXPECT_EQ(mKnob.displayedParamId, 7);
    EXPECT_TRUE(mKnob.FeaturesTakeMouse());

    // Now there is a centre, a value colour alone being enough, but -1 means that no feature
    // claims the pointer. Both conditions are needed for a split.
    mKnob.Edit([](SoftKnobStyle& s) { s.centerValueColour = juce::Colour(0xffffffffu); });
    mKnob.featureParamId = -1;
    mKnob.mouseMove(SoftKnobTestMove(mKnob, 50.0f, 15.0f));
    EXPECT_EQ(mKnob.GetHoverZone(), SoftKnob::kZoneWhole);
    EXPECT_EQ(mKnob.displayedParamId, 0);
    EXPECT_NE(mKnob.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
}

TEST_F(SoftKnobTest, AKnobThatDoesNotSplitIsNeverOverItsRing)
{
    // The fader's hover look and the modulation hover colour ask this; a
    // knob without centre colours stays in its whole-knob zone.
    mKnob.mouseEnter(SoftKnobTestMove(mKnob, 50.0f, 50.0f));
    mKnob.mouseMove(SoftKnobTestMove(mKnob, 50.0f, 15.0f));
    EXPECT_EQ(mKnob.GetHoverZone(), SoftKnob::kZoneWhole);
    // The pointer is inside the knob and on its ring band, so the answer depends on the zone and
    // not on the position.
    EXPECT_FALSE(mKnob.IsMouseOverSlider());
    mKnob.mouseExit(SoftKnobTestMove(mKnob, 0.0f, 0.0f));
    EXPECT_FALSE(mKnob.IsMouseOverSlider());
}

TEST_F(SoftKnobTest, HitTestRadius)
{
    // One row: the style's hit radius, a point and whether it belongs to the knob.
    struct Case
    {
        float radius;
        int x;
        int y;
        bool hits;
    };
    // 100 x 60 with radius 0.5: distances rounded down up to 15 hit.
    const std::vector<Case> cases = {
        {0.5f, 50, 30, true},  {0.5f, 65, 30, true}, {0.5f, 66, 30, false}, {0.5f, 61, 41, true},
        {0.5f, 62, 42, false}, {0.5f, 50, 45, true}, {0.5f, 50, 46, false}, {0.0f, 0, 0, true},
        {-1.0f, 99, 59, true}, {1.0f, 50, 0, true},  {1.0f, 0, 0, false},
    };
    mKnob.setSize(100, 60);
    for (const Case& c : cases)
    {
        mKnob.Edit([&](SoftKnobStyle& s) { s.hitTestRadius = c.radius; });
        EXPECT_EQ(mKnob.hitTest(c.x, c.y), c.hits) << c.radius << " at " << c.x << "," << c.y;
    }
}

TEST_F(SoftKnobTest, ValueAreaSitsOnTheValueAngle)
{
    // Half the travel points straight up. The square of 10 has its centre on the middle of the
    // ring at 50, 10.
    EXPECT_EQ(mKnob.GetValueArea(0.5f, 10.0f), juce::Rectangle<float>(45.0f, 5.0f, 10.0f, 10.0f));
    // A value of 3 is limited to 1, so the square sits at the end of the travel: 2.670354 is 153
    // degrees in radians.
    const juce::Rectangle<float> end = mKnob.GetValueArea(3.0f, 4.0f);
    EXPECT_NEAR(end.getCentreX(), 50.0f + 40.0f * std::sin(2.670354f), 1.0e-3f);
    EXPECT_NEAR(end.getCentreY(), 50.0f - 40.0f * std::cos(2.670354f), 1.0e-3f);
}

TEST_F(SoftKnobTest, SlotsSetColoursAndTexts)
{
    // ASSERT_TRUE leaves only this lambda when it fails, which keeps an unfilled slot from being
    // called. The cast must name the exact stored function type, or boost throws.
    const auto call = [&](const std::string& name, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(mKnob.GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    };
    call("SetCenterValueColor", "ff808080");
    // Setting the value colour also sets the colours for the two ends, so a knob given just one
    // colour shows no blend.
    EXPECT_EQ(mKnob.GetStyle().centerValueMaxColour, juce::Colour(0xff808080u));
    call("SetCenterValueColor", "zz");
    // Text that is no colour gives transparent white, for the end colours as well, and does not
    // leave the former grey in place.
    EXPECT_EQ(mKnob.GetStyle().centerValueColour, juce::Colour(0x00ffffffu));
    EXPECT_EQ(mKnob.GetStyle().centerValueMinColour, juce::Colour(0x00ffffffu));
    EXPECT_EQ(mKnob.GetStyle().centerValueMaxColour, juce::Colour(0x00ffffffu));
    // Leading blanks and a 0x prefix are accepted in colour texts.
    call("SetRingHoverColor", " 0xff00ff00");
    EXPECT_EQ(mKnob.GetStyle().ringHoverColour, kSoftKnobTestHover);
    call("SetCenterOuterOutlineHoverColor", "ff112233");
    EXPECT_EQ(mKnob.GetStyle().centerOuterOutline.hoverColour, juce::Colour(0xff112233u));
    call("SetCenterText", "LFO");
    EXPECT_EQ(mKnob.GetStyle().centerText, "LFO");

    SignalInfo outline;
    ASSERT_TRUE(mKnob.GetSlot("ShowSpanOutline", outline));
    // This slot takes an int where the others take text, so it needs a cast of its own.
    boost::any_cast<std::function<void(int)>>(outline.object)(1);
    EXPECT_TRUE(mKnob.GetStyle().showSpanOutline);
    // Names the knob does not know still reach the component's own slots.
    SignalInfo visible;
    EXPECT_TRUE(mKnob.GetSlot("SetText", visible));
}

// Knobs as the editor shows them, on its dark panel, for a person to look at.
TEST_F(SoftKnobTest, SnapshotsOfTypicalLooks)
{
    const juce::Colour panel(0xff24272cu);
    const int size = 96;
    // One knob on the sheet. The function gets the knob as well as the style, because steps,
    // dragging and the gradient switch belong to the knob.
    struct Look
    {
        float value;
        std::function<void(SoftKnobTestKnob&, SoftKnobStyle&)> apply;
    };
    const std::vector<Look> looks = {
        {0.0f, [](SoftKnobTestKnob&, SoftKnobStyle&) {}},
        {0.35f, [](SoftKnobTestKnob&, SoftKnobStyle& s) { s.ringThickness = s.hoverRingThickness = 0.2f; }},
        {0.7f,
         [](SoftKnobTestKnob&, SoftKnobStyle& s)
         {
             s.ringThickness = s.hoverRingThickness = 0.18f;
             s.ringRoundedCorners = true;
             // The marks reach 0.7 * 48 * 1.75, about 59 pixels, from the cell's centre. They
             // point down, only some 31 pixels sideways, and so stay out of the neighbouring
             // cells.
             s.radius = s.hoverRadius = 0.7f;
             s.maxAngleColour = juce::Colour(0xff6b7079u);
         }},
        {1.0f,
         [](SoftKnobTestKnob&, SoftKnobStyle& s)
         {
             s.ringThickness = s.hoverRingThickness = 0.2f;
             s.ringOutlineThickness = 0.04f;
             s.ringOutlineColour = juce::Colour(0xff111316u);
         }},
        {0.2f,
         [](SoftKnobTestKnob&, SoftKnobStyle& s)
         {
             s.bipolar = true;
             s.ringThickness = s.hoverRingThickness = 0.2f;
             s.ringRoundedCorners = true;
         }},
        {0.8f,
         [](SoftKnobTestKnob& k, SoftKnobStyle& s)
         {
             s.bipolar = true;
             s.ringThickness = s.hoverRingThickness = 0.2f;
             s.ringHoverColour = juce::Colour(0xffffb259u);
             s.ringDropShadow = {true, juce::Colour(0xa0000000u), 4.0f, 0, 2, false};
             s.spanGlow = 0.06f;
             // Shows the hover colour in a still picture without any pointer.
             k.dragging = true;
         }},
        {0.6f,
         [](SoftKnobTestKnob& k, SoftKnobStyle& s)
         {
             s.ringDiscrete = true;
             s.radius = s.hoverRadius = 0.85f;
             s.ringDiscreteValuesRadius = 9.0f;
             k.steps = 9;
         }},
        {0.5f,
         [](SoftKnobTestKnob& k, SoftKnobStyle& s)
         {
             s.ringThickness = s.hoverRingThickness = 0.2f;
             s.ringRoundedCorners = true;
             s.ringGradient.kind = Gradient::Kind::Angular;
             s.ringGradient.stops = {{0.0f, juce::Colour(0xff6a3cffu)}, {1.0f, juce::Colour(0xffff8800u)}};
             k.GetForeground().SetUseGradient(true);
         }},
    };
    // One row of eight cells, 768 x 96 pixels.
    juce::Image sheet(juce::Image::ARGB, size * static_cast<int>(looks.size()), size, true);
    juce::Graphics sheetGraphics(sheet);
    sheetGraphics.fillAll(panel);
    for (size_t i = 0; i < looks.size(); ++i)
    {
        SoftKnobTestKnob knob(mGenerator);
        knob.setSize(size, size);
        knob.GetForeground().SetColour(juce::Colour(0xffff8a1eu));
        knob.GetBackground().SetColour(juce::Colour(0xff3a3e45u));
        knob.value = looks[i].value;
        SoftKnobStyle style;
        looks[i].apply(knob, style);
        // The function filled a separate style, which has no effect on the knob until it is set
        // here.
        knob.SetStyle(style);
        // setOrigin adds to the current origin, so it is restored after each cell; otherwise the
        // third knob would land at 96 + 192 = 288 and not at 192.
        juce::Graphics::ScopedSaveState state(sheetGraphics);
        sheetGraphics.setOrigin(static_cast<int>(i) * size, 0);
        knob.DrawBackground(sheetGraphics);
    }
    // Every knob drew something over the panel.
    for (size_t i = 0; i < looks.size(); ++i)
    {
        // Catches an empty cell by its index before the whole sheet is compared. 100 of the cell's
        // 9216 pixels is a low bar that any visible ring clears.
        int drawn = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                drawn += sheet.getPixelAt(static_cast<int>(i) * size + x, y) != panel ? 1 : 0;
        EXPECT_GT(drawn, 100) << i;
    }

    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(sheet, "looks"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
