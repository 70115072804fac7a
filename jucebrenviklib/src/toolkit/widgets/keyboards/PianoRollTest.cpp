/*
 * Drives a piano roll from both ends and checks that the two stay in step. The fixture writes a
 * small XML view, builds it against a fake parameter model and keeps a pointer to the resulting
 * roll. Host changes go in through the model, user edits go in as synthetic mouse and key events,
 * and results are read back from the roll, its signals, a rendered image or the bytes left in the
 * model. Build has to come before the other helpers, because they work on the roll it finds.
 * Parameter values live in the model and outlast a rebuild, so table-driven tests load their notes
 * again for each case.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRoll.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Keys into model.params. The XML binds by the name stored in each entry, such as "Running", so an
// id and its entry's name must stay paired in the constructor.
constexpr uint32_t kRollRunning = 100;
constexpr uint32_t kRollStep = 101;
constexpr uint32_t kRollInStep = 102;
constexpr uint32_t kRollState = 103;
constexpr uint32_t kRollParam1 = 104;
constexpr uint32_t kRollParam2 = 105;
constexpr uint32_t kRollTrack = 106;
constexpr uint32_t kRollPoly = 107;
constexpr uint32_t kRollOnOff = 108;

// Copies the raw float bytes in native order, four per value, which is the form the grid
// parameters hold: 32 cells become 128 bytes.
std::vector<uint8_t> RollFloats(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Inverse of RollFloats. The integer division drops trailing bytes that do not fill a float, so 10
// bytes give two values.
std::vector<float> RollValues(const std::vector<uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

// A 4-row, 8-step data roll (attributes given first win over these) "roll" of 160 x 80 pixels (20-pixel
// cells). Grids are written one row per string: a digit starts a note of that length, '=' a cell it covers,
// '.' an empty cell.
class PianoRollTest : public ::testing::Test
{
protected:
    PianoRollTest()
    {
        root.setBounds(0, 0, 400, 200);
        model.params[kRollRunning] = {"Running", {}, 0.0f, 0.0f, 0, {}};
        model.params[kRollStep] = {"Step", {}, 0.0f, 0.0f, 0, {}};
        model.params[kRollInStep] = {"InStep", {}, 0.0f, 0.0f, 0, {}};
        // 128 bytes are 4 rows x 8 steps x 4 bytes. A grid parameter of another size makes the
        // build fail, as the creation test shows with two rows.
        model.params[kRollState] = {"State", {}, 0.0f, 0.0f, 128, std::vector<uint8_t>(128, 0)};
        model.params[kRollParam1] = {"P1", {}, 0.0f, 0.0f, 128, std::vector<uint8_t>(128, 0)};
        model.params[kRollParam2] = {"P2", {}, 0.0f, 0.0f, 128, std::vector<uint8_t>(128, 0)};
        // Eight names make this a discrete parameter with indexes 0 to 7. The value 1.0 is the
        // last one, so a roll starts with the full track length of 8.
        model.params[kRollTrack] = {"Track", {"1", "2", "3", "4", "5", "6", "7", "8"}, 1.0f, 0.0f, 0, {}};
        model.params[kRollPoly] = {"Poly", {}, 0.0f, 0.0f, 0, {}};
        model.params[kRollOnOff] = {"OnOff", {}, 1.0f, 0.0f, 0, {}};
    }

    static std::string Bind(const char* title, const char* param)
    {
        // The texts go into the XML unescaped, so titles and names must be free of quotes and
        // markup characters.
        return std::string("<multiple_params title=\"") + title + "\" param=\"" + param + "\"/>";
    }
    static std::string MandatoryParams()
    {
        return Bind("IsRunning", "Running") + Bind("PositionPointerCurrentStep", "Step") +
               Bind("PositionPointerInStep", "InStep") + Bind("SequencerState", "State");
    }
    // Leaves out SequencerPolyrhythm, because with it TrackLength must hold one float per row.
    // Tests that want polyrhythm add the binding and resize the parameters themselves.
    static std::string AllParams()
    {
        return MandatoryParams() + Bind("SequencerParam1State", "P1") + Bind("SequencerParam2State", "P2") +
               Bind("TrackLength", "Track") + Bind("OnOff", "OnOff");
    }

    // The build's error, empty on success.
    std::string Build(const std::string& attributes, const std::string& params = AllParams())
    {
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><components><pianoroll title=\"roll\" " + attributes +
                            " x=\"0\" y=\"0\" w=\"160\" h=\"80\" rows-count=\"4\" steps-count=\"8\">" +
                            params + "</pianoroll></components></rootnode>");
        // Drop the pointer before the old components go, so that a failing build cannot leave it
        // aimed at the previous roll.
        roll = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        // Several cases build again after a failure, and the earlier error must not be returned
        // for them.
        builder.SetLastError({});
        builder.BuildUI(main);
        // Null when the build made no roll, which the creation test relies on for its failing
        // cases.
        roll = dynamic_cast<PianoRoll*>(builder.FindComponent("roll"));
        // Forget what happened during the build, so that a later look at model.calls sees what the
        // test itself caused.
        model.calls.clear();
        return builder.GetLastError();
    }

    // Stores the bytes first and then announces the change, so the roll finds the new grid when it
    // is told. The scalar 0 is a filler, as the content is in the data.
    void HostGrid(uint32_t id, const std::vector<float>& values)
    {
        model.params[id].data = RollFloats(values);
        model.ChangeFromHost(id, 0.0f);
    }
    void HostNotes(const std::vector<std::string>& rows)
    {
        std::vector<float> lengths;
        // A note's length sits in its first cell alone, so '=' becomes 0 just like '.': "..2=...."
        // turns into 0, 0, 2, 0, 0, 0, 0, 0.
        for (const std::string& row : rows)
            for (const char c : row)
                lengths.push_back(c >= '1' && c <= '9' ? static_cast<float>(c - '0') : 0.0f);
        HostGrid(kRollState, lengths);
    }
    // The lengths last written to "SequencerState", as HostNotes takes them.
    std::vector<std::string> WrittenNotes() const
    {
        // Reads the model and not the roll, so an edit that was not written back shows up. After a
        // refused edit this is still what HostNotes put there. The data must hold at least 32
        // floats.
        const std::vector<float> lengths = RollValues(model.params.at(kRollState).data);
        std::vector<std::string> rows(4, std::string(8, '.'));
        for (size_t r = 0; r < 4; ++r)
            for (size_t s = 0; s < 8; ++s)
            {
                const float length = lengths[r * 8 + s];
                if (length > 0.0f)
                {
                    rows[r][s] = static_cast<char>('0' + static_cast<int>(length));
                    // Fractions are cut in the digit but still cover cells: 1.5 reads "1=". A
                    // length of 0.5 reads '0', so tests of half steps compare floats instead. A
                    // later note in the row overwrites the '=' of an earlier one that reaches into
                    // it.
                    for (size_t c = s + 1; c < 8 && static_cast<float>(c - s) < length; ++c)
                        rows[r][c] = '=';
                }
            }
        return rows;
    }

    juce::MouseEvent Event(juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> down)
    {
        // The time goes up with each event, so no two share a time stamp. The last argument is
        // where the button went down, which stays fixed during a drag.
        return SliderTesting::SliderTestEvent(*roll, at.x, at.y, mods, ++time, down);
    }
    // Hover, press, one drag (when moved) and release, as the toolkit sends them.
    void Gesture(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        // Without a button in mods the left one is added, so an empty mods means a plain left
        // click and Alt alone becomes Alt with the left button. A right button is kept as given.
        const juce::ModifierKeys pressed =
            mods.isAnyMouseButtonDown() ? mods : mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        // The hover comes first because moving the mouse is what picks the drag mode, and it
        // carries no button.
        roll->mouseMove(Event(from, mods.withoutMouseButtons(), from));
        roll->mouseDown(Event(from, pressed, from));
        // Equal points send no drag, which makes the gesture a click.
        if (from != to)
            roll->mouseDrag(Event(to, pressed, from));
        roll->mouseUp(Event(to, pressed, from));
    }
    // Takes row before step but returns x before y: row 1, step 2 is the point (50, 30).
    static juce::Point<float> CellCentre(int row, int step)
    {
        return {static_cast<float>(step * 20 + 10), static_cast<float>(row * 20 + 10)};
    }

    template <typename Sig> boost::signals2::signal<Sig>& Signal(const std::string& name)
    {
        // The map holds a pointer to the signal inside a boost::any. An unknown name or a Sig that
        // differs from the registered signature throws, so the test fails instead of calling
        // through the wrong type.
        return *boost::any_cast<boost::signals2::signal<Sig>*>(roll->mSignals.at(name).object);
    }

    juce::Image Snapshot(const char* file)
    {
        // Same size as the roll and cleared to transparent, so pixel checks use the roll's own
        // coordinates.
        juce::Image image(juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g(image);
        // Draws straight into the image, so no window or repaint cycle is needed.
        roll->DrawBackground(g);
        testing::WriteSnapshotPng(image, (testing::detail::BuildFolder() / file).string(), 3);
        return image;
    }

    // Members are built in this order and destroyed in reverse: JUCE has to be up before the first
    // component and outlive the last, and the builder refers to root and model declared above it.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    // Not owned. It is looked up again by each Build and is stale once the components are cleared.
    PianoRoll* roll = nullptr;
    juce::int64 time = 0;
};

TEST_F(PianoRollTest, CreationChecksParametersAndOptions)
{
    // Sizes in the errors follow from the grid: two rows of eight floats are 64 bytes while State
    // holds 128, and polyrhythm wants four floats, 16 bytes, where Track is a plain scalar.
    const struct
    {
        std::string attributes;
        std::string params;
        // Null means the build must succeed. Otherwise the text is searched for within the error,
        // so surrounding words do not matter.
        const char* error;
    } cases[] = {
        {"",
         Bind("IsRunning", "Running") + Bind("PositionPointerCurrentStep", "Step") +
             Bind("PositionPointerInStep", "InStep"),
         "Piano Roll : unable to find mandatory parameter(s) : IsRunning, PositionPointerCurrentStep, "
         "PositionPointerInStep, SequencerState"},
        {"", MandatoryParams() + Bind("Loudness", "P1"), "roll : unsupported parameter Loudness"},
        {R"(rows-count="2")", MandatoryParams(), "Piano Roll : Parameter SequencerState expected size is 64"},
        {"", MandatoryParams() + Bind("SequencerPolyrhythm", "Poly"),
         "Piano Roll Polyrhythm : Parameter TrackLength mandatory"},
        {"", MandatoryParams() + Bind("SequencerPolyrhythm", "Poly") + Bind("TrackLength", "Track"),
         "Piano Roll : Parameter TrackLength expected size is 16"},
        {R"(free-draw="1" multi-select="1")", MandatoryParams(),
         "roll : can't have both free-draw mode and multiselect"},
        {R"(free-draw="1")", MandatoryParams(), "roll : can't be both polyphonic and free-draw mode"},
        {R"(free-draw="1" max-steps-per-column="1")", MandatoryParams(), nullptr},
        {R"(steps-count="-3")", MandatoryParams(), "Piano Roll roll : invalid steps-count -3"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(c.attributes, c.params);
        if (c.error == nullptr)
        {
            EXPECT_EQ(error, "") << c.attributes;
            EXPECT_NE(roll, nullptr);
        }
        else
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << " gave " << error;
            EXPECT_EQ(roll, nullptr) << c.attributes;
        }
    }
}

TEST_F(PianoRollTest, ParametersReachTheModelAndItsSignals)
{
    ASSERT_EQ(Build("", MandatoryParams() + Bind("TrackLength", "Track")), "");
    std::vector<int> steps;
    Signal<void(int)>("CurrentStepChanged").connect([&steps](int s) { steps.push_back(s); });
    // The scalar position spans steps-count - 1, so 0.5 is 0.5 x 7 = 3.5. The signal carries the
    // whole step, 3, and sending the same position again must not raise it twice.
    model.ChangeFromHost(kRollStep, 0.5f);
    model.ChangeFromHost(kRollStep, 0.5f);
    EXPECT_EQ(steps, std::vector<int>{3});
    // The index here is the row, and the fraction within the step is kept.
    EXPECT_FLOAT_EQ(roll->GetCurrentSteps()[3], 3.5f);
    // Discrete track length: index + 1 on every row.
    model.ChangeFromHost(kRollTrack, 0.5f);
    // 0.5 of the way through eight names is 3.5, which lands on index 4 and gives a length of 5.
    EXPECT_EQ(roll->GetTrackLengths(), (std::vector<float>{5.0f, 5.0f, 5.0f, 5.0f}));
    model.ChangeFromHost(kRollRunning, 0.7f);
    EXPECT_TRUE(roll->IsRunning());

    // Oversize, non-finite and out-of-range state data stays inside the grid.
    ASSERT_EQ(Build("", AllParams()), "");
    // Eight floats more than the 32 cells; the surplus must be ignored.
    std::vector<float> state(40, 1.0f);
    state[0] = std::numeric_limits<float>::quiet_NaN();
    state[1] = 1e30f;
    state[2] = -4.0f;
    HostGrid(kRollState, state);
    const StepGrid& lengths = roll->GetNoteLengths();
    ASSERT_EQ(lengths.values.size(), 32u);
    EXPECT_EQ(lengths.At(0, 0), 0.0f);
    // A huge length is cut to the steps-count of 8, not to the 7 cells that remain from step 1.
    EXPECT_EQ(lengths.At(0, 1), 8.0f);
    EXPECT_EQ(lengths.At(0, 2), 0.0f);
    EXPECT_EQ(lengths.At(3, 7), 1.0f);
}

TEST_F(PianoRollTest, PolyrhythmOffGivesEveryRowTheLongestTrack)
{
    // With polyrhythm these parameters carry one float per row, 4 x 4 = 16 bytes. They must be
    // replaced before Build, which checks the size of TrackLength.
    model.params[kRollTrack] = {"Track", {}, 0.0f, 0.0f, 16, RollFloats({8, 6, 4, 8})};
    model.params[kRollStep] = {"Step", {}, 0.0f, 0.0f, 16, RollFloats({0, 1, 2, 3})};
    model.params[kRollInStep] = {"InStep", {}, 0.0f, 0.0f, 16, RollFloats({0, 0, 0, 0})};
    model.params[kRollPoly] = {"Poly", {}, 1.0f, 0.0f, 0, {}};
    ASSERT_EQ(Build("", AllParams() + Bind("SequencerPolyrhythm", "Poly")), "");
    EXPECT_EQ(roll->GetTrackLengths(), (std::vector<float>{8, 6, 4, 8}));
    // Polyrhythm is already on, so this repeats the current state and must cause no write.
    model.ChangeFromHost(kRollPoly, 1.0f);
    EXPECT_TRUE(model.calls.empty()); // nothing to write while rows keep their lengths
    EXPECT_EQ(roll->GetCurrentSteps(), (std::vector<float>{0, 1, 2, 3}));
    model.ChangeFromHost(kRollPoly, 0.0f);
    // The longest of 8, 6, 4 and 8 wins, and the line below checks that the widened lengths also
    // went back to the host.
    EXPECT_EQ(roll->GetTrackLengths(), (std::vector<float>{8, 8, 8, 8}));
    EXPECT_EQ(RollValues(model.params[kRollTrack].data), (std::vector<float>{8, 8, 8, 8}));
}

TEST_F(PianoRollTest, DrawsStripesNotesTrackAndPlayLine)
{
    ASSERT_EQ(Build(R"(color-key-rows="1" steps-color="ff2080ff" show-param-in-step="1" )"
                    R"(show-param1-as-note="0" show-param2-as-velocity="1")"),
              "");
    // Row 0 gives a visible note over steps 0 and 1, row 2 one at step 3 that the zero in its
    // param1 hides.
    HostNotes({"2=......", "........", "...1....", "........"});
    // Param1 numbers: the note of row 2 shows 0 and is therefore hidden.
    std::vector<float> param1(32, 0.0f);
    param1[0] = 0.7f;
    HostGrid(kRollParam1, param1);
    // Full velocity keeps the steps-color undimmed, so that the pixel check can expect exactly
    // ff2080ff.
    HostGrid(kRollParam2, std::vector<float>(32, 1.0f));
    // 0.8 x 7 = 5.6 lands on index 6, which is a length of 7 and puts the marker at x = 7 x 20 =
    // 140.
    model.ChangeFromHost(kRollTrack, 0.8f); // 7 steps
    // Step 3 exactly, so the play line falls on the cell border at x = 60.
    model.ChangeFromHost(kRollStep, 3.0f / 7.0f);
    model.ChangeFromHost(kRollRunning, 1.0f);
    const juce::Image image = Snapshot("pianoroll-data.png");
    const auto at = [&image](int x, int y) { return image.getPixelAt(x, y).getARGB(); };
    // Block 0 dark, block 1 light; row 1 (pitch class 10) is a black-key row.
    EXPECT_EQ(at(5, 50), 0xff4c4c4cu);
    // x = 85 is in step 4, the first step of the second block of four.
    EXPECT_EQ(at(85, 50), 0xff545454u);
    EXPECT_EQ(at(85, 30), 0xff454545u);
    EXPECT_EQ(at(36, 10), 0xff2080ffu);  // the note of length 2, second step
    EXPECT_EQ(at(70, 50), 0xff4c4c4cu);  // the hidden note of row 2
    EXPECT_EQ(at(150, 10), 0xff404040u); // past the track length of 7
    EXPECT_EQ(at(140, 10), 0xffffffffu); // the track-length marker
    // Taken in row 3, which has no notes that could cover the line.
    EXPECT_EQ(at(60, 70), 0xffff4040u);  // the play line at step 3
    model.ChangeFromHost(kRollOnOff, 0.0f);
    // The point lay inside the note of row 0 a moment ago; switched off, the roll shows the same
    // grey there as past the track end.
    EXPECT_EQ(Snapshot("pianoroll-off.png").getPixelAt(30, 10).getARGB(), 0xff404040u);
}

TEST_F(PianoRollTest, MouseGesturesEditTheNotes)
{
    using Notes = std::vector<std::string>;
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);
    const struct
    {
        const char* what;
        std::string attributes;
        Notes before;
        // Edge drags start three pixels inside the note, where hovering picks a resize. A note of
        // length 2 at step 3 starts at x = 60, so it is gripped at 63; dragging to 43 is one cell
        // left, the note grows to 3 and the one before shrinks from 3 to 2. The right edge at x =
        // 80 is gripped at 77, and from step 2 there is room for six steps.
        juce::Point<float> from;
        juce::Point<float> to;
        juce::ModifierKeys mods;
        // Compared with what the model holds, so a case that expects no change also passes when
        // nothing is written.
        Notes after;
    } cases[] = {
        {"a click on an empty cell adds a note",
         "",
         {"........", "........", "........", "........"},
         CellCentre(1, 2),
         CellCentre(1, 2),
         {},
         {"........", "..1.....", "........", "........"}},
        {"a click on a note adds nothing",
         "",
         {"..2=....", "........", "........", "........"},
         CellCentre(0, 3),
         CellCentre(0, 3),
         {},
         {"..2=....", "........", "........", "........"}},
        {"a right-click deletes the note",
         "",
         {"..2=....", "........", "........", "........"},
         CellCentre(0, 3),
         CellCentre(0, 3),
         right,
         {"........", "........", "........", "........"}},
        {"a left-edge drag starts the note earlier and cuts the one before",
         "",
         {"3==2=...", "........", "........", "........"},
         {63.0f, 10.0f},
         {43.0f, 10.0f},
         {},
         {"2=3==...", "........", "........", "........"}},
        {"a right-edge drag stops at the last step",
         "",
         {"..2=....", "........", "........", "........"},
         {77.0f, 10.0f},
         {300.0f, 10.0f},
         {},
         {"..6=====", "........", "........", "........"}},
        {"a right-edge drag to the left stops at one step",
         "",
         {"..3==...", "........", "........", "........"},
         {97.0f, 10.0f},
         {0.0f, 10.0f},
         {},
         {"..1.....", "........", "........", "........"}},
        {"a note moves by whole cells",
         "",
         {"1.......", "........", "........", "........"},
         CellCentre(0, 0),
         CellCentre(2, 4),
         {},
         {"........", "........", "....1...", "........"}},
        {"Alt-drag copies",
         "",
         {"1.......", "........", "........", "........"},
         CellCentre(0, 0),
         CellCentre(2, 4),
         alt,
         {"1.......", "........", "....1...", "........"}},
        {"one note per step refuses a taken step",
         R"(max-steps-per-column="1")",
         {"..1.....", "....1...", "........", "........"},
         CellCentre(0, 2),
         CellCentre(0, 4),
         {},
         {"..1.....", "....1...", "........", "........"}},
        {"free drawing replaces the note of each step crossed",
         R"(free-draw="1" max-steps-per-column="1")",
         {"..1.....", "........", "........", "........"},
         CellCentre(3, 1),
         CellCentre(3, 2),
         {},
         {"........", "........", "........", "..1....."}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Build(c.attributes), "") << c.what;
        // The model still holds the result of the case before, so the starting notes are loaded
        // after each build.
        HostNotes(c.before);
        Gesture(c.from, c.to, c.mods);
        EXPECT_EQ(WrittenNotes(), c.after) << c.what;
    }
}

TEST_F(PianoRollTest, HalfStepLengthsGrowAndShrinkByHalves)
{
    ASSERT_EQ(Build(R"(length-in-half-steps="1")"), "");
    HostNotes({"..1.....", "........", "........", "........"});
    // The right edge half a step on, then as far left as it goes: half a step.
    Gesture({57.0f, 10.0f}, {65.0f, 10.0f});
    EXPECT_FLOAT_EQ(roll->GetNoteLengths().At(0, 2), 1.5f);
    // The note now ends at x = 40 + 1.5 x 20 = 70, so the grip moves along to 67.
    Gesture({67.0f, 10.0f}, {0.0f, 10.0f});
    EXPECT_FLOAT_EQ(roll->GetNoteLengths().At(0, 2), 0.5f);
    EXPECT_EQ(RollValues(model.params[kRollState].data)[2], 0.5f);
}

TEST_F(PianoRollTest, HoverChoosesTheGestureAndItsCursor)
{
    ASSERT_EQ(Build(""), "");
    HostNotes({"..3==...", "........", "........", "........"});
    const struct
    {
        juce::Point<float> at;
        DragMode mode;
        juce::MouseCursor::StandardCursorType cursor;
        // The note's first cell, even when the mouse is over a later one: x = 97 is in step 4 but
        // reports step 2. Over an empty cell it is that cell.
        PianoRoll::Cell hovered;
    } cases[] = {
        {{43.0f, 10.0f}, DragMode::ResizeStart, juce::MouseCursor::LeftEdgeResizeCursor, {0, 2}},
        {{97.0f, 10.0f}, DragMode::ResizeEnd, juce::MouseCursor::RightEdgeResizeCursor, {0, 2}},
        {{70.0f, 2.0f}, DragMode::DragParam1, juce::MouseCursor::UpDownResizeCursor, {0, 2}},
        {{70.0f, 10.0f}, DragMode::DragNote, juce::MouseCursor::UpDownLeftRightResizeCursor, {0, 2}},
        {{157.0f, 30.0f}, DragMode::DragTrackLength, juce::MouseCursor::LeftRightResizeCursor, {1, 7}},
        {{10.0f, 30.0f}, DragMode::None, juce::MouseCursor::NormalCursor, {1, 0}},
    };
    for (const auto& c : cases)
    {
        // No button is down, so the mode read below is what a press at this point would start. The
        // marker case works at x = 157 because a full track ends at 160.
        roll->mouseMove(Event(c.at, {}, c.at));
        EXPECT_EQ(roll->GetDragMode(), c.mode) << c.at.toString();
        EXPECT_TRUE(roll->getMouseCursor() == juce::MouseCursor(c.cursor)) << c.at.toString();
        EXPECT_EQ(roll->GetHoveredCell(), c.hovered) << c.at.toString();
    }
}

TEST_F(PianoRollTest, ValueAndTrackLengthDrags)
{
    ASSERT_EQ(Build(""), "");
    HostNotes({"..3==...", "........", "........", "........"});
    std::vector<float> param1(32, 0.0f);
    // The value is set in each of the three cells the note covers, steps 2 to 4, as the drag is
    // expected to change them together.
    std::fill(param1.begin() + 2, param1.begin() + 5, 0.5f);
    HostGrid(kRollParam1, param1);
    // Ten pixels up on the top quarter: +0.004 a pixel over the whole note.
    Gesture({70.0f, 2.0f}, {70.0f, -8.0f});
    const std::vector<float> written = RollValues(model.params[kRollParam1].data);
    for (size_t s = 2; s < 5; ++s)
        EXPECT_NEAR(written[s], 0.54f, 1e-6f) << s;
    // The cell just after the note must keep its value.
    EXPECT_EQ(written[5], 0.0f);
    // Far down clamps to 0.
    Gesture({70.0f, 2.0f}, {70.0f, 400.0f});
    EXPECT_EQ(RollValues(model.params[kRollParam1].data)[3], 0.0f);

    // The track-length marker of row 1 to step 5: every row without polyrhythm.
    Gesture({158.0f, 30.0f}, {100.0f, 30.0f});
    EXPECT_EQ(roll->GetTrackLengths(), (std::vector<float>{5, 5, 5, 5}));
    // The length goes back as an index over the largest index: (5 - 1) / 7.
    EXPECT_FLOAT_EQ(model.params[kRollTrack].value, 4.0f / 7.0f);
}

TEST_F(PianoRollTest, LassoSelectAllAndDelete)
{
    ASSERT_EQ(Build(R"(multi-select="1" enable-select-all="1" enable-del-key="1")"), "");
    // Without keyboard focus the component would not receive the key presses used below.
    EXPECT_TRUE(roll->getWantsKeyboardFocus());
    HostNotes({"1.......", ".2=.....", "......1.", "........"});
    // A lasso from (0, 0) over (2, 3) takes the two notes it touches.
    roll->mouseMove(Event(CellCentre(0, 1), {}, CellCentre(0, 1)));
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // Sent one by one and not through Gesture, because the mode and the picture are checked while
    // the button is still down.
    roll->mouseDown(Event(CellCentre(0, 1), left, CellCentre(0, 1)));
    roll->mouseDrag(Event(CellCentre(2, 3), left, CellCentre(0, 1)));
    EXPECT_EQ(roll->GetDragMode(), DragMode::Lasso);
    const juce::Image lasso = Snapshot("pianoroll-lasso.png");
    EXPECT_EQ(lasso.getPixelAt(20, 30).getARGB(), 0xffffffffu);
    roll->mouseUp(Event(CellCentre(2, 3), left, CellCentre(0, 1)));
    // The lasso spans x 30 to 70 and y 10 to 50. The note in row 1 covers x 20 to 60 and is met;
    // the one in row 0 ends at 20 and the one in row 2 starts at 120.
    EXPECT_EQ(roll->GetSelection(), (std::vector<PianoRoll::Cell>{{1, 1}}));

    // Ctrl+A selects all and leaves the key to others.
    EXPECT_FALSE(roll->keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(roll->GetSelection().size(), 3u);
    // Unlike Ctrl+A, the delete key is reported as handled. It also empties the selection, whose
    // cells no longer hold notes.
    EXPECT_TRUE(roll->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_TRUE(roll->GetSelection().empty());
    EXPECT_EQ(WrittenNotes(), (std::vector<std::string>{"........", "........", "........", "........"}));
}

// A selection dragged over its own notes moves whole: no note lands on a
// selected one that has not moved yet.
TEST_F(PianoRollTest, ASelectionMovesWholeOverItsOwnNotes)
{
    using Notes = std::vector<std::string>;
    const struct
    {
        const char* what;
        Notes before;
        // The grip is the centre of cell (0, 0), so this point sets the shift: (0, 1) is one step
        // right, (1, 0) one row down.
        juce::Point<float> to;
        Notes after;
    } cases[] = {
        {"one step right",
         {"11......", ".2=.....", "........", "........"},
         CellCentre(0, 1),
         {".11.....", "..2=....", "........", "........"}},
        {"one row down",
         {"1.......", "1.......", "........", "........"},
         CellCentre(1, 0),
         {"........", "1.......", "1.......", "........"}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(Build(R"(multi-select="1" enable-select-all="1")"), "") << c.what;
        HostNotes(c.before);
        // Selecting comes first; the press that follows lands on a selected note and must move the
        // whole selection, not just that note.
        roll->keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
        Gesture(CellCentre(0, 0), c.to);
        EXPECT_EQ(WrittenNotes(), c.after) << c.what;
    }
}

TEST_F(PianoRollTest, EditedNoteSignalsAndSlots)
{
    ASSERT_EQ(Build(R"(edit="1" show-selected-step="1")"), "");
    HostNotes({"........", "........", ".....2=.", "........"});
    std::vector<std::string> info;
    std::vector<double> lengths;
    // Connected before the gesture, since a signal does not replay what was sent earlier.
    Signal<void(const std::string&)>("CurrentEditedStepInfo")
        .connect([&](const std::string& t) { info.push_back(t); });
    Signal<void(double)>("CurrentEditedLength").connect([&](double l) { lengths.push_back(l); });
    // Pressed on the covered cell at step 6, yet the note is reported by its first cell, step 5.
    Gesture(CellCentre(2, 6), CellCentre(2, 6));
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.back(), "[2,5]");
    // Two steps are sent as 0.25, so a step counts 0.125 here; the 0.375 given to the slot below
    // therefore means three steps.
    EXPECT_DOUBLE_EQ(lengths.back(), 0.25);
    EXPECT_EQ(roll->GetSelectedNote(), (PianoRoll::Cell{2, 5}));
    // The length slot acts on the selected note and writes the grid.
    auto slot = boost::any_cast<std::function<void(int, float)>>(
        roll->mSlots.at("CurrentEditedLengthChanged").object);
    slot(0, 0.375f);
    EXPECT_EQ(WrittenNotes()[2], ".....3==");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
