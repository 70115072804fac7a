/*
 * Checks the loop pin's three parts: reading attributes with a style behind them, reporting a drag
 * to the owner, and painting the region. The drag test compares the whole list of owner calls, so
 * order and numbers count as well as content. The painting test draws into a cleared image and
 * probes single pixels.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/LooperPin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/EnvelopeWidgetsTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::Fragment;
using EnvelopeTesting::MouseAt;

// Writes each owner call as a line of text in one list, so a single comparison covers the order,
// the pin kind and the coordinates.
class RecordingPinOwner : public LooperPin::Owner
{
public:
    void OnPinPressed(int32_t kind) override { calls.push_back("press " + std::to_string(kind)); }
    void OnPinReleased(int32_t kind) override { calls.push_back("release " + std::to_string(kind)); }
    void OnPinDragged(int32_t kind, juce::Point<int> topLeft) override
    {
        calls.push_back("drag " + std::to_string(kind) + " " + std::to_string(topLeft.x) + "," +
                        std::to_string(topLeft.y));
    }
    std::vector<std::string> calls;
};

TEST(LooperPinTest, ReadsItsAttributesFromTheElementOrItsStyle)
{
    DeclarativeUI::SShared shared;
    const Fragment style("<s pin-size=\"0.1\" loop-color=\"80ff0000\"/>");
    shared.mPredefinedStyles["pins"] = style.Node();
    LooperPinAttributes attributes;
    const Fragment bare("<e/>");
    attributes.ReadPinAttributes(bare.Node(), shared);
    EXPECT_FLOAT_EQ(attributes.pinSize, 0.07f);
    EXPECT_EQ(attributes.pinColour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(attributes.loopColour.getARGB(), 0xFFFF0000u);
    EXPECT_FALSE(attributes.supportEmptyLoop);
    EXPECT_FLOAT_EQ(attributes.pinLineSize, 1.77f);
    const Fragment styled("<e predefined-style=\"pins\" loop-on-last-point=\"true\" pin-line-size=\"2\"/>");
    // The same struct is read a second time: pin-size and loop-color now come from the style, the
    // other two from the element itself. The leading 80 of the colour is its alpha.
    attributes.ReadPinAttributes(styled.Node(), shared);
    EXPECT_FLOAT_EQ(attributes.pinSize, 0.1f);
    EXPECT_EQ(attributes.loopColour.getARGB(), 0x80FF0000u);
    EXPECT_TRUE(attributes.loopOnLastPoint);
    EXPECT_FLOAT_EQ(attributes.pinLineSize, 2.0f);
}

TEST(LooperPinTest, ADragReportsThePressedPlaceMovedByTheMouse)
{
    // JUCE components need its GUI set up first; being declared first, this also outlives the pin.
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingPinOwner owner;
    LooperPin pin("envEndPin", LooperPin::kEnd, &owner);
    pin.setBounds(100, 0, 14, 14);
    pin.mouseDown(MouseAt(pin, 7, 7, {}, {7, 7}));
    // The owner moves the pin; the report still starts from the press.
    pin.setTopLeftPosition(150, 0);
    pin.mouseDrag(MouseAt(pin, -12.6f, 9.4f, {}, {7, 7}));
    pin.mouseUp(MouseAt(pin, -12.6f, 9.4f, {}, {7, 7}));
    // The offset is (-12.6 - 7, 9.4 - 7) = (-19.6, 2.4), rounded to (-20, 2). Added to the pressed
    // place (100, 0) it gives 80,2; from the moved place it would have been 130,2.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"press 1", "drag 1 80,2", "release 1"}));
}

TEST(LooperPinTest, TheLoopRegionLiesBetweenThePinsAndNeverTurnsBack)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LooperPinAttributes attributes;
    attributes.loopColour = juce::Colour(0xFFFF0000u);
    attributes.pinColour = juce::Colour(0xFF00FF00u);
    LooperPin start("s", LooperPin::kStart, nullptr);
    LooperPin end("e", LooperPin::kEnd, nullptr);
    start.setBounds(40, 0, 10, 10);
    end.setBounds(120, 0, 10, 10);
    juce::Image image(juce::Image::ARGB, 200, 60, true);
    {
        // The inner scope ends the Graphics before the pixels are read.
        juce::Graphics g(image);
        DrawLoopRegion(attributes, start, end, g, 60, 0);
    }
    // The band runs from the start pin to the end pin's right edge.
    EXPECT_EQ(image.getPixelAt(80, 40), juce::Colour(0xFFFF0000u));
    // The end pin covers 120 to 130, and y = 40 is below its triangle, so this pixel shows the
    // band alone.
    EXPECT_EQ(image.getPixelAt(125, 40), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(image.getPixelAt(135, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(30, 40).getAlpha(), 0);
    // Triangles at both ends, pointing inwards.
    EXPECT_EQ(image.getPixelAt(42, 5).getGreen(), 0xFF);
    EXPECT_EQ(image.getPixelAt(127, 5).getGreen(), 0xFF);

    // An end pin left of the start collapses the region onto the start.
    end.setTopLeftPosition(10, 0);
    juce::Image collapsed(juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g(collapsed);
        DrawLoopRegion(attributes, start, end, g, 60, 0);
    }
    // Red at 45 would mean that the band still had a width to the right of the start.
    EXPECT_EQ(collapsed.getPixelAt(45, 40).getRed(), 0);
    // The end pin's own place stays empty, because its triangle is drawn back from the collapsed
    // edge at 40, over 30 to 40.
    EXPECT_EQ(collapsed.getPixelAt(15, 5).getAlpha(), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
