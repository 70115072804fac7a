/*
 * Checks the rules of the constant tables: which names are refused, what tolerate changes, how
 * overrides see each other and how booleans read numeric constants. Error texts are compared by
 * prefix, with rfind at position 0, because the exception adds more text after the message.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::XMLUtils
{
namespace
{

using Context = JuceBrenvikLib::ConstantsContext;
using JuceBrenvikLib::XmlFixtures::ErrorOf;

TEST(XMLConstantsTest, PlainModeRefusesOverlappingNamesWhateverTolerateSays)
{
    Context plain;
    AddStringConstant(plain, "WIDTH", "1", false);
    // WIDTH2 contains the existing WIDTH, and tolerate makes no difference to that.
    for (const bool tolerate : {false, true})
        EXPECT_EQ(
            ErrorOf([&] { AddStringConstant(plain, "WIDTH2", "2", tolerate); })
                .rfind("Conflict in constant names (one is a substring of the other): WIDTH2 vs WIDTH (", 0),
            0u);
    // The overlap counts in the other direction too: ID lies inside WIDTH.
    EXPECT_EQ(ErrorOf([&] { AddStringConstant(plain, "ID", "2", true); })
                  .rfind("Conflict in constant names (one is a substring of the other): ID vs WIDTH (", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] { AddStringConstant(plain, "WIDTH", "3", false); })
                  .rfind("String constant WIDTH already exists !(", 0),
              0u);
    // The same name with tolerate passes without an error, yet the offered "3" is dropped.
    AddStringConstant(plain, "WIDTH", "3", true);
    EXPECT_EQ(plain.mStringConstants.at("WIDTH"), "1");

    // Syntax version 2 switches to bracket references, where the overlap check doesn't apply.
    Context bracket;
    bracket.SetSyntaxVersion(2);
    AddStringConstant(bracket, "WIDTH", "1", false);
    AddStringConstant(bracket, "WIDTH2", "2", false);
    EXPECT_EQ(bracket.mStringConstants.size(), 2u);
}

TEST(XMLConstantsTest, ColourAndNumericConstantsAreWrittenOnce)
{
    Context shared;
    AddDoubleConstant(shared, "W", false, 1.0);
    // The second add is tolerated but writes nothing, so W stays at 1.0.
    AddDoubleConstant(shared, "W", true, 2.0);
    EXPECT_EQ(shared.mNumericConstants.at("W"), 1.0);
    EXPECT_EQ(ErrorOf([&] { AddDoubleConstant(shared, "W", false, 2.0); })
                  .rfind("Double constant W already exists !", 0),
              0u);
    AddColourConstant(shared, "C", juce::Colours::red, false);
    AddColourConstant(shared, "C", juce::Colours::blue, true);
    EXPECT_EQ(shared.mColourConstants.at("C"), juce::Colours::red);
    EXPECT_EQ(ErrorOf([&] { AddColourConstant(shared, "C", juce::Colours::blue, false); })
                  .rfind("Color constant C already exists !", 0),
              0u);
}

TEST(XMLConstantsTest, OverridesSubstituteAgainstTheTableAsItChanges)
{
    StringConstantMap constants{{"A", "a"}, {"B", "b"}};
    // A refers to itself and gets its old value "a", joined with "b".
    SetStringConstant("A", "${A}+${B}", constants, true);
    EXPECT_EQ(constants.at("A"), "a+b");

    // B is set after A, so it sees A's new value; C is missing, A and B stay.
    const std::map<std::string, std::string> overrides{{"A", "1"}, {"B", "${A}2"}, {"C", "3"}};
    // Entries run in name order: A becomes "1", B then reads that and becomes "12", and C throws
    // because it isn't in the table. There is no rollback.
    EXPECT_EQ(ErrorOf([&] { OverrideStringConstants(overrides, constants, true); })
                  .rfind("Constant C has not been defined in string constants", 0),
              0u);
    EXPECT_EQ(constants.at("A"), "1");
    EXPECT_EQ(constants.at("B"), "12");
}

TEST(XMLConstantsTest, BooleansReadNumericConstantsBareOrInBrackets)
{
    // The values sit around the rounding limits: 0.4 rounds to 0, 0.5 rounds up to 1, and 1.6
    // rounds to 2, which is no boolean.
    const JuceBrenvikLib::NumericConstants constants{
        {"__HOSTED__", 1.0}, {"LOW", 0.4}, {"HALF", 0.5}, {"BIG", 1.6}};
    EXPECT_TRUE(StringToBoolWithConstants("__HOSTED__", "visible", "knob", constants));
    EXPECT_TRUE(StringToBoolWithConstants("${__HOSTED__}", "visible", "knob", constants));
    EXPECT_FALSE(StringToBoolWithConstants("LOW", "visible", "knob", constants));
    EXPECT_TRUE(StringToBoolWithConstants("HALF", "visible", "knob", constants));
    EXPECT_FALSE(StringToBoolWithConstants("false", "visible", "knob", constants));
    // The message shows the rounded 2 and not the 1.6 that the table holds.
    EXPECT_EQ(
        ErrorOf([&] { StringToBoolWithConstants("BIG", "visible", "knob", constants); })
            .rfind("Invalid argument for attribute visible in node knob: required one of 0, false, 1, true "
                   "instead of : 2",
                   0),
        0u);
}

} // namespace
} // namespace Brenvik::XMLUtils
