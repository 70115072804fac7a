/*
 * Builds a step sequencer from markup over a recording parameter model, then checks what pointer
 * gestures, slots and host changes do to it. The fixture writes the markup to a folder, lets the
 * builder read it back and looks the sequencer up by its title. Tests then send mouse events to a
 * step slider, call slots by name or change a parameter as the host would. Edited values are read
 * from the model, so an edit counts once it has reached its parameter. Build has to run first in a
 * test, because the sequencer pointer is null until then, and the recorded begin and end calls are
 * paired to show that no gesture stays open.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/StepSequencer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Per-step ids are a base plus the step index. The bases leave room for the 16 steps set up below:
// links use 20 to 35, accents 40 to 55 and sliders 100 to 115, so a larger step count has to keep
// the blocks apart.
constexpr uint32_t kSeqLenId = 10;
constexpr uint32_t kSeqPosId = 11;
constexpr uint32_t kSeqLinkId = 20;
constexpr uint32_t kSeqAccentId = 40;
constexpr uint32_t kSeqGridId = 60;
constexpr uint32_t kSeqStepId = 100;

// Naming the type here turns a braced list into a vector of strings before it goes into the
// parameter's aggregate.
std::vector<std::string> SeqItems(std::vector<std::string> names)
{
    return names;
}

// A sequencer "seq" of n faders over a recording model: step i is "S<i>"
// (id 100 + i) at x = 25 i, 20 wide and 100 high; "Len", "Pos", "L<i>",
// "A<i>" and the grid selectors "HG", "VG".
class StepSequencerTest : public ::testing::Test
{
protected:
    // The markup refers to parameters by name, so all of them exist before the first Build,
    // whatever subset a test then lists.
    StepSequencerTest()
    {
        root.setBounds(0, 0, 600, 300);
        // Length starts at the top of its range, which makes every step active until a test lowers
        // it.
        model.params[kSeqLenId] = {"Len", {}, 1.0f, 1.0f, 0, {}};
        model.params[kSeqPosId] = {"Pos", {}, 0.0f, 0.0f, 0, {}};
        for (uint32_t i = 0; i < 16; ++i)
        {
            model.params[kSeqLinkId + i] = {"L" + std::to_string(i), {}, 0.0f, 0.0f, 0, {}};
            model.params[kSeqAccentId + i] = {"A" + std::to_string(i), {}, 0.0f, 0.0f, 0, {}};
            model.params[kSeqStepId + i] = {"S" + std::to_string(i), {}, 0.5f, 0.5f, 0, {}};
        }
        model.params[kSeqGridId] = {"HG", SeqItems({"1", "2", "4", "8"}), 0.0f, 0.0f, 0, {}};
        model.params[kSeqGridId + 1] = {"VG", SeqItems({"1", "3"}), 0.0f, 0.0f, 0, {}};
        // The second item is no number; the creation test lists this selector to provoke the
        // error.
        model.params[kSeqGridId + 2] = {"Bad", SeqItems({"1", "two"}), 0.0f, 0.0f, 0, {}};
    }

    // The parameter list: Len, Pos, links and accents of the first
    // linkCount and accentCount steps, then extra.
    static std::string Params(uint32_t linkCount, uint32_t accentCount, const std::string& extra = "")
    {
        std::string list = "Len,Pos";
        for (uint32_t i = 0; i < linkCount; ++i)
            list += ",L" + std::to_string(i);
        for (uint32_t i = 0; i < accentCount; ++i)
            list += ",A" + std::to_string(i);
        return list + extra;
    }

    // One "multiple_params" child per name of a comma list.
    static std::string ParamNodes(const std::string& list)
    {
        std::string nodes;
        size_t start = 0;
        // The bound is inclusive because start ends one past the size. For "Len,Pos" (size 7) the
        // first comma is at 3, so start becomes 4; the next search finds none, is clamped to 7,
        // and start becomes 8, which ends the loop. An empty list would still give one node with
        // an empty name.
        while (start <= list.size())
        {
            const size_t comma = std::min(list.find(',', start), list.size());
            const std::string name = list.substr(start, comma - start);
            nodes += "<multiple_params param=\"" + name + "\" title=\"" + name + "\"/>";
            start = comma + 1;
        }
        return nodes;
    }

    // Returns the builder's error text, empty on success. A children count of 0 means one slider
    // per step; another number makes the sliders disagree with max-step. It may be called
    // repeatedly in one test, but references to steps from an earlier build must not be used
    // afterwards.
    std::string Build(uint32_t steps, const std::string& attributes, const std::string& params,
                      uint32_t children = 0, int width = 400, const std::string& tag = "fader")
    {
        std::string faders;
        for (uint32_t i = 0; i < (children == 0 ? steps : children); ++i)
            faders += "<" + tag + " title=\"s" + std::to_string(i) + "\" param=\"S" + std::to_string(i) +
                      "\"" + (tag == "fader" ? " style=\"kVerticalBar\"" : "") + " x=\"" +
                      std::to_string(25 * i) +
                      "\" y=\"0\" w=\"20\" h=\"100\" bg-color=\"FF202020\" fg-color=\"FF4080C0\" "
                      "disable-color=\"C0000000\"/>";
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><step-sequencer title=\"seq\" x=\"0\" y=\"0\" "
            "w=\"" +
                std::to_string(width) + "\" h=\"100\" max-step=\"" + std::to_string(steps) + "\" " +
                attributes + ">" + ParamNodes(params) + faders + "</step-sequencer></components></rootnode>");
        // What the previous build left behind is cleared before the new one, so that the lookup
        // below cannot return an old component and an old error cannot pass for a new one.
        seq = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        // The cast gives null when the title is not found or belongs to another type, which is why
        // tests assert an empty error before they use seq.
        seq = dynamic_cast<StepSequencer*>(builder.FindComponent("seq"));
        // Calls recorded while the view was being built are dropped, leaving a test with those of
        // its own actions.
        model.calls.clear();
        return builder.GetLastError();
    }

    // Requires children that are Slider objects, as the default fader tag gives; the test with
    // another tag takes its components from GetSteps directly. An index past the last step throws.
    Slider& Step(size_t i) { return *dynamic_cast<Slider*>(seq->GetSteps().at(i)); }
    // Reads the parameter in the model, not the slider, so a change that was merely drawn would
    // not show here.
    float Value(size_t i) { return model.params[kSeqStepId + static_cast<uint32_t>(i)].value; }

    // An event on step i at (x, y) of its own, pressed at down.
    juce::MouseEvent On(size_t i, juce::Point<float> at, juce::Point<float> down, bool right = false)
    {
        // Each event is stamped 100 later than the one before, so time keeps rising across several
        // gestures in one test.
        return SliderTesting::SliderTestEvent(Step(i), at.x, at.y,
                                              right ? juce::ModifierKeys::rightButtonModifier
                                                    : juce::ModifierKeys::leftButtonModifier,
                                              ++clock * 100, down);
    }
    // Press step from at (x, y) of its own, drag through moves (in its
    // coordinates), release at the last.
    void Gesture(size_t from, juce::Point<float> press, std::vector<juce::Point<float>> moves,
                 bool right = false)
    {
        // All events go to the pressed slider, even when a move lies outside it, as they do when a
        // pointer is dragged with the button held. Moves stay in that slider's coordinates: x = 35
        // on step 1 is 25 + 35 = 60 in the sequencer, which is over step 2.
        Slider& pressed = Step(from);
        pressed.mouseDown(On(from, press, press, right));
        juce::Point<float> last = press;
        for (const juce::Point<float> move : moves)
        {
            pressed.mouseDrag(On(from, move, press, right));
            last = move;
        }
        pressed.mouseUp(On(from, last, press, right));
    }

    // Every begin has its end, for each id.
    std::string OpenGestures() const
    {
        // Each begin adds one to its id and each end takes one away, so a closed gesture sums to
        // zero. What remains is returned as text, such as "id:1 ", and an empty string means that
        // all are balanced. The sums compare numbers of calls, not their order.
        std::map<std::string, int> open;
        for (const std::string& call : model.Gestures())
        {
            if (call.rfind("begin ", 0) == 0)
                ++open[call.substr(6)];
            else if (call.rfind("end ", 0) == 0)
                --open[call.substr(4)];
        }
        // Balanced ids are left out, so a failing comparison names just the ids that are still
        // open or were ended too often.
        std::string text;
        for (const auto& [id, count] : open)
            if (count != 0)
                text += id + ":" + std::to_string(count) + " ";
        return text;
    }

    // The cast must name the exact function type the slot was registered with, otherwise it
    // throws. The assertion leaves this helper but not the calling test, which goes on after a
    // failed lookup.
    void CallSlot(const std::string& name)
    {
        SignalInfo info;
        ASSERT_TRUE(seq->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void()>>(info.object)();
    }
    // For slots that take a number, such as the tool choice; a slot without an argument has a
    // different stored type and needs the overload above.
    void CallSlot(const std::string& name, int value)
    {
        SignalInfo info;
        ASSERT_TRUE(seq->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(int)>>(info.object)(value);
    }

    // At scale 1 a pixel of the image has the same coordinates as a point in the sequencer.
    juce::Image Snapshot() const { return seq->createComponentSnapshot(seq->getLocalBounds(), true, 1.0f); }

    // Member order matters: the toolkit is initialised before any component is made and shut down
    // after the last one is gone, and the builder follows the root and the model it is constructed
    // from.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    ButtonTesting::HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    StepSequencer* seq = nullptr;
    juce::int64 clock = 0;
};

// A row's error text is searched for as a part of the whole message, while an empty text demands a
// build without any error. The failing rows miss their limit by one: 1 step of 2, 15 flags of 16
// and 15 sliders of 16.
TEST_F(StepSequencerTest, CreationChecksStepsParametersAndSliders)
{
    struct Case
    {
        uint32_t steps;
        std::string attributes;
        std::string params;
        uint32_t children;
        std::string error;
    };
    const std::vector<Case> cases = {
        {1, "", Params(1, 1), 0, "Invalid number of steps, must be at least 2"},
        {16, "", Params(16, 15), 0, "[StepSequencer] Not enough accent parameters given"},
        {16, "", Params(15, 0), 0, "[StepSequencer] Not enough link parameters given"},
        {16, "", Params(16, 16), 15, "Incompatible number of steps and sliders in sequencer"},
        {4, "link=\"0\" accent=\"0\"", "Len,Pos,Bad", 0,
         "[StepSequencer] Grid division item is not a number: two"},
        {16, "", Params(16, 16), 0, ""},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.steps, c.attributes, c.params, c.children);
        if (c.error.empty())
            EXPECT_EQ(error, "") << c.params;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Without a step count the element is refused.
    const std::string main =
        folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components><step-sequencer title=\"seq\">" +
                                     ParamNodes("Len,Pos") +
                                     "</step-sequencer>"
                                     "</components></rootnode>");
    // Build always writes a max-step attribute, so this markup goes to the builder directly and
    // the error has to be reset here by hand.
    builder.SetLastError({});
    builder.BuildUI(main);
    EXPECT_NE(builder.GetLastError().find("max-step"), std::string::npos) << builder.GetLastError();
}

TEST_F(StepSequencerTest, GridSelectorsSitAfterTheFlagsAndPickTheirItems)
{
    ASSERT_EQ(Build(16, "", Params(16, 16)), "");
    // Two fixed parameters, 16 links and 16 accents come first, so the selectors land on 2 + 16 +
    // 16 = 34 and 35. The list itself ends before that; the index is computed even when no
    // selector is given.
    EXPECT_EQ(seq->GetHorizontalGridParamIdx(), 34u);
    EXPECT_EQ(seq->GetVerticalGridParamIdx(), 35u);
    ASSERT_EQ(Build(16, "accent=\"false\"", Params(16, 0)), "");
    EXPECT_EQ(seq->GetHorizontalGridParamIdx(), 3u);
    EXPECT_EQ(seq->GetVerticalGridParamIdx(), 4u);

    // Items 1, 2, 4 and 8: 0.7 picks index 2, four divisions.
    ASSERT_EQ(Build(4, "link=\"0\" accent=\"0\"", "Len,Pos,HG,VG"), "");
    model.ChangeFromHost(kSeqGridId, 0.7f);
    EXPECT_EQ(seq->GetHorizontalGrid(), 4u);
    // The top of the range has to pick the last of the two items, index 1, and not run past the
    // end.
    model.ChangeFromHost(kSeqGridId + 1, 1.0f);
    EXPECT_EQ(seq->GetVerticalGrid(), 3u);

    const std::vector<std::pair<uint64_t, std::vector<float>>> factors = {
        {8, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {16, {1, 0.35f, 0.35f, 0.35f, 1, 0.35f, 0.35f, 0.35f, 1}},
        {32, {1, 0.35f, 0.35f, 0.35f, 0.675f, 0.35f, 0.35f, 0.35f, 1}},
        {12, {1, 0.35f, 0.35f, 1, 0.35f, 0.35f, 1, 0.35f, 0.35f}},
    };
    for (const auto& [count, expected] : factors)
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(StepSequencer::ColumnLineFactor(count, i), expected[i]) << count << " " << i;
}

TEST_F(StepSequencerTest, AutoLayoutSharesTheWidthWithoutDrift)
{
    ASSERT_EQ(Build(8, "auto-layout=\"1\" link=\"0\" accent=\"0\"", "Len,Pos", 0, 200), "");
    std::vector<int> xs;
    std::vector<int> widths;
    for (size_t i = 0; i < 8; ++i)
    {
        xs.push_back(Step(i).getX());
        widths.push_back(Step(i).getWidth());
    }
    // With the default margin of 4, each step gets (200 - 7 * 4) / 8 = 21.5 and starts 25.5 after
    // the last. Rounding both edges of each step, and not a common width, gives alternating widths
    // of 22 and 21 and lets the last step end at 179 + 21 = 200 exactly.
    EXPECT_EQ(xs, (std::vector<int>{0, 26, 51, 77, 102, 128, 153, 179}));
    EXPECT_EQ(widths, (std::vector<int>{22, 21, 22, 21, 22, 21, 22, 21}));
}

TEST_F(StepSequencerTest, PencilLineAndEraseDrawAcrossStepsInClosedGestures)
{
    ASSERT_EQ(Build(8, "link=\"0\" accent=\"0\" reset-value=\"0.25\"", "Len,Pos"), "");
    // Pencil: press step 1 at 80 % height, drag over steps 2 and 3 lower.
    Gesture(1, {10, 20}, {{35, 40}, {60, 70}});
    // A height becomes 1 - y / 100, so y = 20 gives 0.8. The moves at x = 35 and 60 are 60 and 85
    // in the sequencer, over steps 2 and 3; step 4 is never reached and keeps 0.5.
    EXPECT_FLOAT_EQ(Value(1), 0.8f);
    EXPECT_FLOAT_EQ(Value(2), 0.6f);
    EXPECT_FLOAT_EQ(Value(3), 0.3f);
    EXPECT_FLOAT_EQ(Value(4), 0.5f);
    EXPECT_EQ(OpenGestures(), "");

    // Line: press step 5 high, drag left to step 2 low: a ramp on 2 to 5.
    model.calls.clear();
    CallSlot("SelectCurrentTool", StepSequencer::kLine);
    Gesture(5, {10, 10}, {{-40, 50}, {-65, 90}});
    // The ramp runs from the press, 0.9 on step 5, to the last pointer position, 0.1 on step 2,
    // rising by 0.8 / 3 per step. The first move had put 0.5 on step 3, so 0.3667 there shows that
    // the line is drawn anew on each drag.
    EXPECT_NEAR(Value(2), 0.1f, 1e-5);
    EXPECT_NEAR(Value(3), 0.366667f, 1e-5);
    EXPECT_NEAR(Value(4), 0.633333f, 1e-5);
    EXPECT_NEAR(Value(5), 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(Value(1), 0.8f);
    EXPECT_EQ(OpenGestures(), "");
    EXPECT_EQ(seq->GetTool(), StepSequencer::kLine);

    // A right press with the line tool still draws a line and keeps it.
    Gesture(0, {10, 50}, {{35, 50}}, true);
    EXPECT_FLOAT_EQ(Value(0), 0.5f);
    // Step 1 held 0.8 before, so its change to 0.5 tells a drawn line from a drag of the pressed
    // slider alone.
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    EXPECT_EQ(seq->GetTool(), StepSequencer::kLine);

    // Erase, and tools outside 0 to 2 are ignored.
    CallSlot("SelectCurrentTool", StepSequencer::kErase);
    // This is the value of kDirectDrag, which a right press with the pencil enters and the slot
    // refuses.
    CallSlot("SelectCurrentTool", 3);
    CallSlot("SelectCurrentTool", -1);
    EXPECT_EQ(seq->GetTool(), StepSequencer::kErase);
    Gesture(6, {10, 10}, {{35, 10}});
    // The pointer is at y = 10, which the pencil would turn into 0.9; erase ignores the height and
    // writes the reset value.
    EXPECT_FLOAT_EQ(Value(6), 0.25f);
    EXPECT_FLOAT_EQ(Value(7), 0.25f);
    EXPECT_EQ(OpenGestures(), "");
}

// The composed sliders take the same edits as the plain ones.
TEST_F(StepSequencerTest, ComposedSlidersAreDrawnAndShiftedToo)
{
    ASSERT_EQ(Build(4, "link=\"0\" accent=\"0\"", "Len,Pos", 0, 400, "softbar"), "");
    ASSERT_EQ(seq->GetSteps().size(), 4u);
    auto& first = *seq->GetSteps()[0];
    const juce::MouseEvent press =
        SliderTesting::SliderTestEvent(first, 10, 20, juce::ModifierKeys::leftButtonModifier, 100, {10, 20});
    const juce::MouseEvent over =
        SliderTesting::SliderTestEvent(first, 35, 60, juce::ModifierKeys::leftButtonModifier, 200, {10, 20});
    first.mouseDown(press);
    first.mouseDrag(over);
    first.mouseUp(over);
    EXPECT_NEAR(Value(0), 0.8f, 0.011f);
    EXPECT_NEAR(Value(1), 0.4f, 0.011f);
    EXPECT_EQ(OpenGestures(), "");
    CallSlot("ShiftRight");
    // The length covers all four steps, so the row 0.8, 0.4, 0.5, 0.5 moves round by one and step
    // 0 receives the value of step 3.
    EXPECT_NEAR(Value(0), 0.5f, 0.011f);
    EXPECT_NEAR(Value(1), 0.8f, 0.011f);
    EXPECT_NEAR(Value(2), 0.4f, 0.011f);
    EXPECT_EQ(OpenGestures(), "");
}

// The pointer as the toolkit delivers it in a window on the X display: the
// press goes to one step slider and the drag stays with it.
TEST_F(StepSequencerTest, APointerDragInAWindowDrawsAcrossTheSteps)
{
    ASSERT_EQ(Build(8, "link=\"0\" accent=\"0\"", "Len,Pos"), "");
    // Without a window manager the toolkit's atom requests fail: logged.
    WrapperLib::InstallX11ErrorHandler();
    // The root has no peer until it is on the desktop, and events can only be sent through a peer.
    root.addToDesktop(0);
    root.setVisible(true);
    juce::ComponentPeer* peer = root.getPeer();
    ASSERT_NE(peer, nullptr);
    juce::int64 ms = 1000;
    // Coordinates are those of the root, where the sequencer sits at the origin, so x = 35 is 10
    // into step 1. A press, drag or release is not named: the toolkit derives it from how the
    // button state changes between calls.
    const auto send = [&](float x, float y, bool down)
    {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y},
                               down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, ms += 50);
    };
    // A move without a button puts the pointer over step 1 before the press.
    send(35.0f, 20.0f, false);
    send(35.0f, 20.0f, true);
    send(60.0f, 40.0f, true);
    send(85.0f, 70.0f, true);
    send(85.0f, 70.0f, false);
    EXPECT_FLOAT_EQ(Value(1), 0.8f);
    EXPECT_FLOAT_EQ(Value(2), 0.6f);
    EXPECT_FLOAT_EQ(Value(3), 0.3f);
    EXPECT_FLOAT_EQ(Value(0), 0.5f);
    EXPECT_FLOAT_EQ(Value(4), 0.5f);
    EXPECT_EQ(OpenGestures(), "");
    // Takes the window down while the fixture is still whole, before its members are destroyed.
    root.removeFromDesktop();
}

TEST_F(StepSequencerTest, ARightPressWithThePencilDragsThatSliderAlone)
{
    ASSERT_EQ(Build(4, "link=\"0\" accent=\"0\"", "Len,Pos"), "");
    Slider& pressed = Step(1);
    // At rest a step slider is externally driven, leaving its value to the sequencer's tools. A
    // direct drag lifts this for the duration of the press, and the release must restore both it
    // and the pencil.
    EXPECT_TRUE(pressed.IsExternallyDriven());
    EXPECT_FALSE(pressed.IsUnboundedDrag());
    pressed.mouseDown(On(1, {10, 50}, {10, 50}, true));
    EXPECT_EQ(seq->GetTool(), StepSequencer::kDirectDrag);
    EXPECT_FALSE(pressed.IsExternallyDriven());
    // Dragged as a slider: over the next step, only this one moves.
    pressed.mouseDrag(On(1, {40, -150}, {10, 50}, true));
    pressed.mouseUp(On(1, {40, -150}, {10, 50}, true));
    EXPECT_EQ(seq->GetTool(), StepSequencer::kPencil);
    EXPECT_TRUE(pressed.IsExternallyDriven());
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    // Only a change is expected, since the amount follows the slider's own drag rule and not the
    // pointer's height in the sequencer.
    EXPECT_NE(Value(1), 0.5f);
    EXPECT_EQ(OpenGestures(), "");
}

TEST_F(StepSequencerTest, ADragOffThePressedStepHidesItsTooltipUntilTheRelease)
{
    ASSERT_EQ(Build(4, "link=\"0\" accent=\"0\"", "Len,Pos"), "");
    Slider& pressed = Step(0);
    ASSERT_TRUE(pressed.IsTooltipEnabled());
    pressed.mouseDown(On(0, {10, 50}, {10, 50}));
    // x = 12 is still within the 20 wide step, so the tooltip stays; x = 35 lies over the next
    // step and switches it off.
    pressed.mouseDrag(On(0, {12, 40}, {10, 50}));
    EXPECT_TRUE(pressed.IsTooltipEnabled());
    pressed.mouseDrag(On(0, {35, 40}, {10, 50}));
    EXPECT_FALSE(pressed.IsTooltipEnabled());
    pressed.mouseUp(On(0, {35, 40}, {10, 50}));
    EXPECT_TRUE(pressed.IsTooltipEnabled());
}

TEST_F(StepSequencerTest, SlotsShiftEraseAndRandomizeInClosedGestures)
{
    ASSERT_EQ(Build(16, "link=\"0\" accent=\"0\" reset-value=\"0\"", "Len,Pos"), "");
    for (uint32_t i = 0; i < 16; ++i)
        model.ChangeFromHost(kSeqStepId + i, static_cast<float>(i) / 20.0f);
    // Length 4 of 16 (min-step 1): (16 - 1) * 0.2 + 1 = 4.
    model.ChangeFromHost(kSeqLenId, 0.2f);
    ASSERT_EQ(seq->GetLength(), 4);
    model.calls.clear();
    CallSlot("ShiftLeft");
    // The first four steps 0, 0.05, 0.1, 0.15 become 0.05, 0.1, 0.15, 0. Step 4 lies beyond the
    // length and keeps its 0.2, and the shift to the right then restores the row.
    EXPECT_FLOAT_EQ(Value(0), 0.05f);
    EXPECT_FLOAT_EQ(Value(3), 0.0f);
    EXPECT_FLOAT_EQ(Value(4), 0.2f);
    CallSlot("ShiftRight");
    EXPECT_FLOAT_EQ(Value(0), 0.0f);
    EXPECT_FLOAT_EQ(Value(3), 0.15f);
    EXPECT_EQ(OpenGestures(), "");

    // Length 1: nothing moves.
    model.ChangeFromHost(kSeqLenId, 0.0f);
    EXPECT_EQ(seq->GetLength(), 1);
    model.calls.clear();
    CallSlot("ShiftLeft");
    // Not even an empty begin and end pair may be recorded when there is nothing to move.
    EXPECT_TRUE(model.Gestures().empty());

    // Erase and randomize act on all 16 steps, length or not.
    CallSlot("EraseAll");
    for (size_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(Value(i), 0.0f) << i;
    // The same seed before both runs must give the same 16 values, which makes the second run
    // comparable with the first.
    StepSequencer::SeedRandom(7);
    CallSlot("Randomize");
    std::vector<float> first;
    for (size_t i = 0; i < 16; ++i)
    {
        first.push_back(Value(i));
        EXPECT_GE(Value(i), 0.0f);
        EXPECT_LT(Value(i), 1.0f);
    }
    StepSequencer::SeedRandom(7);
    CallSlot("Randomize");
    for (size_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(Value(i), first[i]) << i;
    // Guards against one draw being used for the whole row, which the range and repeat checks
    // would let through.
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(OpenGestures(), "");
}

TEST_F(StepSequencerTest, CurrentStepAccentsLinksAndInactiveStepsShowOnTheSteps)
{
    ASSERT_EQ(Build(8,
                    "accent-color=\"FFFF8000\" current-color=\"FF00FF00\" draw-gradient=\"0\" "
                    "grid-color=\"FFA0A0A0\" horizontal-grid=\"8\" vertical-grid=\"4\"",
                    Params(8, 8), 0, 200),
              "");
    // The foreground colour that Build gives to each fader, expected wherever neither the current
    // step nor an accent overrides it.
    const juce::Colour normal(0xFF4080C0u);
    EXPECT_EQ(Step(0).GetForeground().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(Step(1).GetForeground().GetColour(), normal);
    // The position parameter moves the current step: 0.5 of 8 is step 4.
    model.ChangeFromHost(kSeqPosId, 0.5f);
    EXPECT_EQ(seq->GetCurrentStep(), 4u);
    EXPECT_EQ(Step(4).GetForeground().GetColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(Step(0).GetForeground().GetColour(), normal);
    model.ChangeFromHost(kSeqAccentId + 2, 1.0f);
    EXPECT_EQ(Step(2).GetForeground().GetColour(), juce::Colour(0xFFFF8000u));

    // A link stretches its step to the next one; the last never stretches.
    model.ChangeFromHost(kSeqLinkId + 3, 1.0f);
    // Step 3 starts at 75 and the next at 100, so linked it is 25 wide and closes the gap of 5.
    // Unlinking has to bring back the width it was loaded with.
    EXPECT_EQ(Step(3).getWidth(), 25);
    model.ChangeFromHost(kSeqLinkId + 7, 1.0f);
    EXPECT_EQ(Step(7).getWidth(), 20);
    model.ChangeFromHost(kSeqLinkId + 3, 0.0f);
    EXPECT_EQ(Step(3).getWidth(), 20);

    // Length 0 gives "min-step" (1): every later step is veiled in the
    // first step's disable colour.
    model.ChangeFromHost(kSeqLenId, 0.0f);
    EXPECT_EQ(seq->GetLength(), 1);
    const juce::Image image = Snapshot();
    // Written whether or not the checks below pass, so there is a picture to look at after a
    // failure.
    testing::WriteSnapshotPng(image, (testing::detail::BuildFolder() / "StepSequencer.png").string(), 2);
    // x = 60 is in step 2, beyond the length of 1, and x = 10 in step 0. The disable colour is
    // black at alpha C0, about three quarters, so roughly a quarter of the brightness remains,
    // well under the half allowed here.
    const juce::Colour veiled = image.getPixelAt(60, 50);
    const juce::Colour open = image.getPixelAt(10, 50);
    EXPECT_LT(veiled.getBrightness(), open.getBrightness() * 0.5f);
    // The picture includes the state built up above: current step 4, the accent on step 2 and the
    // link on step 7. Changing an earlier host call can therefore change the image as well.
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "eight-steps"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
