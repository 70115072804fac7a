/*
 * Drives helper parameter changes through a real controller and checks what comes out at its
 * edges: host restarts, messages to the keyboard's sink, editor sizes, the takeover mode and the
 * chosen MIDI configuration. A small instrument built once into the process-wide tables supplies
 * the parameters, and recorders stand at the host, the sink and the editor. Change stores a value
 * and then calls the reactions, while Store only prepares a value for a later call. The later
 * tests call the hardware controls directly to check key colours, and the last one checks their
 * delayed refresh.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerTasks.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/fixtures/EditRecorder.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/core/VST3/fixtures/VendorMessageRecorder.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::NksMessage;
using fixture::TestController;

constexpr int32_t kReactionsInstrument = 7121;
constexpr ParamSource kEditor = ParamSource::kController;
// Stands for automation in these tests. Its value is kMidiLearned, not ParamSource::kHost, so the
// code under test treats it as neither the host source nor an editor source.
constexpr ParamSource kHost = ParamSource::kMidiLearned;
constexpr ParamSource kDisplayOnly = ParamSource::kDisplayOnly;
// An editor widget's own registration code.
constexpr ParamSource kWidget = SourceOfCode(ToCode(ParamSource::kFirstRegistered) + 4);

// The helpers the controller reacts to, each note range last so that it
// holds no other parameter.
struct Ids
{
    uint32_t midiAssign, midiChannel, midiController, midiControllerName, guiSize, latency, takeOver,
        multiCore;
    uint32_t splitMode, splitPoint, bass, greyKeys, midiMode, lowerSplit, upperSplit, firstPlayable;
    uint32_t keyboardNote1, noteColor1;
};

// Built into the process-wide tables when they do not hold it yet (each
// suite starts with fresh ones).
const Ids& EnsureInstrument()
{
    // Static because the ids must outlast this call: when the tables already hold the instrument,
    // the builder is not empty and the ids from the earlier build are returned.
    static Ids ids{};
    fixture::InstrumentBuilder builder(kReactionsInstrument);
    if (!builder.IsEmpty())
        return ids;
    ids = [&]
    {
        Ids made{};
        // Seventeen items, with index 0 for all channels, so that a channel's index equals its
        // number: 0.5 selects index 8, channel 8.
        std::vector<std::string> channels = {"Omni"};
        for (int k = 1; k <= 16; ++k)
            channels.push_back(std::to_string(k));
        made.midiAssign = builder.AddInternal("MIDI Assign");
        made.midiChannel = builder.AddInternalList("MIDI Channel", channels);
        made.midiController =
            builder.AddInternalList("MIDI Controller", {"None", "Sabrel mkII", "Dorvel Keys"});
        // Sixteen zero bytes make this a data parameter with a declared size of 16. With a float
        // default the controller reaction would not store the name.
        made.midiControllerName = builder.AddInternalData("MidiControllerName", std::string(16, '\0'));
        made.guiSize = builder.AddInternalList("GUI Size", {"100%", "125%", "150%"});
        made.latency = builder.AddInternal("LatencyUpdated");
        // The fourth item is there to give an index above 2, which the takeover reaction must
        // ignore.
        made.takeOver = builder.AddInternalList("MIDITakeOverMode", {"None", "Hook", "Scale", "Other"});
        made.multiCore = builder.AddInternal("MultiCore");
        made.splitMode = builder.AddInternal("Split Mode");
        made.splitPoint = builder.AddInternal("Split Point");
        made.bass = builder.AddInternal("Bass On/Off");
        made.greyKeys = builder.AddInternal("Grey Keys");
        made.midiMode = builder.AddInternal("MIDI Mode");
        made.lowerSplit = builder.AddInternal("Lower Split");
        made.upperSplit = builder.AddInternal("Upper Split");
        // One item per key, so that the selected index is the key number.
        std::vector<std::string> notes;
        for (int k = 0; k < 128; ++k)
            notes.push_back(std::to_string(k));
        made.firstPlayable = builder.AddInternalList("FirstPlayableNote", notes);
        // The 128 keys are added one after another because the tests reach a key by adding an
        // offset to the first id, as the reaction does when it subtracts it. A parameter added in
        // between would shift the keys after it.
        made.keyboardNote1 = builder.AddInternal("KeyboardNote1");
        for (int k = 2; k <= 128; ++k)
            builder.AddInternal("KeyboardNote" + std::to_string(k));
        // The same holds for the colours: noteColor1 + 5 must be the colour of key 5.
        made.noteColor1 = builder.AddInternal("NoteColor1");
        for (int k = 2; k <= 128; ++k)
            builder.AddInternal("NoteColor" + std::to_string(k));
        return made;
    }();
    return ids;
}

// An editor that records the sizes it is asked to take; nothing else.
class SizeRecordingEditor final : public IControllerEditor
{
public:
    // Keeps a reference to the fixture's list, which must therefore live longer than the editor.
    explicit SizeRecordingEditor(std::vector<std::string>& sizes) : mSizes(sizes) {}
    void ApplyGuiSize(const std::string& resolution) override { mSizes.push_back(resolution); }

    void RegisterToolkitUser() override {}
    void ReleaseToolkitUser() override {}
    Steinberg::IPlugView* CreateView() override { return nullptr; }
    bool HasView() const override { return false; }
    void OnViewDestroyed(Steinberg::Vst::EditorView* /*view*/) override {}
    void ShowAboutPanel() override {}
    void NotifyStandaloneHost(int32_t /*type*/) override {}
    bool LoadGui(bool /*checkResourceNameCase*/) override { return false; }
    uint32_t RebuildGui() override { return 0; }
    bool BuildLightGui(uint32_t /*slot*/) override { return true; }
    void DropSlotView(uint32_t /*slot*/) override {}
    bool HasSlotBuilder(uint32_t /*slot*/) const override { return false; }
    const std::string& GetUIBuilderErrorText(int32_t /*slot*/) override { return mNoError; }
    void ReleaseEditorObjects() override {}
    void ApplyAntiAliasing(bool /*on*/) override {}
    void ApplyFrameLimit(int32_t /*frames*/) override {}
    bool OpenSlotInstrumentView(uint32_t /*slot*/, const std::string& /*name*/, bool /*light*/,
                                bool /*checkCase*/) override
    {
        return false;
    }
    void CloseSlotInstrumentView(uint32_t /*slot*/, bool /*notify*/) override {}
    void UpdateSlotInstrumentView(uint32_t /*slot*/) override {}
    std::unique_ptr<JuceBrenvikLib::IParameterController> CreateParameterController(uint32_t /*id*/) override
    {
        return nullptr;
    }
    void HideParameterTooltips() override {}
    bool ShowCannotOpenPortMessage(const std::string& /*portName*/) override { return false; }
    void ShowUnsupportedRateNotice() override {}
    void HideUnsupportedRateNotice() override {}

private:
    std::vector<std::string>& mSizes;
    const std::string mNoError;
};

class ControllerReactionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller takes ownership of the editor; the test sees its calls only through
        // mSizes.
        mController->GetEditorLink().InstallEditor(std::make_unique<SizeRecordingEditor>(mSizes));
        mController->Load(0, kReactionsInstrument);
        mController->setComponentHandler(&mHandler);
        mController->GetNKSHostNotifier().SetSink(&mSink);
    }
    void TearDown() override
    {
        // The sink and the handler are members declared after the controller and so are destroyed
        // before it. Detaching both here keeps the controller from calling into recorders that are
        // gone.
        mController->GetNKSHostNotifier().SetSink(nullptr);
        mController->setComponentHandler(nullptr);
    }

    // Stores the value, then tells the controller as the parameter model would.
    // On the message thread, where the controller's work runs.
    void Change(uint32_t id, float value, ParamSource source)
    {
        // The lambda may capture by reference because CallSync returns only after it has run.
        MessageThread::CallSync(
            [&]
            {
                ParamValue stored(value);
                // Storing comes first because some reactions, such as the one for latency, read
                // the parameter instead of the value they are given. In the other order they would
                // see the previous value.
                mController->GetParameters().GetParameter(id)->SetParamValue(stored, source, 0);
                mController->GetReactions().OnParamChanged(id, ParamValue(value), source);
            });
    }
    // Sets up a value without calling the reactions, so a test can prepare several helpers and
    // then trigger a single one.
    void Store(uint32_t id, float value)
    {
        ParamValue stored(value);
        mController->GetParameters().GetParameter(id)->SetParamValue(stored, kEditor, 0);
    }

    // Initialised before mController, so the instrument is already in the tables when the
    // controller is created.
    const Ids& ids = EnsureInstrument();
    // Declared before the controller so that it is destroyed after it and the editor's reference
    // stays valid.
    std::vector<std::string> mSizes;
    // The false tells the pointer not to add a reference: it takes over the one the new object
    // starts with, and the controller is released exactly once.
    Steinberg::IPtr<TestController> mController{new TestController, false};
    fixture::EditRecorder mHandler;
    fixture::VendorMessageRecorder mSink;
};

// The rows share one controller and run in order, so a row may depend on those before it: "same
// channel again" expects no restart only because the previous row already chose channel 8.
TEST_F(ControllerReactionsTest, ReactionsOfTheSpecialParameters)
{
    using Restarts = std::vector<Steinberg::int32>;
    using Messages = std::vector<NksMessage>;
    using Sizes = std::vector<std::string>;
    constexpr Steinberg::int32 kAssignments = Steinberg::Vst::kMidiCCAssignmentChanged;
    struct Case
    {
        const char* what;
        uint32_t Ids::*id;
        // Added to the id, so one member can address any key of a run: offset 63 from the first
        // key is note 63.
        uint32_t offset;
        float value;
        ParamSource source;
        Restarts restarts;
        Messages messages;
        Sizes sizes;
        // The mode after the row, not a change made by it. "takeover beyond 2 keeps it" expects 2
        // because 0.6 selected index 2 one row earlier and 0.9 selects index 3, which is ignored.
        int32_t takeOver;
    };
    const std::vector<Case> cases = {
        {"channel 8", &Ids::midiChannel, 0, 0.5f, kHost, {kAssignments}, {}, {}, 0},
        {"same channel again", &Ids::midiChannel, 0, 0.5f, kHost, {}, {}, {}, 0},
        {"channel back to omni", &Ids::midiChannel, 0, 0.0f, kEditor, {kAssignments}, {}, {}, 0},
        {"64th key pressed", &Ids::keyboardNote1, 63, 1.0f, kEditor, {}, {{19, 63, 1}}, {}, 0},
        {"first key released", &Ids::keyboardNote1, 0, 0.0f, kHost, {}, {{19, 0, 0}}, {}, 0},
        {"display-only key", &Ids::keyboardNote1, 5, 1.0f, kDisplayOnly, {}, {}, {}, 0},
        {"size from the editor", &Ids::guiSize, 0, 0.5f, kEditor, {}, {}, {"125%"}, 0},
        {"size from automation", &Ids::guiSize, 0, 0.9f, kHost, {}, {}, {}, 0},
        // The SIZE menu changes it under its own registration code.
        {"size from an editor widget", &Ids::guiSize, 0, 0.9f, kWidget, {}, {}, {"150%"}, 0},
        {"size from a preset", &Ids::guiSize, 0, 0.9f, ParamSource::kMapping, {}, {}, {}, 0},
        {"takeover scale", &Ids::takeOver, 0, 0.6f, kHost, {}, {}, {}, 2},
        {"takeover beyond 2 keeps it", &Ids::takeOver, 0, 0.9f, kHost, {}, {}, {}, 2},
        {"takeover none", &Ids::takeOver, 0, 0.0f, kHost, {}, {}, {}, 0},
        {"display-only split", &Ids::splitPoint, 0, 0.5f, kDisplayOnly, {}, {}, {}, 0},
    };
    for (const Case& item : cases)
    {
        // Only the recorders are emptied between rows; the controller keeps its channel and
        // takeover mode.
        mHandler.calls.clear();
        mSink.messages.clear();
        mSizes.clear();
        Change(ids.*(item.id) + item.offset, item.value, item.source);
        EXPECT_EQ(mHandler.Restarts(), item.restarts) << item.what;
        EXPECT_EQ(mSink.messages, item.messages) << item.what;
        EXPECT_EQ(mSizes, item.sizes) << item.what;
        EXPECT_EQ(mController->GetMidiLearn().GetMidiConfigManager().GetGlobalTakeover(), item.takeOver)
            << item.what;
    }
    // The last channel change in the table went back to omni, which is index 0.
    EXPECT_EQ(mController->GetMidiLearn().GetMidiChannelIndex(), 0);
}

TEST_F(ControllerReactionsTest, LatencyRestartsOnlyOnTheRisingEdge)
{
    // The repeated 1 must add no restart, and the 0 must allow the next one, so five changes give
    // two restarts.
    for (float value : {0.0f, 1.0f, 1.0f, 0.0f, 1.0f})
        Change(ids.latency, value, kHost);
    EXPECT_EQ(mHandler.Restarts(), (std::vector<Steinberg::int32>{Steinberg::Vst::kLatencyChanged,
                                                                  Steinberg::Vst::kLatencyChanged}));
    // Multi-core is handled in the same tail, just before latency, and is checked here through the
    // flag it writes.
    Change(ids.multiCore, 1.0f, kHost);
    EXPECT_TRUE(mController->GetParameters().IsMultiCoreOn());
}

TEST_F(ControllerReactionsTest, MidiLearnLetsOnlyTheControllerChoiceAndTheEditorsSizeThrough)
{
    Change(ids.midiAssign, 1.0f, kEditor);
    // Everything below depends on learning being on; without it the empty recorders would prove
    // nothing.
    ASSERT_TRUE(mController->GetMidiLearn().IsMidiLearnModeOn());
    Change(ids.keyboardNote1, 1.0f, kEditor);
    Change(ids.midiChannel, 0.5f, kEditor);
    // The key press and the channel change both have a visible effect outside learning, so empty
    // recorders show that they were held back.
    EXPECT_TRUE(mSink.messages.empty());
    EXPECT_TRUE(mHandler.Restarts().empty());
    // The SIZE menu resizes the editor; automation still does not.
    Change(ids.guiSize, 0.5f, kEditor);
    Change(ids.guiSize, 0.9f, kHost);
    EXPECT_EQ(mSizes, std::vector<std::string>{"125%"});

    // The controller choice still names the controller, at the parameter's size.
    Change(ids.midiController, 0.5f, kHost);
    // Reads the name parameter, which the test never sets itself: the reaction to "MIDI
    // Controller" filled it.
    const ParamValue& name = mController->GetParameters().GetParameter(ids.midiControllerName)->GetValue();
    // The size is asserted first because the next line reads the bytes up to a zero. The 11
    // characters of the name leave five padding zeros in the 16 bytes.
    ASSERT_EQ(name.GetDataSize(), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.GetData())), "Sabrel mkII");

    // The switch itself must get through while learning is on, or the mode could not be left.
    Change(ids.midiAssign, 0.0f, kEditor);
    Change(ids.keyboardNote1, 1.0f, kEditor);
    // The recorder was not cleared in between, so a single message also shows that the press made
    // during learning was dropped and not sent later.
    EXPECT_EQ(mSink.messages, (std::vector<NksMessage>{{19, 0, 1}}));
}

TEST_F(ControllerReactionsTest, TheUsersControllerPickBringsItsMidiConfiguration)
{
    JuceBrenvikLib::MidiConfigManager& midi = mController->GetMidiLearn().GetMidiConfigManager();
    JuceBrenvikLib::MidiAssignmentConfig keys;
    keys.SetName("Dorvel Keys");
    keys.SetFactory(true);
    midi.AddMidiConfig({"Dorvel Keys", true}, keys, true);
    const std::string before = midi.GetCurrentFallbackMidiConfigName();
    // The starting name must differ from the pick, or the comparisons below could not tell a
    // selection from no selection.
    ASSERT_NE(before, "Dorvel Keys");

    // Before the start-up ends, its MIDI-learn load makes the choice; later
    // only the editor's pick does, not automation.
    Change(ids.midiController, 1.0f, kEditor);
    // The source is the editor's, so only the unfinished start-up holds the selection back here.
    EXPECT_EQ(midi.GetCurrentFallbackMidiConfigName(), before);
    mController->mInitialised = true;
    // The same value is sent again on purpose. The reaction does not compare it with the last one,
    // so each call runs in full and only the source and the start-up state decide the result.
    Change(ids.midiController, 1.0f, kHost);
    EXPECT_EQ(midi.GetCurrentFallbackMidiConfigName(), before);
    // A widget's code lies at or above kFirstRegistered and counts as the user's pick, just as the
    // controller source does.
    Change(ids.midiController, 1.0f, kWidget);
    EXPECT_EQ(midi.GetCurrentFallbackMidiConfigName(), "Dorvel Keys");
    EXPECT_EQ(midi.GetCurrentMidiConfig(true).GetName(), "Dorvel Keys");
    // Put back to its starting state before TearDown detaches the handler and the sink.
    mController->mInitialised = false;
}

// Expected final colours: a default for every key, then ranges over it.
struct Range
{
    // Both ends belong to the range: 64 to 127 covers 64 keys.
    int32_t from;
    int32_t to;
    int32_t colour;
};
// Ranges are applied in order, so a later one wins where two overlap. A key outside 0 to 127 makes
// at() throw instead of writing past the array.
std::array<int32_t, 128> ColoursOf(int32_t fill, const std::vector<Range>& ranges)
{
    std::array<int32_t, 128> colours{};
    colours.fill(fill);
    for (const Range& range : ranges)
    {
        for (int32_t note = range.from; note <= range.to; ++note)
            colours.at(static_cast<size_t>(note)) = range.colour;
    }
    return colours;
}

TEST_F(ControllerReactionsTest, LightGuideColoursTheKeyboardLayout)
{
    struct Case
    {
        const char* what;
        // Stored before the trigger, because the colours follow from several helpers together and
        // not just from the one that changed.
        std::vector<std::pair<uint32_t Ids::*, float>> values;
        uint32_t Ids::*changed;
        std::array<int32_t, 128> colours;
    };
    // The first argument of ColoursOf is the colour expected on the keys that no range covers. A
    // split at 0.5 starts the second colour at key 64, while a split at 1.0 leaves no key for it,
    // so its list of ranges is empty.
    const std::vector<Case> cases = {
        {"split at the middle",
         {{&Ids::splitMode, 1.0f}, {&Ids::splitPoint, 0.5f}},
         &Ids::splitPoint,
         ColoursOf(1, {{64, 127, 6}})},
        {"split at the top",
         {{&Ids::splitMode, 1.0f}, {&Ids::splitPoint, 1.0f}},
         &Ids::splitPoint,
         ColoursOf(1, {})},
        {"split off",
         {{&Ids::splitMode, 0.0f}, {&Ids::splitPoint, 0.5f}},
         &Ids::splitMode,
         ColoursOf(16, {})},
        {"bass with grey keys",
         {{&Ids::bass, 1.0f}, {&Ids::greyKeys, 1.0f}},
         &Ids::bass,
         ColoursOf(17, {{21, 59, 1}, {60, 108, 6}})},
        {"bass without grey keys",
         {{&Ids::bass, 1.0f}, {&Ids::greyKeys, 0.0f}},
         &Ids::greyKeys,
         ColoursOf(17, {{21, 47, 1}, {48, 108, 6}})},
        {"bass off", {{&Ids::bass, 0.0f}}, &Ids::bass, ColoursOf(17, {{21, 108, 16}})},
        {"midi mode 3", {{&Ids::midiMode, 0.75f}}, &Ids::midiMode, ColoursOf(17, {{36, 84, 1}})},
        {"midi mode 2", {{&Ids::midiMode, 0.5f}}, &Ids::midiMode, ColoursOf(17, {{36, 48, 10}})},
        {"midi mode 0", {{&Ids::midiMode, 0.0f}}, &Ids::midiMode, ColoursOf(17, {{36, 84, 6}})},
        // Lower 0.5 -> key 64, upper 0.75 -> key 96, as whole keys rounded half away.
        {"midi mode 1 splits",
         {{&Ids::midiMode, 0.25f}, {&Ids::lowerSplit, 0.5f}, {&Ids::upperSplit, 0.75f}},
         &Ids::lowerSplit,
         ColoursOf(17, {{36, 48, 10}, {64, 84, 1}})},
        {"midi mode 1 upper split low",
         {{&Ids::midiMode, 0.25f}, {&Ids::lowerSplit, 0.3f}, {&Ids::upperSplit, 0.5f}},
         &Ids::upperSplit,
         ColoursOf(17, {{36, 37, 10}, {38, 63, 1}, {64, 84, 6}})},
    };
    for (const Case& item : cases)
    {
        mSink.messages.clear();
        // Values stay stored from row to row, so each row sets the helpers that its own layout
        // depends on.
        for (const auto& [id, value] : item.values)
            Store(ids.*id, value);
        // Calls the hardware controls directly, without the checks of OnParamChanged, so that only
        // the colouring is tested.
        mController->GetHardwareControls().OnInternalParamChanged(ids.*(item.changed));
        EXPECT_EQ(mSink.Colours(), item.colours) << item.what;
    }
}

TEST_F(ControllerReactionsTest, LightGuideSendsNothingOutsideItsRules)
{
    Store(ids.midiMode, 0.75f);
    // With the mode at 0.75 the layout does not depend on the split points, so a changed lower
    // split must send nothing. Multi-core, next, has no part in any layout.
    mController->GetHardwareControls().OnInternalParamChanged(ids.lowerSplit);
    mController->GetHardwareControls().OnInternalParamChanged(ids.multiCore);
    EXPECT_TRUE(mSink.messages.empty());

    // A per-key colour sends its own value; a refresh only recolours the
    // keys below the first playable one.
    Store(ids.noteColor1 + 5, 7.0f);
    mController->GetHardwareControls().OnInternalParamChanged(ids.noteColor1 + 5);
    // The message carries the key's offset from the first colour, 5, and the stored value, 7,
    // unscaled.
    EXPECT_EQ(mSink.messages, (std::vector<NksMessage>{{20, 5, 7}}));
    mSink.messages.clear();
    // The half keeps the value clear of the border between two items: it selects key 21, so keys 0
    // to 20 lie below the first playable one.
    Store(ids.firstPlayable, 21.5f / 128.0f);
    // The invalid id matches no helper and so asks for the refresh instead of a single reaction.
    mController->GetHardwareControls().OnInternalParamChanged(kInvalidParamId);
    // Keys for which no message came are expected as -1, which shows that the refresh left keys 21
    // to 127 alone.
    EXPECT_EQ(mSink.Colours(), ColoursOf(-1, {{0, 20, 17}}));

    // Through the listener: the end of an ordinary change.
    mSink.messages.clear();
    Store(ids.splitMode, 1.0f);
    // Runs the whole of OnParamChanged. A split point matches none of its own reactions, so it
    // must arrive at the hardware controls at the very end; 0.25 puts the split at key 32.
    Change(ids.splitPoint, 0.25f, kEditor);
    EXPECT_EQ(mSink.Colours(), ColoursOf(1, {{32, 127, 6}}));
}

// The full refresh an editor starts comes once, 500 ms later, and a later
// start replaces a pending one: only the latest runs.
TEST_F(ControllerReactionsTest, ALaterLightGuideRefreshReplacesAPendingOne)
{
    Store(ids.firstPlayable, 21.5f / 128.0f); // a refresh colours keys 0 to 20
    // Shared with the task, which may still be pending if the wait below gives up and the test
    // returns; a plain local would then be gone.
    auto settled = std::make_shared<std::atomic<bool>>(false);
    // Both starts happen in one turn of the message thread, so the first refresh cannot run before
    // the second start replaces it.
    MessageThread::CallSync(
        [&]
        {
            mSink.messages.clear();
            mController->GetHardwareControls().StartNKSColorUpdaterTimer();
            mController->GetHardwareControls().StartNKSColorUpdaterTimer();
            // Due after both, and after a second turn of a timer that repeats.
            mController->GetTasks().ScheduleControllerTask(1200, "settle",
                                                           [settled](BaseController&) { *settled = true; });
        });
    // Waits off the message thread, which stays free to run the delayed tasks.
    ASSERT_TRUE(::Brenvik::testing::WaitFor([&] { return settled->load(); })) << "a delayed task never ran";
    MessageThread::CallSync(
        [&]
        {
            // One message for each of the keys 0 to 20. Two refreshes would give 42 messages with
            // the same final colours, so the colours alone would not show the difference.
            EXPECT_EQ(mSink.messages.size(), 21u);
            EXPECT_EQ(mSink.Colours(), ColoursOf(-1, {{0, 20, 17}}));
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
