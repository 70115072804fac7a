/*
 * Checks how slider settings are read from XML: defaults, the precedence of element over style,
 * enumerations, error texts and modifier lists. Most cases parse a small fragment into a fresh
 * record and compare its fields. The last test goes through a real slider and its attributes map,
 * to show that settings can also be changed by name after construction.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderAttribute.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;
using DragReleasePos = ISliderAttribute::DragReleasePos;
using SnapToPrecision = ISliderAttribute::SnapToPrecision;

// The record is returned by value because the parsed fragment is destroyed on return. The call
// goes through ISlider to exercise the name the slider inherits.
ISliderAttribute ReadSliderAttributeFixture(const std::string& xml, DeclarativeUI::SShared& shared)
{
    const Fragment fragment(xml);
    ISliderAttribute attributes;
    ISlider::GetSliderAttribute(fragment.Node(), shared, attributes);
    return attributes;
}

TEST(ISliderAttributeTest, EmptyElementGivesTheDefaults)
{
    DeclarativeUI::SShared shared;
    const ISliderAttribute a = ReadSliderAttributeFixture("<softknob/>", shared);
    EXPECT_EQ(a.mDirection, ISliderAttribute::DragDirection::Vertical);
    EXPECT_FLOAT_EQ(a.mSensitivity, 0.004f);
    // This value is computed from the default sensitivity, 0.004 * 0.0625, and must agree with the
    // record's own initialiser.
    EXPECT_FLOAT_EQ(a.mFineSensitivity, 0.00025f);
    EXPECT_TRUE(a.mFineTune);
    EXPECT_TRUE(a.mUnboundedDrag);
    EXPECT_FALSE(a.mUseWheel);
    EXPECT_EQ(a.mDragReleasePos, DragReleasePos::Click);
    EXPECT_EQ(a.mSnapToPrecision, SnapToPrecision::All);
    EXPECT_TRUE(a.mSliderTooltip);
    EXPECT_EQ(a.mAutomaticResetMs, -1);
    EXPECT_FALSE(a.mCustomMapping);
    EXPECT_FALSE(a.mPrecisionsGiven);
    EXPECT_FALSE(a.mCustomResetValue.has_value());
}

TEST(ISliderAttributeTest, AttributesAreReadFromNodeAndStyle)
{
    DeclarativeUI::SShared shared;
    // Keep this fragment alive for the whole test: the shared styles refer to its node, and later
    // reads look it up again.
    const Fragment styles("<style horizontal='1' sensitivity='0.5'/>");
    shared.mPredefinedStyles["wide"] = styles.Node();

    ISliderAttribute a =
        ReadSliderAttributeFixture("<k predefined-style='wide' sensitivity='0.01'/>", shared);
    EXPECT_EQ(a.mDirection, ISliderAttribute::DragDirection::Horizontal);
    EXPECT_FLOAT_EQ(a.mSensitivity, 0.01f);
    // The fine default follows the sensitivity that won, 0.01 / 16, and not the style's 0.5, which
    // would give 0.03125.
    EXPECT_FLOAT_EQ(a.mFineSensitivity, 0.000625f);
    // An explicit 0 on the element counts as given and overrides the style's 1.
    EXPECT_EQ(ReadSliderAttributeFixture("<k predefined-style='wide' horizontal='0'/>", shared).mDirection,
              ISliderAttribute::DragDirection::Vertical);

    a = ReadSliderAttributeFixture(
        "<k mapping-min='-10' mapping-max='10' mapping-precision='1' drag-release-pos='clip-to-bounds'"
        " custom-reset-value='0.25' automatic-reset-ms='100' use-wheel='true' discrete-value-offset='1'/>",
        shared);
    EXPECT_TRUE(a.mCustomMapping);
    // No mapping kind is given, so the range is linear: -10 + 0.75 * 20 = 5.
    EXPECT_FLOAT_EQ(a.mMapping.ToPlain(0.75f), 5.0f);
    // The requested precision of 1 goes to the record's own field and leaves the mapping at -1.
    EXPECT_EQ(a.mMapping.precision, -1);
    EXPECT_TRUE(a.mPrecisionsGiven);
    EXPECT_EQ(a.mMappingPrecision, 1);
    // Only the normal precision was written, yet the given flag above is true, since either
    // attribute sets it.
    EXPECT_EQ(a.mMappingPrecisionFineTune, -1);
    EXPECT_EQ(a.mDragReleasePos, DragReleasePos::ClipToBounds);
    EXPECT_FLOAT_EQ(a.mCustomResetValue.value_or(-1.0f), 0.25f);
    EXPECT_EQ(a.mAutomaticResetMs, 100);
    EXPECT_TRUE(a.mUseWheel);
    EXPECT_EQ(a.mDiscreteValueOffset, 1);
    // An absurd precision is held to what a value text can show.
    EXPECT_EQ(ReadSliderAttributeFixture("<k mapping-precision='2147483647'/>", shared).mMappingPrecision, 9);
}

TEST(ISliderAttributeTest, EnumerationsAndExpressions)
{
    struct Case
    {
        const char* xml;
        SnapToPrecision snap;
        bool hover;
    };
    // The rows cover both spellings of All and None, and for the hover flag an absent attribute,
    // an expression and an empty text.
    const Case cases[] = {
        {"<k/>", SnapToPrecision::All, false},
        {"<k snap-to-precision='0' hover-animation='0'/>", SnapToPrecision::None, false},
        {"<k snap-to-precision='1' hover-animation='1'/>", SnapToPrecision::All, true},
        {"<k snap-to-precision='none' hover-animation='3-2'/>", SnapToPrecision::None, true},
        {"<k snap-to-precision='main' hover-animation=''/>", SnapToPrecision::Main, false},
        {"<k snap-to-precision='features'/>", SnapToPrecision::Features, false},
    };
    DeclarativeUI::SShared shared;
    for (const Case& c : cases)
    {
        const ISliderAttribute a = ReadSliderAttributeFixture(c.xml, shared);
        EXPECT_EQ(a.mSnapToPrecision, c.snap) << c.xml;
        EXPECT_EQ(a.mHoverAnimation, c.hover) << c.xml;
    }
}

TEST(ISliderAttributeTest, BadValuesThrowClearErrors)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // The expected texts are fragments of the messages. The sensitivity row multiplies two values
    // of 1e20: the product 1e40 fits a double but exceeds the largest float, about 3.4e38, so it
    // reaches the limit check.
    const Case cases[] = {
        {"<knob snap-to-precision='All'/>", "Unknown value for snap-to-precision: All"},
        {"<knob drag-release-pos='Middle'/>", "knob: unknown drag-release-pos : 'Middle'"},
        {"<knob mapping='linear' mapping-min='0'/>", "Attribute (mapping-max) required not defined"},
        {"<knob mapping='NoSuchCurve' mapping-min='0' mapping-max='1'/>", "Potard Mapping not found"},
        {"<knob sensitivity='100000000000000000000*100000000000000000000'/>",
         "attribute sensitivity too big: "},
        {"<knob reverse='maybe'/>", "reverse"},
    };
    DeclarativeUI::SShared shared;
    for (const Case& c : cases)
    {
        // A read that does not throw fails here as well, as long as the helper's text then lacks
        // the expected fragment.
        const std::string error = ErrorOf([&] { ReadSliderAttributeFixture(c.xml, shared); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave: " << error;
    }
}

TEST(ISliderAttributeTest, MouseModifierLists)
{
    // The toolkit's bits are 2 for ctrl and 32 for right.
    EXPECT_EQ(ISlider::ParseMouseModifiers("ctrl+right"), 34);
    EXPECT_EQ(ISlider::ParseMouseModifiers(""), 0);
    // The shift bit is dropped by "any", and left, which comes after it, adds 16.
    EXPECT_EQ(ISlider::ParseMouseModifiers("shift+any+left"), 16);
    EXPECT_EQ(ISlider::ParseMouseModifiers("shift+alt+middle"), 1 + 4 + 64);
    // The command key is the toolkit's: ctrl on this platform.
    EXPECT_EQ(ISlider::ParseMouseModifiers("cmd"), juce::ModifierKeys::commandModifier);
    EXPECT_NE(
        ErrorOf([] { ISlider::ParseMouseModifiers("ctrl+super"); }).find("unknown mouse modifier 'super'"),
        std::string::npos);
}

TEST(ISliderAttributeTest, SliderMapServesTheRecordByName)
{
    // The toolkit must be initialised before the slider, a GUI component, is built. Being declared
    // first, this object is also destroyed last.
    juce::ScopedJuceInitialiser_GUI juce;
    SliderTesting::GestureControllerGenerator generator;
    // Parameter 2 has to exist before the slider is constructed, because binding an unknown
    // parameter throws.
    generator.params[2] = {"Cutoff", {}, 0.5f, 0.5f, 0, {}};
    ISlider slider("knob", ISliderAttribute(), &generator, {2});
    const DeclarativeUI::AttributesMap& map = slider.GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "slider");
    // Not every XML setting can be reached by name: the sensitivity has no entry in the map.
    EXPECT_EQ(map.FindEntry("sensitivity"), nullptr);

    // The setter takes a typed value directly, while the text below first passes through the
    // entry's parser.
    map.GetEntry("wheel-nb-items-offset").setter(slider, DeclarativeUI::AttributeValue(3));
    EXPECT_EQ(slider.GetSliderAttributes().mWheelNbItemsOffset, 3);
    const DeclarativeUI::AttributesMap::Entry& release = map.GetEntry("drag-release-pos");
    release.setter(slider, release.parser("middle", "knob"));
    EXPECT_EQ(slider.GetSliderAttributes().mDragReleasePos, DragReleasePos::Middle);
    // The getter yields the enumerator, and Middle is 1.
    EXPECT_EQ(static_cast<int>(map.GetEntry("drag-release-pos").getter(slider)), 1);
    // The parser applies the same case-sensitive matching as the XML reader and throws before any
    // setter runs, so the slider keeps Middle.
    EXPECT_NE(
        ErrorOf([&] { release.parser("Value", "knob"); }).find("knob: unknown drag-release-pos : 'Value'"),
        std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
