/*
 * Feeds small XML fragments to a soft knob and checks the style it ends up with, or the error text
 * it refuses them with. Most tests go through Read, which hands the fragment and the shared state
 * to SetSpecificAttributes, and then look at the result through Style. The knob and the shared
 * state live as long as one test, so a second Read in the same test starts from what the first one
 * left. The table-driven tests build a fresh knob for each row instead. The last test bypasses XML
 * and works through the attribute map's setters, getters, parsers and defaults.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnobTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;
using SoftKnobTesting::SoftKnobTestKnob;

// Transparent white marks a colour that was not given. It has zero alpha, yet differs from
// transparent black, so tests must compare the whole value.
const juce::Colour kSoftKnobAttributesUnset(0x00ffffffu);

// Members are built in the order they are declared and destroyed in reverse, and the knob depends
// on that order.
class SoftKnobAttributesTest : public ::testing::Test
{
protected:
    // Reads xml into the knob; the error text, empty when none.
    std::string Read(const std::string& xml)
    {
        // The fragment is a named local so that its node stays valid while the lambda runs;
        // ErrorOf has finished with it before Read returns.
        const Fragment fragment(xml);
        return ErrorOf([&] { mKnob.SetSpecificAttributes(fragment.Node(), mShared); });
    }
    const SoftKnobStyle& Style() const { return mKnob.GetStyle(); }

    // Declared first so that JUCE is running before the knob is built and shuts down after the
    // knob is gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    // Holds the constants and predefined styles that attribute values can refer to by name; a test
    // fills it before calling Read.
    DeclarativeUI::SShared mShared;
    // The knob's constructor takes this generator, so it must stay declared above mKnob.
    SliderTesting::GestureControllerGenerator mGenerator;
    SoftKnobTestKnob mKnob{mGenerator};
};

TEST_F(SoftKnobAttributesTest, ChecksRefuseImpossibleCombinations)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // Square brackets follow interval notation: [0;1[ accepts 0 but refuses 1, and ]0;1] does the
    // opposite. The last span row has both ends at 0.5, each legal alone, and is refused because
    // the minimum must be strictly smaller.
    const std::vector<Case> cases = {
        {"<k bipolar='1' reverse-ring-drawing='1'/>",
         "k: bipolar and reverse-ring-drawing can't be used at the same time."},
        {"<k background-value-span-min='1'/>", "k: value of background-value-span-min should be in [0;1["},
        {"<k background-value-span-min='-0.1'/>", "k: value of background-value-span-min should be in [0;1["},
        {"<k background-value-span-max='0'/>", "k: value of background-value-span-max should be in ]0;1]"},
        {"<k background-value-span-min='0.5' background-value-span-max='0.5'/>",
         "k: value of background-value-span-min should be strictly less than value of "
         "background-value-span-max"},
        {"<k ring-outline-3D='1' background-value-span-min='0.1'/>", "k: ring-outline-3D"},
        {"<k center-position='middle'/>", "k: unknown center-shadow-position : 'middle'"},
        {"<k center-shadow-position='top'/>", "k: unknown center-shadow-position : 'top'"},
        {"<k ring-drop-shadow-position='behind'/>", "k: unknown ring shadow position : 'behind'"},
        {"<k center-noise='true'/>", "center-noise-texture"},
    };
    for (const Case& c : cases)
    {
        // A refused reading leaves part of its values behind, so a shared knob would let one row
        // affect the next.
        SoftKnobTestKnob knob(mGenerator);
        const Fragment fragment(c.xml);
        const std::string error = ErrorOf([&] { knob.SetSpecificAttributes(fragment.Node(), mShared); });
        // Only a part of the message has to match, which lets a row give just the attribute name
        // where the full wording doesn't matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave: " << error;
    }
    // A check stops the reading; what came before it stays.
    EXPECT_FALSE(Read("<k angle='2' bipolar='1' reverse-ring-drawing='1' center-color='ff808080'/>").empty());
    // The angle stands before the conflicting pair and was stored; the colour is still unset
    // because the check threw before it was read.
    EXPECT_FLOAT_EQ(Style().angle, 2.0f);
    EXPECT_EQ(Style().centerColour, kSoftKnobAttributesUnset);
    // The same knob can be read again after a refusal, and ring-outline-3D passes once no span
    // minimum goes with it.
    EXPECT_EQ(Read("<k ring-outline-3D='1'/>"), "");
}

TEST_F(SoftKnobAttributesTest, RingAndCentreSizesCompleteEachOther)
{
    // The hover columns show what the hover sizes become, whether they are given or left to follow
    // the normal ones.
    struct Case
    {
        const char* xml;
        float ring;
        float centre;
        float hoverRing;
        float hoverCentre;
    };
    // A thickness of 0 asks for the size to be worked out from its partner, with a gap of 0.06
    // between disc and ring. A centre of 0.3 gives a ring of 1 - 0.3 - 0.06 = 0.64, and a ring of
    // 0.2 gives a centre of 0.74. The hover pair does the same by itself: a hover centre of 0.5
    // gives 0.44. Without the 0, a centre of 0.3 leaves the ring at its default 0.4.
    const std::vector<Case> cases = {
        {"<k/>", 0.4f, 0.54f, 0.4f, 0.54f},
        {"<k ring-thickness='0'/>", 0.4f, 0.54f, 0.4f, 0.54f},
        {"<k center-size='0.3'/>", 0.4f, 0.3f, 0.4f, 0.3f},
        {"<k center-size='0.3' ring-thickness='0'/>", 0.64f, 0.3f, 0.64f, 0.3f},
        {"<k ring-thickness='0.2' hover-ring-thickness='0' hover-center-size='0.5'/>", 0.2f, 0.74f, 0.44f,
         0.5f},
    };
    for (const Case& c : cases)
    {
        SoftKnobTestKnob knob(mGenerator);
        const Fragment fragment(c.xml);
        knob.SetSpecificAttributes(fragment.Node(), mShared);
        EXPECT_FLOAT_EQ(knob.GetStyle().ringThickness, c.ring) << c.xml;
        EXPECT_FLOAT_EQ(knob.GetStyle().centerSize, c.centre) << c.xml;
        EXPECT_FLOAT_EQ(knob.GetStyle().hoverRingThickness, c.hoverRing) << c.xml;
        EXPECT_FLOAT_EQ(knob.GetStyle().hoverCenterSize, c.hoverCentre) << c.xml;
    }
}

TEST_F(SoftKnobAttributesTest, AbsentAttributesFollowTheirPartners)
{
    ASSERT_EQ(Read("<k angle='2.0' radius='0.8' span-glow='0.1' center-color='ff808080'"
                   " center-value-color='ff0000ff' center-value-max-color='ffff0000' shadow-color='40000000'"
                   " center-outline-color='ff111111' center-outer-outline-gradient-start-color='ff222222'/>"),
              "");
    // None of the values checked from here on was named in the XML, except the maximum value
    // colour; each was copied from the attribute it falls back to.
    EXPECT_FLOAT_EQ(Style().leftAngle, 2.0f);
    EXPECT_FLOAT_EQ(Style().hoverRadius, 0.8f);
    EXPECT_FLOAT_EQ(Style().spanHoverGlow, 0.1f);
    EXPECT_EQ(Style().centerHoverColour, juce::Colour(0xff808080u));
    EXPECT_EQ(Style().centerValueMinColour, juce::Colour(0xff0000ffu));
    // This one was given, so it must not be overwritten by the centre value colour as the minimum
    // was.
    EXPECT_EQ(Style().centerValueMaxColour, juce::Colour(0xffff0000u));
    EXPECT_EQ(Style().shadowHoverColour, juce::Colour(0x40000000u));
    EXPECT_EQ(Style().centerOutline.hoverColour, juce::Colour(0xff111111u));
    EXPECT_EQ(Style().centerExtraOutline.startColour, juce::Colour(0xff222222u));
    EXPECT_TRUE(Style().HasCenterColours());

    // A hover colour given as the unset colour still takes the disc's.
    ASSERT_EQ(Read("<k center-color='ff808080' center-hover-color='00ffffff'/>"), "");
    // Giving the unset colour explicitly therefore counts the same as leaving the attribute out.
    EXPECT_EQ(Style().centerHoverColour, juce::Colour(0xff808080u));
}

TEST_F(SoftKnobAttributesTest, ReadingAgainKeepsOrResetsAsEachAttributeSays)
{
    // The XML below writes THICK where a number is expected, and the reader looks the name up
    // here.
    mShared.mNumericConstants["THICK"] = 0.25;
    const Fragment styles("<style ring-rounded-corners='1' ring-outline-color='ff123456' center-text='A'/>");
    mShared.mPredefinedStyles["Round"] = styles.Node();
    ASSERT_EQ(Read("<k predefined-style='Round' ring-thickness='THICK' center-text-size='12'"
                   " center-position='over-outlines' ring-inner-shadow-position='foreground'"
                   " ring-drop-shadow='1' ring-drop-shadow-radius='3'/>"),
              "");
    // The first three checks come from the predefined style, the others from the element's own
    // attributes, so both sources are applied in one reading.
    EXPECT_TRUE(Style().ringRoundedCorners);
    EXPECT_EQ(Style().ringOutlineColour, juce::Colour(0xff123456u));
    EXPECT_EQ(Style().centerText, "A");
    EXPECT_FLOAT_EQ(Style().ringThickness, 0.25f);
    EXPECT_EQ(Style().centerPosition, CenterShadowPosition::OverOutlines);
    EXPECT_EQ(Style().ringInnerShadowPosition, RingShadowPosition::Foreground);
    EXPECT_TRUE(Style().ringDropShadow.enabled);
    EXPECT_FLOAT_EQ(Style().ringDropShadow.radius, 3.0f);

    // An empty element names nothing, so whatever changes now is a reset made by the reading
    // itself.
    ASSERT_EQ(Read("<k/>"), "");
    // Kept: colours, sizes and thicknesses.
    EXPECT_EQ(Style().ringOutlineColour, juce::Colour(0xff123456u));
    EXPECT_FLOAT_EQ(Style().centerTextSize, 12.0f);
    EXPECT_FLOAT_EQ(Style().ringThickness, 0.25f);
    // Reset: the switches, texts and positions with a fixed default.
    EXPECT_FALSE(Style().ringRoundedCorners);
    EXPECT_EQ(Style().centerText, "");
    EXPECT_EQ(Style().centerPosition, CenterShadowPosition::OverOutlinesRing);
    EXPECT_EQ(Style().ringInnerShadowPosition, RingShadowPosition::All);
    EXPECT_FALSE(Style().ringDropShadow.enabled);
    // This text resets to a default that is not empty, unlike the centre text.
    EXPECT_EQ(Style().centerValueIconText, "\xee\xa4\x93");
}

TEST_F(SoftKnobAttributesTest, MapServesTheKnobAndItsSliderBase)
{
    const DeclarativeUI::AttributesMap& map = mKnob.GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "softknob");
    // Two knobs return the same map object, so the map belongs to the class and must hold nothing
    // about a single knob.
    EXPECT_EQ(&map, &SoftKnobTestKnob(mGenerator).GetAttributesMap());
    for (const char* name : {"reverse", "angle", "center-outer-outline-gradient-end-color",
                             "ring-gradient-type", "ring-drop-shadow-position", "center-value-icon-text"})
        EXPECT_NE(map.FindEntry(name), nullptr) << name;
    // Read from the view file only.
    for (const char* name : {"left-angle", "hover-radius", "center-noise", "hittest-radius"})
        EXPECT_EQ(map.FindEntry(name), nullptr) << name;

    // Setters take the knob as an argument and write straight into its style, without any XML
    // reading or its combination checks.
    map.GetEntry("center-color").setter(mKnob, juce::Colour(0xff00ff00u));
    EXPECT_EQ(Style().centerColour, juce::Colour(0xff00ff00u));
    // The map's name for the whole outline stands for its thickness alone.
    map.GetEntry("center-extra-outline").setter(mKnob, 0.05f);
    EXPECT_FLOAT_EQ(Style().centerExtraOutline.thickness, 0.05f);
    EXPECT_FLOAT_EQ(map.GetEntry("center-extra-outline").getter(mKnob).operator float(), 0.05f);

    const DeclarativeUI::AttributesMap::Entry& position = map.GetEntry("center-shadow-position");
    // The parser is called right below, so the test stops here if the entry has none.
    ASSERT_TRUE(position.parser);
    position.setter(mKnob, position.parser("over-outlines-ring", "knob"));
    EXPECT_EQ(Style().centerShadowPosition, CenterShadowPosition::OverOutlinesRing);
    EXPECT_NE(
        ErrorOf([&] { position.parser("nowhere", "knob"); }).find("knob: unknown center-shadow-position"),
        std::string::npos);
    // The angle is in radians: 2.670354 is 153 degrees.
    EXPECT_FLOAT_EQ(map.GetEntry("angle").defaultValue.operator float(), 2.670354f);
    EXPECT_EQ(map.GetEntry("shadow-hover-color").defaultValue.operator juce::Colour(),
              juce::Colour(0x90000000u));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
