#include "basictools/stlutils/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace Brenvik
{
namespace
{

TEST(Utf8TextTest, OnlyWholeShortestSequencesWithoutAZeroByteAreText)
{
    using namespace std::string_literals;
    const struct
    {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"Acid Line", true},
        {"Bass \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"a\0b"s, false},            // a toolkit copy would end at the zero
        {"\xC3", false},             // cut at the end
        {"\xF0\xE6\xE6", false},     // a lead byte followed by lead bytes
        {"abc\xFF\xFF", false},      // never a UTF-8 byte
        {"\xC0\x80", false},         // an overlong zero
        {"\xE0\x80\xAF", false},     // an overlong slash
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\x80", false},             // a continuation byte alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUtf8Text(c.text), c.valid) << ::testing::PrintToString(c.text);
}

} // namespace
} // namespace Brenvik
