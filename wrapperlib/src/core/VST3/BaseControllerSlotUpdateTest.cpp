/*
 * Checks two side effects of the controller: an edit flips the edited parameter's SlotTransfer
 * switch once per transfer round, and getState refuses to write while preview mode is on. Each
 * test makes its own TestController, changes it inside MessageThread::CallSync and ends with
 * release, because the controller is reference counted and not deleted.
 */
#include <gtest/gtest.h>

#include <public.sdk/source/common/memorystream.h>

#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

TEST(BaseControllerSlotUpdateTest, TransferSwitchFlipsOncePerParameterAndRound)
{
    constexpr int32_t kTransferInstrument = 66;
    fixture::InstrumentBuilder builder(kTransferInstrument);
    const uint32_t cutoff = builder.AddVst("Cutoff", 0.5f);
    const uint32_t transfer = builder.AddVst("SlotTransfer1_Cutoff", 0.25f);
    // The test reaches this parameter as cutoff + 2, which relies on the order of these three
    // calls.
    builder.AddVst("Resonance", 0.5f);
    auto* controller = new fixture::TestController();
    controller->mSlots[0].mInstrumentId = kTransferInstrument;
    controller->Load(0, kTransferInstrument);
    ParamMappingMgr& mapping = controller->GetParamMappingMgr();
    auto edit = [&](uint32_t id, float value)
    {
        MessageThread::CallSync(
            [&] { controller->SetParamValueFromSource(ParamSource::kHost, id, ParamValue(value)); });
        // The value handed back is the switch's, not that of the edited parameter.
        return controller->GetParameters().GetParamFloatValue(transfer);
    };

    mapping.SetPartTransfer(1, true);
    // The switch starts at 0.25 and a flip gives 1 - 0.25 = 0.75; the edited value 0.6 plays no
    // part.
    EXPECT_FLOAT_EQ(edit(cutoff, 0.6f), 0.75f);
    // Further edits of the same parameter in this round leave it.
    EXPECT_FLOAT_EQ(edit(cutoff, 0.7f), 0.75f);
    // A parameter without a switch of its own flips nothing.
    EXPECT_FLOAT_EQ(edit(cutoff + 2, 0.1f), 0.75f);
    // A new round of transfer flips it again.
    mapping.SetPartTransfer(1, false);
    mapping.SetPartTransfer(1, true);
    // The flip starts from what the first round left: 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(edit(cutoff, 0.8f), 0.25f);
    mapping.SetPartTransfer(1, false);
    controller->release();
}

TEST(BaseControllerSlotUpdateTest, NoStateIsWrittenDuringAStorePreview)
{
    auto* controller = new fixture::TestController();
    controller->mPresetManager = std::make_unique<PresetManager>(controller);
    Steinberg::MemoryStream stream;
    MessageThread::CallSync([&] { controller->GetMessages().PreviewModeChanged(true); });
    EXPECT_FALSE(controller->GetMessages().CanGetState());
    EXPECT_EQ(controller->getState(&stream), Steinberg::kResultFalse);
    // Starting at -1 shows that tell really wrote the 0.
    Steinberg::int64 size = -1;
    stream.tell(&size);
    EXPECT_EQ(size, 0);
    MessageThread::CallSync([&] { controller->GetMessages().PreviewModeChanged(false); });
    EXPECT_TRUE(controller->GetMessages().CanGetState());
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
