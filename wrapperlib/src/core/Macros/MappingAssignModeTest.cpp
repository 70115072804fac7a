/*
 * Checks what assign mode publishes against two small instruments built on the spot, one with the
 * four internal parameters and one with none. Load builds and loads the instrument, a
 * MappingAssignMode is then made on the controller's parameters, and the results are read back
 * from those parameters. The setters that publish run on the message thread through the rig.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "wrapperlib/src/core/Macros/MappingAssignMode.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The four reserved parameters the mode publishes through, and an
// instrument that has none of them.
constexpr int32_t kAssignInstrument = 44;
// Load gives this one the "Level" parameter alone, so every lookup of an internal parameter comes
// back empty.
constexpr int32_t kNoAssignInstrument = 45;
// The low bits 0 to 3 follow the order in which Load adds the internal parameters; a change of
// that order has to be made here too.
constexpr uint32_t kAssignModeOnParam = kInternalParamFlag | 0;
constexpr uint32_t kAssignTargetParam = kInternalParamFlag | 1;
constexpr uint32_t kAssignedChangedParam = kInternalParamFlag | 2;
constexpr uint32_t kSplitPointParam = kInternalParamFlag | 3;

// Byte image of a pair, laid out as WriteAssignedParamChanged lays out its own, for use as a start
// value.
std::string AssignedBytes(int32_t first, int32_t second)
{
    const int32_t data[2] = {first, second};
    return std::string(reinterpret_cast<const char*>(data), sizeof(data));
}

class MappingAssignModeTest : public fixture::MappingRigTest
{
protected:
    void Load(int32_t instrument)
    {
        fixture::InstrumentBuilder builder(static_cast<uint32_t>(instrument));
        // Parameters are added only while the builder reports itself empty, so an instrument id
        // that is already filled is not given them twice.
        if (builder.IsEmpty())
        {
            builder.AddVst("Level");
            if (instrument == kAssignInstrument)
            {
                builder.AddInternal("MapAssignModeOn");
                // The test reads this -1 back before it publishes any target.
                builder.AddInternal("CurrentMapAssignTargetParamId", -1.0f);
                // The start pair {7, 1} differs from the pairs expected later, {5, 0} and {-1, 0},
                // so a write that did nothing would show.
                builder.AddInternalData("MacroAssignedParamIdChanged", AssignedBytes(7, 1));
                builder.AddInternal("SplitPointMode");
            }
        }
        LoadMain(instrument);
    }
    float Value(uint32_t id) { return controller.GetParameters().GetParamFloatValue(id); }
    std::pair<int32_t, int32_t> AssignedChanged()
    {
        int32_t data[2] = {0, 0};
        // Copies the bytes out instead of casting the pointer, which needs no alignment from the
        // stored data.
        std::memcpy(data,
                    controller.GetParameters().GetParameter(kAssignedChangedParam)->GetValue().GetData(),
                    sizeof(data));
        return {data[0], data[1]};
    }
};

TEST_F(MappingAssignModeTest, TheModeAndItsTargetArePublished)
{
    Load(kAssignInstrument);
    MappingAssignMode mode(controller.GetParameters());
    EXPECT_FALSE(mode.IsAssignModeOn());
    EXPECT_EQ(mode.GetAssignTargetParamId(), -1);

    OnMessageThread([&] { mode.SetAssignModeParam(true); });
    EXPECT_TRUE(mode.IsAssignModeOn());
    EXPECT_FLOAT_EQ(Value(kAssignModeOnParam), 1.0f);
    // What the parameter said is taken without writing it back.
    OnMessageThread([&] { mode.SetAssignModeOn(false); });
    // The two now disagree on purpose: the object says off while the parameter still holds 1.
    EXPECT_FALSE(mode.IsAssignModeOn());
    EXPECT_FLOAT_EQ(Value(kAssignModeOnParam), 1.0f);

    // The target kept is the manager's; the published one is what the
    // editor shows.
    mode.SetAssignTargetParamId(3);
    EXPECT_EQ(mode.GetAssignTargetParamId(), 3);
    EXPECT_FLOAT_EQ(Value(kAssignTargetParam), -1.0f);
    OnMessageThread([&] { mode.SetAssignTargetParam(1000002); });
    EXPECT_FLOAT_EQ(Value(kAssignTargetParam), 1000002.0f);

    OnMessageThread([&] { mode.SetSplitPointModeParam(true); });
    EXPECT_FLOAT_EQ(Value(kSplitPointParam), 1.0f);

    OnMessageThread([&] { mode.WriteAssignedParamChanged(5, 0); });
    EXPECT_EQ(AssignedChanged(), std::make_pair(5, 0));
    OnMessageThread([&] { mode.ResetAssignParams(); });
    EXPECT_FLOAT_EQ(Value(kAssignTargetParam), -1.0f);
    EXPECT_EQ(AssignedChanged(), std::make_pair(-1, 0));
    EXPECT_EQ(mode.GetAssignTargetParamId(), 3) << "the reset publishes, it does not forget the target";
}

TEST_F(MappingAssignModeTest, AnInstrumentWithoutTheParametersIsSkipped)
{
    Load(kNoAssignInstrument);
    MappingAssignMode mode(controller.GetParameters());
    OnMessageThread(
        [&]
        {
            mode.SetAssignModeParam(true);
            mode.SetAssignTargetParam(4);
            mode.SetSplitPointModeParam(true);
            mode.ResetAssignParams();
        });
    // The mode is kept in the object even when there is nowhere to publish it.
    EXPECT_TRUE(mode.IsAssignModeOn());
    // Parameter 0 is "Level"; still at 0.5, it shows that no skipped write landed on an ordinary
    // parameter.
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(0), 0.5f);
}

} // namespace
} // namespace Brenvik::WrapperLib
