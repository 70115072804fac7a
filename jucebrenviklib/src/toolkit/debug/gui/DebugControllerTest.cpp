/*
 * Exercises the debug controller in two ways. Some tests call its handlers directly with made-up
 * mouse events and check layout, selection, repaint zones and the loss of a selected widget. The
 * others build a small view, open the window through UIBuilder and check that listeners and debug
 * flags are set and taken back. Ending a selection and closing the window both happen later than
 * the event that asks for them, so the tests call the timer callback or pump the message queue
 * before they look.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/BaseView.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/DebugFlags.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/debug/gui/DebugController.h"
#include "jucebrenviklib/src/toolkit/debug/gui/SmartComponentMover.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::Debug
{
namespace
{

using DeclarativeUI::SmartComponent;

// The position and the mouse-down position are both (1, 1), so the event describes a click with no
// drag in it.
juce::MouseEvent ClickOn(juce::Component& target, bool alt)
{
    const juce::ModifierKeys mods(juce::ModifierKeys::leftButtonModifier |
                                  (alt ? juce::ModifierKeys::altModifier : 0));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, mods, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &target, &target, juce::Time(1), {1.0f, 1.0f}, juce::Time(1), 1,
                            false);
}

// A controller of 500 by 680 beside two editor widgets.
class DebugControllerTest : public ::testing::Test
{
protected:
    // The X11 error handler goes in before the controller is made. The two widgets are not
    // registered with the controller, so tests that use them hand it their events directly.
    DebugControllerTest()
    {
        // No window manager here: its atoms are missing.
        WrapperLib::InstallX11ErrorHandler();
        controller = std::make_unique<DebugController>(nullptr, false);
        controller->setSize(500, 680);
        for (SmartComponent* widget : {&first, &second})
            widget->setBounds(10, 10, 40, 20);
    }
    std::string Field(const std::string& row) const
    {
        return controller->GetMover().FindAttributeEditor(row)->GetField().getText().toStdString();
    }

    // Declared first so that the toolkit is up before a component is built and shut down after the
    // last one is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    SmartComponent first{"first"};
    SmartComponent second{"second"};
    // Declared last, so it is destroyed before the widgets it may still hold as its selection.
    std::unique_ptr<DebugController> controller;
};

TEST_F(DebugControllerTest, LaysOutItsPanelsAndButtons)
{
    // The panels stack: the mover ends at y 250, where the parameter editor starts. The buttons
    // are 140 wide with gaps of 10, hence x 30, 180 and 330.
    EXPECT_EQ(controller->GetMover().getBounds(), juce::Rectangle<int>(0, 0, 500, 250));
    EXPECT_EQ(controller->GetParamEditor().getBounds(), juce::Rectangle<int>(0, 250, 500, 180));
    EXPECT_EQ(controller->GetRebuildButton().getBounds(), juce::Rectangle<int>(30, 630, 140, 35));
    EXPECT_EQ(controller->GetRepaintButton().getBounds(), juce::Rectangle<int>(180, 630, 140, 35));
    EXPECT_EQ(controller->GetWidgetEditorButton().getBounds(), juce::Rectangle<int>(330, 630, 140, 35));

    const juce::Image picture =
        testing::OnBlack(controller->createComponentSnapshot(controller->getLocalBounds(), true, 1.0f));
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "debug-window"));
}

TEST_F(DebugControllerTest, AnOptionClickSelectsAndASecondOneEndsTheSelection)
{
    // Without Alt the click must leave the selection empty.
    controller->onSmartComponentClicked(&first, ClickOn(first, false));
    EXPECT_EQ(controller->GetSelectedComponent(), nullptr);

    controller->onSmartComponentClicked(&first, ClickOn(first, true));
    EXPECT_EQ(controller->GetSelectedComponent(), &first);
    EXPECT_TRUE(DeclarativeUI::IsDebugSelected(first));
    EXPECT_EQ(Field("title"), "first");
    // The highlight: a red border over the widget.
    const juce::Image lit = first.createComponentSnapshot(first.getLocalBounds(), true, 1.0f);
    // (0, 10) lies on the left edge of the 40 by 20 widget at half its height, so it falls on the
    // border.
    EXPECT_EQ(lit.getPixelAt(0, 10).getRed(), 0xFF);

    controller->onSmartComponentClicked(&second, ClickOn(second, true));
    EXPECT_EQ(controller->GetSelectedComponent(), &second);
    EXPECT_FALSE(DeclarativeUI::IsDebugSelected(first));
    EXPECT_EQ(Field("title"), "second");

    // The second click only starts the timer: the widget stays selected until the callback runs.
    // Calling timerCallback by hand spares the test the wait.
    controller->onSmartComponentClicked(&second, ClickOn(second, true));
    EXPECT_EQ(controller->GetSelectedComponent(), &second);
    EXPECT_TRUE(controller->isTimerRunning());
    controller->timerCallback();
    EXPECT_EQ(controller->GetSelectedComponent(), nullptr);
    EXPECT_FALSE(controller->isTimerRunning());
    EXPECT_EQ(controller->GetMover().GetAttachedComponent(), nullptr);
}

TEST_F(DebugControllerTest, ADestroyedSelectionEmptiesThePanels)
{
    auto doomed = std::make_unique<SmartComponent>("doomed");
    // The controller learns of the deletion as a listener. Without this line its raw pointer to
    // the selection would dangle after the reset.
    doomed->AddListener(controller.get());
    controller->onSmartComponentClicked(doomed.get(), ClickOn(*doomed, true));
    ASSERT_EQ(controller->GetSelectedComponent(), doomed.get());
    doomed.reset();
    EXPECT_EQ(controller->GetSelectedComponent(), nullptr);
    EXPECT_EQ(controller->GetMover().GetAttachedComponent(), nullptr);
    EXPECT_EQ(controller->GetParamEditor().GetAttachedComponent(), nullptr);
}

TEST_F(DebugControllerTest, RepaintZonesFollowTheToggle)
{
    DeclarativeUI::ViewComp root("root");
    DeclarativeUI::BaseView view(nullptr, &root, true);
    controller->SetView(&view);
    Button& toggle = controller->GetRepaintButton();
    // The handler is called directly below, so no real click flips the button. The state is set
    // first because the handler passes it on to the view's root.
    toggle.SetToggleState(true);
    controller->onSmartComponentClicked(&toggle, ClickOn(toggle, false));
    EXPECT_TRUE(root.GetDebugRepaints());
    toggle.SetToggleState(false);
    controller->onSmartComponentClicked(&toggle, ClickOn(toggle, true));
    EXPECT_FALSE(root.GetDebugRepaints());
    // An Option-click on its own buttons is an ordinary click.
    EXPECT_EQ(controller->GetSelectedComponent(), nullptr);
    // The controller keeps a raw pointer and outlives the local view, so the pointer is cleared
    // before the view goes.
    controller->SetView(nullptr);
}

TEST_F(DebugControllerTest, TheBuilderMarksItsComponentsWhileItsWindowIsOpen)
{
    ::Brenvik::testing::TempFolder folder;
    const std::string view = folder.Write("main_gui.xml", R"(<rootnode><components x="0" y="0" w="PW" h="PH">
<smartcomponent title="knob" x="1" y="1" w="20" h="20"/></components></rootnode>)");
    SmartComponent root("root");
    root.setSize(200, 100);
    DeclarativeUI::UIBuilder builder(nullptr, nullptr, &root, 0);
    ASSERT_TRUE(builder.BuildUI(view));
    SmartComponent* knob = builder.FindComponent("knob");
    ASSERT_NE(knob, nullptr);

    // The argument declines the widget editor, which is why the controller holds no such window
    // below.
    builder.ToggleDebugWindow(false);
    DebugWindow* window = builder.GetDebugWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Debug Tool Window");
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(100, 100, 500, 680));
    EXPECT_TRUE(DeclarativeUI::HasDebugFlag(*knob));
    EXPECT_EQ(window->GetController().GetWidgetEditorWindow(), nullptr);

    // A click on the editor's widget reaches the controller.
    knob->mouseDown(ClickOn(*knob, true));
    // Press and release go through the widget's own handlers, so the selection also proves that
    // opening the window registered the controller as a listener.
    knob->mouseUp(ClickOn(*knob, true));
    EXPECT_EQ(window->GetController().GetSelectedComponent(), knob);

    // Closing with the widget still selected must clear both marks, since the widget lives on in
    // the editor.
    builder.ToggleDebugWindow(false);
    EXPECT_EQ(builder.GetDebugWindow(), nullptr);
    EXPECT_FALSE(DeclarativeUI::HasDebugFlag(*knob));
    EXPECT_FALSE(DeclarativeUI::IsDebugSelected(*knob));
}

// The close button's request runs after the click returns: by then the
// editor may be gone, and with it the builder and its window.
TEST_F(DebugControllerTest, AClosePressedAsTheEditorGoesTouchesNothingGone)
{
    ::Brenvik::testing::TempFolder folder;
    const std::string view = folder.Write("main_gui.xml", R"(<rootnode><components x="0" y="0" w="PW" h="PH">
<smartcomponent title="knob" x="1" y="1" w="20" h="20"/></components></rootnode>)");
    SmartComponent root("root");
    root.setSize(200, 100);
    // Held by pointer so that the test can destroy the builder while a close request is still
    // queued.
    auto builder = std::make_unique<DeclarativeUI::UIBuilder>(nullptr, nullptr, &root, 0);
    ASSERT_TRUE(builder->BuildUI(view));
    builder->ToggleDebugWindow(false);
    ASSERT_NE(builder->GetDebugWindow(), nullptr);
    builder->GetDebugWindow()->closeButtonPressed();
    // Pressing the button only posts the close, so the window must still be there until messages
    // are dispatched.
    ASSERT_NE(builder->GetDebugWindow(), nullptr);
    EXPECT_TRUE(::Brenvik::testing::PumpMessagesUntil([&] { return builder->GetDebugWindow() == nullptr; }))
        << "the close button closes the window";

    builder->ToggleDebugWindow(false);
    builder->GetDebugWindow()->closeButtonPressed();
    // The queued request still captures the destroyed builder. Its safe pointer to the window has
    // become null, so the callback returns before it uses the builder.
    builder.reset();
    // Dispatches the stale request. The loop ends when the queue is empty or after 100 messages,
    // and the test passes by getting through it without a crash.
    for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::Debug
