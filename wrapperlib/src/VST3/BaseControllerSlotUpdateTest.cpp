/*
 * Tests the signals a slot view update emits, the transfer switches flipped by parameter edits,
 * and the refusal to save state during a store preview. Work on the controller and its view goes
 * through MessageThread::CallSync, so each step has finished before its result is checked.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <public.sdk/source/common/memorystream.h>

#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "wrapperlib/src/GUI/JucedViewComp.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/fixtures/EditorProduct.h"
#include "wrapperlib/src/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The root's signals a slot view update emits, in order.
struct SlotViewSignals
{
    // The handlers capture this, so the object must stay at its address while they are connected.
    explicit SlotViewSignals(JucedViewComp& root)
    {
        MessageThread::CallSync(
            [&]
            {
                connections.push_back(
                    root.mCurrentSlotEdited.connect([this](int slot) { Add("edited " + std::to_string(slot)); }));
                connections.push_back(root.mSlotLoaded.connect([this] { Add("loaded"); }));
                connections.push_back(root.mCurrentGuiBuildInvalid.connect([this] { Add("invalid"); }));
                connections.push_back(
                    root.mCurrentGuiVariation.connect([this](const std::string& image) { Add("splash " + image); }));
            });
    }
    ~SlotViewSignals()
    {
        // A plain boost connection stays connected when it is destroyed, so without this a later
        // signal would call Add on a dead object.
        MessageThread::CallSync(
            [&]
            {
                for (auto& connection : connections)
                    connection.disconnect();
            });
    }
    void Add(const std::string& event) { events.push_back(event); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        // The swap leaves events empty, so each call returns only what came in since the last one.
        MessageThread::CallSync([&] { taken.swap(events); });
        return taken;
    }

    std::vector<std::string> events;
    std::vector<boost::signals2::connection> connections;
};

// Walks one controller through four cases in a row; each case sets the preset part and the slot
// fields it depends on, and reads the signals before the next begins.
TEST(BaseControllerSlotUpdateTest, SlotViewUpdateFollowsThePresetsInstrument)
{
    fixture::EditorProduct product("");
    fixture::EditorController& controller = *product.controller;
    PresetManager& presets = *controller.GetPresetManager();
    SlotViewSignals signals(*controller.GetViewComponent());
    auto update = [&](uint32_t slot)
    {
        MessageThread::CallSync([&] { controller.UpdateSlotInstrumentView(slot); });
        return signals.Take();
    };
    const std::string halvec = JuceBrenvikLib::GetInstrumentName(60, true);

    // No instrument in the preset's part, or a slot without parts: nothing.
    presets.GetCurrentPreset().id.instrumentPart1 = 0;
    EXPECT_TRUE(update(1).empty());
    EXPECT_TRUE(update(0).empty());

    // The instrument shown already: no rebuild, the splash goes.
    presets.GetCurrentPreset().id.instrumentPart1 = 60;
    controller.mSlots[1].mInstrumentUI = halvec;
    // The order counts: the slot is announced first, and the empty splash name, which takes the
    // splash away, comes last.
    EXPECT_EQ(update(1), (std::vector<std::string>{"edited 1", "loaded", "splash "}));
    EXPECT_EQ(controller.mSlots[1].mInstrumentUI, halvec);

    // Another instrument whose parameters did not load (id 0): the old view
    // closes behind the splash, nothing opens, and the build is not invalid.
    controller.mSlots[1].mInstrumentUI = "Other";
    controller.mSlots[1].mInstrumentId = 0;
    // Only the first half arrives with the update itself; "invalid" must be absent here.
    EXPECT_EQ(update(1), (std::vector<std::string>{"edited 1", "splash images/instrument_splash/Halvec V.jpg"}));
    EXPECT_EQ(controller.mSlots[1].mInstrumentUI, "");
    std::vector<std::string> later;
    // The closing signals come some time after the update has returned, so the test polls. They
    // may fall into different takes and are therefore gathered in later.
    EXPECT_TRUE(::Brenvik::testing::WaitFor(
        [&]
        {
            for (const std::string& event : signals.Take())
                later.push_back(event);
            return later.size() >= 2;
        }));
    EXPECT_EQ(later, (std::vector<std::string>{"loaded", "splash "}));

    // Without a browser: the slot was announced, then the error.
    presets.GetCurrentPreset().id.instrumentPart2 = 60;
    presets.SetBrowserController(nullptr);
    // The exception is expected inside the lambda, so it does not have to cross CallSync.
    MessageThread::CallSync([&] { EXPECT_THROW(controller.UpdateSlotInstrumentView(2), std::runtime_error); });
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"edited 2"}));
}

// Edits come in as host writes; the transfer switch is then read back to see whether the edit
// flipped it.
TEST(BaseControllerSlotUpdateTest, TransferSwitchFlipsOncePerParameterAndRound)
{
    constexpr int32_t kTransferInstrument = 66;
    fixture::InstrumentBuilder builder(kTransferInstrument);
    const uint32_t cutoff = builder.AddVst("Cutoff", 0.5f);
    // Starting at 0.25, a flip gives 1 - 0.25 = 0.75, which cannot be mistaken for a plain switch
    // to 1.
    const uint32_t transfer = builder.AddVst("SlotTransfer1_Cutoff", 0.25f);
    // Has no SlotTransfer1_Resonance beside it. The test reaches it as cutoff + 2, which relies on
    // ids being given in the order of adding.
    builder.AddVst("Resonance", 0.5f);
    auto* controller = new fixture::TestController();
    // The switch is looked up by name in slot 0's instrument, so the id must be set for it to be
    // found.
    controller->mSlots[0].mInstrumentId = kTransferInstrument;
    controller->Load(0, kTransferInstrument);
    ParamMappingMgr& mapping = controller->GetParamMappingMgr();
    auto edit = [&](uint32_t id, float value)
    {
        MessageThread::CallSync(
            [&] { controller->SetParamValueFromSource(ParamSource::kHost, id, ParamValue(value)); });
        // Returns the switch's value, not that of the edited parameter.
        return controller->GetParamFloatValue(transfer);
    };

    mapping.SetPartTransfer(1, true);
    EXPECT_FLOAT_EQ(edit(cutoff, 0.6f), 0.75f);
    // Further edits of the same parameter in this round leave it.
    EXPECT_FLOAT_EQ(edit(cutoff, 0.7f), 0.75f);
    // A parameter without a switch of its own flips nothing.
    EXPECT_FLOAT_EQ(edit(cutoff + 2, 0.1f), 0.75f);
    // A new round of transfer flips it again.
    mapping.SetPartTransfer(1, false);
    // Turning the transfer off and on again starts a new round, in which Cutoff may flip its
    // switch once more: 1 - 0.75 = 0.25.
    mapping.SetPartTransfer(1, true);
    EXPECT_FLOAT_EQ(edit(cutoff, 0.8f), 0.25f);
    mapping.SetPartTransfer(1, false);
    // The controller is reference counted: it is given up with release, not delete.
    controller->release();
}

// getState asks CanGetState before it touches the stream, so a refused save must leave the stream
// without a byte.
TEST(BaseControllerSlotUpdateTest, NoStateIsWrittenDuringAStorePreview)
{
    auto* controller = new fixture::TestController();
    controller->mPresetManager = std::make_unique<PresetManager>(controller);
    Steinberg::MemoryStream stream;
    MessageThread::CallSync([&] { controller->PreviewModeChanged(true); });
    EXPECT_FALSE(controller->CanGetState());
    EXPECT_EQ(controller->getState(&stream), Steinberg::kResultFalse);
    // Starts at -1, so a tell that sets nothing cannot pass for an empty stream.
    Steinberg::int64 size = -1;
    stream.tell(&size);
    EXPECT_EQ(size, 0);
    MessageThread::CallSync([&] { controller->PreviewModeChanged(false); });
    EXPECT_TRUE(controller->CanGetState());
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
