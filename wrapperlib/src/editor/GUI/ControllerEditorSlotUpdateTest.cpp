#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/fixtures/EditorProduct.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The root's signals a slot view update emits, in order.
struct SlotViewSignals
{
    explicit SlotViewSignals(JucedViewComp& root)
    {
        MessageThread::CallSync(
            [&]
            {
                connections.push_back(root.mCurrentSlotEdited.connect(
                    [this](int slot) { Add("edited " + std::to_string(slot)); }));
                connections.push_back(root.mSlotLoaded.connect([this] { Add("loaded"); }));
                connections.push_back(root.mCurrentGuiBuildInvalid.connect([this] { Add("invalid"); }));
                connections.push_back(root.mCurrentGuiVariation.connect([this](const std::string& image)
                                                                        { Add("splash " + image); }));
            });
    }
    ~SlotViewSignals()
    {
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
        MessageThread::CallSync([&] { taken.swap(events); });
        return taken;
    }

    std::vector<std::string> events;
    std::vector<boost::signals2::connection> connections;
};

TEST(BaseControllerSlotUpdateTest, SlotViewUpdateFollowsThePresetsInstrument)
{
    fixture::EditorProduct product("");
    fixture::SizeEditorView(product.view);
    fixture::EditorController& controller = *product.controller;
    PresetManager& presets = *controller.GetPresetManager();
    SlotViewSignals signals(*controller.Editor().GetViewComponent());
    auto update = [&](uint32_t slot)
    {
        MessageThread::CallSync([&] { controller.GetEditorLink().UpdateSlotInstrumentView(slot); });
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
    EXPECT_EQ(update(1), (std::vector<std::string>{"edited 1", "loaded", "splash "}));
    EXPECT_EQ(controller.mSlots[1].mInstrumentUI, halvec);

    // Another instrument whose parameters did not load (id 0): the old view
    // closes behind the splash, named as the browser names the instrument,
    // nothing opens, and the build is not invalid.
    controller.mSlots[1].mInstrumentUI = "Other";
    controller.mSlots[1].mInstrumentId = 0;
    EXPECT_EQ(update(1), (std::vector<std::string>{"edited 1", "splash images/instrument_splash/Multi.jpg"}));
    EXPECT_EQ(controller.mSlots[1].mInstrumentUI, "");
    std::vector<std::string> later;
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
    MessageThread::CallSync(
        [&] { EXPECT_THROW(controller.GetEditorLink().UpdateSlotInstrumentView(2), std::runtime_error); });
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"edited 2"}));
}

} // namespace
} // namespace Brenvik::WrapperLib
