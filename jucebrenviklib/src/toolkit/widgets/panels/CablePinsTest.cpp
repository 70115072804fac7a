/*
 * Checks the sockets that patch cables plug into: what they read from XML, how they count cables,
 * how they take a highlight colour and what they paint. Attribute and painting tests build pins
 * from XML text through the fixture, where an empty result from Build means success, and then
 * fetch them by title. Counting and colour tests construct pins directly, with no generator, since
 * they need only the pin's own state. Painting is judged on snapshots, by single pixels first and
 * by an approved picture last.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/CablePins.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class CablePinsTest : public ButtonTesting::ButtonFixture
{
protected:
    // Draws the pin alone at scale 1, so a pixel position in the image is the same position in the
    // pin's own coordinates.
    static juce::Image Snapshot(juce::Component& pin)
    {
        return pin.createComponentSnapshot(pin.getLocalBounds(), true, 1.0f);
    }

    // Goes through the slot table rather than a setter, so the registered name and signature are
    // tested as well as the parsing. A failed ASSERT leaves only this helper; the calling test
    // runs on.
    static void CallHighlightSlot(DeclarativeUI::SmartComponent& pin, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(pin.GetSlot("SetHighlightColor", info));
        // The type tag is checked before the cast because any_cast throws when the stored function
        // has another signature.
        ASSERT_EQ(info.type, e_void_string);
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }
};

TEST_F(CablePinsTest, PinsReadTheirAttributesWithDefaults)
{
    // Each pair of elements sets one with only the needed attributes against one with the optional
    // ones, so defaults and parsed values are both seen. "Nowhere" names no parameter and must
    // still build.
    ASSERT_EQ(Build(R"(<cableinput title="in plain" x="0" y="0" w="20" h="20" param="Mode"/>
                       <cableinput title="in set" x="0" y="0" w="20" h="20" param="Mode"
                                   none-index="3" bypass-index="1"/>
                       <cableinput title="in unknown" x="0" y="0" w="20" h="20" param="Nowhere"/>
                       <cableoutput title="out plain" x="0" y="0" w="20" h="20" out-target="Osc 1"/>
                       <cableoutput title="out coloured" x="0" y="0" w="20" h="20" out-target="Osc 2"
                                    cable-color="ff2040c0"/>
                       <stackable_cableoutput title="stack plain" x="0" y="0" w="20" h="20" out-target="A"/>
                       <stackable_cableoutput title="stack three" x="0" y="0" w="20" h="20" out-target="B"
                                              stack-max="1 + 2" highlight-color="ff0000ff"/>
                       <stackable_cableinput title="stack in" x="0" y="0" w="20" h="20" bypass-index="2">
                         <multiple_params param="Mode"/><multiple_params param="Five"/>
                       </stackable_cableinput>)"),
              "");
    auto* plain = Find<CableInput>("in plain");
    auto* set = Find<CableInput>("in set");
    auto* unknown = Find<CableInput>("in unknown");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(unknown, nullptr);
    // The fixture's "Mode" parameter has id 5, and "Five" has id 7 in the stackable input below.
    EXPECT_EQ(plain->GetParamId(), 5);
    EXPECT_EQ(plain->GetNoneIndex(), -1);
    EXPECT_EQ(plain->GetBypassIndex(), -1);
    EXPECT_EQ(set->GetNoneIndex(), 3);
    EXPECT_EQ(set->GetBypassIndex(), 1);
    EXPECT_EQ(unknown->GetParamId(), -1);

    auto* outPlain = Find<CableOutput>("out plain");
    auto* outColoured = Find<CableOutput>("out coloured");
    ASSERT_NE(outPlain, nullptr);
    ASSERT_NE(outColoured, nullptr);
    EXPECT_EQ(outPlain->GetOutTarget(), "Osc 1");
    EXPECT_EQ(outPlain->GetCableColour(), juce::Colour(0x00000000u));
    EXPECT_EQ(outColoured->GetCableColour(), juce::Colour(0xff2040c0u));

    auto* stackPlain = Find<StackableCableOutput>("stack plain");
    auto* stackThree = Find<StackableCableOutput>("stack three");
    ASSERT_NE(stackPlain, nullptr);
    ASSERT_NE(stackThree, nullptr);
    EXPECT_EQ(stackPlain->GetStackMax(), 1);
    // Hue 0.36 at full saturation is full green with 0.16 of blue: 0.36 x 6 = 2.16, and 0.16 x 255
    // rounds to 41, or 0x29. Alpha 153 is 0x99.
    EXPECT_EQ(stackPlain->GetHighlightColour(), juce::Colour(0x9900ff29u));
    // The attribute is evaluated as an expression, so "1 + 2" gives 3.
    EXPECT_EQ(stackThree->GetStackMax(), 3);
    EXPECT_EQ(stackThree->GetHighlightColour(), juce::Colour(0xff0000ffu));

    auto* stackIn = Find<StackableCableInput>("stack in");
    ASSERT_NE(stackIn, nullptr);
    // The first list entry becomes the ordinary parameter id and the second the extra one, so the
    // order of the multiple_params elements matters.
    EXPECT_EQ(stackIn->GetParamId(), 5);
    EXPECT_EQ(stackIn->GetSecondParamId(), 7u);
    EXPECT_EQ(stackIn->GetBypassIndex(), 2);
    EXPECT_EQ(stackIn->GetHighlightColour(), juce::Colour(0x99ff0000u));
}

TEST_F(CablePinsTest, ElementsWithoutWhatTheyNeedFailTheBuild)
{
    // Each element is paired with a piece of text its error must contain. The stack-max value is
    // above the int32 maximum of 2147483647, and the last case shows that a single "param" does
    // not satisfy an input that needs two.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<cableoutput title="o" x="0" y="0" w="20" h="20"/>)", "out-target"},
        {R"(<stackable_cableoutput title="o" x="0" y="0" w="20" h="20"/>)", "out-target"},
        {R"(<stackable_cableoutput title="o" x="0" y="0" w="20" h="20" out-target="A" stack-max="99999999999"/>)",
         "stack-max"},
        {R"(<stackable_cableinput title="i" x="0" y="0" w="20" h="20" param="Mode"/>)", "two parameters"},
    };
    for (const auto& [xml, message] : cases)
    {
        const std::string error = Build(xml);
        EXPECT_NE(error.find(message), std::string::npos) << xml << " -> " << error;
    }
}

TEST_F(CablePinsTest, StacksCountTheirCables)
{
    StackableCableOutput output("out", "A", 1);
    EXPECT_TRUE(output.CanAddCable());
    // AddCable returns the position the cable takes, counted from zero, so the first cable gets 0
    // while the count becomes 1.
    EXPECT_EQ(output.AddCable(), 0);
    EXPECT_FALSE(output.CanAddCable());
    EXPECT_EQ(output.GetNbCables(), 1);
    output.RemoveCable();
    EXPECT_TRUE(output.CanAddCable());
    EXPECT_EQ(output.GetNbCables(), 0);

    StackableCableOutput three("three", "B", 3);
    EXPECT_EQ(three.AddCable(), 0);
    EXPECT_EQ(three.AddCable(), 1);
    // Two of three places are taken here, so there is still room; the third cable gets position 2
    // and fills the stack.
    EXPECT_TRUE(three.CanAddCable());
    EXPECT_EQ(three.AddCable(), 2);
    EXPECT_FALSE(three.CanAddCable());

    StackableCableInput input("in", nullptr, 5, 7);
    EXPECT_EQ(input.GetNbCables(), 0);
    EXPECT_TRUE(input.CanAddCable());
    EXPECT_EQ(input.AddCable(), 0);
    EXPECT_EQ(input.GetNbCables(), 1);
    EXPECT_FALSE(input.CanAddCable());
    input.RemoveCable();
    EXPECT_EQ(input.GetNbCables(), 0);
}

TEST_F(CablePinsTest, HighlightSlotParsesHexadecimalArgb)
{
    // Digits beyond 32 bits are cut from the top: 1ff00ff00 keeps ff00ff00. Short text fills from
    // the bottom, so 80 is blue 0x80 with alpha 0. Text without a number, or with one too large
    // for 64 bits, gives transparent white.
    const std::pair<const char*, juce::uint32> cases[] = {
        {"ff00ff00", 0xff00ff00u}, {"0xff00ff00", 0xff00ff00u}, {"  0Xff00ff00", 0xff00ff00u},
        {"80", 0x00000080u},       {"ff00ff00zz", 0xff00ff00u}, {"1ff00ff00", 0xff00ff00u},
        {"zz", 0x00ffffffu},       {"", 0x00ffffffu},           {"1ffffffffffffffff", 0x00ffffffu},
    };
    // The same two pins serve all cases, so each call must replace the colour left by the case
    // before it.
    StackableCableInput input("in", nullptr, 5, 7);
    StackableCableOutput output("out", "A", 1);
    for (const auto& [text, argb] : cases)
    {
        CallHighlightSlot(input, text);
        CallHighlightSlot(output, text);
        EXPECT_EQ(input.GetHighlightColour().getARGB(), argb) << text;
        EXPECT_EQ(output.GetHighlightColour().getARGB(), argb) << text;
    }
}

TEST_F(CablePinsTest, StackablePinsPaintOnlyTheirRing)
{
    ASSERT_EQ(Build(R"(<stackable_cableoutput title="ring" x="0" y="0" w="60" h="60" out-target="A"
                                              bg-color="ff404040" highlight-color="ff00ff00"/>)"),
              "");
    auto* pin = Find<StackableCableOutput>("ring");
    ASSERT_NE(pin, nullptr);

    // Not highlighted: not even the declared fill.
    const juce::Image hidden = Snapshot(*pin);
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 60; x += 3)
            ASSERT_EQ(hidden.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;

    // A circle of diameter 40 round (30, 30), 4.8 thick, nothing inside or out.
    pin->SetRingHighlighted(true);
    // The band runs from radius 17.6 to 22.4. Row 10 lies about 19.5 from the centre and is fully
    // covered, while row 5 lies about 24.5 away and stays clear.
    const juce::Image ring = Snapshot(*pin);
    EXPECT_EQ(ring.getPixelAt(30, 10), juce::Colour(0xff00ff00u));
    EXPECT_EQ(ring.getPixelAt(50, 30), juce::Colour(0xff00ff00u));
    EXPECT_EQ(ring.getPixelAt(30, 30).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(2, 2).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(30, 5).getAlpha(), 0);

    // Hovered: brighter and thicker (7.2).
    pin->SetRingHovered(true);
    const juce::Image hovered = Snapshot(*pin);
    // Hovering moves the ring colour 40% of the way to white.
    EXPECT_EQ(hovered.getPixelAt(30, 10),
              juce::Colour(0xff00ff00u).interpolatedWith(juce::Colours::white, 0.4f));
    // Half of 7.2 puts the outer edge at radius 23.6, or y = 6.4, so row 6 is partly covered. The
    // plain ring ends at y = 7.6 and leaves that row empty, which tells the two widths apart.
    EXPECT_GT(hovered.getPixelAt(30, 6).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(30, 6).getAlpha(), 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(hovered, "HoveredRing"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
