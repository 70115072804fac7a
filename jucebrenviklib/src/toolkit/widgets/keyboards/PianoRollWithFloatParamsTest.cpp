/*
 * Drives the float-parameter piano roll and its velocity lane through XML, synthetic mouse events
 * and a fake parameter model, then compares parameter values, grids, signals and pixels. The
 * fixture fills the model first, since the built widgets bind to it; Build then parses a layout
 * and refreshes the roll and lane pointers the tests work on. Data is checked in both directions:
 * mouse edits must arrive as parameter writes, and host changes must arrive in the view. Values
 * stored straight in the model stay unseen by a widget until a host change makes it read them, and
 * several tests rely on that delay.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRollWithFloatParams.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/VelocityRollWithFloatParams.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Ids start away from zero so that a list position and a parameter id cannot be mistaken for each
// other: position 24 is id 324.
constexpr uint32_t kFloatRollFirstId = 300;
// The XML in Roll and Lane repeats these two counts as literals, so a change here has to be made
// there as well.
constexpr uint32_t kFloatRollSteps = 4;
constexpr uint32_t kFloatRollSlots = 3;

// A float piano roll "roll" of 128 rows by 4 steps with 3 note slots (80 x
// 256 pixels: 20 a step, 2 a row) and, on demand, its velocity lane "vel"
// with one bar per slot, over one model parameter per list position, named
// as the position's role. Pitches have 129 items (128: no note), lengths 128.
class FloatRollTest : public ::testing::Test
{
protected:
    // Every pitch starts at 1.0, its last item, which stands for no note, so the roll begins
    // empty. The track length starts at its last item too, and the switch starts on. The range
    // checks rely on the groups following each other as pitch, length, velocity.
    FloatRollTest() : idx(FloatNoteParamsIdx::For(kFloatRollSteps, kFloatRollSlots))
    {
        root.setBounds(0, 0, 400, 600);
        names = FloatNoteParamsIdx::Names(kFloatRollSteps, kFloatRollSlots);
        std::vector<std::string> pitches(129), lengths(128), tracks(kFloatRollSteps);
        for (size_t i = 0; i < names.size(); ++i)
        {
            DeclarativeUI::testing::FakeParam param{names[i], {}, 0.0f, 0.0f, 0, {}};
            if (i >= idx.pitchIdx && i < idx.lengthIdx)
            {
                param.items = pitches;
                param.value = 1.0f;
            }
            else if (i >= idx.lengthIdx && i < idx.velocityIdx)
                param.items = lengths;
            else if (i == idx.trackLengthIdx)
            {
                param.items = tracks;
                param.value = 1.0f;
            }
            else if (i == idx.onOffIdx)
                param.value = 1.0f;
            model.params[Id(i)] = param;
        }
    }

    static uint32_t Id(size_t position) { return kFloatRollFirstId + static_cast<uint32_t>(position); }
    size_t Pos(const std::string& name) const
    {
        // An unknown name gives names.size(), here 45, and so an id the constructor did not fill;
        // a misspelt name is not reported here.
        return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }
    float Value(const std::string& name) { return model.params[Id(Pos(name))].value; }
    // Goes through the model's host path, so the widget is told of the change. Assigning to
    // model.params directly only stores the value.
    void Host(const std::string& name, float value) { model.ChangeFromHost(Id(Pos(name)), value); }

    // Writes the bindings in list order. The default skip matches no position, so all parameters
    // are listed unless a test leaves one out.
    std::string Params(size_t skip = SIZE_MAX) const
    {
        std::string xml;
        for (size_t i = 0; i < names.size(); ++i)
            if (i != skip)
                xml += "<multiple_params title=\"" + names[i] + "\" param=\"" + names[i] + "\"/>";
        return xml;
    }
    // Slots run fastest: k = 5 gives step 5 / 3 = 1 and slot 5 % 3 = 2, so the bar
    // "vel_Slider_S1_I2" at x = 20, bound to "Velocity_S1_I2". A smaller count drops bars from the
    // end.
    std::string Bars(const std::string& lane, int count) const
    {
        std::string xml;
        for (int k = 0; k < count; ++k)
        {
            const std::string s = std::to_string(k / kFloatRollSlots);
            const std::string i = std::to_string(k % kFloatRollSlots);
            xml += "<slider title=\"" + lane + "_Slider_S" + s + "_I" + i + "\" type=\"fader\" x=\"" +
                   std::to_string(20 * (k / kFloatRollSlots)) +
                   "\" y=\"0\" w=\"20\" h=\"100\" param=\"Velocity_S" + s + "_I" + i +
                   "\" fader-size=\"4\" fader-color=\"ff00ff00\"/>";
        }
        return xml;
    }

    std::string Build(const std::string& components)
    {
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              components + "</components></rootnode>");
        // A test may build twice, so the pointers, recorded children, component map and last error
        // of the previous build are cleared first. Otherwise a failing build could appear to find
        // the earlier widget.
        roll = nullptr;
        lane = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        roll = dynamic_cast<PianoRollWithFloatParams*>(builder.FindComponent("roll"));
        lane = dynamic_cast<VelocityRollWithFloatParams*>(builder.FindComponent("vel"));
        // Drops whatever was recorded while building, so the call list a test compares holds only
        // what the test itself caused.
        model.calls.clear();
        return builder.GetLastError();
    }
    std::string Roll(const std::string& attributes = "", size_t skip = SIZE_MAX) const
    {
        return "<pianoroll title=\"roll\" param-type=\"float\" " + attributes +
               " x=\"0\" y=\"0\" w=\"80\" h=\"256\" steps-count=\"4\" max-steps-per-column=\"3\" "
               "param2-default-val=\"0.75\">" +
               Params(skip) + "</pianoroll>";
    }
    std::string Lane(int bars = kFloatRollSteps * kFloatRollSlots) const
    {
        return "<velocityroll title=\"vel\" x=\"100\" y=\"0\" w=\"80\" h=\"100\" steps-count=\"4\" "
               "max-steps-per-column=\"3\" steps-color=\"ff3060c0\">" +
               Params() + Bars("vel", bars) + "</velocityroll>";
    }

    // The position and the press point are separate, so a drag can pass its current place in at
    // and its origin in down. The growing time gives each event its own stamp.
    juce::MouseEvent Event(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods,
                           juce::Point<float> down)
    {
        return SliderTesting::SliderTestEvent(c, at.x, at.y, mods, ++time, down);
    }
    // Hovers without a button before pressing, as a real pointer would, then releases on the same
    // spot so that no drag is involved.
    void Click(juce::Component& c, juce::Point<float> at)
    {
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        c.mouseMove(Event(c, at, {}, at));
        c.mouseDown(Event(c, at, left, at));
        c.mouseUp(Event(c, at, left, at));
    }
    // The centre of a row and step of the roll.
    static juce::Point<float> At(int row, int step) { return {step * 20.0f + 10.0f, row * 2.0f + 1.0f}; }

    template <typename Sig>
    boost::signals2::signal<Sig>& Signal(DeclarativeUI::SmartComponent& c, const std::string& name)
    {
        // The any holds a pointer to the signal, and Sig has to match its type exactly or the cast
        // throws. The result refers to the component's own signal, so connecting to it listens to
        // the widget itself.
        return *boost::any_cast<boost::signals2::signal<Sig>*>(c.mSignals.at(name).object);
    }
    template <typename Sig> std::function<Sig> Slot(DeclarativeUI::SmartComponent& c, const std::string& name)
    {
        return boost::any_cast<std::function<Sig>>(c.mSlots.at(name).object);
    }

    // The widget with its children, also left as a picture to look at.
    static juce::Image Snapshot(juce::Component& c, const char* file)
    {
        // Scale 1 keeps one image pixel per component pixel, so tests can look up pixels by widget
        // coordinates.
        const juce::Image image = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
        testing::WriteSnapshotPng(image, (testing::detail::BuildFolder() / file).string(), 3);
        return image;
    }

    // Declared first so that JUCE is initialised before the components below are constructed and
    // shut down only after they are destroyed. The builder likewise follows root and model, which
    // it is constructed with.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    FloatNoteParamsIdx idx;
    std::vector<std::string> names;
    PianoRollWithFloatParams* roll = nullptr;
    VelocityRollWithFloatParams* lane = nullptr;
    juce::int64 time = 0;
};

TEST_F(FloatRollTest, ParameterListLayoutAndMandatoryParameters)
{
    const FloatNoteParamsIdx defaults = FloatNoteParamsIdx::For(64, 6);
    const std::vector<std::string> all = FloatNoteParamsIdx::Names(64, 6);
    ASSERT_EQ(all.size(), 1221u);
    EXPECT_EQ(defaults.paramCount, 1221u);
    // With 64 steps of 6 slots each group takes 384 positions: lengths start at 3 + 384 = 387,
    // velocities at 771 and step states at 1155. The 64 states then put the track length at 1219.
    const std::pair<size_t, const char*> positions[] = {
        {3, "Pitch_S0_I0"},     {4, "Pitch_S0_I1"},      {387, "Length_S0_I0"}, {771, "Velocity_S0_I0"},
        {1155, "StepState_S0"}, {1218, "StepState_S63"}, {1219, "TrackLength"}, {1220, "OnOff"}};
    for (const auto& [position, name] : positions)
        EXPECT_EQ(all[position], name);
    EXPECT_EQ(defaults.trackLengthIdx, 1219u);
    EXPECT_EQ(defaults.onOffIdx, 1220u);
    EXPECT_EQ(defaults.velocityIdx, 771u);

    EXPECT_NE(Build(Roll("", Pos("Pitch_S0_I2")))
                  .find("Piano Roll : unable to find mandatory parameter : IsRunning"),
              std::string::npos);
    EXPECT_EQ(roll, nullptr);
    ASSERT_EQ(Build(Roll()), "");
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->GetRowCount(), 128u);
    EXPECT_EQ(roll->GetNotesPerColumn(), 3u);
}

TEST_F(FloatRollTest, EditsWriteTheSlotsLowestNoteFirst)
{
    ASSERT_EQ(Build(Roll()), "");
    // Row r is pitch 127 - r, so these clicks make pitch 27 and then pitch 7. The lower note comes
    // second on purpose: it has to take slot 0 and push pitch 27 up to slot 1.
    Click(*roll, At(100, 1));
    Click(*roll, At(120, 1));
    EXPECT_FLOAT_EQ(Value("Pitch_S1_I0"), 7.0f / 128.0f);
    EXPECT_FLOAT_EQ(Value("Pitch_S1_I1"), 27.0f / 128.0f);
    // The unused slot holds item 128 of 0 to 128, hence 128 / 128 = 1.
    EXPECT_FLOAT_EQ(Value("Pitch_S1_I2"), 1.0f);
    EXPECT_FLOAT_EQ(Value("Length_S1_I0"), 1.0f / 127.0f);
    EXPECT_FLOAT_EQ(Value("Velocity_S1_I1"), 0.75f);
    EXPECT_FLOAT_EQ(Value("StepState_S1"), 1.0f);
    EXPECT_FLOAT_EQ(Value("StepState_S0"), 0.0f);
    // A release writes only the parameters whose values changed.
    model.calls.clear();
    Click(*roll, At(110, 3));
    // Step 3, slot 0 lies 9 positions into each group: length 15 + 9 = 24, pitch 3 + 9 = 12,
    // velocity 27 + 9 = 36, and the step state is 39 + 3 = 42. Row 110 is pitch 17, and 17 / 128 =
    // 0.1328. The comparison also fixes the order of the writes.
    EXPECT_EQ(model.calls, (std::vector<std::string>{"set 324=0.00787402", "set 312=0.132812", "set 336=0.75",
                                                     "set 342=1"}));
    // A third note fills the last slot; a fourth is refused.
    Click(*roll, At(10, 1));
    Click(*roll, At(20, 1));
    EXPECT_FLOAT_EQ(Value("Pitch_S1_I2"), 117.0f / 128.0f);
    // A length of 0 in the grid means that no note starts in that cell.
    EXPECT_EQ(roll->GetNoteLengths().At(20, 1), 0.0f);
    // A right-click deletes, and the freed slot goes back to no pitch.
    const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);
    roll->mouseMove(Event(*roll, At(10, 1), {}, At(10, 1)));
    roll->mouseDown(Event(*roll, At(10, 1), rightButton, At(10, 1)));
    roll->mouseUp(Event(*roll, At(10, 1), rightButton, At(10, 1)));
    EXPECT_FLOAT_EQ(Value("Pitch_S1_I2"), 1.0f);
}

TEST_F(FloatRollTest, ParameterChangesReloadOnlyTheirStep)
{
    ASSERT_EQ(Build(Roll(R"(length-in-half-steps="1")")), "");
    // Step 3: one note on pitch 60 (row 67) of 1.5 steps, one with no pitch.
    model.params[Id(Pos("Pitch_S3_I0"))].value = 60.0f / 129.0f + 0.001f;
    // This value falls in item 2 of the 128 lengths. Items count from one half step, so item 2 is
    // (2 + 1) / 2 = 1.5 steps.
    model.params[Id(Pos("Length_S3_I0"))].value = 2.0f / 127.0f;
    model.params[Id(Pos("Pitch_S3_I1"))].value = 1.0f;
    model.params[Id(Pos("Velocity_S3_I1"))].value = 0.5f;
    // Step 2 changes in the model without telling the widget.
    model.params[Id(Pos("Pitch_S2_I0"))].value = 30.0f / 129.0f + 0.001f;
    model.params[Id(Pos("StepState_S2"))].value = 1.0f;
    // The first notification for step 3, which makes the roll read the slot values stored above as
    // well.
    Host("StepState_S3", 0.3f);
    EXPECT_EQ(roll->GetNoteLengths().At(67, 3), 0.0f); // a step state of 0.3 is off
    Host("StepState_S3", 1.0f);
    EXPECT_FLOAT_EQ(roll->GetNoteLengths().At(67, 3), 1.5f);
    // The parameter picks among 129 items, while the grid keeps pitch / 128. Both agree on the
    // pitch: 60 / 128 of 129 items is 60.47, still item 60.
    EXPECT_FLOAT_EQ(roll->GetParam1Values().At(67, 3), 60.0f / 128.0f);
    // Changing the velocity of the slot without a pitch reloads the whole step, and the note in
    // slot 0 has to come through unchanged.
    Host("Velocity_S3_I1", 0.4f);
    EXPECT_FLOAT_EQ(roll->GetNoteLengths().At(67, 3), 1.5f);
    // Row 97 is pitch 30, the value stored for step 2 without a notification.
    EXPECT_EQ(roll->GetNoteLengths().At(97, 2), 0.0f); // step 2 not reloaded
    float total = 0.0f;
    for (float length : roll->GetNoteLengths().values)
        total += length;
    EXPECT_FLOAT_EQ(total, 1.5f); // pitch 128 leaves slot 1 empty
    // The half-step length goes back out as it came in.
    roll->WriteStateToParameters();
    // 1.5 steps are 3 half steps, so item 2 is written again, as 2 / 127.
    EXPECT_FLOAT_EQ(Value("Length_S3_I0"), 2.0f / 127.0f);
    // Track length and on/off.
    Host("TrackLength", 0.5f);
    // 0.5 of the 4 items is item 2, which counts from one step and so means 3 steps.
    EXPECT_EQ(roll->GetTrackLengths()[0], 3.0f);
    Host("OnOff", 0.0f);
    EXPECT_FALSE(roll->IsOn());
}

TEST_F(FloatRollTest, EditedNoteGoesBothWays)
{
    ASSERT_EQ(Build(Roll()), "");
    Click(*roll, At(100, 2));
    Click(*roll, At(50, 2));
    std::vector<std::pair<int, int>> notes;
    Signal<void(int, int)>(*roll, "CurentNoteChanged")
        .connect([&](int s, int i) { notes.emplace_back(s, i); });
    // Pressing the upper note of step 2 tells its slot, 1.
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    roll->mouseMove(Event(*roll, At(50, 2), {}, At(50, 2)));
    roll->mouseDown(Event(*roll, At(50, 2), left, At(50, 2)));
    roll->mouseDrag(Event(*roll, At(50, 2), left, At(50, 2)));
    ASSERT_FALSE(notes.empty());
    // Only the last pair is compared, so the test does not depend on what is emitted before it.
    // Row 50 is pitch 77, above pitch 27 of row 100, hence slot 1.
    EXPECT_EQ(notes.back(), (std::pair<int, int>{2, 1}));
    roll->mouseUp(Event(*roll, At(50, 2), left, At(50, 2)));

    auto setEdited = Slot<void(int, int)>(*roll, "SetEditedNote");
    setEdited(2, 0);
    EXPECT_EQ(roll->GetSelectedNote(), (PianoRoll::Cell{100, 2}));
    EXPECT_EQ(roll->GetCurrentNoteStep(), 2);
    // The edited note is outlined in white over its bar.
    const juce::Image outlined = Snapshot(*roll, "pianoroll-float.png");
    float brightest = 0.0f;
    // Row 100 covers y = 200 and 201; the scan takes one pixel more on either side to catch an
    // outline drawn around the bar.
    for (int y = 199; y < 203; ++y)
        brightest = std::max(brightest, outlined.getPixelAt(50, y).getBrightness());
    EXPECT_GT(brightest, 0.8f);
    EXPECT_LT(outlined.getPixelAt(50, 100).getBrightness(), 0.5f); // the other note is not outlined
    // The grid slots of the data roll change only the view here: grid data
    // must never reach the float parameters at their positions.
    model.calls.clear();
    Slot<void(int, float)>(*roll, "CurrentEditedLengthChanged")(0, 0.5f);
    Slot<void(int, float)>(*roll, "CurrentEditedParam1Changed")(0, 0.5f);
    Slot<void(double, int)>(*roll, "Param1TrackChanged")(0.5, 3);
    EXPECT_TRUE(model.calls.empty());
    EXPECT_FLOAT_EQ(roll->GetNoteLengths().At(100, 2), 2.0f);
    // The roll has steps 0 to 3, so step 9 is ignored and the earlier selection stays.
    setEdited(9, 0); // outside the list: nothing
    EXPECT_EQ(roll->GetCurrentNoteStep(), 2);
    setEdited(-1, -1);
    EXPECT_EQ(roll->GetSelectedNote(), (PianoRoll::Cell{}));
    EXPECT_EQ(roll->GetCurrentNoteSlot(), -1);
}

TEST_F(FloatRollTest, VelocityLaneBuildsItsBarsOrFails)
{
    // Eleven bars leave out the one for step 3, slot 2; the lane needs one for each of its 4 * 3
    // slots.
    EXPECT_NE(Build(Lane(11)).find("Missing sliders"), std::string::npos);
    ASSERT_EQ(Build(Lane()), "");
    ASSERT_NE(lane, nullptr);
    ASSERT_EQ(lane->GetSliders().size(), 12u);
    ISlider* bar = lane->GetSliders()[1 * kFloatRollSlots + 2];
    EXPECT_EQ(bar->getName(), "vel_Slider_S1_I2");
    // No pitch: hidden. A pitch and its step on: shown, as wide as the note
    // (length index 3: two steps of the 80-pixel lane's 4).
    EXPECT_FALSE(bar->isVisible());
    // Stored silently; the lane picks up the length and the step state when the pitch change below
    // reaches it. 3.5 / 128 sits in the middle of item 3, away from rounding at its edges.
    model.params[Id(Pos("Length_S1_I2"))].value = 3.5f / 128.0f;
    // The lane counts 0.3 as on, unlike the roll, which shows no note for the same step state.
    model.params[Id(Pos("StepState_S1"))].value = 0.3f;
    Host("Pitch_S1_I2", 127.5f / 129.0f);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getWidth(), 40);
    Host("StepState_S1", 0.0f);
    EXPECT_FALSE(bar->isVisible());
    // The step is switched on again first, so that the missing pitch alone accounts for the bar
    // being hidden.
    Host("StepState_S1", 1.0f);
    Host("Pitch_S1_I2", 1.0f);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(FloatRollTest, VelocityLaneSelectsAndDragsItsBarsTogether)
{
    ASSERT_EQ(Build(Lane()), "");
    for (const char* step : {"S0_I0", "S1_I0", "S2_I0"})
    {
        // The first two characters of "S0_I0" name the step. State and velocity are stored before
        // the pitch is sent through Host, so the lane finds the note complete when it is told.
        model.params[Id(Pos(std::string("StepState_") + std::string(step).substr(0, 2)))].value = 1.0f;
        model.params[Id(Pos(std::string("Velocity_") + step))].value = 0.5f;
        Host(std::string("Pitch_") + step, 60.5f / 129.0f);
    }
    std::vector<std::pair<int, int>> notes;
    Signal<void(int, int)>(*lane, "CurentNoteChanged")
        .connect([&](int s, int i) { notes.emplace_back(s, i); });
    ISlider& first = *lane->GetSliders()[0];
    Click(first, {10.0f, 50.0f});
    // A new selection is announced as a clear, (-1, -1), followed by the note itself.
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{-1, -1}, {0, 0}}));
    Click(first, {10.0f, 50.0f});
    EXPECT_EQ(notes.size(), 2u); // already selected: nothing

    auto setEdited = Slot<void(int, int)>(*lane, "SetEditedNote");
    // Each call adds to the selection instead of replacing it: together with the clicked bar this
    // makes three, and the unknown bar adds nothing.
    setEdited(1, 0);
    setEdited(2, 0);
    setEdited(7, 9); // no such bar
    ASSERT_EQ(lane->GetHighlightedNotes().size(), 3u);
    const auto thickness = [](ISlider& bar)
    { return bar.GetAttributesMap().GetEntry("fader-border-thickness").getter(bar).operator double(); };
    // Index 3 is step 1, slot 0, one of the bars selected through the slot; a highlighted bar
    // shows a border of 2.
    EXPECT_DOUBLE_EQ(thickness(*lane->GetSliders()[3]), 2.0);
    Snapshot(*lane, "velocityroll.png");

    // Ten pixels up on the first bar move the other two alike.
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // Read before the drag, so the check below compares a change and not an absolute value.
    const float start = model.params[Id(Pos("Velocity_S2_I0"))].value;
    // The press lands on a bar that is already selected, so the selection of three is kept and the
    // drag moves all of them.
    first.mouseDown(Event(first, {10.0f, 50.0f}, left, {10.0f, 50.0f}));
    first.mouseDrag(Event(first, {10.0f, 40.0f}, left, {10.0f, 50.0f}));
    first.mouseUp(Event(first, {10.0f, 40.0f}, left, {10.0f, 50.0f}));
    const float moved = model.params[Id(Pos("Velocity_S0_I0"))].value;
    EXPECT_GT(moved, 0.5f);
    // The other bars take the same difference as the dragged one, not its value.
    EXPECT_FLOAT_EQ(model.params[Id(Pos("Velocity_S1_I0"))].value - 0.5f, moved - 0.5f);
    EXPECT_FLOAT_EQ(model.params[Id(Pos("Velocity_S2_I0"))].value - start, moved - 0.5f);

    setEdited(-1, -1);
    EXPECT_TRUE(lane->GetHighlightedNotes().empty());
    // Clearing the selection also has to take the border off again.
    EXPECT_DOUBLE_EQ(thickness(*lane->GetSliders()[3]), 0.0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
