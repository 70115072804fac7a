/*
 * Checks the order and content of the family list, and that the font registry is destroyed along
 * with the look and feel.
 */
#include "AFont.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/graphics/ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(AFontTest, FamilyNamesAreTheSystemsSortedThenTheToolkitDefaults)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray& names = CSingleton<AFont>::GetInstance()->GetFamilyNames();
    ASSERT_GE(names.size(), 3);
    // The last three entries are the defaults; the rest depends on the machine, so only its rules
    // are checked.
    const int systemCount = names.size() - 3;
    EXPECT_EQ(names[systemCount], "<Sans-Serif>");
    EXPECT_EQ(names[systemCount + 1], "<Serif>");
    EXPECT_EQ(names[systemCount + 2], "<Monospaced>");
    for (int index = 0; index < systemCount; ++index)
    {
        EXPECT_FALSE(names[index].startsWithChar('.')) << names[index];
        if (index > 0)
        {
            // Equal neighbours are allowed.
            EXPECT_LE(names[index - 1].compareIgnoreCase(names[index]), 0) << names[index];
        }
    }

    // The registry goes with the process-wide look and feel.
    CSingleton<ALookAndFeel>::GetInstance();
    // The look and feel was created just above, so there is an instance to destroy.
    ALookAndFeel::DestroyInstance();
    EXPECT_FALSE(AFont::IsCreated());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
