/*
 * Checks the record against a real SmartComponent, a BasicMidiAssignmentManager and controllers
 * from a fake generator that logs its calls as strings. The tests follow a record from binding,
 * through clicks and a change of parameter, to the overlay colour and the pixels it paints. Most
 * bind with Init and let the record take its capabilities from the controller; the overlay tests
 * pass a capability mask to the constructor instead, so they need no controller.
 */
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::FakeControllerGenerator;

// Builds a left-button event at (5, 5), which lies inside the fixture's 20 by 20 widget. The same
// event serves for press and release, since the tests call the mouse handlers directly.
juce::MouseEvent Press(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, juce::Time(0), {5.0f, 5.0f}, juce::Time(0), 1,
                            false);
}

// Member order matters here: JUCE is initialised before the widget is built and shut down after it
// is gone, and the controller is destroyed before the generator that made it.
class MidiAssignableTest : public ::testing::Test
{
protected:
    MidiAssignableTest()
    {
        // The key 4 is the parameter id that the controller below is created with and that the
        // tests assign controllers to.
        generator.params[4] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
        // Makes the press itself count as the click, so a lone mouseDown is enough to test whether
        // a click gets through.
        widget.SetClickOnMouseDown(true);
        widget.setSize(20, 20);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    FakeControllerGenerator generator;
    DeclarativeUI::SmartComponent widget{"widget"};
    std::unique_ptr<IParameterController> controller =
        generator.CreateParameterController(4, nullptr, nullptr);
};

// A null parent must throw and leave no trace on the controller that was passed along with it.
TEST_F(MidiAssignableTest, InitWantsAParent)
{
    MidiAssignable record(nullptr, 0);
    try
    {
        record.Init(nullptr, nullptr, controller.get());
        FAIL() << "no throw";
    }
    catch (const CException& e)
    {
        // rfind with position 0 can match at the start alone, so this tests for a prefix and
        // allows the exception to append more text to the message.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot have a parent null", 0), 0u) << e.what();
    }
    // The throw comes before SetAssignableView, so the controller was never linked to the record.
    EXPECT_EQ(controller->GetMidiAssignable(), nullptr);
}

// Bound, the record links the controller back, reads the parameter's
// current controller assignment and takes the widget's clicks to it;
// detached, it does neither.
TEST_F(MidiAssignableTest, BoundRecordReadsTheAssignmentAndPassesClicks)
{
    BasicMidiAssignmentManager manager;
    // Puts controller 12 on channel 3 onto parameter 4, the fixture's parameter; the record must
    // read back 12 first and 3 second.
    manager.GetCurrentMidiConfig(false).SetCCAssignment(12, 3, 4, {});
    MidiAssignable record(nullptr, 0);
    record.Init(&manager, &widget, controller.get());
    EXPECT_EQ(controller->GetMidiAssignable(), &record);
    EXPECT_TRUE(record.Has(MidiAssignable::kMidiAssignableCapability));
    EXPECT_EQ(record.GetAssignmentFirst(), 12);
    EXPECT_EQ(record.GetAssignmentSecond(), 3);

    widget.mouseDown(Press(widget));
    widget.mouseUp(Press(widget));
    // The first entry comes from the fixture creating its controller. The press adds the second,
    // whose two zeros are the false arguments of a plain left click; the release adds nothing.
    EXPECT_EQ(generator.calls, (std::vector<std::string>{"create 4", "assign 4 0 0"})) << "once per click";

    record.SetLearnModeOn(true);
    EXPECT_TRUE(record.IsEngaged());
    record.SetAssignableView(nullptr);
    EXPECT_EQ(controller->GetMidiAssignable(), nullptr);
    EXPECT_FALSE(record.IsEngaged()) << "no capability without a controller";
    EXPECT_EQ(record.GetAssignmentFirst(), -1);
    widget.mouseDown(Press(widget));
    // Still the two calls from before: the record goes on listening to the widget, but with a null
    // controller it drops the click.
    EXPECT_EQ(generator.calls.size(), 2u);

    // Without a manager there is no assignment to read.
    MidiAssignable other(nullptr, 0);
    other.Init(nullptr, &widget, controller.get());
    EXPECT_EQ(other.GetAssignmentFirst(), -1);
}

// A binding moved to another parameter while a mode is on keeps the
// overlay; only the selection and the map target named the old parameter.
TEST_F(MidiAssignableTest, ANewParameterKeepsTheModesOnAndDropsTheSelection)
{
    generator.params[5] = {"Resonance", {}, 0.5f, 0.0f, 0, {}};
    BasicMidiAssignmentManager manager;
    manager.GetCurrentMidiConfig(false).SetCCAssignment(12, 3, 4, {});
    MidiAssignable record(nullptr, 0);
    record.Init(&manager, &widget, controller.get());
    record.SetLearnModeOn(true);
    record.SetSelectedForCC(true);
    // Half-transparent red, because learn mode is on and the stored controller number is 12 rather
    // than -1.
    ASSERT_EQ(record.GetOverlayColour().getARGB(), 0x80FF0000u);

    const std::unique_ptr<IParameterController> other =
        generator.CreateParameterController(5, nullptr, nullptr);
    // Parameter 5 has no assignment in the configuration, so the old 12 and 3 must be replaced by
    // -1 and not linger.
    record.SetAssignableView(other.get());
    EXPECT_TRUE(record.IsLearnModeOn());
    EXPECT_FALSE(record.IsSelectedForCC());
    EXPECT_EQ(record.GetAssignmentFirst(), -1);
    EXPECT_EQ(record.GetAssignmentSecond(), -1);
    EXPECT_EQ(record.GetOverlayColour().getARGB(), 0x808A2BE2u) << "not learned, still taking part";
}

// Of several controllers on one parameter the widget shows the exclusive
// one; with only shared ones it keeps what it showed.
TEST_F(MidiAssignableTest, RecordShowsTheExclusiveControllerOfItsParameter)
{
    BasicMidiAssignmentManager manager;
    MidiAssignmentConfig& config = manager.GetCurrentMidiConfig(false);
    config.SetCCAssignment(12, 3, 4, {});
    // Entries are indexed by controller plus channel times 130, so controller 12 on channel 3 sits
    // at 12 + 390 = 402. The flag turns this assignment into a shared one.
    config.GetCCAssignments()[12 + 3 * 130].nonExclusive = true;
    MidiAssignable onlyShared(nullptr, 0);
    onlyShared.Init(&manager, &widget, controller.get());
    // The parameter has an assignment, but no exclusive one, so the fresh record keeps its initial
    // -1.
    EXPECT_EQ(onlyShared.GetAssignmentFirst(), -1);

    // Parameter 4 now has two controllers: the shared 12 on channel 3 and an exclusive 13 on
    // channel 0.
    config.SetCCAssignment(13, 0, 4, {});
    ASSERT_NE(config.FindCCAssignment(12, 3), nullptr) << "a shared assignment stays";
    MidiAssignable record(nullptr, 0);
    record.Init(&manager, &widget, controller.get());
    // The shared pair is skipped although its controller number is lower; being exclusive decides,
    // not the order.
    EXPECT_EQ(record.GetAssignmentFirst(), 13);
    EXPECT_EQ(record.GetAssignmentSecond(), 0);
    // Given the manager later, as every widget kind is by its view.
    MidiAssignable late(nullptr, 0);
    late.Init(nullptr, &widget, controller.get());
    EXPECT_EQ(late.GetAssignmentFirst(), -1);
    // SetManager reads the assignment again, so binding first and getting the manager afterwards
    // ends in the same state as doing both in Init.
    late.SetManager(&manager);
    EXPECT_EQ(late.GetAssignmentFirst(), 13);
}

// The overlay each mode gives, for a widget that takes part in all of them;
// where several apply the later rule wins (mapping, learn, transfer).
TEST_F(MidiAssignableTest, OverlayShowsWhoTakesPartAndWhoIsLearnedOrTheTarget)
{
    // Written as ARGB: a leading 80 is half opacity, 8A2BE2 is blue-violet and FF0000 is red. The
    // transparent value keeps white in its colour part, so it must match exactly.
    constexpr uint32_t kNone = 0x00FFFFFFu;
    constexpr uint32_t kOpen = 0x808A2BE2u;
    constexpr uint32_t kMarked = 0x80FF0000u;
    constexpr uint32_t kAll = MidiAssignable::kMidiAssignableCapability |
                              MidiAssignable::kMappableCapability | MidiAssignable::kMacroTargetCapability |
                              MidiAssignable::kTransferTargetCapability;
    // One row of the table: the capabilities to build a record with, the setters to run on it, and
    // the overlay colour that must result.
    struct Case
    {
        const char* what;
        uint32_t capabilities;
        std::function<void(MidiAssignable&)> set;
        uint32_t colour;
    };
    // The setters run in the order written, but the result depends on the flags alone. Each pair
    // of modes is chosen so that the two rules give different colours, which shows the rule that
    // won.
    const std::vector<Case> cases = {
        {"no mode", kAll, [](MidiAssignable&) {}, kNone},
        {"learn, not learned", kAll, [](MidiAssignable& r) { r.SetLearnModeOn(true); }, kOpen},
        {"learn, learned", kAll,
         [](MidiAssignable& r)
         {
             r.SetLearnModeOn(true);
             r.SetAssignment(12, 3);
         },
         kMarked},
        {"learn, selected only", kAll,
         [](MidiAssignable& r)
         {
             r.SetLearnModeOn(true);
             r.SetSelectedForCC(true);
         },
         kOpen},
        {"learn, not learnable", MidiAssignable::kTransferTargetCapability,
         [](MidiAssignable& r) { r.SetLearnModeOn(true); }, kNone},
        {"mapping, free", kAll, [](MidiAssignable& r) { r.SetMapAssignTargetMode(true); }, kOpen},
        {"mapping, assigned", kAll,
         [](MidiAssignable& r)
         {
             r.SetMapAssignSourceMode(true);
             r.SetMacroAssigned(true);
         },
         kMarked},
        {"mapping, target", kAll,
         [](MidiAssignable& r)
         {
             r.SetMapAssignTargetMode(true);
             r.SetMapTarget(true);
         },
         kMarked},
        {"mapping then learn", kAll,
         [](MidiAssignable& r)
         {
             // Mapping alone would give red because a macro is assigned. Learn mode then overrides
             // it with blue-violet, as no controller was set.
             r.SetMapAssignTargetMode(true);
             r.SetMacroAssigned(true);
             r.SetLearnModeOn(true);
         },
         kOpen},
        {"transfer, other", kAll, [](MidiAssignable& r) { r.SetTransferMode(true); }, kOpen},
        {"transfer, target", kAll,
         [](MidiAssignable& r)
         {
             r.SetTransferMode(true);
             r.SetTransferTarget(true);
         },
         kMarked},
        {"learn then transfer", kAll,
         [](MidiAssignable& r)
         {
             // Learn mode alone would give red for controller 12. Transfer mode returns first with
             // blue-violet, as this widget is not the transfer target.
             r.SetLearnModeOn(true);
             r.SetAssignment(12, 3);
             r.SetTransferMode(true);
         },
         kOpen},
    };
    for (const Case& c : cases)
    {
        // A new record for each case, so no flag carries over. It has no manager, which
        // GetOverlayColour does not need, unlike PaintOverlay.
        MidiAssignable record(&widget, c.capabilities);
        c.set(record);
        EXPECT_EQ(record.GetOverlayColour().getARGB(), c.colour) << c.what;
    }

    // Disabled, nothing shows, unless the widget takes the mouse then.
    MidiAssignable record(&widget, kAll);
    record.SetLearnModeOn(true);
    juce::Component parent;
    parent.addAndMakeVisible(widget);
    // Disabling the parent is enough: JUCE reports a child as disabled when an ancestor is, though
    // the child's own flag is still on.
    parent.setEnabled(false);
    EXPECT_EQ(record.GetOverlayColour().getARGB(), kNone);
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(image);
        EXPECT_FALSE(record.PaintOverlay(g));
    }
    widget.SetReactToMouseWhenDisabled(true);
    EXPECT_EQ(record.GetOverlayColour().getARGB(), kOpen);
}

// The target is outlined in black; the others only take the fill.
TEST_F(MidiAssignableTest, OverlayOutlinesTheSelectedWidgetInBlack)
{
    BasicMidiAssignmentManager manager;
    for (const bool selected : {false, true})
    {
        MidiAssignable record(&widget, MidiAssignable::kMidiAssignableCapability);
        record.SetManager(&manager);
        record.SetLearnModeOn(true);
        record.SetSelectedForCC(selected);
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        ASSERT_TRUE(record.PaintOverlay(g));
        // The outline is 2 pixels thick and centred on x = 1, so it covers x from 0 to 2 and fills
        // this pixel completely. Halfway down the side, the rounded corners do not touch it.
        const juce::Colour edge = image.getPixelAt(1, 10);
        EXPECT_EQ(edge.getAlpha(), selected ? 255 : 0) << selected;
        EXPECT_EQ(edge.getRed(), 0);
        EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), 0) << "the caller fills the inside";
    }
}

// A record never given the assignment manager paints nothing, not even the
// outline of the selected widget; the manager given, it paints.
TEST_F(MidiAssignableTest, ARecordWithoutAManagerPaintsNoOverlay)
{
    BasicMidiAssignmentManager manager;
    MidiAssignable record(&widget, MidiAssignable::kMidiAssignableCapability);
    record.SetLearnModeOn(true);
    record.SetSelectedForCC(true);
    // The same record is used in both rounds, so the flags set above must survive SetManager and
    // the manager alone makes the difference.
    for (IMidiAssignmentManager* given :
         {static_cast<IMidiAssignmentManager*>(nullptr), static_cast<IMidiAssignmentManager*>(&manager)})
    {
        record.SetManager(given);
        juce::Image image(juce::Image::ARGB, 20, 20, true);
        juce::Graphics g(image);
        // An opaque marker colour: the fill below then comes out with alpha 0xFF if PaintOverlay
        // left the colour alone and 0x80 if it set the overlay colour.
        g.setColour(juce::Colours::green);
        EXPECT_EQ(record.PaintOverlay(g), given != nullptr);
        EXPECT_EQ(image.getPixelAt(1, 10).getAlpha(), given != nullptr ? 255 : 0);
        g.fillRect(0, 0, 20, 20);
        EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), given != nullptr ? 0x80 : 0xFF)
            << "the caller's own colour stays without a manager";
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
