/*
 * Checks the exact text of an exception, its way from the throwing macro to a handler for the
 * standard base class, and the note names at both edges of their range.
 */
#include "basictools/CException.h"
#include "basictools/MidiNoteNames.h"

#include <gtest/gtest.h>

namespace Brenvik
{
namespace
{

TEST(CExceptionTest, TextIsMessageThenLocationAndLine)
{
    struct Case
    {
        const char* message;
        const char* location;
        int line;
        const char* expected;
    };
    // The line number keeps its sign, and an empty message leaves just the parenthesis.
    const Case cases[] = {
        {"X", "f", 7, "X(f:7)"},
        {"X", "f", -1, "X(f:-1)"},
        {"", "f", 7, "(f:7)"},
        {"Only one vst node is allowed", "ContentLoader.cpp", 599,
         "Only one vst node is allowed(ContentLoader.cpp:599)"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CException(c.message, c.location, c.line).what(), c.expected);
}

TEST(CExceptionTest, CaughtAsStandardException)
{
    try
    {
        BRENVIK_THROW("boom ");
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("boom (", 0), 0u);
        // __FILE__ may carry a folder, depending on how the compiler was called, so the file name
        // is searched for and not compared as a whole.
        EXPECT_NE(text.find("CExceptionTest.cpp:"), std::string::npos);
    }
}

TEST(MidiNoteNamesTest, OctaveStartsAtMinusTwo)
{
    EXPECT_EQ(MidiNoteName(0), "C-2");
    EXPECT_EQ(MidiNoteName(1), "C#-2");
    EXPECT_EQ(MidiNoteName(11), "B-2");
    EXPECT_EQ(MidiNoteName(12), "C-1");
    // 22 % 12 = 10 picks "A#" and 22 / 12 - 2 = -1 the octave.
    EXPECT_EQ(MidiNoteName(22), "A#-1");
    EXPECT_EQ(MidiNoteName(24), "C0");
    EXPECT_EQ(MidiNoteName(60), "C3");
    EXPECT_EQ(MidiNoteName(127), "G8");
    EXPECT_EQ(MidiNoteName(128), "");
    EXPECT_EQ(MidiNoteName(-1), "");
}

} // namespace
} // namespace Brenvik
