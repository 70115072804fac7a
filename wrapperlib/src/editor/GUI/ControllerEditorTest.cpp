/*
 * Checks the editor side of a controller: the root view component, the UI builders held by slot,
 * the detaching of a destroyed view, the visibility flags, and parameter controllers without a
 * widget. Most tests build an Editor, which owns a controller that was never initialised, and
 * drive it through controller.Editor() and controller.GetEditorLink(). View components are created
 * inside MessageThread::CallSync. A builder can only be made once the controller has a preset
 * manager, and terminate() lets go of both the view component and the builders.
 */
#include <stdexcept>
#include <typeinfo>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"
#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/editor/GUI/fixtures/TestEditor.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Discards every data point. The test only needs an object whose address it can find again in the
// view component.
struct NullPerformanceManager : JuceBrenvikLib::Performance::IPerformanceManager
{
    void SetNamedDataPoint(const std::string&, const std::string&, float) override {}
};

// A controller that has not been initialised: the editor objects need none
// of the engine side.
class EditorController : public fixture::EditorTestController
{
public:
    using BaseController::mInitialised;
    using BaseController::mPerformanceManager;
};

// Owns the controller for one test. Some tests call terminate() themselves to check its result, so
// the destructor's call is then the second one and has to be harmless.
struct Editor
{
    Editor()
    {
        // The returned rig is not used here; the call is made for its effect, before the
        // controller is constructed.
        fixture::SharedRig();
        controller = new EditorController();
    }
    ~Editor()
    {
        // Must come before release(), which gives up the reference held since construction. A
        // controller destroyed with a view still attached logs a failed condition, as
        // ReportsAViewLeftAttached shows.
        controller->terminate();
        controller->release();
    }
    // The controller owns the manager, which in turn gets a plain pointer back to it. Tests leave
    // this call out when they want builder creation to fail.
    void GivePresetManager() { controller->mPresetManager = std::make_unique<PresetManager>(controller); }

    EditorController* controller = nullptr;
};

// Stands for the host's editor view; only its address is used.
Steinberg::Vst::EditorView* SomeView(EditorController& controller)
{
    // Gives a non-null address that differs from that of any view a test has attached, so it can
    // pose as a view the editor does not know.
    return reinterpret_cast<Steinberg::Vst::EditorView*>(&controller);
}

TEST(BaseControllerEditorTest, ViewComponentIsReplacedAndReleased)
{
    Editor editor;
    EditorController& controller = *editor.controller;
    NullPerformanceManager performance;
    // Set before the component is created, which is expected to report this same pointer.
    controller.mPerformanceManager = &performance;

    MessageThread::CallSync(
        [&]
        {
            controller.Editor().CreateViewComponent();
            JucedViewComp* first = controller.Editor().GetViewComponent();
            // A failed ASSERT leaves only the lambda, so the terminate() checks after CallSync
            // still run.
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->getName(), "JUCED_VIEW_COMP");
            EXPECT_EQ(first->GetPerformanceManager(), &performance);
            EXPECT_EQ(first->GetSizeUpdater(), nullptr);
            // The editor's own, and the root view's "GuiWillRebuild" and
            // "SetOpenGLRendering".
            EXPECT_EQ(first->mSignals.size(), 12u);
            // Both counts are exact: a signal or slot added to the component or its root view, or
            // taken away, has to be reflected here.
            EXPECT_EQ(first->mSlots.size(), 8u);

            // A SafePointer turns null when its component is deleted. Comparing raw addresses
            // would not do, since the second component could be allocated where the first one was.
            const juce::Component::SafePointer<JucedViewComp> watch(first);
            controller.Editor().CreateViewComponent();
            EXPECT_EQ(watch.getComponent(), nullptr);
            EXPECT_NE(controller.Editor().GetViewComponent(), nullptr);
        });

    EXPECT_EQ(controller.terminate(), Steinberg::kResultOk);
    EXPECT_EQ(controller.Editor().GetViewComponent(), nullptr);
}

TEST(BaseControllerEditorTest, UIBuildersNeedThePresetManager)
{
    Editor editor;
    EditorController& controller = *editor.controller;
    MessageThread::CallSync([&] { controller.Editor().CreateViewComponent(); });
    // This raw pointer stays valid only as long as CreateViewComponent() is not called again and
    // the controller is not terminated.
    JucedViewComp* root = controller.Editor().GetViewComponent();

    // Without the wrapper's preset manager nothing is built.
    EXPECT_THROW(controller.Editor().CreateUIBuilder(1, "", root), std::bad_cast);
    EXPECT_THROW((void)controller.Editor().MakeUIBuilder(1, "", root), std::bad_cast);
    // The failed attempts must not leave a half-made entry in the slot.
    EXPECT_EQ(controller.Editor().GetUIBuilder(1), nullptr);

    editor.GivePresetManager();
    controller.Editor().CreateUIBuilder(1, "ignored", root);
    JucedUIBuilder* builder = controller.Editor().GetUIBuilder(1);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetController(), &controller);
    EXPECT_EQ(builder->GetPresetManager(), controller.GetPresetManager());
    EXPECT_EQ(builder->GetMidiAssignmentManager(), &controller.GetMidiLearn().GetMidiConfigManager());
    EXPECT_EQ(builder->GetParamDescriptors(), InstrumentParamDescArray::GetInstance());
    EXPECT_EQ(builder->GetParamMappingMgr(), &controller.GetParamMappingMgr());
    EXPECT_EQ(builder->GetRootComponent(), root);
    EXPECT_EQ(builder->GetSlot(), 1u);
    // The same slot, read once as an unsigned and once as a signed number.
    EXPECT_EQ(builder->GetSlotIndex(), 1);

    // A builder handed out is not kept.
    UIBuilderPtr loose = controller.Editor().MakeUIBuilder(2, "", root);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetSlot(), 2u);
    // The caller owns what MakeUIBuilder() returns, so slot 2 stays empty although the builder
    // carries that number.
    EXPECT_EQ(controller.Editor().GetUIBuilder(2), nullptr);

    // Through the preset manager: the main editor's builder, and new ones
    // of its kind that no slot keeps (the widget editor's previews).
    JuceBrenvikLib::IPresetManager& manager = *controller.GetPresetManager();
    EXPECT_EQ(manager.GetUIBuilder(), controller.Editor().GetUIBuilder(0));
    // Declared before the preview builder that points to it, so it is destroyed after that
    // builder.
    JuceBrenvikLib::DeclarativeUI::SmartComponent previewRoot("preview");
    const std::shared_ptr<JuceBrenvikLib::DeclarativeUI::UIBuilder> preview =
        manager.CreateUIBuilder(&previewRoot);
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(dynamic_cast<JucedUIBuilder*>(preview.get()), nullptr);
    EXPECT_EQ(preview->GetRootComponent(), &previewRoot);
    // A preview reports index 0 like the main editor's builder, yet the next check finds slot 0
    // still empty.
    EXPECT_EQ(preview->GetSlotIndex(), 0);
    EXPECT_EQ(controller.Editor().GetUIBuilder(0), nullptr);

    // A failed replacement keeps the slot's builder.
    controller.mPresetManager.reset();
    // The reset above also ended the object that manager refers to, so manager must not be used
    // from here on.
    EXPECT_THROW(controller.Editor().CreateUIBuilder(1, "", root), std::bad_cast);
    EXPECT_EQ(controller.Editor().GetUIBuilder(1), builder);
    // The preset manager is still missing, so getting out_of_range and not bad_cast shows that the
    // slot number is checked first.
    EXPECT_THROW(controller.Editor().CreateUIBuilder(3, "", root), std::out_of_range);

    EXPECT_EQ(controller.terminate(), Steinberg::kResultOk);
    // The builder pointer taken earlier is no longer valid after terminate().
    EXPECT_EQ(controller.Editor().GetUIBuilder(1), nullptr);
}

TEST(BaseControllerEditorTest, ErrorTextOfASlotBuilder)
{
    Editor editor;
    EditorController& controller = *editor.controller;
    editor.GivePresetManager();

    // Slots 2 and 0 exist but are empty, while -1 and 3 lie outside the range. All four take the
    // same path: for -1 the text ends in "slot idx: -1". An out_of_range, as CreateUIBuilder()
    // throws for slot 3, would not be caught below, because it is not a runtime_error.
    for (const int32_t slot : {2, 0, -1, 3})
    {
        try
        {
            controller.GetEditorLink().GetUIBuilderErrorText(slot);
            ADD_FAILURE() << "slot " << slot << " has no builder";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "No UI builder available for this slot idx: " + std::to_string(slot));
        }
    }

    // A builder can be made without a root component, and a new one starts with an empty error
    // text.
    controller.Editor().CreateUIBuilder(2, "", nullptr);
    EXPECT_EQ(controller.GetEditorLink().GetUIBuilderErrorText(2), "");
    controller.Editor().GetUIBuilder(2)->SetLastError("[XML] File not existing view.xml");
    EXPECT_EQ(controller.GetEditorLink().GetUIBuilderErrorText(2), "[XML] File not existing view.xml");
}

// An editor view as far as the root component needs one.
struct AttachedView : IJucedBaseView
{
    void ShowAboutPanel() override {}
    bool keyPressed(const juce::KeyPress&) override { return false; }
    bool IsStandaloneHostView() const override { return false; }
    void NotifyStandaloneHost(int32_t, const void*, size_t) override {}
    BaseController* GetController() const override { return nullptr; }
    JuceBrenvikLib::DeclarativeUI::UIBuilder* GetUIBuilder() const override { return nullptr; }
    void SetRootResizeInProgress(bool) override {}
};

TEST(BaseControllerEditorTest, EditorDestroyedDetachesTheRootOnce)
{
    Editor editor;
    EditorController& controller = *editor.controller;
    // One object serves all roles in this test: it is the base view given to the size updater and,
    // by address, both the attached mPlugView and the view reported as destroyed.
    AttachedView view;

    // The null view's lines: the first at error level, the second a warning.
    struct Case
    {
        Steinberg::Vst::EditorView* view;
        // The least severe level the capture still records, which decides how many lines a case
        // sees.
        LogLevel level;
        std::vector<const char*> lines;
    };
    // The last two cases make the same call and differ only in level: at kLogError one line is
    // captured, at kLogWarning that line and the warning, so two. The "Out" line is less severe
    // than both and does not show up in either.
    const Case cases[] = {
        {reinterpret_cast<Steinberg::Vst::EditorView*>(&view),
         kLogDebug,
         {"In : BaseController:4157 [editorDestroyed]", "Out : BaseController:4172 [editorDestroyed]"}},
        {nullptr, kLogError, {"inView is null"}},
        {nullptr,
         kLogWarning,
         {"inView is null", "mPlugView != null but inView == null -> we delete mPlugView anyway"}},
    };
    for (const Case& c : cases)
    {
        MessageThread::CallSync(
            [&]
            {
                // Each pass gets a new component, so nothing detached in the pass before can
                // satisfy the checks.
                controller.Editor().CreateViewComponent();
                controller.Editor().GetViewComponent()->CreateSizeUpdaterTimer(&view);
                controller.Editor().mPlugView = reinterpret_cast<JucedBaseView*>(&view);

                // Opened after the view is attached, because the total number of lines is compared
                // and output from the setup would be counted too.
                Brenvik::testing::LogCapture log({"gui", "exit"}, c.level);
                controller.editorDestroyed(c.view);
                EXPECT_EQ(controller.Editor().mPlugView, nullptr);
                EXPECT_EQ(controller.Editor().GetViewComponent()->GetSizeUpdater(), nullptr);
                EXPECT_EQ(controller.Editor().GetViewComponent()->GetSizeCheckTrigger(), nullptr);
                EXPECT_EQ(controller.Editor().GetViewComponent()->GetBaseView(), nullptr);
                // Together with the loop below this requires the expected lines, once each, and
                // nothing else at that level.
                EXPECT_EQ(log.Lines().size(), c.lines.size());
                for (const char* line : c.lines)
                    EXPECT_EQ(log.Matching(line).size(), 1u) << line;
            });
    }

    // An older view than the current one leaves the current one attached.
    MessageThread::CallSync(
        [&]
        {
            controller.Editor().GetViewComponent()->CreateSizeUpdaterTimer(&view);
            controller.Editor().mPlugView = reinterpret_cast<JucedBaseView*>(&view);
            // Non-null but not the attached address, so the call must change nothing. With null
            // instead, the attached view would have been dropped, as in the cases above.
            controller.editorDestroyed(SomeView(controller));
            EXPECT_EQ(controller.Editor().mPlugView, reinterpret_cast<JucedBaseView*>(&view));
            EXPECT_NE(controller.Editor().GetViewComponent()->GetSizeCheckTrigger(), nullptr);
            // Detaches the view for real, which the check after this block relies on.
            controller.editorDestroyed(reinterpret_cast<Steinberg::Vst::EditorView*>(&view));
        });

    // Destroyed again: nothing attached, no "Out" line.
    Brenvik::testing::LogCapture log({"gui", "exit"});
    controller.editorDestroyed(SomeView(controller));
    // The location follows the message without a separator, and its number is part of the matched
    // text, so this string must follow any change in the logged one.
    EXPECT_EQ(
        log.Matching("mPlugView already destroyed and nullBaseController:4164 [editorDestroyed]").size(), 1u);
    EXPECT_TRUE(log.Matching("Out : ").empty());
}

TEST(BaseControllerEditorTest, DestroyedWithoutAViewAndTwice)
{
    Editor editor;
    EditorController& controller = *editor.controller;

    Brenvik::testing::LogCapture log({"gui", "exit"});
    // No view component was created in this test, so editorDestroyed() also has to cope with a
    // missing root. The controller's address merely serves as a non-null value.
    controller.Editor().mPlugView = reinterpret_cast<JucedBaseView*>(&controller);
    controller.editorDestroyed(nullptr);
    EXPECT_EQ(controller.Editor().mPlugView, nullptr);
    EXPECT_EQ(log.Matching("inView is null").size(), 1u);
    EXPECT_EQ(log.Matching("mPlugView != null but inView == null").size(), 1u);
    EXPECT_EQ(log.Matching("Out : BaseController:4172 [editorDestroyed]").size(), 1u);

    // Without this the "Out" line of the first call would still be found by the last check.
    log.Clear();
    controller.editorDestroyed(nullptr);
    EXPECT_EQ(log.Matching("mPlugView already destroyed and null").size(), 1u);
    EXPECT_TRUE(log.Matching("Out : ").empty());
}

TEST(BaseControllerEditorTest, ReportsAViewLeftAttached)
{
    using Controller = Steinberg::IPtr<fixture::EditorTestController>;
    // Passing false makes the pointer adopt the reference the new object starts with, so no extra
    // one is left over. This controller stays alive while the other is destroyed.
    Controller keeper(new fixture::EditorTestController, false);
    Brenvik::testing::LogCapture capture({"internal"});
    Controller controller(new fixture::EditorTestController, false);
    int view = 0;
    // Only the address of the int matters. terminate() is deliberately not called, so the pointer
    // is still set when the destructor runs.
    controller->Editor().mPlugView = reinterpret_cast<JucedBaseView*>(&view);
    controller = nullptr;

    const std::vector<std::string> report =
        capture.Matching("Condition failed  => mPlugView == 0\nin file : ");
    // ASSERT, since the next line indexes the report. The file path between the two matched parts
    // is left unchecked.
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0].find("\nPlugView should have been reset in terminate"), std::string::npos);
}

TEST(BaseControllerEditorTest, VisibilityIsKeptPerSlotAndAsksForTheEditorOnlyValues)
{
    Editor editor;
    EditorController& controller = *editor.controller;
    editor.GivePresetManager();
    MessageThread::CallSync(
        [&]
        {
            // Before initialisation only slot 0's flag is recorded.
            controller.GetEditorLink().SetGuiVisible(true);
            EXPECT_TRUE(controller.GetEditorLink().IsSlotGuiVisible(0));
            EXPECT_TRUE(controller.GetParameters().WantsOnRequestReadBack(0));
            EXPECT_FALSE(controller.GetParameters().WantsOnRequestReadBack(1));
            EXPECT_FALSE(controller.GetParameters().WantsOnRequestReadBack(3));

            // The part being edited follows slot 0 once it has a builder.
            controller.mInitialised = true;
            controller.GetPresetManager()->SetSelectedPart(2);
            controller.GetEditorLink().SetGuiVisible(true);
            // Part 2 is selected but has no builder yet, so its flag stays off. The same call
            // after CreateUIBuilder(2) turns it on.
            EXPECT_FALSE(controller.GetEditorLink().IsSlotGuiVisible(2));
            controller.Editor().CreateUIBuilder(2, "", nullptr);
            controller.GetEditorLink().SetGuiVisible(true);
            EXPECT_TRUE(controller.GetEditorLink().IsSlotGuiVisible(2));
            EXPECT_TRUE(controller.GetParameters().WantsOnRequestReadBack(2));
            controller.GetEditorLink().SetGuiVisible(false);
            EXPECT_FALSE(controller.GetEditorLink().IsSlotGuiVisible(2));
            // Hiding clears slot 0 as well as the selected part, so the flag set by the very first
            // call is gone too.
            EXPECT_FALSE(controller.GetEditorLink().IsSlotGuiVisible(0));
            // Put back before the Editor is destroyed, so that terminate() again sees a controller
            // that was not initialised.
            controller.mInitialised = false;
        });
}

// The behaviours of an actions file take their parameter controllers from
// the editor: bound to no widget, they read and follow the parameter.
TEST(BaseControllerEditorTest, ActionsGeneratorMakesControllersWithoutWidget)
{
    fixture::ActionRig rig;
    fixture::InstallTestEditor(rig.controller);
    rig.Run(
        [&]
        {
            ActionsParameterControllerGenerator generator(&rig.controller);
            // Set before the controller exists, so the value below must have been read from the
            // parameter and not received as a later change.
            rig.Set(fixture::Actions::kB, 0.75f);
            std::unique_ptr<JuceBrenvikLib::IParameterController> bound =
                generator.CreateParameterController(fixture::Actions::kB, nullptr, nullptr);
            ASSERT_NE(bound, nullptr);
            EXPECT_FLOAT_EQ(bound->GetValue(), 0.75f);
            EXPECT_EQ(bound->GetName(), "B");
            generator.RebindParameterController(*bound, fixture::Actions::kC);
            // Only kB was given a value here. Rebinding to kC does not by itself change the value
            // the controller reports.
            EXPECT_FLOAT_EQ(bound->GetValue(), 0.75f);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
