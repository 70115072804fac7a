/*
 * Exercises the strict readers with accepted values, near misses and missing items, mostly on
 * small XML strings parsed in memory. ThrownMessage turns a thrown CException into its text, so
 * refusals can be compared as strings and "" means that nothing was thrown. Most expected messages
 * are matched only up to the "(" that opens the source position, because the line of the throw may
 * move.
 */
#include "basictools/xml/XMLAttributes.h"

#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLStringSource.h"

namespace Brenvik
{
namespace
{

using ::testing::StartsWith;

// The message of the CException that action throws, or "" when none.
template <typename Action> std::string ThrownMessage(Action action)
{
    // Another exception type is not caught here and fails the calling test, so the helper also
    // checks that the readers throw nothing but CException.
    try
    {
        action();
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return {};
}

TEST(XMLAttributesTest, StrictBooleans)
{
    EXPECT_TRUE(ParseBoolAttributeValue("1", "a", "n"));
    EXPECT_TRUE(ParseBoolAttributeValue("true", "a", "n"));
    EXPECT_FALSE(ParseBoolAttributeValue("0", "a", "n"));
    EXPECT_FALSE(ParseBoolAttributeValue("false", "a", "n"));
    // Near misses: different case, another word, a leading blank and the empty text. The
    // comparison neither trims nor folds case.
    for (const char* refused : {"True", "yes", " 1", ""})
    {
        // The "(" straight after the refused value shows that the value is quoted unchanged and
        // ends the message text, even when it is empty.
        EXPECT_THAT(
            ThrownMessage([&] { ParseBoolAttributeValue(refused, "bypass", "param"); }),
            StartsWith(std::string("Invalid argument for attribute bypass in node param: required one of 0, "
                                   "false, 1, true instead of : ") +
                       refused + "("))
            << refused;
    }

    auto source = MakeStringInputSource("<param enabled=\"true\" bad=\"on\"/>", false);
    const XmlNode* param = source->GetRoot();
    EXPECT_TRUE(GetBoolAttribute(param->first_attribute("enabled"), "param"));
    EXPECT_THAT(ThrownMessage([&] { GetBoolAttribute(param->first_attribute("bad"), "param"); }),
                StartsWith("Invalid argument for attribute bad in node param: "));
    EXPECT_THAT(ThrownMessage([&] { GetBoolAttribute(nullptr, "param"); }),
                StartsWith("Attribute empty for node param("));
}

TEST(XMLAttributesTest, RequiredNodesAndAttributes)
{
    // The whole message can be compared here because the test supplies the file and line itself.
    // An empty context leaves out the prefix together with its colon.
    EXPECT_EQ(ThrownMessage([] { CheckRequiredNode(nullptr, "loader.cpp", 12, "vst", ""); }),
              "Node (vst) required not defined (loader.cpp:12)");
    EXPECT_EQ(ThrownMessage([] { CheckRequiredNode(nullptr, "loader.cpp", 12, "internal", "file.xml"); }),
              "file.xml: Node (internal) required not defined (loader.cpp:12)");

    auto source = MakeStringInputSource("<param name=\"Cutoff\" empty=\"\"/>", false);
    EXPECT_EQ(ThrownMessage([&] { CheckRequiredNode(source->GetRoot(), "f", 1, "param"); }), "");
    EXPECT_EQ(GetAttributeString(source->GetRoot(), "name"), "Cutoff");
    // A present but empty attribute is a valid result; only an absent one throws.
    EXPECT_EQ(GetAttributeString(source->GetRoot(), "empty"), "");
    // Attribute names are case-sensitive, so "Name" does not find "name".
    EXPECT_THAT(ThrownMessage([&] { GetAttributeString(source->GetRoot(), "Name"); }),
                StartsWith("Attribute (Name) required not defined("));
}

TEST(XMLAttributesTest, VersionAttribute)
{
    // Accepted forms beyond the plain one: a fourth part is ignored, a leading blank and a sign
    // are allowed, and a part ends at its first non-digit, so "5x" reads as 5.
    const struct
    {
        const char* version;
        int32_t major, minor, bugfix;
    } good[] = {{"1.2.3", 1, 2, 3}, {"1.2.3.4", 1, 2, 3}, {" 10.-2.+7", 10, -2, 7}, {"4.5x.6", 4, 5, 6}};
    for (const auto& c : good)
    {
        auto source = MakeStringInputSource(std::string("<v version=\"") + c.version + "\"/>", false);
        int32_t major = 0, minor = 0, bugfix = 0;
        EXPECT_TRUE(ReadVersionAttribute(source->GetRoot(), major, minor, bugfix)) << c.version;
        EXPECT_EQ(major, c.major) << c.version;
        EXPECT_EQ(minor, c.minor) << c.version;
        EXPECT_EQ(bugfix, c.bugfix) << c.version;
    }

    // The numbers are dropped, since these cases look only at the message.
    auto read = [](const std::string& version)
    {
        auto source = MakeStringInputSource("<v version=\"" + version + "\"/>", false);
        int32_t major = 0, minor = 0, bugfix = 0;
        ReadVersionAttribute(source->GetRoot(), major, minor, bugfix);
    };
    EXPECT_THAT(ThrownMessage([&] { read("12"); }), StartsWith("Version without . : 12("));
    EXPECT_THAT(ThrownMessage([&] { read("1.2"); }), StartsWith("Version without 2 . : 1.2("));
    // Only CException leaves, with the text that was refused.
    EXPECT_THAT(ThrownMessage([&] { read("1.2."); }),
                StartsWith("Invalid version 1.2.: not an integer: \"\"("));
    EXPECT_THAT(ThrownMessage([&] { read(".."); }), StartsWith("Invalid version ..: not an integer: \"\"("));
    // The minor part is handed over as everything after the first dot, which is why the error
    // quotes ".3" and not an empty text.
    EXPECT_THAT(ThrownMessage([&] { read("1..3"); }),
                StartsWith("Invalid version 1..3: not an integer: \".3\"("));
    // The digits are well formed but exceed the largest int32_t, 2147483647, which gets a message
    // of its own.
    EXPECT_THAT(ThrownMessage([&] { read("1.2.99999999999"); }),
                StartsWith("Invalid version 1.2.99999999999: integer out of range: \"99999999999\"("));

    auto missing = MakeStringInputSource("<v/>", false);
    int32_t major = 0, minor = 0, bugfix = 0;
    EXPECT_THAT(ThrownMessage([&] { ReadVersionAttribute(missing->GetRoot(), major, minor, bugfix); }),
                StartsWith("Attribute (version) required not defined("));
}

} // namespace
} // namespace Brenvik
