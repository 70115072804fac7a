/*
 * Tests the path walk and the name check against real files in a temporary folder. ErrorOf turns
 * what a call throws into text, or into kNothingThrown, so each outcome is compared as a string.
 * Whether a path was really walked is seen by renaming its file between two checks.
 */
#include "CaseChecker.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;
using JuceBrenvikLib::testing::ErrorOf;
using JuceBrenvikLib::testing::kNothingThrown;
using ::testing::HasSubstr;

TEST(CaseCheckerTest, ReportsTheFirstComponentInTheWrongCase)
{
    TempFolder temp;
    temp.Write("Images/Knob.png", "");
    CaseChecker checker;
    checker.SetEnabled(true);

    LogCapture log({"gui"});
    EXPECT_EQ(ErrorOf([&] { checker.Check(temp / "Images/knob.png"); }),
              "Path " + temp / "Images/knob.png" + " doesn't have the right case: expected Knob.png");
    // Folder and file are checked from the root down, so the message stops at the folder and does
    // not mention Knob.png.
    EXPECT_EQ(ErrorOf([&] { checker.Check(temp / "images/Knob.png"); }),
              "Path " + temp / "images" + " doesn't have the right case: expected Images");
    // One line for each of the two case faults so far; the thrown text is logged as well.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_THAT(log.Lines()[0], HasSubstr("doesn't have the right case: expected Knob.png"));
    EXPECT_EQ(ErrorOf([&] { checker.Check(temp / "Images/none.png"); }),
              "Internal error: path doesn't exist: " + temp / "Images/none.png");
    // Failures are not remembered.
    EXPECT_TRUE(checker.GetCheckedNames().empty());

    // Dot components are resolved first; an exact entry wins beside one in
    // another case.
    temp.Write("Images/knob.png", "");
    EXPECT_EQ(ErrorOf([&] { checker.Check(temp / "Images/../Images/./knob.png"); }), kNothingThrown);

    // Off: nothing is checked.
    checker.SetEnabled(false);
    // Both components are in the wrong case, so this would throw if the checker were on.
    EXPECT_EQ(ErrorOf([&] { checker.Check(temp / "images/KNOB.png"); }), kNothingThrown);
}

TEST(CaseCheckerTest, EachPathIsWalkedOnceUntilCleared)
{
    TempFolder temp;
    const std::string path = temp.Write("Fonts/Icons.ttf", "");
    CaseChecker checker;
    checker.SetEnabled(true);
    checker.Check(path);
    EXPECT_EQ(checker.GetCheckedNames().count(path), 1u);

    // A second check does not walk: it would fail now.
    std::filesystem::rename(path, temp / "Fonts/icons.ttf");
    // The remembered path still passes although the entry is now icons.ttf; after Clear the same
    // call walks again and fails.
    EXPECT_EQ(ErrorOf([&] { checker.Check(path); }), kNothingThrown);
    checker.Clear();
    EXPECT_NE(ErrorOf([&] { checker.Check(path); }), kNothingThrown);

    // Switching off forgets the checked paths.
    checker.Check(temp / "Fonts/icons.ttf");
    checker.SetEnabled(false);
    EXPECT_TRUE(checker.GetCheckedNames().empty());
}

TEST(CaseCheckerTest, ValidateName)
{
    // The limit below is 10 bytes: "abcdefghij" just fits and "abcdefghijk" is one too long. The
    // last name is within the limit but contains two bytes outside ASCII.
    const struct
    {
        std::string name;
        bool valid;
        const char* message;
    } cases[] = {
        {"Cfg (1)[]", true, "kept"},
        {"abcdefghij", true, "kept"},
        {"a_b-c.&'{}", true, "kept"},
        {"abcdefghijk", false, "The name's length cannot exceed 10 characters"},
        {"", false, "Please enter a name for this config"},
        {"a/b", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
        {"a:b", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
        {"caf\xC3\xA9", false, "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
    };
    for (const auto& c : cases)
    {
        // Must survive an accepted name, which shows that message is written only on refusal.
        std::string message = "kept";
        EXPECT_EQ(ValidateName(c.name, 10, message), c.valid) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
