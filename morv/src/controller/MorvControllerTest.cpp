#include "morv/src/controller/MorvController.h"

#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "morv/src/controller/MorvUIBuilder.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::Morv
{
namespace
{

class TestMorvController : public MorvController
{
public:
    using BaseController::mPresetManager;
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

} // namespace
} // namespace Brenvik::Morv
