/*
 * Checks which widget the "view" attribute yields and when the target emits its signal.
 * BuildTarget makes the view and connects a counter, then the tests call the drag and timer
 * methods directly through their JUCE interfaces. No test waits for the delay: the running state
 * and interval are read from the timer, and its callback is called by hand.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationEditorTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace ModulationEditorTesting;

class ModulationDragTargetTest : public ModulationEditorRig
{
protected:
    // On success, connects a slot that counts emissions in emitted. The count is not reset here,
    // so a test that builds again and compares it must do so itself.
    std::string BuildTarget(const std::string& attributes)
    {
        const std::string error =
            Build("<modulation-drag-target title='T' x='10' y='10' w='40' h='20' " + attributes + "/>");
        if (error.empty())
        {
            SignalInfo info;
            EXPECT_TRUE(Target().GetSignal("IsDraggedOverByASource", info));
            auto* signal = boost::any_cast<boost::signals2::signal<void()>*>(&info.object);
            EXPECT_NE(signal, nullptr);
            if (signal != nullptr)
                (*signal)->connect([this] { ++emitted; });
        }
        return error;
    }

    DeclarativeUI::SmartComponent& Target() { return *builder->FindComponent("T"); }
    // Target() returns the common widget type, while the drag and timer interfaces are separate
    // bases of the template, so a dynamic_cast is needed to cross over to them.
    juce::DragAndDropTarget& Drop() { return *dynamic_cast<juce::DragAndDropTarget*>(&Target()); }
    juce::Timer& Timer() { return *dynamic_cast<juce::Timer*>(&Target()); }

    int emitted = 0;
};

TEST_F(ModulationDragTargetTest, ViewChoosesTheWidgetKind)
{
    ASSERT_EQ(BuildTarget(""), "");
    auto* button = dynamic_cast<Button*>(&Target());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsMonostable());
    ASSERT_EQ(BuildTarget("view='smartcomponentmousegroup'"), "");
    EXPECT_NE(dynamic_cast<DeclarativeUI::SmartComponentMouseGroup*>(&Target()), nullptr);
    ASSERT_EQ(BuildTarget("view='smartcomponent'"), "");
    EXPECT_EQ(dynamic_cast<Button*>(&Target()), nullptr);
    EXPECT_NE(dynamic_cast<juce::DragAndDropTarget*>(&Target()), nullptr);

    // Case matters: "Button" is refused although "button" is the default.
    for (const char* view : {"Button", "SmartComponent", "knob"})
        EXPECT_NE(
            BuildTarget(std::string("view='") + view + "'")
                .find(std::string("[ModulationDragTarget] Unsupported view: ") + view +
                      ". You might need to implement it in ModulationDragTarget file first.(Create:25)"),
            std::string::npos)
            << view;
    // 2147483648 is one above the largest int32_t.
    EXPECT_NE(BuildTarget("timer-delay='2147483648'").find("attribute timer-delay too big"),
              std::string::npos);
}

TEST_F(ModulationDragTargetTest, SignalsOncePerStayLongEnough)
{
    ASSERT_EQ(BuildTarget("view='smartcomponent'"), "");
    EditorTestDragSource source(1);
    // Leaving before the delay: nothing.
    Drop().itemDragEnter(EditorTestDragOf(source));
    EXPECT_TRUE(Timer().isTimerRunning());
    EXPECT_EQ(Timer().getTimerInterval(), 300);
    Drop().itemDragExit(EditorTestDragOf(source));
    EXPECT_FALSE(Timer().isTimerRunning());
    EXPECT_EQ(emitted, 0);

    Drop().itemDragEnter(EditorTestDragOf(source));
    // Does by hand what the timer would do after 300 ms. The callback stops the timer, and the
    // drop that follows adds no second signal.
    Timer().timerCallback();
    EXPECT_EQ(emitted, 1);
    EXPECT_FALSE(Timer().isTimerRunning());
    Drop().itemDropped(EditorTestDragOf(source));
    EXPECT_EQ(emitted, 1);

    // Only modulation sources count.
    juce::Component stranger;
    EXPECT_FALSE(Drop().isInterestedInDragSource(EditorTestDragOf(stranger)));
    // Entry is tried despite the refusal above, to show that itemDragEnter checks the source for
    // itself.
    Drop().itemDragEnter(EditorTestDragOf(stranger));
    EXPECT_FALSE(Timer().isTimerRunning());
}

TEST_F(ModulationDragTargetTest, NoDelaySignalsOnEntry)
{
    for (const char* delay : {"0", "-5"})
    {
        ASSERT_EQ(BuildTarget(std::string("view='smartcomponentmousegroup' timer-delay='") + delay + "'"),
                  "");
        // The pass with 0 leaves the count at 1, so without this reset the pass with -5 would read
        // 2.
        emitted = 0;
        EditorTestDragSource source(0);
        Drop().itemDragEnter(EditorTestDragOf(source));
        EXPECT_EQ(emitted, 1) << delay;
        EXPECT_FALSE(Timer().isTimerRunning()) << delay;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
