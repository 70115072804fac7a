/*
 * Checks the alignment parser on its own, then whole placements in a small component tree. Place
 * runs the real sequence, from attributes through the reference to InitRefPosition, and returns
 * the error text, which is empty on success. Pixels turns the stored fractions back, so that
 * expected values can be written in the parent's coordinates. The position outlives a call of
 * Place, so tests that place more than once assign a new one in between.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ReferencePosition.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;

TEST(ReferencePositionTest, AlignmentTextsGiveTheirCodesOrTheSyntaxError)
{
    // The code is the vertical part plus eight times the horizontal one: "BOLI" is 3 + 16. "RIB?"
    // shows that a second letter other than O counts as inside, 24 + 4, and "TOLIxyz" that what
    // follows two pairs is ignored.
    const struct
    {
        const char* text;
        int32_t code;
    } codes[] = {{"TOLI", 17}, {"BOC", 3},   {"CRO", 32},  {"C", 0},
                 {"0", 128},   {"BOLI", 19}, {"RIB?", 28}, {"TOLIxyz", 17}};
    for (const auto& c : codes)
        EXPECT_EQ(ReferencePosition::ParseAlignment(c.text), c.code) << c.text;

    const struct
    {
        // The message quotes the whole text when its length is wrong, but just the failing pair
        // when a side letter is unknown, hence "X1" for "TOX1".
        const char* text;
        const char* quoted;
    } errors[] = {{"A1", "\"A1\""}, {"TOL", "\"TOL\""}, {"", "\"\""}, {"X", "\"X\""}, {"TOX1", "\"X1\""}};
    for (const auto& e : errors)
        EXPECT_NE(ErrorOf([&] { ReferencePosition::ParseAlignment(e.text); })
                      .find(std::string("bad alignment syntax for reference position: ") + e.quoted),
                  std::string::npos)
            << e.text;
}

// A 400x300 parent holding a 50x20 reference at (100,100) and a 60x30
// component placed against it.
class ReferencePlacementTest : public ::testing::Test
{
protected:
    ReferencePlacementTest()
    {
        parent.setBounds(0, 0, 400, 300);
        parent.addAndMakeVisible(reference);
        parent.addAndMakeVisible(component);
        reference.setBounds(100, 100, 50, 20);
        // Only the size matters for the placement; the component's own corner is not read.
        component.setBounds(0, 0, 60, 30);
    }

    // Reads the attributes of an element and resolves the reference.
    std::string Place(const std::string& attributes)
    {
        const Fragment xml("<popup " + attributes + "/>");
        return ErrorOf(
            [&]
            {
                // No style is passed, so values come from the element alone. The position keeps
                // numbers rather than attributes, so the fragment may go away afterwards.
                position.InitFromXML(xml.Node("popup"), nullptr, "popup", shared);
                position.references["ref"] = &reference;
                position.referenceName = "ref";
                // Has to come last: without a reference it would return quietly and leave x and y
                // unconverted.
                position.InitRefPosition(component);
            });
    }
    // The stored fractions back in the parent's pixels.
    juce::Point<float> Pixels() const
    {
        // Meaningful only after Place succeeded; before that, x and y are not fractions.
        return {position.x * static_cast<float>(parent.getWidth()),
                position.y * static_cast<float>(parent.getHeight())};
    }

    // Declared first, so that JUCE is started before the components are built and shut down after
    // they are destroyed.
    juce::ScopedJuceInitialiser_GUI juceInit;
    SShared shared;
    SmartComponent parent{"parent"};
    SmartComponent reference{"ref"};
    SmartComponent component{"popup"};
    ReferencePosition position;
};

TEST_F(ReferencePlacementTest, AlignmentsPlaceAgainstTheReferenceWithPadding)
{
    // Worked out from the fixture's sizes: "TOC" gives x = 100 + (50 - 60) / 2 = 95 and y = 100 -
    // 30 = 70; "LO" gives x = 100 - 60 = 40 and y = 100 + (20 - 30) / 2 = 95.
    const struct
    {
        const char* attributes;
        float x, y;
    } cases[] = {
        // Under the reference, right edges aligned; the padding lifts it and
        // moves it right.
        {R"(rf-alignment="BOLI")", 90.0f, 120.0f},
        {R"(rf-alignment="BOLI" rf-padding-alignment="4")", 94.0f, 116.0f},
        // Above, left of, right of, centred.
        {R"(rf-alignment="TOC")", 95.0f, 70.0f},
        {R"(rf-alignment="LO")", 40.0f, 95.0f},
        {R"(rf-alignment="CRO")", 150.0f, 95.0f},
        {R"(rf-alignment="C")", 95.0f, 95.0f},
        // No alignment: on top of the reference, left edges aligned.
        {R"(rf-alignment="0")", 100.0f, 70.0f},
        {"", 100.0f, 70.0f},
    };
    for (const auto& c : cases)
    {
        // Without a fresh object, the alignment of the previous case would carry over into the
        // last one, which has no attributes.
        position = ReferencePosition();
        ASSERT_EQ(Place(c.attributes), "") << c.attributes;
        // The division by the parent's size and the multiplication back may round, hence the
        // tolerance.
        EXPECT_NEAR(Pixels().x, c.x, 0.01f) << c.attributes;
        EXPECT_NEAR(Pixels().y, c.y, 0.01f) << c.attributes;
        EXPECT_FALSE(position.fixedPosition) << c.attributes;
    }
}

TEST_F(ReferencePlacementTest, AnAlignedPositionLeavingTheParentIsClampedToItsEdge)
{
    // Below and to the right of this reference would be (400,300); the clamp brings that back to
    // 400 - 60 = 340 and 300 - 30 = 270.
    reference.setBounds(370, 280, 30, 20);
    ASSERT_EQ(Place(R"(rf-alignment="BORO")"), "");
    EXPECT_NEAR(Pixels().x, 340.0f, 0.01f);
    EXPECT_NEAR(Pixels().y, 270.0f, 0.01f);
    // Above and to the left would be x = -20 - 60 = -80 and y = -40 - 30 = -70, and both become 0.
    reference.setBounds(-20, -40, 10, 10);
    position = ReferencePosition();
    ASSERT_EQ(Place(R"(rf-alignment="TOLO")"), "");
    EXPECT_EQ(Pixels(), juce::Point<float>(0.0f, 0.0f));
}

TEST_F(ReferencePlacementTest, GivenPositionsAreFixedPixelsAndMustFit)
{
    // An alignment of "0" is accepted together with coordinates, and the expression in rf-y is
    // evaluated to 20.
    ASSERT_EQ(Place(R"(rf-alignment="0" rf-x="12" rf-y="2*10")"), "");
    EXPECT_TRUE(position.fixedPosition);
    EXPECT_NEAR(Pixels().x, 12.0f, 0.01f);
    EXPECT_NEAR(Pixels().y, 20.0f, 0.01f);

    // The first case fails while the attributes are read, the others in InitRefPosition. With rf-y
    // alone, x is still -1 and is refused first. The too large and too high cases come to 350 + 60
    // = 410 over 400 and 280 + 30 = 310 over 300.
    const struct
    {
        const char* attributes;
        const char* error;
    } failures[] = {
        {R"(rf-alignment="TO" rf-x="3")", "popup : rf-alignment is not compatible with rf-{x|y}[-rel]"},
        {R"(rf-y="5")", "Component not well positionned - x:-1.000000"},
        {R"(rf-x="350" rf-y="0")", "Component too large - x:350.000000 w:60 pw:400 for component ref"},
        {R"(rf-x="0" rf-y="-2")", "Component not well positionned - y:-2.000000"},
        {R"(rf-x="0" rf-y="280")", "Component too high - y:280.000000 h:30 ph:300 for component ref"},
    };
    for (const auto& f : failures)
    {
        position = ReferencePosition();
        EXPECT_NE(Place(f.attributes).find(f.error), std::string::npos) << f.attributes;
    }
}

TEST_F(ReferencePlacementTest, AParentWithoutSizeIsRefusedRatherThanDividedBy)
{
    parent.setBounds(0, 0, 0, 300);
    // The widths are zero too, so that the component still fits: x is 0 and y is 100 + 20 = 120,
    // which leaves room for a height of 30. The checks of the fit pass, and the one for an empty
    // parent is reached.
    component.setBounds(0, 0, 0, 30);
    reference.setBounds(0, 100, 0, 20);
    EXPECT_NE(Place(R"(rf-alignment="BO")").find("parent without size"), std::string::npos);
    // Dividing 0 by a width of 0 would have stored a NaN.
    EXPECT_FALSE(std::isnan(position.x));
}

TEST_F(ReferencePlacementTest, OldAttributeNamesAreReadWithOneWarningEach)
{
    Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    ASSERT_EQ(Place(R"(custom-comp-placement="BOLI" padding-around-comp="4" change-comp-pos="false")"), "");
    EXPECT_NEAR(Pixels().x, 94.0f, 0.01f);
    EXPECT_NEAR(Pixels().y, 116.0f, 0.01f);
    EXPECT_FALSE(position.changeComponentPosition);
    std::string lines;
    for (const std::string& line : log.Lines())
        lines += line + "\n";
    // Compared as parts of the joined lines, so the order of the warnings does not matter.
    for (const char* expected :
         {"Old xml parameter used for component popup: replace custom-comp-placement by rf-alignment",
          "Old xml parameter used for component popup: replace padding-around-comp by rf-padding-alignment",
          "Old xml parameter used for component popup: replace change-comp-pos by rf-change-comp-pos"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;

    // The new name wins, silently.
    log.Clear();
    position = ReferencePosition();
    // The rf-y is needed although the test is about x: with x alone, y would stay -1 and the
    // placement would be refused.
    ASSERT_EQ(Place(R"(rf-x="7" custom-comp-x="9" rf-y="0")"), "");
    EXPECT_NEAR(Pixels().x, 7.0f, 0.01f);
    EXPECT_TRUE(log.Lines().empty());

    // The relative forms are a padding around a centred placement.
    position = ReferencePosition();
    // The relative form selects the centred code 0, not the default 128, and 2.5 is rounded to 3.
    ASSERT_EQ(Place(R"(custom-comp-x-rel="2.5")"), "");
    EXPECT_EQ(position.alignment, 0);
    EXPECT_EQ(position.paddingX, 3);
    EXPECT_NE(log.Lines().back().find("replace custom-comp-x-rel by alignment and padding."),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
