/*
 * Drives a gate editor built from generated XML by mouse events, slots and host parameter changes,
 * then checks the bytes it writes to the model and the pixels it draws. A test calls Build first,
 * since the other helpers work on the widget that Build stores in gate. Echo then loads a known
 * pattern into the model and empties the call log, so what the log holds afterwards comes from the
 * edit under test. Steps are aimed at by angle, clockwise from the top of the ring around (100,
 * 100), with the step count the widget has at that moment.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/TranceGateSequencerEditor.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using GateTestBytes = std::vector<uint8_t>;

// The XML refers to parameters by title, the model by these ids; the gesture log prints the ids,
// so "begin 20" there means Steps.
constexpr uint32_t kGateTestStepsId = 20;
constexpr uint32_t kGateTestTiesId = 21;
constexpr uint32_t kGateTestNbStepsId = 22;
constexpr uint32_t kGateTestCurrentId = 23;
constexpr uint32_t kGateTestRotateLeftId = 24;

// The number of names sets how many values a discrete parameter has: with 31 names the normalised
// value of index i is i / 30.
std::vector<std::string> GateTestItemNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::to_string(i));
    return names;
}

// A gate editor "tg" of 200 x 200 over the parameters Steps, Ties, Nb (31
// values), Cur (40 values), RotL and RotR (2 values) of a recording model.
class TranceGateTest : public ::testing::Test
{
protected:
    TranceGateTest()
    {
        root.setBounds(0, 0, 400, 300);
        model.params[kGateTestStepsId] = {"Steps", {}, 0.0f, 0.0f, 32, GateTestBytes(32, 0)};
        model.params[kGateTestTiesId] = {"Ties", {}, 0.0f, 0.0f, 32, GateTestBytes(32, 0)};
        // Nb starts at 1.0, its last index 30, which stands for 32 steps because index 0 means 2.
        model.params[kGateTestNbStepsId] = {"Nb", GateTestItemNames(31), 1.0f, 1.0f, 0, {}};
        model.params[kGateTestCurrentId] = {"Cur", GateTestItemNames(40), 0.0f, 0.0f, 0, {}};
        model.params[kGateTestRotateLeftId] = {"RotL", GateTestItemNames(2), 0.0f, 0.0f, 0, {}};
        model.params[25] = {"RotR", GateTestItemNames(2), 0.0f, 0.0f, 0, {}};
    }

    // Turns each "role:Title" word into a child element, builds the view and returns the builder's
    // last error, empty on success. It may run several times in one test, so it first drops the
    // former view and its error.
    std::string Build(const std::string& attributes = "",
                      const std::string& roles = "steps:Steps ties:Ties nb-steps:Nb current-step:Cur "
                                                 "rotate-left:RotL rotate-right:RotR")
    {
        std::string children;
        std::istringstream words(roles);
        for (std::string word; words >> word;)
        {
            const size_t colon = word.find(':');
            children += "<multiple_params title=\"" + word.substr(0, colon) + "\" param=\"" +
                        word.substr(colon + 1) + "\"/>";
        }
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><trance-gate-sequencer-editor title=\"tg\" "
            "x=\"0\" y=\"0\" w=\"200\" h=\"200\" " +
                attributes + ">" + children + "</trance-gate-sequencer-editor></components></rootnode>");
        // Cleared before the old children go, so gate doesn't keep pointing at a widget of the
        // former view while the next one is built.
        gate = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        gate = dynamic_cast<TranceGateSequencerEditor*>(builder.FindComponent("tg"));
        // Calls made while building are dropped, so tests count only what follows.
        model.calls.clear();
        return builder.GetLastError();
    }

    // The pattern as the engine would echo it: count steps, steps and ties on.
    void Echo(uint32_t count, const GateTestBytes& on, const GateTestBytes& tied)
    {
        // Counts 2 to 32 map to 0 to 1: 8 steps give 6 / 30 = 0.2. The subtraction is unsigned, so
        // count must be at least 2.
        model.ChangeFromHost(kGateTestNbStepsId, static_cast<float>(count - 2) / 30.0f);
        GateTestBytes steps(32, 0);
        GateTestBytes ties(32, 0);
        for (const uint8_t i : on)
            steps[i] = 1;
        for (const uint8_t i : tied)
            ties[i] = 1;
        // The bytes are stored before the change is announced, because the 0.0f sent with it
        // carries no pattern.
        model.params[kGateTestStepsId].data = steps;
        model.ChangeFromHost(kGateTestStepsId, 0.0f);
        model.params[kGateTestTiesId].data = ties;
        model.ChangeFromHost(kGateTestTiesId, 0.0f);
        model.calls.clear();
    }

    // The indexes of the non-zero bytes of a data parameter.
    GateTestBytes OnIn(uint32_t id) const
    {
        GateTestBytes on;
        const GateTestBytes& data = model.params.at(id).data;
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i] != 0)
                on.push_back(static_cast<uint8_t>(i));
        return on;
    }

    // The middle of step i's sector.
    juce::Point<float> StepPoint(uint32_t i, float radius = 88.0f) const
    {
        // Step i spans i * a to (i + 1) * a, and the half aims at its middle. With 8 steps, step 2
        // lies at 2.5 * 0.785 = 1.963 rad, which at radius 88 is about (181, 134).
        const float a = 6.2831855f / static_cast<float>(gate->GetStepCount());
        const float angle = (static_cast<float>(i) + 0.5f) * a;
        return {100.0f + radius * std::sin(angle), 100.0f - radius * std::cos(angle)};
    }
    juce::Point<float> AngleAt(float angle, float radius = 88.0f) const
    {
        return {100.0f + radius * std::sin(angle), 100.0f - radius * std::cos(angle)};
    }

    juce::MouseEvent At(juce::Point<float> p, bool right = false) const
    {
        return SliderTesting::SliderTestEvent(
            *gate, p.x, p.y,
            right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier, 1, p);
    }
    // Press and release on the same step with no drag between them. Both events matter: a left
    // click turns a step on at the press but off at the release.
    void Click(uint32_t step, bool right = false)
    {
        gate->mouseDown(At(StepPoint(step), right));
        gate->mouseUp(At(StepPoint(step), right));
    }

    // The cast needs the exact std::function type the slot was registered with, or any_cast
    // throws. A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
    void CallSlot(const std::string& name)
    {
        SignalInfo info;
        ASSERT_TRUE(gate->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void()>>(info.object)();
    }
    // For slots that take text, such as the colour setters; the signature in the cast must match
    // here too.
    void CallSlot(const std::string& name, const std::string& text)
    {
        SignalInfo info;
        ASSERT_TRUE(gate->GetSlot(name, info)) << name;
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }

    juce::Image Snapshot() const { return gate->createComponentSnapshot(gate->getLocalBounds(), true, 1.0f); }

    // Members are destroyed in reverse order, so JUCE outlives the components, and the model and
    // root outlive the builder that refers to them. gate is a plain pointer the fixture doesn't
    // delete.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    ButtonTesting::HookedControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    TranceGateSequencerEditor* gate = nullptr;
};

TEST_F(TranceGateTest, FreshRingShowsEveryStepOffAndTheFirstAsCurrent)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetStepCount(), 32u);
    const juce::Image image = Snapshot();
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "fresh"));
    // Pixels are taken mid-sector, away from the gaps and smoothed edges. Step 0 is off, yet has
    // the current-step colour, so that highlight wins over the off colour.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(StepPoint(0).x), static_cast<int>(StepPoint(0).y)),
              juce::Colour(0xFFFFC0CBu));
    for (const uint32_t step : {1u, 8u, 31u})
        EXPECT_EQ(image.getPixelAt(static_cast<int>(StepPoint(step).x), static_cast<int>(StepPoint(step).y)),
                  juce::Colour(0xFF000000u))
            << step;
    // Inside the ring and outside it nothing is drawn, and the mouse passes.
    EXPECT_EQ(image.getPixelAt(100, 100).getAlpha(), 0);
    EXPECT_FALSE(gate->hitTest(100, 100));
    EXPECT_TRUE(gate->hitTest(static_cast<int>(StepPoint(3).x), static_cast<int>(StepPoint(3).y)));
}

TEST_F(TranceGateTest, RequiresThePatternParametersAndKnownRoles)
{
    EXPECT_NE(Build("", "steps:Steps ties:Ties").find("tg: Missing required parameter ."), std::string::npos);
    EXPECT_NE(
        Build("", "steps:Steps ties:Ties nb-steps:Nb speed:Cur").find("tg : unsupported parameter speed"),
        std::string::npos);
    // The current-step and rotate roles are optional; the three pattern roles alone build without
    // an error.
    EXPECT_EQ(Build("", "steps:Steps ties:Ties nb-steps:Nb"), "");
}

TEST_F(TranceGateTest, NbStepsValueGivesTheStepCount)
{
    ASSERT_EQ(Build(), "");
    // The count is value * 30 + 2, so 7 / 30 gives 9. Most thirtieths have no exact float form, so
    // a plain truncation could come out one step short.
    const std::pair<float, uint32_t> cases[] = {
        {0.0f, 2}, {1.0f, 32}, {7.0f / 30.0f, 9}, {15.0f / 30.0f, 17}, {29.0f / 30.0f, 31}};
    for (const auto& [value, count] : cases)
    {
        model.ChangeFromHost(kGateTestNbStepsId, value);
        EXPECT_EQ(gate->GetStepCount(), count) << value;
        EXPECT_EQ(gate->GetSequenceLength(), count) << value;
    }
}

TEST_F(TranceGateTest, TiedStepsAreDrawnAsOneSector)
{
    ASSERT_EQ(Build("step-on-color=\"FF00FF00\""), "");
    // A tie on step i joins it to step i + 1, so ties on 3 and 4 make 3, 4 and 5 one group. Only
    // the group's first step holds the path. The tie on 7 would join it to 0 across the wrap.
    Echo(8, {3, 4, 5, 7, 0}, {3, 4, 7});
    EXPECT_FALSE(gate->GetSegmentArc(3).isEmpty());
    EXPECT_TRUE(gate->GetSegmentArc(4).isEmpty());
    EXPECT_TRUE(gate->GetSegmentArc(5).isEmpty());
    // The tie of the pattern's last step is not drawn.
    EXPECT_FALSE(gate->GetSegmentArc(0).isEmpty());
    EXPECT_FALSE(gate->GetSegmentArc(7).isEmpty());
    const juce::Image image = Snapshot();
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "tied"));
    // Multiples of a are borders between sectors: 4a lies between steps 3 and 4, 6a between 5 and
    // 6. Sampling there tells a joined sector from two separate ones.
    const float a = 6.2831855f / 8.0f;
    const auto pixel = [&](float angle)
    {
        const juce::Point<float> p = AngleAt(angle);
        return image.getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // No gap inside the group, a gap after it and between 7 and 0.
    EXPECT_EQ(pixel(4.0f * a), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(pixel(5.0f * a), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(pixel(6.0f * a).getAlpha(), 0);
    EXPECT_EQ(pixel(0.0f).getAlpha(), 0);
}

TEST_F(TranceGateTest, ClicksToggleOnTheLeftAndEraseOnTheRight)
{
    ASSERT_EQ(Build(), "");
    Echo(8, {2, 3}, {2});
    // The rows run in order on one pattern, each starting from the result of the row before. In
    // the last, turning 3 off also clears the tie on 2, which led into 3.
    const struct
    {
        uint32_t step;
        bool right;
        GateTestBytes steps;
        GateTestBytes ties;
    } cases[] = {
        {5, false, {2, 3, 5}, {2}}, // off: on at the press
        {5, false, {2, 3}, {2}},    // on: off at the release
        {6, true, {2, 3}, {2}},     // right on an off step: nothing
        {3, true, {2}, {}},         // right on an on step: off, ties on both sides gone
    };
    for (const auto& c : cases)
    {
        Click(c.step, c.right);
        EXPECT_EQ(OnIn(kGateTestStepsId), c.steps) << c.step;
        EXPECT_EQ(OnIn(kGateTestTiesId), c.ties) << c.step;
    }
    // Each edit writes both lists inside their own gesture.
    model.calls.clear();
    // Step 6 is off, so the press alone already writes the pattern; the six calls are begin, data
    // and end for each list, logged before the release.
    gate->mouseDown(At(StepPoint(6)));
    const std::vector<std::string> calls = model.Gestures();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "begin 20");
    EXPECT_EQ(calls[1].substr(0, 8), "data 20:");
    EXPECT_EQ(calls[1].substr(calls[1].size() - 2), " n");
    EXPECT_EQ(calls[2], "end 20");
    EXPECT_EQ(calls[3], "begin 21");
    EXPECT_EQ(calls[5], "end 21");
    gate->mouseUp(At(StepPoint(6)));
}

TEST_F(TranceGateTest, DragTiesForwardAndGoingBackRestores)
{
    ASSERT_EQ(Build(), "");
    Echo(8, {3}, {});
    // Step 3 is on, which makes this a tying drag. The press leaves it on, since switching it off
    // waits for a release without a drag.
    gate->mouseDown(At(StepPoint(3)));
    gate->mouseDrag(At(StepPoint(4)));
    gate->mouseDrag(At(StepPoint(5)));
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{3, 4, 5}));
    EXPECT_EQ(OnIn(kGateTestTiesId), (GateTestBytes{3, 4}));
    // Back over them: the former states and ties return.
    gate->mouseDrag(At(StepPoint(4, 150.0f)));
    // The move just made used radius 150, about (43, 239), below the 200 px widget: a drag follows
    // the pointer's angle even off the ring.
    gate->mouseDrag(At(StepPoint(3)));
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{3}));
    EXPECT_TRUE(OnIn(kGateTestTiesId).empty());
    // On past the pressed step, steps are set and tied backward.
    gate->mouseDrag(At(StepPoint(2)));
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{2, 3}));
    // The tie belongs to the earlier step of a pair whatever the drag's direction, so joining 2 to
    // 3 marks 2.
    EXPECT_EQ(OnIn(kGateTestTiesId), (GateTestBytes{2}));
    gate->mouseUp(At(StepPoint(2)));
    // After a drag the release toggles nothing.
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{2, 3}));

    // A jump over a step edits nothing until a neighbour of the last
    // recorded step is reached; a right drag erases.
    gate->mouseDown(At(StepPoint(6), true));
    // With 8 steps, going from 6 straight to 0 skips 7.
    gate->mouseDrag(At(StepPoint(0), true));
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{2, 3}));
    // From here the pointer enters 1, 2 and 3 one after another; 2 and 3 were the only steps on,
    // so the list ends empty.
    gate->mouseDrag(At(StepPoint(1), true));
    gate->mouseDrag(At(StepPoint(2), true));
    gate->mouseDrag(At(StepPoint(3), true));
    EXPECT_TRUE(OnIn(kGateTestStepsId).empty());
    gate->mouseUp(At(StepPoint(3), true));
}

TEST_F(TranceGateTest, RotationsAndDuplicationRewriteThePattern)
{
    ASSERT_EQ(Build(), "");
    // Rotation wraps at the step count, not at 32. Left takes 0 to 3 and 3 to 2, giving {2, 3};
    // two turns right give {0, 3}, then {0, 1}.
    Echo(4, {0, 3}, {});
    CallSlot("RotateLeft");
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{2, 3}));
    CallSlot("RotateRight");
    CallSlot("RotateRight");
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{0, 1}));
    // The trigger parameter rotates as the slot does.
    model.ChangeFromHost(kGateTestRotateLeftId, 1.0f);
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{0, 3}));

    // Doubling 8 steps copies each to its index plus 8: 0, 1 and 7 also appear at 8, 9 and 15. The
    // tie on 7 would now lead into step 8, so it is dropped, while its copy on 15 stays.
    Echo(8, {0, 1, 7}, {0, 7});
    CallSlot("DuplicateSequence");
    EXPECT_EQ(gate->GetStepCount(), 16u);
    EXPECT_EQ(model.params[kGateTestNbStepsId].value, 14.0f / 30.0f);
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{0, 1, 7, 8, 9, 15}));
    // No tie from the first half into the second.
    EXPECT_EQ(OnIn(kGateTestTiesId), (GateTestBytes{0, 8, 15}));

    // Twice 17 is 34, more than the 32 steps a pattern can hold, so the slot must write nothing at
    // all.
    Echo(17, {0}, {});
    CallSlot("DuplicateSequence");
    EXPECT_EQ(gate->GetStepCount(), 17u);
    EXPECT_TRUE(model.calls.empty());

    // Without the echo of the step count, a second duplicate of 16 steps
    // would copy past the pattern's 32 bytes.
    Echo(16, {0}, {});
    // Without a binding, the new count no longer comes back to the widget. The first call doubles
    // 16 to 32 and copies step 0 to 16; the second must change nothing.
    for (DeclarativeUI::testing::FakeController* controller : model.live)
        if (controller->GetInterfaceParamId() == kGateTestNbStepsId)
            controller->binding = nullptr;
    CallSlot("DuplicateSequence");
    CallSlot("DuplicateSequence");
    EXPECT_EQ(gate->GetSequenceLength(), 32u);
    EXPECT_EQ(OnIn(kGateTestStepsId), (GateTestBytes{0, 16}));
}

TEST_F(TranceGateTest, CurrentStepAndColourSlots)
{
    ASSERT_EQ(Build(), "");
    // Half a step is added so the value falls in the middle of the fifth index's slice of the 40,
    // clear of rounding at its edges.
    model.ChangeFromHost(kGateTestCurrentId, 5.5f / 40.0f);
    EXPECT_EQ(gate->GetCurrentStep(), 5u);
    // Beyond the 32 records the index is ignored.
    model.ChangeFromHost(kGateTestCurrentId, 35.5f / 40.0f);
    EXPECT_EQ(gate->GetCurrentStep(), 5u);

    Echo(32, {9}, {});
    CallSlot("SetStepOnColor", "ff00ff00");
    // Step 9 isn't the current step, which is still 5, so its pixel shows the plain on colour.
    const juce::Point<float> p = StepPoint(9);
    EXPECT_EQ(Snapshot().getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y)), juce::Colour(0xFF00FF00u));
    // Text without hex digits reads as zero, alpha included, so the step turns transparent instead
    // of keeping its green.
    CallSlot("SetStepOnColor", "zz");
    EXPECT_EQ(Snapshot().getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y)).getAlpha(), 0);
    CallSlot("SetCurrentStepOnColor", "ff0000ff");
    // Once step 9 is current, its own colour replaces the transparent on colour.
    model.ChangeFromHost(kGateTestCurrentId, 9.5f / 40.0f);
    EXPECT_EQ(Snapshot().getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y)), juce::Colour(0xFF0000FFu));
}

TEST_F(TranceGateTest, HoverColoursFollowTheStepUnderThePointer)
{
    ASSERT_EQ(Build("step-hover-color=\"FFFF0000\""), "");
    Echo(8, {2}, {});
    // Neither 2 nor 4 is the current step 0, so its highlight can't mix with the hover colours.
    const juce::Point<float> on = StepPoint(2);
    const juce::Point<float> off = StepPoint(4);
    gate->mouseMove(At(on));
    // Without "step-hover-on-color" the hover colour serves on steps too.
    EXPECT_EQ(Snapshot().getPixelAt(static_cast<int>(on.x), static_cast<int>(on.y)),
              juce::Colour(0xFFFF0000u));
    gate->mouseMove(At(off));
    const juce::Image image = Snapshot();
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "hover"));
    EXPECT_EQ(image.getPixelAt(static_cast<int>(off.x), static_cast<int>(off.y)), juce::Colour(0xFFFF0000u));
    // The highlight moved on to step 4, so step 2 is back in the default on colour.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(on.x), static_cast<int>(on.y)), juce::Colour(0xFF0000FFu));
    gate->mouseExit(At(off));
    EXPECT_EQ(Snapshot().getPixelAt(static_cast<int>(off.x), static_cast<int>(off.y)),
              juce::Colour(0xFF000000u));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
