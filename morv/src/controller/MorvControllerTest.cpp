#include "morv/src/controller/MorvController.h"

#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "morv/src/controller/MorvUIBuilder.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/fixtures/ContentXmlFixture.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/actions/ActionsContext.h"

namespace Brenvik::Morv
{
namespace
{

class TestMorvController : public MorvController
{
public:
    using BaseController::mPresetManager;
    using BaseController::mSlots;
};

TEST(MorvControllerTest, EverySlotEditorIsBuiltByTheProductsBuilder)
{
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            // The builders need the wrapper's preset manager.
            EXPECT_THROW(controller->CreateUIBuilder(0, "", nullptr), std::bad_cast);
            EXPECT_EQ(controller->GetUIBuilder(0), nullptr);

            controller->mPresetManager = std::make_unique<WrapperLib::PresetManager>(controller.get());
            controller->CreateUIBuilder(0, "", nullptr);
            auto* main = dynamic_cast<MorvUIBuilder*>(controller->GetUIBuilder(0));
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->GetController(), controller.get());
            EXPECT_EQ(main->GetSlot(), 0u);
            // A slot's builder takes its own place: the main editor's stays.
            controller->CreateSlotViewBuilder(1, "Slot", nullptr);
            auto* slot = dynamic_cast<MorvUIBuilder*>(controller->GetUIBuilder(1));
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->GetSlot(), 1u);
            EXPECT_EQ(controller->GetUIBuilder(0), main);
            // Building the editor again replaces the main builder.
            controller->CreateUIBuilder(0, "", nullptr);
            EXPECT_NE(dynamic_cast<MorvUIBuilder*>(controller->GetUIBuilder(0)), nullptr);
            EXPECT_EQ(controller->GetUIBuilder(1), slot);
        });
}

TEST(MorvControllerTest, AnEditorThatCannotBeBuiltGivesTheHostNoViewAndOneLogLine)
{
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    ::Brenvik::testing::LogCapture capture({"internal"});
    // No preset manager: the product's builder cannot be made.
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(capture.Matching("exception caught when creating view").size(), 1u);
}

TEST(MorvControllerTest, ActionsFilesDeclareTheProductsBehavioursByTheirExactNames)
{
    constexpr int32_t kInstrument = 573;
    WrapperLib::fixture::InstrumentBuilder builder(kInstrument);
    for (const char* name : {"Unison", "Poly", "Switch"})
        builder.AddInternal(name);
    Steinberg::IPtr<TestMorvController> controller(new TestMorvController, false);
    WrapperLib::MessageThread::CallSync(
        [&]
        {
            WrapperLib::SlotData slotData = controller->GetSlotData(0);
            controller->AddParameters(slotData, controller->GetInternalIds(false), kInstrument);
            WrapperLib::ActionsContext context;
            auto build = [&](const std::string& xml)
            {
                WrapperLib::testing::ParsedXml parsed(xml);
                return WrapperLib::testing::ErrorOf(
                    [&] { controller->BuildActionsNode(slotData, parsed.root, context, ""); });
            };
            const auto& owned = controller->mSlots[0].mOwnedObjects[WrapperLib::ControllerSlot::kBehaviourList];
            EXPECT_EQ(build(R"(<polyconstrainer><param name="Unison"/><param name="Poly"/>
                                 <param name="Switch"/></polyconstrainer>)"),
                      "");
            EXPECT_EQ(owned.size(), 1u);
            // The initializer's own description check shows it was asked.
            EXPECT_NE(build("<modmatrixinitializer/>").find("[ModMatrixInitializer] node first_amount missing"),
                      std::string::npos);
            for (const std::string name : {"PolyConstrainer", "modmatrixInitializer", "polyconstrainers"})
                EXPECT_NE(build("<" + name + "/>").find("Unknown action: " + name), std::string::npos) << name;
            EXPECT_EQ(owned.size(), 1u);
        });
}

} // namespace
} // namespace Brenvik::Morv
