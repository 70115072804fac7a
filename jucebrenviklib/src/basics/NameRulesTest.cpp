/*
 * Runs sample names through the check and its message together, so that a code and its wording
 * cannot drift apart unnoticed.
 */
#include "jucebrenviklib/src/basics/NameRules.h"

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(NameRulesTest, NamesThatCannotBeFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        std::string name;
        int32_t code;
        std::string message;
    };
    // "con" and "Com1" show that case is ignored, while "con.txt" and "CON1" show that only a
    // whole name counts as reserved.
    const Case cases[] = {
        {"Warm Pad", 0, ""},
        {"", 1, "This preset name cannot be empty."},
        {"con", 4, "This preset name cannot be used because it's reserved by the system."},
        {"Com1", 4, "This preset name cannot be used because it's reserved by the system."},
        {"con.txt", 0, ""},
        {"CON1", 0, ""},
        {" Pad", 2, "This preset name cannot start or end with a space."},
        {"Pad ", 2, "This preset name cannot start or end with a space."},
        {".Pad", 3, "This preset name cannot start or end with a dot."},
        {"Pad.", 3, "This preset name cannot start or end with a dot."},
    };
    for (const Case& check : cases)
    {
        // Every case fails on the same lines, so the trace tells which name was being checked.
        SCOPED_TRACE(check.name);
        EXPECT_EQ(CheckNameValidity(check.name), check.code);
        EXPECT_EQ(GetNameValidityMessage("preset", check.code), check.message);
    }
    // CheckNameValidity does not return these codes, so they are passed directly; 9 takes the
    // default branch.
    EXPECT_EQ(GetNameValidityMessage("bank", 5), "This bank already exists.");
    EXPECT_EQ(GetNameValidityMessage("bank", 9), "This bank name is not allowed.");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
