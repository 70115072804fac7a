/*
 * Checks the two XML readers and the modified marker against small inline XML fragments, whose
 * elements are fetched by tag name. Failures are compared through the text of the error that
 * ErrorOf hands back.
 */
#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using XmlFixtures::ErrorOf;
using XmlFixtures::Fragment;

TEST(PresetLoaderKeysTest, LoaderModeIsAnExactNameElseAll)
{
    // "capital" differs from a known name by case alone, and "styled" has no mode itself, so its
    // value can come only from the style node.
    const Fragment xml(R"(<single mode="single"/><multi mode="multi"/><capital mode="Multi"/><none/>
                          <styled/><style mode="multi"/>)");
    EXPECT_EQ(ReadLoaderMode(xml.Node("single"), nullptr), LoaderMode::kSingle);
    EXPECT_EQ(ReadLoaderMode(xml.Node("multi"), nullptr), LoaderMode::kMulti);
    EXPECT_EQ(ReadLoaderMode(xml.Node("capital"), nullptr), LoaderMode::kAll);
    EXPECT_EQ(ReadLoaderMode(xml.Node("none"), nullptr), LoaderMode::kAll);
    EXPECT_EQ(ReadLoaderMode(xml.Node("styled"), xml.Node("style")), LoaderMode::kMulti);
}

TEST(PresetLoaderKeysTest, MultiLoaderNeedsAChildCountInRange)
{
    // "PW/50" is evaluated with PW = 100 and gives 2. 2147483648 is one more than the largest
    // int32.
    const Fragment xml(R"(<ok nb-child="PW/50" single-type="solo"/><bare/><negative nb-child="-1"/>
                          <huge nb-child="2147483648"/>)");
    NumericConstants variables{{"PW", 100.0}};
    const MultiLoaderAttributes ok = ReadMultiLoaderAttributes(xml.Node("ok"), nullptr, variables);
    EXPECT_EQ(ok.nbChild, 2);
    EXPECT_EQ(ok.singleType, "solo");
    EXPECT_EQ(ok.resetPresetName, "");

    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(ErrorOf([&] { ReadMultiLoaderAttributes(xml.Node("bare"), nullptr, variables); })
                  .rfind("Attribute (nb-child) required not defined", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] { ReadMultiLoaderAttributes(xml.Node("negative"), nullptr, variables); })
                  .rfind("Attribute (nb-child) must not be negative: -1", 0),
              0u);
    EXPECT_NE(
        ErrorOf([&] { ReadMultiLoaderAttributes(xml.Node("huge"), nullptr, variables); }).find("too big"),
        std::string::npos);
}

TEST(PresetLoaderKeysTest, AModifiedNameGetsOneMarker)
{
    EXPECT_EQ(WithModifiedPresetMarker("Pad", true), "Pad*");
    EXPECT_EQ(WithModifiedPresetMarker("Pad*", true), "Pad*");
    EXPECT_EQ(WithModifiedPresetMarker("Pad", false), "Pad");
    // An empty name is shorter than the marker, so it gets one like any other unmarked name.
    EXPECT_EQ(WithModifiedPresetMarker("", true), "*");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
