/*
 * Checks that the accessibility switch writes 1 or 0 to its state file and sets the process-wide
 * flag, even when the file cannot be written.
 */
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::WrapperLib
{
namespace
{

TEST(ControllerAccessibilityTest, WritesTheFlagFile)
{
    Brenvik::testing::TempFolder folder;
    ControllerAccessibility accessibility;
    accessibility.SetAccessibilityStatePath(folder / "AccessibilityState.txt");

    accessibility.WriteFlagFile(true);
    EXPECT_EQ(Brenvik::testing::ReadWhole(folder / "AccessibilityState.txt"), "1");
    EXPECT_TRUE(ControllerAccessibility::IsAccessibilityEnabled());
    accessibility.WriteFlagFile(false);
    EXPECT_EQ(Brenvik::testing::ReadWhole(folder / "AccessibilityState.txt"), "0");
    EXPECT_FALSE(ControllerAccessibility::IsAccessibilityEnabled());

    // A file that cannot be written still sets the flag for this run.
    accessibility.SetAccessibilityStatePath(folder / "missing/folder/AccessibilityState.txt");
    // The flag was off just before and the folder does not exist, so only this call can have set
    // it.
    accessibility.WriteFlagFile(true);
    EXPECT_TRUE(ControllerAccessibility::IsAccessibilityEnabled());
    // The flag is static and outlives this object, so it is switched off for later tests.
    accessibility.WriteFlagFile(false);
}

} // namespace
} // namespace Brenvik::WrapperLib
