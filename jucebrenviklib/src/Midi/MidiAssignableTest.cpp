/*
 * Tests how a MidiAssignable ties a widget to a parameter controller: Init binds the two, clicks
 * on the widget become assign calls, and detaching the view undoes the link. The fake generator
 * logs calls as text, so the tests can count them, and a real MidiConfigManager supplies the
 * assignment.
 */
#include "jucebrenviklib/src/Midi/MidiAssignable.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/Midi/MidiConfigManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::FakeControllerGenerator;

// Builds a left-button event at (5, 5), inside the 20 by 20 widget, which serves as both event and
// original component.
juce::MouseEvent Press(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, juce::Time(0), {5.0f, 5.0f}, juce::Time(0), 1,
                            false);
}

class MidiAssignableTest : public ::testing::Test
{
protected:
    MidiAssignableTest()
    {
        generator.params[4] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
        widget.SetClickOnMouseDown(true);
        widget.setSize(20, 20);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    FakeControllerGenerator generator;
    DeclarativeUI::SmartComponent widget{"widget"};
    // This initialiser runs before the constructor's body, so the controller is created before
    // params[4] is filled. Its "create 4" is the first logged call.
    std::unique_ptr<IParameterController> controller =
        generator.CreateParameterController(4, nullptr, nullptr);
};

TEST_F(MidiAssignableTest, InitWantsAParent)
{
    MidiAssignable record(nullptr, 0);
    try
    {
        // The null widget is what must be refused; the controller is valid, so the check after the
        // catch can show that it was left unlinked.
        record.Init(nullptr, nullptr, controller.get());
        FAIL() << "no throw";
    }
    catch (const CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot have a parent null", 0), 0u) << e.what();
    }
    EXPECT_EQ(controller->GetMidiAssignable(), nullptr);
}

// Bound, the record links the controller back, reads the parameter's
// current controller assignment and takes the widget's clicks to it;
// detached, it does neither.
TEST_F(MidiAssignableTest, BoundRecordReadsTheAssignmentAndPassesClicks)
{
    MidiConfigManager manager;
    // Controller 12 on channel 3 drives parameter 4, the one the fixture's controller stands for.
    manager.GetCurrentMidiConfig(false).SetCCAssignment(12, 3, 4, false, false);
    MidiAssignable record(nullptr, 0);
    record.Init(&manager, &widget, controller.get());
    EXPECT_EQ(controller->GetMidiAssignable(), &record);
    EXPECT_TRUE(record.Has(MidiAssignable::kMidiAssignableCapability));
    EXPECT_EQ(record.GetAssignmentFirst(), 12);
    EXPECT_EQ(record.GetAssignmentSecond(), 3);

    widget.mouseDown(Press(widget));
    widget.mouseUp(Press(widget));
    // A press and a release together give a single assign call, although both events reach the
    // widget.
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"create 4", "assign 4 0 0"})) << "once per click";

    record.SetLearnModeOn(true);
    EXPECT_TRUE(record.IsEngaged());
    // Detaching has to clear the link in the controller, end the engaged state set by learn mode,
    // and make the assignment read -1.
    record.SetAssignableView(nullptr);
    EXPECT_EQ(controller->GetMidiAssignable(), nullptr);
    EXPECT_FALSE(record.IsEngaged()) << "no capability without a controller";
    EXPECT_EQ(record.GetAssignmentFirst(), -1);
    widget.mouseDown(Press(widget));
    // The count stays at 2, so the press after detaching was not passed on.
    EXPECT_EQ(generator.calls.size(), 2u);

    // Without a manager there is no assignment to read.
    MidiAssignable other(nullptr, 0);
    other.Init(nullptr, &widget, controller.get());
    EXPECT_EQ(other.GetAssignmentFirst(), -1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
