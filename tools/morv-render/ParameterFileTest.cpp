/*
 * Checks the parameter file reader in its two steps: text to settings, then settings to ids
 * through a small name map. Faults are given as short texts, and part of the CException message is
 * compared where the cause matters.
 */
#include "tools/morv-render/ParameterFile.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"

namespace Brenvik::render
{
namespace
{

TEST(ParameterFileTest, ReadsNamesIdsCommentsAndSpaces)
{
    const auto settings =
        ParseParameterText("# patch\n\n  Filter_Freq = 0.6\r\n36=1\nOsc_Saw1=0\n", "patch.txt");
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].key, "Filter_Freq");
    EXPECT_FLOAT_EQ(settings[0].value, 0.6f);
    EXPECT_EQ(settings[0].line, 3);
    EXPECT_EQ(settings[1].key, "36");
    EXPECT_FLOAT_EQ(settings[1].value, 1.0f);

    const std::map<std::string, uint32_t> names{{"Filter_Freq", 36}, {"Osc_Saw1", 5}};
    const auto resolved = ResolveParameters(settings, names, "patch.txt");
    ASSERT_EQ(resolved.size(), 3u);
    // The name and the number 36 lead to the same id, and both entries are kept.
    EXPECT_EQ(resolved[0].id, 36u);
    EXPECT_EQ(resolved[1].id, 36u);
    EXPECT_EQ(resolved[2].id, 5u);
}

TEST(ParameterFileTest, BadLinesNameTheLineAndTheFault)
{
    // The text that starts with a newline shows that empty lines are counted in the reported
    // number.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"Filter_Freq 0.6", "patch.txt:1: expected key=value"},
        {"\n=0.5", "patch.txt:2: missing parameter name"},
        {"Filter_Freq=", "value of Filter_Freq is not a number"},
        {"Filter_Freq=abc", "value of Filter_Freq is not a number"},
        {"Filter_Freq=0.5x", "value of Filter_Freq is not a number"},
        {"Filter_Freq=nan", "value of Filter_Freq is not a number"},
        {"Filter_Freq=1.5", "value of Filter_Freq is outside 0..1"},
        {"Filter_Freq=-0.1", "value of Filter_Freq is outside 0..1"},
    };
    for (const auto& entry : cases)
    {
        try
        {
            ParseParameterText(entry.text, "patch.txt");
            ADD_FAILURE() << "accepted: " << entry.text;
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(entry.message), std::string::npos) << error.what();
        }
    }
}

TEST(ParameterFileTest, UnknownNamesAndIdsAreRefused)
{
    const std::map<std::string, uint32_t> names{{"Filter_Freq", 36}};
    // 37 has the form of an id but is not in the map. The run of eleven digits is too long for an
    // id and fails as a name.
    for (const char* text : {"Filter_Frequency=0.5", "37=0.5", "99999999999=0.5"})
        EXPECT_THROW(ResolveParameters(ParseParameterText(text, "p"), names, "p"), CException) << text;
    EXPECT_THROW(ReadParameterFile("/nonexistent/patch.txt"), CException);
}

} // namespace
} // namespace Brenvik::render
