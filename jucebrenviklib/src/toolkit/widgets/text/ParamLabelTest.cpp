/*
 * Checks the label's text in two ways: by calling the formatter directly, and by building elements
 * from XML against a model whose parameter the tests change. Build returns an error text, empty on
 * success, and Find looks a built component up by its title. The refused elements show that a
 * failed build leaves no label to be found.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ParamLabel.h"

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ParamLabelTest = ButtonTesting::ButtonFixture;

// Needs no fixture, as FormatValue is static and uses nothing but its arguments.
TEST(ParamLabelFormatTest, ValueMapsOntoTheRangeTruncatedTowardZero)
{
    struct Case
    {
        float value;
        int minimum;
        int maximum;
        const char* unit;
        const char* text;
    };
    // Each row holds the value, both ends, the unit and the full text. 0.999 of 100 is 99.9 and
    // shows 99, so nothing is rounded up. An empty unit still leaves the space after the number.
    const Case cases[] = {
        {0.5f, 0, 100, "%", "50 %"},
        {0.999f, 0, 100, "%", "99 %"},
        {0.5f, 0, 100, "", "50 "},
        {0.0f, -24, 24, "st", "-24 st"},
        {1.0f, -24, 24, "st", "24 st"},
        // An inverted range runs backwards; -0.7 truncates to 0.
        {0.25f, 100, 0, "", "75 "},
        {0.7f, 0, -1, "", "0 "},
        // The span does not fit an int, nor the ends a float beyond them.
        {1.0f, INT_MIN, INT_MAX, "", "2147483647 "},
        {0.0f, INT_MIN, INT_MAX, "", "-2147483648 "},
        {std::numeric_limits<float>::quiet_NaN(), 3, 9, "", "3 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParamLabel::FormatValue(c.value, c.minimum, c.maximum, c.unit), c.text)
            << c.value << " " << c.minimum << ".." << c.maximum;
}

TEST_F(ParamLabelTest, TextFollowsTheParameterFromTheStart)
{
    // Set before the build, so the first text can only be right if the label reads the model
    // itself, without waiting for a change.
    model.params[4].value = 0.3f;
    ASSERT_EQ(Build(R"(<param-label title="l" x="0" y="0" w="80" h="20" param="Switch" min-val="0"
                            max-val="100" unit="%" text-color="FFFFFFFF" bg-color="FF000000"/>
                       <param-label title="junk" x="0" y="30" w="80" h="20" param="Switch" min-val="abc"
                            max-val="10x"/>)"),
              "");
    auto* label = Find<ParamLabel>("l");
    // Its range is read as 0 to 10, so 0.3 shows as 3, with the space but no unit behind it.
    auto* junk = Find<ParamLabel>("junk");
    // Both pointers are used below, so a failed lookup has to end the test here.
    ASSERT_NE(label, nullptr);
    ASSERT_NE(junk, nullptr);
    EXPECT_EQ(label->GetText(), "30 %");
    // Text that is no number reads as 0; a leading number is kept.
    EXPECT_EQ(junk->GetText(), "3 ");

    // Connected after the build, so the first text, "30 %", is not recorded.
    std::vector<std::string> texts;
    SignalOf<void(const std::string&)>(*label, "TextChanged")
        .connect([&](const std::string& text) { texts.push_back(text); });
    // The values map to 99.9, 99.5 and 50, and the first two both truncate to 99.
    model.ChangeFromHost(4, 0.999f);
    model.ChangeFromHost(4, 0.995f);
    model.ChangeFromHost(4, 0.5f);
    // 99 twice is one change of text.
    EXPECT_EQ(texts, (std::vector<std::string>{"99 %", "50 %"}));
    EXPECT_EQ(label->GetText(), "50 %");
    testing::SaveSnapshot(label->createComponentSnapshot(label->getLocalBounds(), true, 1.0f), "50");
}

TEST_F(ParamLabelTest, RefusesAnElementWithoutItsRange)
{
    // Each entry leaves out one required attribute and pairs the rest with a part of the message
    // that has to name the missing one.
    const std::pair<std::string, std::string> cases[] = {
        {R"(param="Switch" max-val="1")", "Attribute (min-val) required not defined"},
        {R"(param="Switch" min-val="1")", "Attribute (max-val) required not defined"},
        {R"(min-val="0" max-val="1")", "a parameter is required (param)"},
    };
    for (const auto& [attributes, message] : cases)
    {
        const std::string error =
            Build(R"(<param-label title="l" x="0" y="0" w="80" h="20" )" + attributes + "/>");
        // Looks for a part only, since the error may carry more text around the message. An empty
        // error, meaning a successful build, fails here too.
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_EQ(Find<ParamLabel>("l"), nullptr) << attributes;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
