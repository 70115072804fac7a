/*
 * Checks the rule table of LogsSourcePosition with paths that match no rule, one rule or several
 * nested ones, both at run time and in a constant expression.
 */
#include "LogSourcePosition.h"

#include <gtest/gtest.h>

namespace Brenvik
{
namespace
{

TEST(LogSourcePositionTest, TheLongestRuleAPathLiesInDecides)
{
    struct Case
    {
        const char* file;
        bool prefixed;
    };
    // PresetManager.cpp lies under the rule for VST3/ (true) and the longer one for VST3/Presets/
    // (false), so false wins; LivePresetExchange.cpp also matches a third, still longer rule,
    // which turns it back to true. Paths that no rule matches, the empty one included, give false.
    const Case cases[] = {
        {"/home/a/morv/wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.cpp", true},
        {"../../wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.cpp", true},
        {"wrapperlib/src/core/VST3/BaseController.cpp", true},
        {"/x/wrapperlib/src/core/VST3/State/StateRestore.cpp", true},
        {"/x/wrapperlib/src/core/VST3/Presets/PresetManager.cpp", false},
        {"/x/wrapperlib/src/core/VST3/Presets/LivePresetExchange.cpp", true},
        {"/x/wrapperlib/src/core/VST3/Presets/PresetBrowserSetup.h", true},
        {"/x/wrapperlib/src/core/VST3/Hardware/HardwareControls.cpp", false},
        {"/x/wrapperlib/src/core/VST3/UsageStatistics.cpp", false},
        {"/x/wrapperlib/src/core/Midi/OutputMidiManager.cpp", false},
        {"/x/jucebrenviklib/src/model/graphics/AColour.cpp", false},
        {"", false},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(LogsSourcePosition(entry.file), entry.prefixed) << entry.file;
    // Decided while compiling, so that a line costs nothing more.
    static_assert(LogsSourcePosition("wrapperlib/src/core/VST3/BaseController.cpp"));
}

} // namespace
} // namespace Brenvik
