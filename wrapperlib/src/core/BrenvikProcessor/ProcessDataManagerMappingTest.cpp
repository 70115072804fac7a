/*
 * Checks that one block with two host points on a macro also carries the matching changes of both
 * mapped targets, at the same sample offsets. The mapping manager runs on the message thread and
 * publishes a snapshot, the process rig's value tables are filled from the controller, and only
 * then does SetUpBrenvikProcessData run. The result is read back as a plain list of engine
 * parameter changes.
 */
#include <gtest/gtest.h>

#include "wrapperlib/src/core/BrenvikProcessor/fixtures/ProcessDataRig.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;

// The macro instrument's host-visible parameters reach engine parameters of
// the same index; the macro can be assigned.
void BindMacroInstrument(ParameterDescriptors& descriptors)
{
    for (uint32_t index = M::kMacro1; index <= M::kDrive; ++index)
    {
        ParamDescriptor& descriptor = fixture::Descriptor(M::kInstrument, index);
        descriptor.mProcessorIndex = 0;
        descriptor.mEngineParamIndex = static_cast<int32_t>(index);
        descriptors.SetDescriptorPlugInsBinding(index, static_cast<int32_t>(index));
    }
    // Without this role the macro's own automation would not compute dependents, since
    // SetUpHostParam asks for it unless the value came from MIDI.
    fixture::Descriptor(M::kInstrument, M::kMacro1).SetMappingRole(MappingRole::kMapAssignable);
}

class ProcessDataManagerMappingTest : public fixture::MacroRigTest
{
};

TEST_F(ProcessDataManagerMappingTest, AMacroMovesItsTargetsWithinTheBlock)
{
    testing::ProcessDataRig rig(M::kInstrument);
    BindMacroInstrument(rig.descriptors);
    rig.manager->SetOwner(&rig.owner);
    rig.owner.mapping = manager.get();

    // The macro drives Cutoff from its base 0.2 and Level from 0.25, the
    // latter through a curve that falls to 0.2.
    MapTo(M::kMacro1, 0, M::kCutoff);
    MapTo(M::kMacro1, 1, M::kLevel);
    Set(M::kIds.Steps(1), 1.0f / 3.0f);
    Set(M::kIds.Position(1, 1), 1.0f);
    Set(M::kIds.Level(1, 1), 0.2f);
    // The snapshot is published last because the block computation reads base values from it, so
    // bases set afterwards would not be seen.
    OnMessageThread(
        [&]
        {
            ParamMappingMgr::SetBaseValue(M::kCutoff, manager->GetBaseValues(), 0.2f);
            ParamMappingMgr::SetBaseValue(M::kLevel, manager->GetBaseValues(), 0.25f);
            manager->PublishSnapshot();
        });
    rig.ResizeTables();
    // Has to follow ResizeTables, as the table's size decides how many parameters are copied.
    // Values that are not floats are entered as 0.
    for (uint32_t k = 0; k < rig.manager->GetValueTables(0).mInternalValues.size(); ++k)
    {
        const ParamValue& value = controller.GetParameters().GetParameter(kInternalParamFlag | k)->GetValue();
        rig.manager->GetValueTables(0).mInternalValues[k] = value.IsFloat() ? value.GetFloat() : 0.0f;
    }

    testing::FakeParamChanges changes;
    changes.Add(M::kMacro1, {{0, 0.5}, {16, 1.0}});
    rig.vst.inputParameterChanges = &changes;
    ASSERT_TRUE(rig.manager->SetUpBrenvikProcessData(rig.vst, rig.pd, 0, *rig.handler, true));

    struct Expected
    {
        int32_t engineParam;
        int32_t offset;
        float value;
    };
    // Identity at full depth, and 0.25 plus a curve from 0 to 0.2.
    const Expected expected[] = {
        {static_cast<int32_t>(M::kMacro1), 0, 0.5f}, {static_cast<int32_t>(M::kMacro1), 16, 1.0f},
        {static_cast<int32_t>(M::kCutoff), 0, 0.7f}, {static_cast<int32_t>(M::kCutoff), 16, 1.0f},
        {static_cast<int32_t>(M::kLevel), 0, 0.35f}, {static_cast<int32_t>(M::kLevel), 16, 0.45f},
    };
    const std::vector<Processor::ParamChange> params = rig.Params();
    // Looks entries up by id and offset, so the test does not depend on their order. Cutoff at
    // offset 16 sums to 0.2 + 1.0 and is expected clamped to 1.0.
    for (const Expected& e : expected)
    {
        const auto found =
            std::find_if(params.begin(), params.end(),
                         [&](const Processor::ParamChange& change)
                         { return change.id == e.engineParam && change.sampleOffset == e.offset; });
        ASSERT_NE(found, params.end()) << e.engineParam << " at " << e.offset;
        EXPECT_NEAR(found->value, e.value, 1e-6f) << e.engineParam << " at " << e.offset;
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
