/*
 * Checks which texts ParseBoolOrConstant takes as a boolean, directly or through a table of named
 * constants, and that any other text here raises an error naming the node, the attribute and the
 * accepted values.
 */
#include "wrapperlib/src/model/Params/ParseBoolOrConstant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

TEST(ParseBoolOrConstantTest, BooleansAndRoundedConstants)
{
    // ALMOST (0.6) rounds to 1 and reads as true, SMALL (-0.3) rounds to 0 and reads as false.
    // TWO, HUGE and NAN exist but round to neither, so they must be refused.
    const ArithmeticConstants constants = {
        {"ON", 1.0},  {"OFF", 0.0},    {"ALMOST", 0.6},       {"SMALL", -0.3},
        {"TWO", 2.0}, {"HUGE", 1e300}, {"NAN", std::nan("")}, {"true", 0.0},
    };
    struct Case
    {
        const char* value;
        bool result;
    };
    const Case cases[] = {
        {"1", true},    {"true", false}, // a constant named like a boolean wins
        {"0", false},   {"false", false}, {"ON", true},     {"${ON}", true},
        {"OFF", false}, {"ALMOST", true}, {"SMALL", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBoolOrConstant(c.value, "Cutoff", "savedinstate", constants), c.result) << c.value;
    // Without constants the same text falls back to its plain boolean meaning.
    EXPECT_TRUE(ParseBoolOrConstant("true", "Cutoff", "savedinstate", {}));

    // Position 0 means that the message must begin with this text; what follows it is left open.
    for (const char* value : {"TWO", "HUGE", "NAN", "${TWO}", "yes", "${ON", "", "UNKNOWN"})
        EXPECT_EQ(testing::ErrorOf([&] { ParseBoolOrConstant(value, "Cutoff", "savedinstate", constants); })
                      .rfind("Invalid argument for attribute savedinstate in node Cutoff: required one of 0, "
                             "false, 1, true instead of : ",
                             0),
                  0u)
            << value;
}

} // namespace
} // namespace Brenvik::WrapperLib
