#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRollRangeDisplay.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreeVelocityRoll.h"

namespace Brenvik::JuceBrenvikLib
{
namespace free_piano_roll_test
{

using FreeRollNote = FreePianoRoll::Note;

constexpr uint32_t kRollRunning = 70;
constexpr uint32_t kRollPosition = 71;
constexpr uint32_t kRollData = 72;
constexpr uint32_t kRollLength = 73;
constexpr uint32_t kRollScale = 74;
constexpr uint32_t kRollScaleMode = 75;

std::vector<std::string> RollItems(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(i));
    return items;
}

FreeRollNote RollNote(float start, float length, uint8_t pitch, uint8_t velocity = 100, uint8_t flags = 0)
{
    FreeRollNote note;
    note.start = start;
    note.length = length;
    note.pitch = note.unsnappedPitch = pitch;
    note.velocity = velocity;
    note.channel = 1;
    note.flags = flags;
    return note;
}

// The "Data" image of notes, claiming count notes (their number by default).
std::vector<uint8_t> RollBlock(const std::vector<FreeRollNote>& notes, int64_t count = -1)
{
    std::vector<uint8_t> block(FreePianoRoll::kDataSize, 0);
    const auto claimed = static_cast<uint32_t>(count < 0 ? static_cast<int64_t>(notes.size()) : count);
    std::memcpy(block.data(), &claimed, 4);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        uint8_t* record = block.data() + 4 + 12 * i;
        std::memcpy(record, &notes[i].start, 4);
        std::memcpy(record + 4, &notes[i].length, 4);
        record[8] = notes[i].pitch;
        record[9] = notes[i].velocity;
        record[10] = notes[i].channel;
        record[11] = notes[i].flags;
    }
    return block;
}

// The notes of a "Data" image, as "start+length:pitch/velocity/flags" words.
std::string RollText(const std::vector<uint8_t>& block)
{
    uint32_t count = 0;
    std::memcpy(&count, block.data(), 4);
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = block.data() + 4 + 12 * i;
        float start = 0.0f;
        float length = 0.0f;
        std::memcpy(&start, record, 4);
        std::memcpy(&length, record + 4, 4);
        char word[64];
        std::snprintf(word, sizeof(word), "%s%.5g+%.5g:%d/%d/%d", text.empty() ? "" : " ",
                      static_cast<double>(start), static_cast<double>(length), record[8], record[9],
                      record[11]);
        text += word;
    }
    return text;
}

struct RecordingRollListener : FreePianoRollListener
{
    void OnNotesChanged(const FreePianoRoll::NoteList& notes) override { counts.push_back(notes.count); }
    void OnSelectedRangeChanged(const FreePianoRoll::StepRange& range) override { ranges.push_back(range); }
    std::vector<uint32_t> counts;
    std::vector<FreePianoRoll::StepRange> ranges;
};

// A roll "roll" of 320 x 160 over 32 units and MIDI notes 60 to 75: one
// unit is 10 pixels wide, one row 10 pixels high.
class FreePianoRollTest : public ::testing::Test
{
protected:
    FreePianoRollTest()
    {
        root.setBounds(0, 0, 320, 160);
        model.params[kRollRunning] = {"Running", {}, 0.0f, 0.0f, 0, {}};
        model.params[kRollPosition] = {"Position", {}, 0.0f, 0.0f, 0, {}};
        model.params[kRollData] = {"Notes", {}, 0.0f, 0.0f, FreePianoRoll::kDataSize, RollBlock({})};
        model.params[kRollLength] = {"Length", RollItems(32), 0.0f, 0.0f, 0, {}};
        model.params[kRollScale] = {"Scale", RollItems(18), 0.0f, 0.0f, 0, {}};
        model.params[kRollScaleMode] = {"Mode", RollItems(4), 0.0f, 0.0f, 0, {}};
        model.params[80] = {"Small", {}, 0.0f, 0.0f, 12288, std::vector<uint8_t>(12288, 0)};
    }

    static std::string AllParams()
    {
        return "<multiple_params title=\"IsRunning\" param=\"Running\"/>"
               "<multiple_params title=\"CurentPosition\" param=\"Position\"/>"
               "<multiple_params title=\"Data\" param=\"Notes\"/>"
               "<multiple_params title=\"TrackLength\" param=\"Length\"/>"
               "<multiple_params title=\"Scale\" param=\"Scale\"/>"
               "<multiple_params title=\"ScaleMode\" param=\"Mode\"/>";
    }

    std::string Build(const std::string& attributes = "rows-count=\"16\" min-midi-note=\"60\"",
                      const std::string& params = AllParams(), const std::string& companions = {})
    {
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><freepianoroll title=\"roll\" x=\"0\" y=\"0\" "
            "w=\"320\" h=\"160\" " +
                attributes + ">" + params + "</freepianoroll>" + companions + "</components></rootnode>");
        roll = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        roll = dynamic_cast<FreePianoRoll*>(builder.FindComponent("roll"));
        if (roll != nullptr)
            roll->AddListener(&listener);
        model.calls.clear();
        return builder.GetLastError();
    }

    void HostNotes(const std::vector<FreeRollNote>& notes, int64_t count = -1)
    {
        model.params[kRollData].data = RollBlock(notes, count);
        model.ChangeFromHost(kRollData, 0.0f);
    }
    // The host chooses item index of a discrete parameter of n items.
    void HostItem(uint32_t id, int index, int n)
    {
        model.ChangeFromHost(id, (static_cast<float>(index) + 0.5f) / static_cast<float>(n));
    }

    std::string Written() const { return RollText(model.params.at(kRollData).data); }
    int DataWrites() const
    {
        int writes = 0;
        for (const std::string& call : model.calls)
            writes += call.rfind("data " + std::to_string(kRollData) + ":", 0) == 0 ? 1 : 0;
        return writes;
    }

    // Pixel positions of time t and of the middle of pitch's row.
    static float X(float t) { return 10.0f * t; }
    static float Y(int pitch) { return static_cast<float>((15 - (pitch - 60)) * 10 + 5); }

    juce::MouseEvent Event(float x, float y, juce::ModifierKeys mods, juce::Point<float> down)
    {
        return SliderTesting::SliderTestEvent(*roll, x, y, mods, 1, down);
    }
    // A press at from, drag steps to to, and a release there.
    void Drag(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        const juce::ModifierKeys held = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        roll->mouseMove(Event(from.x, from.y, mods, from));
        roll->mouseDown(Event(from.x, from.y, held, from));
        roll->mouseDrag(Event((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f, held, from));
        roll->mouseDrag(Event(to.x, to.y, held, from));
        roll->mouseUp(Event(to.x, to.y, mods, from));
    }
    void Click(juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        roll->mouseMove(Event(at.x, at.y, mods, at));
        roll->mouseDown(Event(at.x, at.y, mods.withFlags(juce::ModifierKeys::leftButtonModifier), at));
        roll->mouseUp(Event(at.x, at.y, mods, at));
    }
    void DoubleClick(juce::Point<float> at)
    {
        Click(at);
        roll->mouseDoubleClick(Event(at.x, at.y, {}, at));
    }

    bool Key(int code, juce::ModifierKeys mods = {})
    {
        return roll->keyPressed(juce::KeyPress(code, mods, 0));
    }
    static juce::ModifierKeys Command() { return juce::ModifierKeys::commandModifier; }

    // A standard MIDI file of 480 ticks a quarter note with notes (pitch,
    // from tick, to tick) on channel 2; its path.
    std::string WriteMidi(const std::vector<std::array<int, 3>>& notes)
    {
        juce::MidiMessageSequence track;
        for (const auto& [pitch, on, off] : notes)
        {
            track.addEvent(juce::MidiMessage::noteOn(2, pitch, static_cast<juce::uint8>(90)), on);
            track.addEvent(juce::MidiMessage::noteOff(2, pitch), off);
        }
        track.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote(480);
        file.addTrack(track);
        const juce::File written = juce::File(folder.Path()).getChildFile("song.mid");
        written.deleteFile();
        juce::FileOutputStream out(written);
        file.writeTo(out);
        return written.getFullPathName().toStdString();
    }

    juce::Image Paint()
    {
        juce::Image image(juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g(image);
        roll->DrawBackground(g);
        return image;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    RecordingRollListener listener;
    FreePianoRoll* roll = nullptr;
};

TEST_F(FreePianoRollTest, ChecksItsAttributesAndNotesParameterWhileBuilding)
{
    const std::string dataOnly = "<multiple_params title=\"Data\" param=\"Notes\"/>";
    const struct
    {
        std::string attributes;
        std::string params;
        const char* error;
    } cases[] = {
        {"rows-count=\"0\"", dataOnly, "Number of rows should be between 1 and 128 to be a valid piano roll"},
        {"rows-count=\"129\"", dataOnly,
         "Number of rows should be between 1 and 128 to be a valid piano roll"},
        {"rows-count=\"12\" min-midi-note=\"120\"", dataOnly,
         "Minimum midi note should be smaller than 128 - 12"},
        {"rows-count=\"12\" min-midi-note=\"2147483647\"", dataOnly,
         "Minimum midi note should be smaller than 128 - 12"},
        {"min-midi-note=\"-1\" rows-count=\"12\"", dataOnly, "Minimum midi note should positive or null"},
        {"track-max-length=\"-4\"", dataOnly, "Track length note should positive or null"},
        {"", "<multiple_params title=\"Data\" param=\"Small\"/>",
         "data param must be size of 12292 because you have specified 1024 notes, you can change it with the "
         "attribute 'nb-notes'."},
        {"", "<multiple_params title=\"Scale\" param=\"Scale\"/>", "roll: Missing required parameter"},
        {"", dataOnly + "<multiple_params title=\"Pitch\" param=\"Scale\"/>",
         "roll : unsupported parameter Pitch"},
    };
    for (const auto& c : cases)
    {
        EXPECT_NE(Build(c.attributes, c.params).find(c.error), std::string::npos)
            << c.attributes << c.params << ": " << builder.GetLastError();
        EXPECT_EQ(roll, nullptr) << c.attributes;
    }
    // Only "Data" is required; the defaults show every MIDI note over 32 units.
    EXPECT_EQ(Build("", dataOnly), "");
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->GetRowCount(), 128u);
    EXPECT_EQ(roll->GetMinMidiNote(), 0u);
    EXPECT_EQ(roll->GetTrackMaxLength(), 32u);
    EXPECT_TRUE(roll->getWantsKeyboardFocus());
}

TEST(FreePianoRollScaleTest, PitchesSnapIntoTheScaleByMode)
{
    const auto& masks = FreePianoRoll::ScaleMasks();
    const struct
    {
        int scale;
        uint8_t pitch;
        uint8_t byMode[4];
    } cases[] = {
        {0, 61, {61, 61, 61, 61}},      // every pitch class
        {1, 61, {60, 60, 62, 62}},      // C# in C major: a tie between C and D
        {1, 60, {60, 60, 60, 60}},      // in the scale
        {13, 64, {60, 67, 67, 67}},     // fifth: E is nearer G
        {13, 62, {60, 60, 60, 67}},     // and D nearer C
        {9, 127, {126, 127, 127, 127}}, // locrian G: the upward search stops at 127
        {10, 0, {0, 0, 0, 0}},          // 0 never goes down
    };
    for (const auto& c : cases)
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(FreePianoRoll::SnapPitch(c.pitch, masks[static_cast<size_t>(c.scale)], mode),
                      c.byMode[mode])
                << "scale " << c.scale << " pitch " << int(c.pitch) << " mode " << mode;
}

TEST_F(FreePianoRollTest, NotesAreShownAsStoredUntilTheScaleChangesThem)
{
    ASSERT_EQ(Build(), "");
    HostItem(kRollScale, 1, 18);
    model.calls.clear();
    listener.counts.clear();
    HostNotes({RollNote(0.0f, 1.0f, 61, 100, FreePianoRoll::kSelected), RollNote(2.5f, 0.5f, 64)});
    // Read as stored: no scale pass, no write, selection cleared.
    EXPECT_EQ(DataWrites(), 0);
    ASSERT_EQ(roll->GetNotes().count, 2u);
    EXPECT_EQ(roll->GetNotes()[0].pitch, 61);
    EXPECT_FALSE(roll->GetNotes()[0].IsSelected());
    EXPECT_EQ(listener.counts, (std::vector<uint32_t>{2}));

    // Mode 2 rounds ties up: the C# becomes D and the block is written once.
    HostItem(kRollScaleMode, 2, 4);
    EXPECT_EQ(DataWrites(), 1);
    EXPECT_EQ(Written(), "0+1:62/100/0 2.5+0.5:64/100/0");
    // The unsnapped pitch is kept: back to all notes gives C# again.
    HostItem(kRollScale, 0, 18);
    EXPECT_EQ(Written(), "0+1:61/100/0 2.5+0.5:64/100/0");
}

TEST_F(FreePianoRollTest, ABlockFromOutsideNeverOverrunsTheList)
{
    ASSERT_EQ(Build(), "");
    // A count beyond the capacity is held to it.
    std::vector<FreeRollNote> full(FreePianoRoll::kMaxNotes, RollNote(1.0f, 1.0f, 62));
    HostNotes(full, 5000);
    EXPECT_EQ(roll->GetNotes().count, FreePianoRoll::kMaxNotes);

    // Notes without a finite time are dropped; a short block holds fewer notes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    HostNotes({RollNote(nan, 1.0f, 62), RollNote(3.0f, std::numeric_limits<float>::infinity(), 62),
               RollNote(4.0f, 1.0f, 63)});
    ASSERT_EQ(roll->GetNotes().count, 1u);
    EXPECT_EQ(roll->GetNotes()[0].start, 4.0f);
    model.params[kRollData].data = RollBlock({RollNote(1.0f, 1.0f, 62), RollNote(2.0f, 1.0f, 62)});
    model.params[kRollData].data.resize(4 + 12 + 5);
    model.ChangeFromHost(kRollData, 0.0f);
    EXPECT_EQ(roll->GetNotes().count, 1u);
    model.params[kRollData].data.clear();
    model.ChangeFromHost(kRollData, 0.0f);
    EXPECT_EQ(roll->GetNotes().count, 0u);
}

TEST_F(FreePianoRollTest, DrawsNotesTrackLengthPlayLineAndCursor)
{
    FreePianoRoll::Colours colours;
    ASSERT_EQ(
        Build("rows-count=\"16\" min-midi-note=\"60\" notes-color=\"ff2080ff\" "
              "playback-line-color=\"ffff0000\" col-inactive-color=\"ff101010\" cursor-color=\"ff00ff00\""),
        "");
    EXPECT_EQ(roll->GetColours().notes, juce::Colour(0xff2080ffu));
    HostItem(kRollLength, 15, 32); // 16 units
    HostNotes({RollNote(2.0f, 3.0f, 62, 127), RollNote(6.0f, 1.0f, 62, 1)});
    model.params[kRollRunning].value = 1.0f;
    model.ChangeFromHost(kRollRunning, 1.0f);
    model.ChangeFromHost(kRollPosition, 0.25f); // 8 units
    EXPECT_TRUE(roll->IsRunning());
    EXPECT_EQ(roll->GetPlayPosition(), 8.0f);
    EXPECT_EQ(roll->GetTrackLength(), 16u);

    const juce::Image image = Paint();
    testing::WriteSnapshotPng(image, (testing::detail::BuildFolder() / "free-piano-roll.png").string(), 2);

    const int noteRow = static_cast<int>(Y(62));
    // The loud note in the notes colour itself, the quiet one paler and darker.
    EXPECT_EQ(image.getPixelAt(35, noteRow), roll->GetNoteColour(1.0f));
    const juce::Colour quiet = image.getPixelAt(65, noteRow);
    EXPECT_LT(quiet.getSaturation(), 0.5f);
    EXPECT_LT(quiet.getBrightness(), 0.7f);
    // Outlined in black when not selected.
    EXPECT_EQ(image.getPixelAt(20, noteRow), juce::Colour(0xff000000u));
    // The cursor of the empty selection at 0, the play line at 8 units, and
    // past the track length the inactive colour.
    EXPECT_EQ(image.getPixelAt(0, 3), juce::Colour(0xff00ff00u));
    EXPECT_EQ(image.getPixelAt(80, 3), juce::Colour(0xffff0000u));
    EXPECT_EQ(image.getPixelAt(160, 3), juce::Colour(0xffffffffu));
    EXPECT_EQ(image.getPixelAt(200, 3), juce::Colour(0xff101010u));
    EXPECT_EQ(image.getPixelAt(300, 150), juce::Colour(0xff101010u));
    // Black keys are darker than the white keys of the same bar.
    EXPECT_LT(image.getPixelAt(45, static_cast<int>(Y(61))).getBrightness(),
              image.getPixelAt(45, static_cast<int>(Y(60))).getBrightness());
}

TEST_F(FreePianoRollTest, DoubleClicksCreateAndDeleteNotes)
{
    ASSERT_EQ(Build(), "");
    HostItem(kRollScale, 1, 18);
    HostNotes({RollNote(3.5f, 2.0f, 64, 90)});
    listener.ranges.clear();

    // An empty in-scale cell gets a selected note of one unit at its whole unit.
    DoubleClick({X(7.6f), Y(62)});
    EXPECT_EQ(Written(), "3.5+2:64/90/0 7+1:62/100/1");
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{7.0f, 8.0f}));
    // A row out of the scale gets nothing.
    DoubleClick({X(10.2f), Y(61)});
    EXPECT_EQ(Written(), "3.5+2:64/90/0 7+1:62/100/0");
    // A note under the pointer is deleted.
    DoubleClick({X(4.0f), Y(64)});
    EXPECT_EQ(Written(), "7+1:62/100/0");
}

TEST_F(FreePianoRollTest, PressesSelectNotesAndPlaceTheCursor)
{
    ASSERT_EQ(Build(), "");
    HostNotes({RollNote(2.0f, 2.0f, 62), RollNote(8.0f, 2.0f, 64), RollNote(12.0f, 1.0f, 65)});
    Click({X(3.0f), Y(62)});
    EXPECT_TRUE(roll->GetNotes()[0].IsSelected());
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{2.0f, 4.0f}));
    // Shift adds a note without changing a range that is not empty.
    Click({X(9.0f), Y(64)}, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(roll->GetNotes()[1].IsSelected());
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{2.0f, 4.0f}));
    // Shift on a selected note deselects it; the range shrinks to the rest.
    Click({X(3.0f), Y(62)}, juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE(roll->GetNotes()[0].IsSelected());
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{8.0f, 10.0f}));
    // Shift on empty space moves the nearer end of the range, kept around the selection.
    Click({X(15.4f), Y(70)}, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{8.0f, 15.0f}));
    // A plain press on empty space deselects all and leaves a cursor at the nearest unit.
    Click({X(5.5f), Y(70)});
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{6.0f, 6.0f}));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(roll->GetNotes()[i].IsSelected()) << i;
}

TEST_F(FreePianoRollTest, MovingSnapsStopsAtTheEdgesAndTrimsOverlaps)
{
    ASSERT_EQ(Build(), "");
    HostNotes({RollNote(2.25f, 2.0f, 62), RollNote(4.0f, 1.0f, 60)});
    // A small move before the drag starts snaps back to where it was.
    Drag({X(3.0f), Y(62)}, {X(3.1f), Y(62)});
    EXPECT_EQ(Written(), "2.25+2:62/100/1 4+1:60/100/0");
    // Three units right and two rows down keep the start's fraction.
    Drag({X(3.0f), Y(62)}, {X(6.1f), Y(60)});
    EXPECT_EQ(Written(), "4+1:60/100/0 5.25+2:60/100/1");
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{5.25f, 7.25f}));

    // An unselected note of the pitch starting before the moved one is cut,
    // one starting inside it disappears.
    for (const auto& [other, result] :
         {std::pair{RollNote(4.0f, 4.0f, 62), "4+1.25:62/100/0 5.25+2:62/100/1"},
          std::pair{RollNote(6.0f, 4.0f, 62), "5.25+2:62/100/1"}})
    {
        HostNotes({RollNote(2.25f, 2.0f, 62), other});
        Drag({X(3.0f), Y(62)}, {X(6.1f), Y(62)});
        EXPECT_EQ(Written(), result);
    }

    // Far past the right edge and above the top row: the last note stops at
    // the track's end, the highest at the top row.
    HostNotes({RollNote(2.0f, 2.0f, 62), RollNote(20.0f, 4.0f, 73)});
    Click({X(3.0f), Y(62)});
    Click({X(21.0f), Y(73)}, juce::ModifierKeys::shiftModifier);
    Drag({X(21.5f), Y(73)}, {X(40.0f), -50.0f});
    EXPECT_EQ(Written(), "10+2:64/100/1 28+4:75/100/1");
}

TEST_F(FreePianoRollTest, EdgeDragsKeepLengthsAndTheTrack)
{
    ASSERT_EQ(Build(), "");
    HostNotes({RollNote(2.0f, 4.0f, 62), RollNote(20.0f, 8.0f, 64)});
    // The start edge: never below 0.
    Drag({X(2.05f), Y(62)}, {X(-5.0f), Y(62)});
    EXPECT_EQ(Written(), "0+6:62/100/1 20+8:64/100/0");
    // Never shorter than 0.1.
    Drag({X(0.05f), Y(62)}, {X(9.0f), Y(62)});
    EXPECT_EQ(Written().substr(0, 12), "5.9+0.1:62/1");
    // The end edge never passes the track; a small free drag keeps its fraction.
    Drag({X(27.9f), Y(64)}, {X(40.0f), Y(64)});
    EXPECT_EQ(Written(), "5.9+0.1:62/100/0 20+12:64/100/1");
    Drag({X(31.9f), Y(64)}, {X(31.4f), Y(64)});
    EXPECT_EQ(Written(), "5.9+0.1:62/100/0 20+11.5:64/100/1");
}

TEST_F(FreePianoRollTest, AltDragDuplicatesUpToTheCapacity)
{
    ASSERT_EQ(Build("rows-count=\"16\" min-midi-note=\"60\" track-max-length=\"1024\""), "");
    std::vector<FreeRollNote> notes;
    for (int i = 0; i < 1000; ++i)
        notes.push_back(RollNote(static_cast<float>(i), 1.0f, static_cast<uint8_t>(60 + i % 3)));
    HostNotes(notes);
    // Ten pixels a unit, so that notes can be grabbed.
    roll->setBounds(0, 0, 10240, 160);
    // The thirty notes of pitch 60 in units 0 to 89, by a lasso.
    Drag({X(-0.3f), 159.0f}, {X(89.0f), 156.0f});
    int selected = 0;
    for (uint32_t i = 0; i < roll->GetNotes().count; ++i)
        selected += roll->GetNotes()[i].IsSelected() ? 1 : 0;
    ASSERT_EQ(selected, 30);
    Drag({X(0.5f), Y(60)}, {X(0.5f), Y(62)}, juce::ModifierKeys::altModifier);
    EXPECT_EQ(roll->GetNotes().count, FreePianoRoll::kMaxNotes);
}

TEST_F(FreePianoRollTest, CommandDragsVelocitiesAndLassoInvertsTheSelection)
{
    ASSERT_EQ(Build(), "");
    HostNotes({RollNote(2.0f, 4.0f, 62, 64), RollNote(8.0f, 2.0f, 62, 64), RollNote(12.0f, 2.0f, 70, 64)});
    // A lasso over the first two notes selects them and reports the range.
    Drag({X(1.0f), Y(63)}, {X(9.0f), Y(61)});
    EXPECT_EQ(Written(), "2+4:62/64/1 8+2:62/64/1 12+2:70/64/0");
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{1.0f, 10.0f}));
    EXPECT_EQ(roll->GetDragMode(), FreePianoRoll::DragMode::None);
    // Up by 5 % of the height: every selected velocity to 127, clamped.
    Drag({X(4.0f), Y(62)}, {X(4.0f), Y(62) - 8.0f}, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(Written(), "2+4:62/127/1 8+2:62/127/1 12+2:70/64/0");
    // Far down: 1, never 0.
    Drag({X(4.0f), Y(62)}, {X(4.0f), Y(62) + 40.0f}, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(Written(), "2+4:62/1/1 8+2:62/1/1 12+2:70/64/0");
    // The right button edits nothing.
    Drag({X(9.0f), Y(62)}, {X(14.0f), Y(62)}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(Written(), "2+4:62/1/1 8+2:62/1/1 12+2:70/64/0");
}

TEST_F(FreePianoRollTest, KeysSelectCutPasteAndDuplicate)
{
    ASSERT_EQ(Build(), "");
    // Select all on an empty roll: used, an empty range, nothing written.
    EXPECT_TRUE(Key('A', Command()));
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{}));
    EXPECT_EQ(DataWrites(), 0);
    EXPECT_FALSE(Key('A'));
    EXPECT_FALSE(Key(juce::KeyPress::leftKey));

    // Cut two selected notes, paste them at a cursor 4 units later.
    HostItem(kRollLength, 7, 32); // 8 units
    HostNotes({RollNote(2.0f, 1.0f, 62), RollNote(3.0f, 1.0f, 64), RollNote(6.0f, 1.0f, 65)});
    Click({X(1.0f), Y(70)});
    Drag({X(1.0f), Y(70)}, {X(5.0f), Y(61)});
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{1.0f, 5.0f}));
    EXPECT_TRUE(Key('X', Command()));
    EXPECT_EQ(Written(), "6+1:65/100/0");
    Click({X(5.0f), Y(70)});
    EXPECT_TRUE(Key('V', Command()));
    EXPECT_EQ(Written(), "6+1:65/100/0 6+1:62/100/1 7+1:64/100/1");
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{5.0f, 9.0f}));

    // Duplicate a selection: copies right after its range, still selected.
    EXPECT_TRUE(Key('D', Command()));
    EXPECT_EQ(Written(), "6+1:65/100/0 6+1:62/100/0 7+1:64/100/0 10+1:62/100/1 11+1:64/100/1");
    // Without a selection the whole track is copied after it and the track doubles.
    HostNotes({RollNote(2.0f, 1.0f, 62)});
    model.calls.clear();
    EXPECT_TRUE(Key('D', Command()));
    EXPECT_EQ(Written(), "2+1:62/100/0 10+1:62/100/0");
    EXPECT_EQ(roll->GetTrackLength(), 16u);
    EXPECT_FLOAT_EQ(model.params[kRollLength].value, 15.0f / 31.0f);
    // Delete removes the selected notes, and writes even when none is.
    Click({X(10.5f), Y(62)});
    EXPECT_TRUE(Key(juce::KeyPress::deleteKey));
    EXPECT_EQ(Written(), "2+1:62/100/0");
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{10.0f, 10.0f}));
    model.calls.clear();
    EXPECT_TRUE(Key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(DataWrites(), 1);
}

TEST_F(FreePianoRollTest, ArrowsNudgeTheSelection)
{
    ASSERT_EQ(Build(), "");
    HostNotes({RollNote(2.25f, 2.0f, 62), RollNote(8.0f, 2.0f, 72)});
    Click({X(3.0f), Y(62)});
    // Alternately onto the whole unit and onto the note's own fraction.
    const char* right[] = {"3+2:62/100/1", "3.25+2:62/100/1", "4+2:62/100/1"};
    for (const char* expected : right)
    {
        EXPECT_TRUE(Key(juce::KeyPress::rightKey));
        EXPECT_EQ(Written().substr(0, std::string(expected).size()), expected);
    }
    EXPECT_TRUE(Key(juce::KeyPress::rightKey, Command()));
    EXPECT_EQ(Written().substr(0, 9), "4.025+2:6");
    // Shift+Left shortens, never below 0.1; Shift+Up is an octave, held at the top row.
    for (int i = 0; i < 3; ++i)
        Key(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(Written().substr(0, 10), "4.025+0.1:");
    Key(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(Written().substr(0, 14), "4.025+0.1:74/1");
    Key(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(Written().substr(0, 14), "4.025+0.1:75/1");
    // A press commits the nudges: the next ones start from there.
    Click({X(20.0f), Y(70)});
    Click({X(8.5f), Y(72)});
    EXPECT_TRUE(Key(juce::KeyPress::leftKey));
    EXPECT_EQ(Written(), "4.025+0.1:75/100/0 7+2:72/100/1");
}

TEST_F(FreePianoRollTest, SlotsLegatoTransposeScaleAndClear)
{
    ASSERT_EQ(Build(), "");
    HostItem(kRollLength, 7, 32);
    // Legato on the selection: up to the next selected note, the last to the
    // track's end; an unselected note of the first one's pitch inside it goes.
    HostNotes({RollNote(0.0f, 0.5f, 62, 100, 1), RollNote(1.0f, 0.5f, 62), RollNote(2.0f, 0.5f, 64, 100, 1),
               RollNote(5.0f, 0.5f, 65, 100, 1)});
    Click({X(0.2f), Y(62)});
    Click({X(2.2f), Y(64)}, juce::ModifierKeys::shiftModifier);
    Click({X(5.2f), Y(65)}, juce::ModifierKeys::shiftModifier);
    testing::CallSlot(*roll, "legato");
    EXPECT_EQ(Written(), "0+2:62/100/1 2+3:64/100/1 5+3:65/100/1");
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{0.0f, 8.0f}));

    // A transposition that would leave the rows is refused as a whole.
    testing::CallSlot(*roll, "transpose", 12);
    EXPECT_EQ(Written(), "0+2:62/100/1 2+3:64/100/1 5+3:65/100/1");
    testing::CallSlot(*roll, "transpose", -2);
    EXPECT_EQ(Written(), "0+2:60/100/1 2+3:62/100/1 5+3:63/100/1");
    // Under C major the E flat snaps down to D; "applyscale" keeps that D.
    HostItem(kRollScale, 1, 18);
    EXPECT_EQ(Written(), "0+2:60/100/1 2+3:62/100/1 5+3:62/100/1");
    testing::CallSlot(*roll, "applyscale");
    HostItem(kRollScale, 0, 18);
    EXPECT_EQ(Written(), "0+2:60/100/1 2+3:62/100/1 5+3:62/100/1");

    // "clear" keeps the range and the clipboard.
    Key('C', Command());
    testing::CallSlot(*roll, "clear");
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{0.0f, 8.0f}));
    EXPECT_EQ(roll->GetClipboard().count, 3u);
}

TEST_F(FreePianoRollTest, LoadsStandardMidiFilesAndRefusesOtherFiles)
{
    ASSERT_EQ(Build("rows-count=\"24\" min-midi-note=\"48\""), "");
    HostNotes({RollNote(1.0f, 1.0f, 60)});
    const std::string text = folder.Write("notes.txt", "not a song\n");
    const struct
    {
        std::string path;
        const char* reason;
    } failures[] = {
        {"", " The file may be missing."},
        {folder.Path(), " The file may be missing."},
        {"relative/song.mid", " The file may be missing."},
        {text, " The file is not a valid MIDI file."},
    };
    for (const auto& f : failures)
    {
        testing::CallSlot(*roll, "loadfile", f.path);
        EXPECT_EQ(roll->GetLastMessage(),
                  "An error occured when trying to open the file " + f.path + "." + f.reason);
        EXPECT_EQ(Written(), "1+1:60/100/0") << f.path;
    }

    // One unit a quarter note; a note ending past the track is left out;
    // notes below the rows move up by an octave.
    testing::CallSlot(*roll, "loadfile",
                      WriteMidi({{40, 960, 1440}, {50, 0, 240}, {45, 0, 32 * 480}, {41, 480, 600}}));
    EXPECT_EQ(Written(), "0+0.5:62/90/0 1+0.25:53/90/0 2+1:52/90/0");
    EXPECT_EQ(roll->GetNotes()[0].channel, 2);
    // Notes that no whole octave brings into the rows are removed.
    testing::CallSlot(*roll, "loadfile", WriteMidi({{36, 0, 480}, {60, 480, 960}}));
    EXPECT_EQ(Written(), "1+1:60/90/0");
}

TEST_F(FreePianoRollTest, TheRangeDisplayShowsTheSelectionAlongTheRoll)
{
    ASSERT_EQ(Build("rows-count=\"16\" min-midi-note=\"60\"", AllParams(),
                    "<freepianoroll-rangedisplay title=\"range\" x=\"0\" y=\"0\" w=\"320\" h=\"20\" "
                    "free-piano-roll=\"roll\" range-height=\"10\" range-color=\"ff0000ff\" "
                    "selected-notes-color=\"ffff0000\" cursor-color=\"ff00ff00\"/>"),
              "");
    auto* display = dynamic_cast<FreePianoRollRangeDisplay*>(builder.FindComponent("range"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->roll, roll);
    const auto paint = [&]
    {
        juce::Image image(juce::Image::ARGB, 320, 20, true);
        juce::Graphics g(image);
        display->DrawBackground(g);
        return image;
    };
    const auto runs = [](const juce::Image& image, int y, juce::uint32 colour)
    {
        std::string text;
        for (int x = 0, start = -1; x <= image.getWidth(); ++x)
        {
            const bool hit = x < image.getWidth() && image.getPixelAt(x, y) == juce::Colour(colour);
            if (hit && start < 0)
                start = x;
            if (!hit && start >= 0)
            {
                text += (text.empty() ? "" : ",") + std::to_string(start) + "-" + std::to_string(x - 1);
                start = -1;
            }
        }
        return text;
    };
    // The roll's notes and range reach the display: a selected note from 9
    // for 2 units widens the range 4 to 8 up to 11.
    HostNotes({RollNote(9.0f, 2.0f, 62), RollNote(20.0f, 1.0f, 62)});
    Click({X(9.5f), Y(62)});
    display->OnSelectedRangeChanged({4.0f, 8.0f});
    const juce::Image image = paint();
    EXPECT_EQ(runs(image, 6, 0xff0000ffu), "40-109");
    EXPECT_EQ(runs(image, 2, 0xffff0000u), "90-109");
    // A range given backwards: the bar covers only the selected notes.
    display->OnSelectedRangeChanged({8.0f, 4.0f});
    EXPECT_EQ(runs(paint(), 6, 0xff0000ffu), "90-109");
    // An empty range is a cursor.
    Click({X(15.0f), Y(70)});
    EXPECT_EQ(display->GetSelectedRange(), (FreePianoRoll::StepRange{15.0f, 15.0f}));
    EXPECT_EQ(runs(paint(), 15, 0xff00ff00u), "149-150");

    // A display that goes first leaves the roll, which goes on telling the others.
    builder.GetShared().mComponents.erase("range");
    root.DeleteChild(display);
    listener.counts.clear();
    HostNotes({RollNote(1.0f, 1.0f, 62)});
    EXPECT_EQ(listener.counts, (std::vector<uint32_t>{1}));
}

// A velocity lane of 320 x 100 under the roll, on its 32 units.
class FreeVelocityRollTest : public FreePianoRollTest
{
protected:
    void BuildLane()
    {
        ASSERT_EQ(Build("rows-count=\"16\" min-midi-note=\"60\"", AllParams(),
                        "<freevelocityroll title=\"lane\" x=\"0\" y=\"0\" w=\"320\" h=\"100\" "
                        "free-piano-roll=\"roll\"><multiple_params title=\"TrackLength\" param=\"Length\"/>"
                        "</freevelocityroll>"),
                  "");
        lane = dynamic_cast<FreeVelocityRoll*>(builder.FindComponent("lane"));
        ASSERT_NE(lane, nullptr);
        testing::ConnectSignal<void(int, int)>(*lane, "SelectedVelocityRangeChanged",
                                               [this](int lo, int hi) { ranges.emplace_back(lo, hi); });
    }
    // The middle of the handle band of velocity v, and time t.
    static float BandY(int v) { return 100.0f * (0.975f - 0.95f * static_cast<float>(v - 1) / 127.0f); }
    juce::MouseEvent LaneEvent(float x, float y, juce::ModifierKeys mods, juce::Point<float> down)
    {
        return SliderTesting::SliderTestEvent(*lane, x, y, mods, 1, down);
    }
    void LaneDrag(juce::Point<float> from, juce::Point<float> to)
    {
        const auto held = juce::ModifierKeys::leftButtonModifier;
        lane->mouseMove(LaneEvent(from.x, from.y, {}, from));
        lane->mouseDown(LaneEvent(from.x, from.y, held, from));
        if (to != from)
            lane->mouseDrag(LaneEvent(to.x, to.y, held, from));
        lane->mouseUp(LaneEvent(to.x, to.y, {}, from));
    }

    FreeVelocityRoll* lane = nullptr;
    std::vector<std::pair<int, int>> ranges;
};

TEST_F(FreeVelocityRollTest, PressesAndDragsEditTheSelectedVelocities)
{
    BuildLane();
    EXPECT_EQ(lane->roll, roll);
    HostNotes({RollNote(2.5f, 1.25f, 62, 64), RollNote(8.0f, 2.0f, 64, 64), RollNote(12.0f, 2.0f, 65, 100)});
    EXPECT_EQ(ranges.back(), (std::pair{128, -1}));
    // A press in a note's handle selects only it, over the whole units it covers.
    model.calls.clear();
    LaneDrag({X(3.0f), BandY(64)}, {X(3.0f), BandY(64)});
    EXPECT_EQ(lane->GetSelectedRange(), (FreePianoRoll::StepRange{2.0f, 4.0f}));
    EXPECT_EQ(roll->GetSelectedRange(), (FreePianoRoll::StepRange{2.0f, 4.0f}));
    EXPECT_EQ(ranges.back(), (std::pair{64, 64}));
    EXPECT_EQ(DataWrites(), 1);
    EXPECT_EQ(Written(), "2.5+1.25:62/64/1 8+2:64/64/0 12+2:65/100/0");

    // A lasso selects by the notes' starts and handles, not their bodies.
    LaneDrag({X(9.0f), 10.0f}, {X(12.5f), 60.0f});
    EXPECT_EQ(Written(), "2.5+1.25:62/64/0 8+2:64/64/0 12+2:65/100/1");
    LaneDrag({X(7.5f), 10.0f}, {X(12.5f), 60.0f});
    EXPECT_EQ(Written(), "2.5+1.25:62/64/0 8+2:64/64/1 12+2:65/100/1");
    EXPECT_EQ(ranges.back(), (std::pair{64, 100}));

    // Up by 0.95 of the height: every selected velocity to 127, kept apart
    // at the top; down: never below 1. Each release writes once.
    model.calls.clear();
    LaneDrag({X(9.0f), BandY(64)}, {X(9.0f), BandY(64) - 95.0f});
    EXPECT_EQ(Written(), "2.5+1.25:62/64/0 8+2:64/127/1 12+2:65/127/1");
    EXPECT_EQ(DataWrites(), 1);
    LaneDrag({X(9.0f), BandY(127)}, {X(9.0f), BandY(127) + 300.0f});
    EXPECT_EQ(Written(), "2.5+1.25:62/64/0 8+2:64/1/1 12+2:65/1/1");
    EXPECT_EQ(ranges.back(), (std::pair{1, 1}));

    // The lane as it looks, to look at.
    HostItem(kRollLength, 15, 32);
    juce::Image image(juce::Image::ARGB, 320, 100, true);
    juce::Graphics g(image);
    lane->DrawBackground(g);
    testing::WriteSnapshotPng(image, (testing::detail::BuildFolder() / "free-velocity-roll.png").string(), 2);
}

TEST_F(FreeVelocityRollTest, HoveringShowsTheNoteOnTheRollWithoutWriting)
{
    BuildLane();
    HostNotes({RollNote(2.0f, 4.0f, 62, 64)});
    model.calls.clear();
    lane->mouseMove(LaneEvent(X(3.0f), BandY(64), {}, {}));
    EXPECT_TRUE(roll->IsUsingWorkingNotes());
    EXPECT_NE(roll->GetCurrentNotes()[0].flags & FreePianoRoll::kVelocityHovered, 0);
    lane->mouseExit(LaneEvent(X(3.0f), -5.0f, {}, {}));
    EXPECT_FALSE(roll->IsUsingWorkingNotes());
    EXPECT_EQ(DataWrites(), 0);
    // The lane follows the track length through its own parameter.
    HostItem(kRollLength, 15, 32);
    EXPECT_EQ(lane->GetTrackLength(), 16u);
}

} // namespace free_piano_roll_test
} // namespace Brenvik::JuceBrenvikLib
