/*
 * Tests how a module tracks changed parameters, builds parameter names and is run by
 * ProcessSubModule. RecordingUnit writes its calls to a CallLog, so the tests can check the order
 * of calls as well as the flags. Flags and log are cleared by hand between steps, so that a later
 * check sees the effect of one step.
 */
#include "engine/framework/UnitModule.h"

#include <gtest/gtest.h>

#include "engine/framework/FrameworkTestModules.h"

namespace Brenvik::dsp
{
namespace
{

using testing::CallLog;
using testing::RecordingUnit;

TEST(UnitModuleTest, ChangedFlagIsSetOnlyByARealChange)
{
    RecordingUnit<3> unit("Unit");
    EXPECT_FALSE(unit.anyParamChanged);

    unit.SetParameter(1, 0.0f);
    EXPECT_EQ(unit.paramChanged[1], 0) << "same value as the initial one";
    EXPECT_FALSE(unit.anyParamChanged);

    unit.SetParameter(1, 0.4f);
    EXPECT_EQ(unit.paramChanged[1], 1);
    EXPECT_TRUE(unit.anyParamChanged);
    unit.SetParameter(1, 0.4f);
    EXPECT_EQ(unit.paramChanged[1], 1) << "a set flag stays until cleared";

    // With the flag cleared, the next write is compared again; 0.4 equals the stored value and
    // leaves the flag at 0.
    unit.MarkParametersChanged(false);
    unit.SetParameter(1, 0.4f);
    EXPECT_EQ(unit.paramChanged[1], 0);
    EXPECT_FALSE(unit.anyParamChanged);
    EXPECT_FLOAT_EQ(unit.GetParameter(1), 0.4f);

    // Real-value writes compare with the current real value.
    unit.SetParameterValue(2, 0.0f);
    EXPECT_EQ(unit.paramChanged[2], 0);
    unit.SetParameterValue(2, 0.25f);
    EXPECT_EQ(unit.paramChanged[2], 1);
    EXPECT_FLOAT_EQ(unit.GetParameter(2), 0.25f);

    // Values are stored unclamped; indexes beyond the table are ignored.
    EXPECT_TRUE(unit.SetParameter(0, 1.5f));
    EXPECT_FLOAT_EQ(unit.GetParameter(0), 1.5f);
    EXPECT_TRUE(unit.SetParameter(3, 0.5f));
    EXPECT_EQ(unit.GetParameter(3), 0.0f);
}

TEST(UnitModuleTest, SampleRateAndHardResetMarkEverythingChanged)
{
    CallLog log;
    RecordingUnit<2> unit("Unit", &log);
    unit.dirty = false;
    log.clear();

    unit.SetSampleRate(48000.0f, 48);
    // The base class follows the new rate with a hard reset of its own, so one call gives two
    // entries.
    EXPECT_EQ(log, (CallLog{"rate Unit 48000 48", "hardReset Unit"}));
    EXPECT_TRUE(unit.dirty);
    EXPECT_EQ(unit.paramChanged, (std::vector<uint8_t>{1, 1}));

    unit.MarkParametersChanged(false);
    unit.dirty = false;
    log.clear();
    unit.Reset(false);
    EXPECT_EQ(log, CallLog{"softReset Unit"});
    EXPECT_TRUE(unit.dirty);
    // A soft reset makes the module dirty but leaves the parameter flags alone; the hard one below
    // sets them.
    EXPECT_EQ(unit.paramChanged, (std::vector<uint8_t>{0, 0}));
    unit.Reset(true);
    EXPECT_EQ(unit.paramChanged, (std::vector<uint8_t>{1, 1}));
}

// required counts the terminator and does not depend on capacity: Filter_P1 is 9 characters, so
// 10.
struct NameCase
{
    const char* moduleName;
    uint64_t capacity;
    const char* expected;
    uint64_t required;
};

TEST(UnitModuleTest, NamesArePrefixedAndTruncatedToTheBuffer)
{
    const NameCase cases[] = {
        {"", 256, "P1", 3},
        {"Filter", 256, "Filter_P1", 10},
        // Room for the module name and the separator only.
        {"Module", 8, "Module_", 10},
        {"Module", 1, "", 10},
    };
    for (const NameCase& c : cases)
    {
        RecordingUnit<2> unit(c.moduleName);
        char text[256] = "unchanged";
        // Starts with no characters written and one required, the terminator; appending Module, _
        // and P1 brings required to 1 + 6 + 1 + 2 = 10.
        NameBuffer buffer{c.capacity, text, 0, 1};
        text[0] = '\0';
        unit.GetParameterName(1, buffer);
        EXPECT_STREQ(text, c.expected) << c.moduleName << " " << c.capacity;
        EXPECT_EQ(buffer.length, std::string(c.expected).size());
        EXPECT_EQ(buffer.required, c.required);
    }

    // Six letters each: the module name and "_" fit, 14 are required.
    RecordingUnit<1> unit("Module");
    unit.params[0].name = "Param1";
    char text[8] = {};
    NameBuffer buffer{8, text, 0, 1};
    unit.GetParameterName(0, buffer);
    EXPECT_STREQ(text, "Module_");
    EXPECT_EQ(buffer.required, 14u);
}

TEST(UnitModuleTest, SubModuleRunsOnlyWhenPreparedAndTheContextFits)
{
    CallLog log;
    RecordingUnit<1> unit("Unit", &log, 2, 2);
    unit.SetParameter(0, 1.0f);
    log.clear();

    ProcessContext context;
    // The unit was built with two inputs, so a context with three does not fit.
    context.inputCount = 3;
    EXPECT_FALSE(ProcessSubModule(unit, context));
    EXPECT_EQ(log, CallLog{"prepare Unit"}) << "prepared, then skipped";
    EXPECT_TRUE(unit.dirty);
    // The skipped run keeps the flag, so the write from above still reaches the next run.
    EXPECT_EQ(unit.paramChanged[0], 1);

    context.inputCount = 2;
    unit.prepareResult = false;
    EXPECT_FALSE(ProcessSubModule(unit, context));

    log.clear();
    unit.prepareResult = true;
    EXPECT_TRUE(ProcessSubModule(unit, context));
    EXPECT_EQ(log, (CallLog{"prepare Unit", "process Unit"}));
    EXPECT_FALSE(unit.dirty);
    // Flags are cleared after a run that really took place.
    EXPECT_EQ(unit.paramChanged[0], 0);
    EXPECT_FALSE(unit.anyParamChanged);
}

} // namespace
} // namespace Brenvik::dsp
