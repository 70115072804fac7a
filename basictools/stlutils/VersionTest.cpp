#include "basictools/stlutils/Version.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik
{
namespace
{

class VersionTest : public ::testing::Test
{
protected:
    Brenvik::testing::LogCapture mLog{{"common"}, kLogNotice};
};

TEST_F(VersionTest, ParsesUpToThreeNumbers)
{
    struct Case
    {
        const char* text;
        Version expected;
        const char* logged; // nullptr: nothing logged
    };
    const char* const kLong = "Version provided with more than 3 numbers. Be careful, comparison is only "
                              "performed on the 3 first numbers";
    const Case cases[] = {
        {"1.2", {1, 2, 0}, nullptr},      {"1..2.3", {1, 2, 3}, nullptr},
        {"1.2.3.4", {1, 2, 3}, kLong},    {"r1.2", {0, 2, 0}, nullptr},
        {"5.2.0", {5, 2, 0}, nullptr},    {" 7.-1.+3", {7, -1, 3}, nullptr},
        {"2b.9x", {2, 9, 0}, nullptr},    {"...", {0, 0, 0}, nullptr},
        {"", {0, 0, 0}, "Empty version"}, {"99999999999.1", {2147483647, 1, 0}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        mLog.Clear();
        const Version v = ParseVersion(c.text);
        EXPECT_EQ(v.major, c.expected.major);
        EXPECT_EQ(v.minor, c.expected.minor);
        EXPECT_EQ(v.patch, c.expected.patch);
        if (c.logged == nullptr)
        {
            EXPECT_TRUE(mLog.Lines().empty());
        }
        else
        {
            ASSERT_EQ(mLog.Lines().size(), 1u);
            EXPECT_NE(mLog.Lines()[0].find(c.logged), std::string::npos) << mLog.Lines()[0];
            EXPECT_NE(mLog.Lines()[0].find("notice"), std::string::npos) << mLog.Lines()[0];
        }
    }
}

TEST_F(VersionTest, ComparesMajorThenMinorThenPatch)
{
    EXPECT_TRUE(ParseVersion("5.1.9") < ParseVersion("5.2.0"));
    EXPECT_TRUE(ParseVersion("2.1.1") > ParseVersion("2.1.0"));
    EXPECT_TRUE(ParseVersion("3.5.1") < ParseVersion("4"));
    EXPECT_TRUE(ParseVersion("10.0.0") > ParseVersion("9.99.99"));
    EXPECT_TRUE(ParseVersion("1.2") == ParseVersion("1.2.0"));
    EXPECT_TRUE(ParseVersion("1.2.3.4") == ParseVersion("1.2.3.9"));
    EXPECT_TRUE(ParseVersion("1.2.3") != ParseVersion("1.3.2"));
    EXPECT_TRUE(ParseVersion("3.5.1") <= ParseVersion("3.5.1"));
    EXPECT_TRUE(ParseVersion("3.5.1") >= ParseVersion("3.5.1"));
    EXPECT_FALSE(Version{} < Version{});
}

} // namespace
} // namespace Brenvik
