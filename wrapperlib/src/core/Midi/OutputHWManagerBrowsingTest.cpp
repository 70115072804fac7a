/*
 * Drives the hardware output manager, the browser's hardware side and the plug-in controller's
 * hardware controls end to end, with a real preset database and files, a recording browser and a
 * fake MIDI port. A fixture builds the parts on the message thread in dependency order and takes
 * them down in reverse. The test bodies run on that thread too and turn knobs, press buttons or
 * send shell notifications. The results are read back from parameter values, announcements, usage
 * events, recorded browser calls, database rows and the port's log. Timer callbacks are mostly
 * called directly, so the tests don't wait for real periods.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/FakeBrowserView.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/PresetDatabase/fixtures/SqliteFixture.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/DRW3Browser.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::InstrumentBuilder;
using fixture::TestController;
using Texts = std::vector<std::string>;

// The key under which the parameter descriptors are registered. The tables live in a process-wide
// singleton, so the tests of this file share one instrument.
constexpr int32_t kBrowsingInstrument = 7241;
// The instrument's first host-visible parameter.
constexpr uint32_t kHwCutoffId = 0;

// Registers the parameters that the tests reach by name. Each fixture calls it, but only the first
// call fills the tables: later ones find the builder no longer empty and return at once. A
// parameter added here is therefore seen by every test.
void EnsureHwBrowsingInstrument()
{
    InstrumentBuilder builder(kBrowsingInstrument);
    if (!builder.IsEmpty())
        return;
    // Must stay the first AddVst call: kHwCutoffId is 0 and stands for this parameter, the
    // ordinary one that is no hardware control.
    builder.AddVst("Cutoff", 0.25f);
    // The lists are short so that a step's result is easy to work out. The low note has three
    // items, so one step from the first lands on 0.5; the MIDI channel of part 1 has four, so two
    // steps land on 2/3.
    builder.AddInternalList("Slot1_LowNote", {"C0", "C1", "C2"});
    builder.AddInternalList("Slot1_MidiChannel", {"Omni", "1", "2", "3"});
    builder.AddInternalList("Slot1_Transpose", {"-2", "-1", "0", "+1", "+2"});
    // A list with a single item has nowhere to step. The part-edit test expects value 0 after
    // three steps on it.
    builder.AddInternalList("Slot2_MidiChannel", {"Only"});
    builder.AddInternalList("Slot2_TransposeOctave", {"-1", "0", "+1"});
    builder.AddInternalList("Slot1_HighNote", {"C3", "C4"});
    // Two items, so that one step from the first reaches 1.0, as the high note of part 2 does when
    // its field is edited.
    builder.AddInternalList("Slot2_LowNote", {"C3", "C4"});
    builder.AddInternalList("Slot2_HighNote", {"C5", "C6"});
    builder.AddInternalList("Slot1_TransposeOctave", {"-1", "0", "+1"});
    builder.AddInternal("MapControllerTab");
    for (const char* led : {"HardwareDisplayLEDControl1", "HardwareDisplayLEDControl2",
                            "HardwareDisplayLEDControl3", "HardwareDisplayLEDControl4"})
        builder.AddInternalList(led, {"0", "1", "2", "3"});
    builder.AddInternalList("HardwarePartLEDControl", {"0", "1", "2", "3", "4", "5", "6"});
    builder.AddVst("Browse Preset", 0.5f);
    builder.AddVst("HardwareUndoControl", 0.0f);
    builder.AddVst("HardwareDisplayControl1", 0.0f);
    // The id is kept because the tempo needs a mapping, which is put into its descriptor once the
    // parameters are registered.
    const uint32_t tempo = builder.AddInternal("StandaloneTempo");
    builder.AddInternal("StandaloneTempoExternalSync");
    for (const char* control : {"Select Preset Timeout", "Previous Preset", "Next Preset", "Clear Filters",
                                "Browse Back", "SendValuesToMIDIController", "HardwareSaveControl",
                                "Active Filter Preset", "Active Filter Category"})
        builder.AddVst(control, 0.0f);
    // These three must be registered one after the other: the tests reach the second and third tab
    // as the first one's id plus 1 and plus 2.
    for (const char* tab : {"ControllerTabSelect1", "ControllerTabSelect2", "ControllerTabSelect3"})
        builder.AddInternal(tab);
    for (const char* control : {"Select Multi Filter", "Select DorvelMk2 Filter", "HW Controller Shift"})
        builder.AddVst(control, 0.0f);
    builder.AddVst("Browse Filter", 0.5f);
    // The snapshot test sets this list to 1.0, its third item, which the host then receives as
    // display item 2.
    builder.AddInternalList("Hardware DorvelMk2 Filter Display", {"Types", "Genres", "Banks"});
    // "Plain" is the middle of three items, so a parameter value of 0.5 means that the plain
    // keyboard is selected. The two keyboard names match those in the fixture's map.
    builder.AddInternalList("MIDI Controller", {"None", "Plain", "Dorvel Ziderivid mk3"});
    // Starts at 1 so that a controller with fixed browsing parameters, which brings it to 0, makes
    // a visible change.
    builder.AddInternal("Hardware DorvelMk2 Filter Mode", 1.0f);
    builder.AddInternal("MIDI Controller Lock");
    builder.AddInternal("HardwareReceiveSoftConnect", 1.0f);
    builder.AddInternal("GlobalInputMidiChannel");
    builder.AddInternalData("Hardware Display", std::string(1024, '\0'), kDoesNotSetModified);
    // Fetched after the last Add call, when the descriptor vector holds the tempo's entry.
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kBrowsingInstrument);
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(tables.GetInternalParamDescriptors());
    // Internal ids carry a flag bit, and without it the id is the index into the internal
    // descriptors. The linear mapping spans 20 to 300, so 160 becomes (160 - 20) / 280 = 0.5, the
    // value the tempo test expects.
    internal[tempo & ~kInternalParamFlag].mMapping =
        MappingTools::CreatePotardMapping(MappingTools::kMappingLinear, 1, 20.0f, 300.0f, 0, 0);
}

// Records what the screen reader would hear.
class HwBrowsingController : public TestController
{
public:
    using BaseController::mTerminating;
    // The announcer is installed in the constructor, before the fixture loads anything, so the
    // list holds announcements from the very start. The lambda keeps a pointer to this controller,
    // which must not move while the announcer is set.
    HwBrowsingController()
    {
        GetHardwareControls().SetAnnouncer([this](const std::string& text) { announced.push_back(text); });
    }
    // In the order they were spoken. A test that compares the whole list thus also proves that
    // nothing else was announced.
    Texts announced;
};

// Keeps the loads it would hand to the preset manager.
class HwRecordingBrowser : public JuceBrenvikLib::PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    // The file paths of the presets whose load was requested, filled by
    // HwRecordingHost::SubmitPresetLoad. An empty list means that browsing highlighted presets
    // without loading one.
    Texts loads;
    // The hardware's requests, in order.
    Texts calls;
    // Notes the request and then runs the real step, so the highlighted preset still moves. The
    // flag is part of the record because the same button steps presets or moves in the filter
    // tree, depending on Shift and the controller's capabilities.
    void SelectPrevious(bool stepPresets) override
    {
        calls.push_back(stepPresets ? "Previous" : "Previous in tree");
        PresetBrowserController::SelectPrevious(stepPresets);
    }
    // Mirrors SelectPrevious: the record comes first, then the real step.
    void SelectNext(bool stepPresets) override
    {
        calls.push_back(stepPresets ? "Next" : "Next in tree");
        PresetBrowserController::SelectNext(stepPresets);
    }
    // The two flags are passed on but not recorded; the tests care only that the clear was asked
    // for.
    void ClearFilters(bool refilter, bool soundBanks) override
    {
        calls.push_back("Clear");
        PresetBrowserController::ClearFilters(refilter, soundBanks);
    }
    // The host's answer to a multi-filter request. When it is false, the control is expected to
    // set the button's parameter back to 0.
    bool multiFilterTaken = false;
    // The part the host says is being browsed for. 0 is ordinary preset browsing, and the part
    // test uses 1 for part 1.
    int32_t multiPartMode = 0;
};

// The recording browser's host: the hardware's requests and the loads go
// to the browser's records.
class HwRecordingHost : public JuceBrenvikLib::PresetBrowserHost
{
public:
    // The host is handed to the browser it refers to, so the browser outlives it. The save
    // callback writes into the browser's own call list, which puts saves in one sequence with the
    // other requests.
    explicit HwRecordingHost(HwRecordingBrowser& browser)
        : PresetBrowserHost(browser.Folders(), browser.GetPresetManager()), mBrowser(browser)
    {
        // The keyboard's save button reaches the toolbar's save flow.
        browser.Toolbar().SetSave([&calls = browser.calls](JuceBrenvikLib::PresetSaveRequest request)
                                  { calls.push_back(request.saveAs ? "Save as" : "Save"); });
    }
    // Records the request whether or not it is taken, so that a refused press can be told from one
    // that never arrived.
    bool SelectMultiFilter(bool on) override
    {
        mBrowser.calls.push_back(on ? "Multi on" : "Multi off");
        return mBrowser.multiFilterTaken;
    }
    // Writes both numbers into one text. Display item 2 with snapshot 64 reads "Snapshot 2 64".
    void ApplyDorvelMk2FilterSnapshot(int32_t displayItem, int32_t snapshot) override
    {
        mBrowser.calls.push_back("Snapshot " + std::to_string(displayItem) + " " + std::to_string(snapshot));
    }
    void ActivateFilterCategory() override { mBrowser.calls.push_back("Category"); }
    int32_t GetMultiPartMode() const override { return mBrowser.multiPartMode; }
    // Answers true, as if the load had been accepted, but keeps just the path. The current preset
    // therefore does not change, and the preset highlighted next still counts as not loaded.
    bool SubmitPresetLoad(const JuceBrenvikLib::PresetLoadRequest& request) override
    {
        mBrowser.loads.push_back(request.path);
        return true;
    }

private:
    // The browser that owns this host.
    HwRecordingBrowser& mBrowser;
};

// The keyboard the fixture drives on the fake port: none, the ziderivid
// model, or a plain one whose display action writes "Hardware Display".
enum class Keyboard
{
    // No output MIDI manager exists in this case. A test that uses it must not call Sent(), which
    // dereferences that manager.
    kNone,
    // Driven by name through the map's second controller. Its parameter listeners are not
    // registered, so its tests read LEDs, states and labels from the controller instead of the
    // port.
    kZiderivid,
    // The one choice for which the output manager listens to parameter changes, so that a write of
    // "Hardware Display" reaches the fake port.
    kPlainDisplay,
};

// Three presets "a", "b", "c" in a real database and real files, a
// controller with its preset manager, browser, timers and hardware manager.
class HwBrowsingFixture
{
public:
    // Builds the parts in the order in which they need each other: controller, preset manager,
    // browser, database rows, keyboard and finally the hardware manager. The database is filled
    // before the browser's tree is built, and the keyboard is chosen before the manager that asks
    // for its name exists.
    explicit HwBrowsingFixture(Keyboard keyboard = Keyboard::kNone)
    {
        EnsureHwBrowsingInstrument();
        // The hardware manager is to be used on the message thread only, so the construction runs
        // there as a whole. CallSync returns when the body has finished, which makes capturing by
        // reference correct here.
        MessageThread::CallSync(
            [&]
            {
                controller.Load(0, kBrowsingInstrument);
                // The message listener owns the timers, among them the one for a long press that
                // LongPressTimerRunning asks about.
                controller.GetMessages().CreateListener();
                controller.mPresetManager = std::make_unique<PresetManager>(&controller);
                // Held in a local first: the raw pointer is kept for the tests, the browser is set
                // up and its database filled, and then ownership moves to the preset manager.
                auto owned = std::make_unique<HwRecordingBrowser>(
                    folder / "db.db3", controller.mPresetManager.get(), Texts{"Morv V"},
                    ::Brenvik::testing::SystemSqliteLibrary());
                browser = owned.get();
                // Set before Initialize, so that the recording host is in place from the first
                // request on.
                browser->SetHost(std::make_unique<HwRecordingHost>(*browser));
                browser->Initialize(false, false, false);
                browser->CompleteInitialization();
                std::string rows;
                // The row keys follow the order of the names: "a" is 1, "b" is 2 and "c" is 3.
                // Tests that pass a number to Liked rely on this.
                int key = 1;
                for (const char* name : {"a", "b", "c"})
                {
                    JuceBrenvikLib::PresetData preset;
                    preset.id.name = name;
                    preset.id.instrumentId = 51;
                    const std::string path = folder / (std::string(name) + ".preset");
                    // The path of this file is stored in the row as well. It is what a recorded
                    // load is compared with.
                    EXPECT_TRUE(JuceBrenvikLib::PresetData::WritePresetFile(path, preset));
                    // Adds one tuple in the column order of the INSERT below, separated by a comma
                    // from the second one on. For "b" it reads (2, 'b', 51, 1, 1, 1, '<path>',
                    // '0', 0). The three ones refer to the designer, pack and type rows inserted
                    // by the same script.
                    rows += std::string(rows.empty() ? "" : ", ") + "(" + std::to_string(key++) + ", '" +
                            name + "', 51, 1, 1, 1, '" + path + "', '0', 0)";
                }
                ::Brenvik::testing::RunSqliteShell(
                    folder / "db.db3",
                    "INSERT OR IGNORE INTO Variations (key_id, name, display_name, instrument_id) VALUES (1, "
                    "'Morv', 'Morv V', 51);"
                    "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
                    "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass');"
                    "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Mine', 0);"
                    "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, type_v2, "
                    "file_path, time_last_save, mode) VALUES " +
                        rows + ";");
                // The rows were written by the SQLite shell, behind the browser's back. The lists
                // are refreshed first and the browsing tree is built from them afterwards; a test
                // that changes rows later repeats both calls in this order.
                browser->UpdateSmartFilledControllers(true);
                browser->Hardware().BuildTree();
                // From here on the preset manager owns the browser. The fixture's raw pointer
                // stays usable until the manager is destroyed or given another browser controller.
                controller.mPresetManager->SetBrowserController(std::move(owned));
                if (keyboard != Keyboard::kNone)
                {
                    // The port's name has to equal the midiname attribute in the map, since that
                    // is how a controller is matched to a port.
                    ports->portNames = {"Keys"};
                    controller.GetHardwareControls().SetOutputMidiManager(std::make_unique<OutputMidiManager>(
                        &controller, MidiRPN::kUnsigned,
                        std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false));
                    // Both controllers name the same port. "Plain" comes first, which decides the
                    // choice when just a device name is known, as the shell's device test shows.
                    // Only "Plain" has an action that sends the display parameter.
                    folder.Write("map.xml", R"(<rootnode><defaultcontroller name="Plain"/>
  <controller name="Plain" midiname="Keys" patchid_global="5">
    <action type="lcd" version="2" param="Hardware Display"/></controller>
  <controller name="Dorvel Ziderivid mk3" midiname="Keys" patchid_global="5"/></rootnode>)");
                    // Looked up by position in the reserved internal names, not by text. The
                    // result is empty when the instrument lacks the parameter, and the lookup
                    // below then answers -1.
                    const std::optional<uint32_t> display =
                        controller.GetParameters().GetReservedInternalParamId(9, 0);
                    OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
                    // The loader asks for a parameter id for each name that the map mentions.
                    // Answering -1 leaves such an action without a parameter.
                    output.LoadMIDIControllersFromFile(
                        folder / "map.xml",
                        [display](const std::string& name) -> int64_t
                        { return name == "Hardware Display" && display ? *display : -1; });
                    // Without this registration a change of "Hardware Display" stays in the
                    // parameter model and nothing goes to the port.
                    if (keyboard == Keyboard::kPlainDisplay)
                        output.RegisterParamListeners(controller.GetParameters().GetListenerRegistry());
                    std::string input;
                    std::string name;
                    const char* driven = keyboard == Keyboard::kZiderivid ? "Dorvel Ziderivid mk3" : "Plain";
                    // The answer must be 1, or the fixture would run without the keyboard the test
                    // asked for. As this is an expectation and no assertion, the setup still goes
                    // on and the later checks report their own failures.
                    EXPECT_EQ(output.SetCurrentController(output.FindController(driven), ports->portNames,
                                                          input, name),
                              1);
                }
                // Comes last, with the browser and the chosen keyboard already in place.
                controller.GetHardwareControls().CreateOutputHWManager();
            });
    }
    // Takes things down in the reverse order of their creation, again on the message thread. The
    // hardware manager goes first because it refers to the controller and its browser; the preset
    // manager takes the browser with it, and the listener with its timers goes last.
    ~HwBrowsingFixture()
    {
        MessageThread::CallSync(
            [&]
            {
                controller.GetHardwareControls().ReleaseOutputHWManager();
                controller.GetHardwareControls().SetOutputMidiManager(nullptr);
                controller.mPresetManager.reset();
                controller.GetMessages().GetListenerHolder().reset();
            });
    }
    HwBrowsingFixture(const HwBrowsingFixture&) = delete;
    HwBrowsingFixture& operator=(const HwBrowsingFixture&) = delete;

    // Runs the body on the message thread and waits for it. A failing ASSERT inside leaves just
    // the body's lambda, so statements after Run still execute.
    template <typename F> void Run(F&& body) { MessageThread::CallSync(std::forward<F>(body)); }
    // Every message the port was given, once the paced ones have gone.
    std::vector<std::vector<uint8_t>> Sent()
    {
        // Needs a fixture with a keyboard; with Keyboard::kNone there is no manager to
        // dereference.
        OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
        // Fires the pacing timer by hand until it stops. The limit of 64 ticks makes a timer that
        // keeps running end in a failed check instead of a hanging test.
        for (int tick = 0; tick < 64 && output.IsTimerRunning(); ++tick)
            output.TimerCallback();
        return ports->Messages();
    }
    // The usage events' names of a category, and the contents of the
    // events of a name, in order.
    Texts Events(const std::string& category) const
    {
        // The pick function returns a pointer to the text it wants from an event, or null to skip
        // that event.
        return Usage([&category](const PresetManager::UsageEvent& event)
                     { return event.mCategory == category ? &event.mName : nullptr; });
    }
    Texts EventContents(const std::string& name) const
    {
        return Usage([&name](const PresetManager::UsageEvent& event)
                     { return event.mName == name ? &event.mContent : nullptr; });
    }
    // Walks the preset manager's statistics in order and copies each picked text at once, so the
    // returned list does not depend on the events living on. It needs the preset manager, so it
    // can't be used after a test has reset it.
    template <typename Pick> Texts Usage(Pick pick) const
    {
        Texts texts;
        for (const PresetManager::UsageEvent& event : controller.mPresetManager->GetStatistics().GetEvents())
        {
            if (const std::string* text = pick(event))
                texts.push_back(*text);
        }
        return texts;
    }
    // Timer 1 of the message listener. Pressing the validate button starts it, and a release or
    // its own callback stops it.
    bool LongPressTimerRunning() { return controller.GetMessages().GetListener()->isTimerRunning(1); }
    // Asks the database file instead of the browser's memory, so a like has to be really stored to
    // be seen. The shell's answer ends with a line break, which is why the tests compare with
    // "1\n".
    std::string Liked(int key) const
    {
        return ::Brenvik::testing::RunSqliteShell(
            folder / "db.db3", "SELECT favorite FROM Preset_Id WHERE key_id = " + std::to_string(key) + ";");
    }
    // Valid from the end of the constructor until the manager is released, which one test does
    // itself.
    OutputHWManager& Hw() { return *controller.GetHardwareControls().GetOutputHWManager(); }
    // Finds the parameter by its position in the table of internal names. The name must be in that
    // table: reserved names are found by Id, not here.
    float Internal(const std::string& name)
    {
        const auto& names = InternalParamIds::GetInternalNames();
        const auto found = std::find(names.begin(), names.end(), name);
        return controller.GetParameters().GetParamFloatValue(
            *controller.GetParameters().GetInternalParamId(static_cast<int32_t>(found - names.begin()), 0));
    }
    // The four screen-button LEDs, 0 to 3.
    std::vector<int> Leds()
    {
        // The LED parameters store quarters. 0.75 gives 0.75 * 4 + 0.5 = 3.5, cut to 3, and 0.25
        // gives 1.5, cut to 1; the added half keeps a slightly low float from dropping to the
        // number below.
        std::vector<int> leds;
        for (int k = 1; k <= 4; ++k)
            leds.push_back(
                static_cast<int>(Internal("HardwareDisplayLEDControl" + std::to_string(k)) * 4.0f + 0.5f));
        return leds;
    }
    int State() { return Hw().GetDrw3Browser().GetStateId(); }
    // Looks in three name tables one after the other: internal, reserved internal and reserved
    // host-visible. Each has its own numbering, so a position must go to the lookup function that
    // belongs to its table.
    uint32_t Id(const std::string& name)
    {
        const auto& names = InternalParamIds::GetInternalNames();
        const auto found = std::find(names.begin(), names.end(), name);
        if (found != names.end())
            return *controller.GetParameters().GetInternalParamId(static_cast<int32_t>(found - names.begin()),
                                                                  0);
        const auto& reservedInternal = InternalParamIds::GetReservedInternalNames();
        const auto reservedFound = std::find(reservedInternal.begin(), reservedInternal.end(), name);
        // A reserved name the instrument has no parameter for gives an empty result, which becomes
        // 0.
        if (reservedFound != reservedInternal.end())
            return controller.GetParameters()
                .GetReservedInternalParamId(static_cast<int32_t>(reservedFound - reservedInternal.begin()), 0)
                .value_or(0);
        const auto& reserved = InternalParamIds::GetReservedVstNames();
        const auto other = std::find(reserved.begin(), reserved.end(), name);
        // Reached when neither internal table has the name. A misspelt name is reported here with
        // its text, at the place where it was used.
        EXPECT_NE(other, reserved.end()) << name;
        return controller.GetParameters()
            .GetReservedVstParamId(static_cast<int32_t>(other - reserved.begin()), 0)
            .value_or(0);
    }
    // A press and its release.
    void Press(int32_t button)
    {
        // Sends both halves, because a screen button is reported to the parts object as pressed
        // and as released. A test that needs a held button has to call HandleScreenButton itself.
        Hw().GetParts().HandleScreenButton(button, /*pressed=*/true);
        Hw().GetParts().HandleScreenButton(button, /*pressed=*/false);
    }

    // Shared with the port factory that the output manager owns. Tests change its port count, lock
    // result or lock state here while the manager runs, and can still read the log after the
    // manager is gone.
    std::shared_ptr<testing::FakePortLog> ports = std::make_shared<testing::FakePortLog>();

    ::Brenvik::testing::TempFolder folder;
    // Declared after the folder and therefore destroyed before it, so the controller is gone when
    // the folder with the database and the presets is removed.
    HwBrowsingController controller;
    // Not owned. It must not be used after a test has replaced the browser controller with null.
    HwRecordingBrowser* browser = nullptr;
};

// Only the base's slots: the states are the concrete browsers'.
class HwPlainBrowser : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    // A single state numbered 0, which SetState leaves alone. Whatever a test sees therefore comes
    // from the base class and the hardware manager.
    int32_t GetState() const override { return 0; }
    void SetState(int64_t, bool) override {}
    int32_t GetStateCount() const override { return 1; }
};

// Follows one browsing session from a step that is no movement to the load on release. The
// announcement texts show which steps named their list again.
TEST(OutputHWManagerBrowsing, PresetStepsAnnounceTheirPrefixOnceAndNoMovementDoesNothing)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            // Zero steps with a negative zero fraction are no movement.
            fixture.controller.GetHardwareControls().BrowseHardwarePresets({0, -0.0f});
            // Neither a usage event nor an announcement may come from an empty movement; otherwise
            // an encoder at rest would keep talking.
            EXPECT_TRUE(fixture.Events("HW").empty());
            EXPECT_TRUE(fixture.controller.announced.empty());

            // A filter validation announces its own prefix: the next preset
            // step names "Browsing presets, " again, the following ones not.
            fixture.browser->Hardware().Tree().LastBrowsingPrefix() = "Browsing Types, ";
            // Starting at "a", three single steps give "b", "c" and, past the end, "a" again: the
            // preset list wraps round.
            for (int k = 0; k < 3; ++k)
                fixture.controller.GetHardwareControls().BrowseHardwarePresets({1, 0.0f});
            EXPECT_EQ(fixture.controller.announced, (Texts{"Browsing presets, b", "c", "a"}));
            EXPECT_EQ(fixture.Events("HW"), (Texts{"Browse Preset", "Browse Preset", "Browse Preset"}));
            // The step shows the preset on the hardware but requests no load. Highlighting and
            // loading stay separate until the button is released.
            EXPECT_EQ(fixture.Hw().GetDisplayedPreset().id.name, "a");
            EXPECT_TRUE(fixture.browser->loads.empty());

            // A release loads the highlighted preset and says so.
            fixture.controller.GetHardwareControls().BrowseHardwarePresets({1, 0.0f});
            // The press itself loads nothing. It starts the long-press timer and marks the button
            // as held, because at this point it is still open whether the user wants to load or to
            // like.
            fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(true);
            EXPECT_TRUE(fixture.LongPressTimerRunning());
            EXPECT_TRUE(fixture.browser->Hardware().validateHeld);
            // Released before the timer fired, so it was a short press: the timer is stopped, the
            // held mark is cleared and the load goes out.
            fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(false);
            EXPECT_FALSE(fixture.LongPressTimerRunning());
            EXPECT_FALSE(fixture.browser->Hardware().validateHeld);
            ASSERT_EQ(fixture.browser->loads.size(), 1u);
            EXPECT_EQ(fixture.browser->loads[0], fixture.folder / "b.preset");
            EXPECT_EQ(fixture.controller.announced.back(), "Load b");
            EXPECT_EQ(fixture.Events("HW").back(), "Validate Preset");
        });
}

// The counterpart of the short press: when the timer fires first, the button has already done its
// work, and the release must not load as well.
TEST(OutputHWManagerBrowsing, AHeldValidateLikesTheHighlightedPresetOnceAndLoadsNothing)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            // One step from "a" highlights "b", whose row key is 2. That is the row checked for
            // the like below.
            fixture.controller.GetHardwareControls().BrowseHardwarePresets({1, 0.0f});
            fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(true);
            // The long-press timer fires after 1000 ms.
            fixture.controller.GetMessages().OnControllerTimer(ControllerMessages::kHardwarePresetTimer);
            // The timer has to stop after its first call. Otherwise a button held longer would
            // switch the like on and off again.
            EXPECT_FALSE(fixture.LongPressTimerRunning());
            // This flag carries the outcome from the timer to the release. The release sees it,
            // skips the load and clears it, so that the next short press works normally.
            EXPECT_TRUE(fixture.controller.GetHardwareControls().IsHardwareLongPress());
            EXPECT_EQ(fixture.Liked(2), "1\n");
            fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(false);
            EXPECT_FALSE(fixture.controller.GetHardwareControls().IsHardwareLongPress());
            EXPECT_TRUE(fixture.browser->loads.empty());
            // There is no "Validate Preset" event, as the release was swallowed. The like is
            // recorded under another category, "Preset".
            EXPECT_EQ(fixture.Events("HW"), (Texts{"Browse Preset"}));
            EXPECT_EQ(fixture.Events("Preset"), (Texts{"Liked"}));
            // The next short press loads again.
            fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(true);
            fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(false);
            EXPECT_EQ(fixture.browser->loads.size(), 1u);
        });
}

// The steps are relative to the current item, so the cases build on one another. The expected
// values assume the lists start at their first item.
TEST(OutputHWManagerBrowsing, PartEditsStepListsWithinTheirEndsAndAnnounce)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            // Reads an internal parameter by its position in the name table. Below, 31 and 36 are
            // the MIDI channels of parts 1 and 2, and 29 is the low note of part 1.
            const auto item = [&](int32_t number)
            {
                const uint32_t id = *controller.GetParameters().GetInternalParamId(number, 0);
                return controller.GetParameters().GetParamFloatValue(id);
            };
            // The last argument chooses transpose (true) or octave (false). Part 1 goes from "-2"
            // to "-1" and part 2's octave from "-1" to "0"; the announcement names the item
            // reached.
            controller.GetHardwareControls().SetHardwareTransposeOrOctave(1, 1, true);
            controller.GetHardwareControls().SetHardwareTransposeOrOctave(2, 1, false);
            EXPECT_EQ(controller.announced, (Texts{"Transpose Part 1 -1", "Octave Part 2 0"}));

            // MIDI channel: past the end stays on the last item, below 0 on
            // the first; a one-item list is 0; part 3 is ignored.
            struct Case
            {
                int32_t part;
                int32_t steps;
                float value;
            };
            // Part 1's channel list has four items. Two steps reach item 2, which is 2/3; nine
            // more stop at item 3, which is 1.0; nine back stop at item 0. Unlike the preset list,
            // these lists don't wrap.
            for (const Case& c :
                 {Case{1, 2, 2.0f / 3.0f}, Case{1, 9, 1.0f}, Case{1, -9, 0.0f}, Case{2, 3, 0.0f}})
            {
                controller.GetHardwareControls().SetHardwarePartParam(c.part, c.steps);
                EXPECT_FLOAT_EQ(item(c.part == 1 ? 31 : 36), c.value) << c.part << " " << c.steps;
            }
            // Part 1's value is compared before and after, to show that an unknown part number
            // does not fall back to the first part.
            const float before = item(31);
            controller.GetHardwareControls().SetHardwarePartParam(3, 1);
            EXPECT_FLOAT_EQ(item(31), before);

            // The part-edit page 0 edits part 1's low note.
            controller.GetHardwareControls().SetHardwarePageParam(1);
            // One step through "C0", "C1", "C2" reaches the middle item, 0.5.
            EXPECT_FLOAT_EQ(item(29), 0.5f);
        });
}

// Calls the slots by name, as a controller's screen definition would, and checks that they reach
// the same browser functions as the physical buttons.
TEST(OutputHWManagerBrowsing, BrowserSlotsStepLikeValidateAndOpenFilters)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            // Constructing it registers it with the hardware manager as the controller's browser,
            // so from here on the manager has a screen browser to tell.
            HwPlainBrowser browser("Browser", fixture.Hw());
            // A slot comes back as a std::function inside a boost::any. A slot with another
            // signature makes the cast throw, so this also checks the type and not just the name.
            const auto call = [&](const std::string& name)
            {
                JuceBrenvikLib::SignalInfo info;
                ASSERT_TRUE(browser.GetSlot(name, info)) << name;
                boost::any_cast<std::function<void()>>(info.object)();
            };
            std::vector<int> likes;
            // The signal carries the new like state as an int. Collecting the values shows that it
            // fires once per like.
            browser.likeChanged.connect([&](int liked) { likes.push_back(liked); });

            call("SelectNextPreset");
            EXPECT_EQ(fixture.Hw().GetDisplayedPreset().id.name, "b");
            // Stepping through the slot asks for confirmation by delay: the preset loads if the
            // cursor rests until this timer ends.
            EXPECT_TRUE(fixture.Hw().IsTimerRunning(OutputHWManager::kLoadBrowsedTimer));
            // The first call goes from "b" back to "a", the second wraps from "a" to the last
            // preset, "c".
            call("SelectPreviousPreset");
            call("SelectPreviousPreset");
            EXPECT_EQ(fixture.Hw().GetDisplayedPreset().id.name, "c");

            // A highlighted preset other than the loaded one is liked as is,
            // and the next validation still loads.
            ASSERT_TRUE(fixture.Hw().IsHighlightedPresetShown());
            call("LikeHighlightedPreset");
            EXPECT_EQ(fixture.Liked(3), "1\n");
            EXPECT_EQ(likes, (std::vector<int>{1}));
            // The slot likes at once and without a long press. Were the flag left set, the
            // validation below would be taken for the end of a long press and would load nothing.
            EXPECT_FALSE(fixture.controller.GetHardwareControls().IsHardwareLongPress());
            call("ValidateHighlightedPreset");
            ASSERT_EQ(fixture.browser->loads.size(), 1u);
            EXPECT_EQ(fixture.browser->loads[0], fixture.folder / "c.preset");

            // The genres page starts from every bank; the others keep it.
            fixture.browser->FilterLists().SoundBanks().SetSelectedItems({"Mine"}, /*notify=*/false);
            fixture.browser->FilterLists().Types().SetSelectedItems({"Bass"}, /*notify=*/false);
            // Opening a filter page drops the selection of its own list, here the types, so that
            // the page starts unfiltered. The bank selection survives.
            call("OpenTypesFilter");
            EXPECT_EQ(fixture.browser->FilterLists().SoundBanks().GetSelection(),
                      (std::set<std::string>{"Mine"}));
            EXPECT_TRUE(fixture.browser->FilterLists().Types().GetSelection().empty());
            EXPECT_TRUE(fixture.browser->Hardware().filterTitle.empty());
            call("OpenGenresFilter");
            EXPECT_TRUE(fixture.browser->FilterLists().SoundBanks().GetSelection().empty());
            EXPECT_EQ(fixture.browser->Hardware().filterTitle, "Genres");
        });
}

// Checks two different rules: with a preset manager but no browser controller the operations throw
// a fixed message, while without a preset manager they return quietly.
TEST(OutputHWManagerBrowsing, WithoutABrowserControllerTheOperationsSayWhy)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            HwPlainBrowser browser("Browser", fixture.Hw());
            // Destroys the recording browser, so fixture.browser must not be touched in the rest
            // of this test.
            fixture.controller.mPresetManager->SetBrowserController(nullptr);
            const std::string missing = "The preset Browser Controller hasn't been created yet";
            // Run one at a time from a list, so that one operation that fails to throw does not
            // keep the others from being checked.
            for (const auto& run :
                 std::vector<std::function<void()>>{
                     [&] {
                         fixture.controller.GetHardwareControls().BrowseHardwarePresets({1, 0.0f});
                     },
                     [&] { fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(false); },
                     [&] { fixture.controller.GetHardwareControls().ValidateHardwareFilter(true); },
                     [&] {
                         fixture.controller.GetHardwareControls().BrowseHardwareFilter({1, 0.0f}, true);
                     },
                     [&] { fixture.controller.GetHardwareControls().ToggleLikeOfHighlightedPreset(true); },
                     [&] { fixture.Hw().StepBrowsedPreset(1, true); }})
            {
                // Caught by hand because the exact message matters, not just the type. ADD_FAILURE
                // is reached only when the operation returned normally.
                try
                {
                    run();
                    ADD_FAILURE() << "no error";
                }
                catch (const std::runtime_error& error)
                {
                    EXPECT_EQ(error.what(), missing);
                }
            }
            // Without a preset manager they do nothing.
            fixture.controller.mPresetManager.reset();
            // The same kinds of calls as above, now with nothing to work on. They must neither
            // throw nor announce anything.
            fixture.controller.GetHardwareControls().BrowseHardwarePresets({1, 0.0f});
            fixture.controller.GetHardwareControls().LoadHardwareBrowsedPreset(false);
            fixture.controller.GetHardwareControls().ValidateHardwareFilter(false);
            fixture.controller.GetHardwareControls().BrowseHardwareFilter({1, 0.0f}, true);
            EXPECT_TRUE(fixture.controller.announced.empty());
        });
}

// Separates the two ways to the MIDI output: FindOutputMidiManager only looks, while
// GetOutputMidiManager may create one and must refuse to once termination has begun.
TEST(OutputHWManagerBrowsing, NoOutputManagerIsMadeOnceTerminateBegan)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            ASSERT_EQ(fixture.controller.GetHardwareControls().FindOutputMidiManager(), nullptr);
            // The hardware manager's reactions read no controller then.
            EXPECT_FALSE(fixture.Hw().IsDorvel3());
            // Without a driven controller there is no like animation to show, so the answer is
            // false.
            EXPECT_FALSE(fixture.Hw().DisplayLiked(true, {}));
            fixture.Hw().GetParts().SendSoftConnect(false);
            // Still null after three reactions, which proves that they looked for the manager
            // without bringing one to life.
            EXPECT_EQ(fixture.controller.GetHardwareControls().FindOutputMidiManager(), nullptr);
            // After this flag is set a new output manager would outlive the shutdown that should
            // release it. The request throws, and the second lookup confirms that nothing was left
            // behind.
            fixture.controller.mTerminating.store(true);
            EXPECT_THROW(fixture.controller.GetHardwareControls().GetOutputMidiManager(), std::runtime_error);
            EXPECT_EQ(fixture.controller.GetHardwareControls().FindOutputMidiManager(), nullptr);
        });
}

// One long walk through the states of the ziderivid model. Each step starts from the state the
// previous one left, so the order of the presses is part of the test.
TEST(OutputHWManagerBrowsing, TheZiderividButtonsWalkTheBrowsingStates)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            // The first state sends no LED.
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingPresets);
            EXPECT_EQ(fixture.Leds(), (std::vector<int>{0, 0, 0, 0}));

            // Button 0 twice: into filter browsing once, then its own button
            // 0 (one filter level up) keeps it there.
            fixture.Press(0);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingFilters);
            EXPECT_TRUE(fixture.Hw().IsFilterBrowsing());
            // Entering filter browsing lights the four buttons. The zeros before it were just the
            // parameters' defaults, since the first state sends nothing.
            EXPECT_EQ(fixture.Leds(), (std::vector<int>{1, 1, 1, 1}));
            fixture.Press(0);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingFilters);
            // The encoder browses and validates filters here.
            fixture.Hw().HandleHardwareBrowse(1, 0.0f);
            EXPECT_EQ(fixture.Events("HW"), (Texts{"Browse Filter"}));
            // Leaving without validating validates; filter browsing ends
            // inside the change without a second one running.
            fixture.Press(1);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingPresets);
            EXPECT_FALSE(fixture.Hw().IsFilterBrowsing());
            // Exactly two events: leaving the filters validates the highlighted one once, although
            // the end of filter browsing is itself reported back during the state change.
            EXPECT_EQ(fixture.Events("HW"), (Texts{"Browse Filter", "Validate Filter"}));
            // Not liked, not a playlist: "Types", the like icon, previous, next.
            const std::array<ScreenButton, 4>& buttons = fixture.Hw().GetParts().GetScreenButtons();
            EXPECT_EQ(buttons[0].label, "Types");
            EXPECT_EQ(buttons[1].icon, 29);
            EXPECT_EQ(buttons[2].icon, 58);
            EXPECT_EQ(buttons[3].icon, 57);

            // Here the encoder steps presets and buttons 2 and 3 too.
            fixture.Hw().HandleHardwareBrowse(1, 0.0f);
            EXPECT_EQ(fixture.Events("HW").back(), "Browse Preset");
            // The encoder has already moved from "a" to "b", so the "next" button brings "c". It
            // also starts the delayed load.
            fixture.Press(3);
            EXPECT_EQ(fixture.Hw().GetDisplayedPreset().id.name, "c");
            EXPECT_TRUE(fixture.Hw().IsTimerRunning(OutputHWManager::kLoadBrowsedTimer));

            // Parts: editing both, one part, removal, and back.
            fixture.Hw().GetParts().DisplayPartsEditing(0, /*editing=*/false);
            EXPECT_EQ(fixture.State(), DRW3Browser::kEditingParts);
            EXPECT_EQ(buttons[1].label, "P1");
            EXPECT_EQ(buttons[3].icon, 10);
            fixture.Press(1);
            EXPECT_EQ(fixture.State(), DRW3Browser::kEditingPart1);
            // The style number changes with the edit mode, so the label alone would not tell that
            // octave editing is the active one.
            EXPECT_EQ(buttons[2].label, "Oct");
            EXPECT_EQ(buttons[2].style, 2);
            // Octave mode: the encoder edits part 1's octave.
            fixture.Hw().HandleHardwareBrowse(1, 0.0f);
            EXPECT_FLOAT_EQ(fixture.Internal("Slot1_TransposeOctave"), 1.0f / 3.0f);
            // Button 3 switches the encoder from the octave to the MIDI channel of the same part.
            // Two steps in its list of four items give 2/3.
            fixture.Press(3);
            fixture.Hw().HandleHardwareBrowse(2, 0.0f);
            EXPECT_FLOAT_EQ(fixture.Internal("Slot1_MidiChannel"), 2.0f / 3.0f);
            fixture.Press(0);
            EXPECT_EQ(fixture.State(), DRW3Browser::kEditingParts);
            fixture.Press(3);
            // From the parts page, button 3 leads to the removal question. Just the two buttons
            // with an answer stay lit.
            EXPECT_EQ(fixture.State(), DRW3Browser::kRemovePart2);
            EXPECT_EQ(fixture.Leds(), (std::vector<int>{1, 1, 0, 0}));
            // Every encoder event is swallowed there.
            const size_t events = fixture.Events("HW").size();
            fixture.Hw().HandleHardwareBrowse(1, 0.0f);
            fixture.Hw().HandleHardwareBrowseClick(false);
            EXPECT_EQ(fixture.Events("HW").size(), events);
            fixture.Press(0);
            EXPECT_EQ(fixture.State(), DRW3Browser::kEditingParts);
            fixture.Press(0);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingPresets);
        });
}

// Covers the wrapping of the four part fields, the guard against entering the same state twice,
// and which state changes show the browsed preset again.
TEST(OutputHWManagerBrowsing, PartFieldsWrapAndSameStateSwitchesDoNothing)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            hw.GetParts().DisplayPartsEditing(0, /*editing=*/false);
            // The pages are numbered 0 to 3 and each turn starts where the last one ended. From 0,
            // -1 gives 3; +1 gives 0; +6 gives 6 modulo 4 = 2; -7 gives -5, which wraps to 3.
            for (const auto& [steps, field] :
                 std::vector<std::pair<int, int>>{{-1, 3}, {1, 0}, {6, 2}, {-7, 3}})
            {
                hw.HandleHardwareBrowse(steps, 0.0f);
                EXPECT_EQ(hw.GetParts().GetPartEditPage(), field) << steps;
            }
            // A push starts editing the field; a turn then moves its note.
            hw.HandleHardwareBrowseClick(true);
            hw.HandleHardwareBrowseClick(false);
            EXPECT_TRUE(hw.GetParts().IsPartsEditing());
            hw.HandleHardwareBrowse(1, 0.0f);
            // Page 3 is the high note of part 2. Its list has two items, so a single step reaches
            // 1.0.
            EXPECT_FLOAT_EQ(fixture.Internal("Slot2_HighNote"), 1.0f);
            EXPECT_EQ(hw.GetParts().GetPartEditPage(), 3);

            // The same state again: no hook, no refresh, no LED.
            fixture.controller.SetParamValueFromSource(
                ParamSource::kController,
                *fixture.controller.GetParameters().GetInternalParamId(
                    static_cast<int32_t>(std::find(InternalParamIds::GetInternalNames().begin(),
                                                   InternalParamIds::GetInternalNames().end(),
                                                   "HardwareDisplayLEDControl3") -
                                         InternalParamIds::GetInternalNames().begin()),
                    0),
                ParamValue(0.75f));
            // The third LED was just set to 0.75 by hand, a value that entering the state would
            // overwrite. Reading 3 afterwards shows that the switch to the same state ended early.
            hw.GetDrw3Browser().SwitchTo(DRW3Browser::kEditingParts);
            EXPECT_EQ(fixture.Leds()[2], 3);

            // Back from adding a part, the browsed preset is not shown again;
            // from part editing it is.
            hw.StepBrowsedPreset(1, false);
            hw.GetDrw3Browser().SwitchTo(DRW3Browser::kAddingOrReplacingPart);
            EXPECT_EQ(hw.GetDisplayedPreset().id.name, "b");
            // Moves the browser's own cursor on to "c" without telling the hardware manager.
            // Browser and display now differ, which makes a redisplay visible.
            fixture.browser->BrowsePreset({1, 0.0f});
            fixture.Press(1);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingPresets);
            // The display still says "b", so leaving the adding state did not show the preset
            // again.
            EXPECT_EQ(hw.GetDisplayedPreset().id.name, "b");
            hw.GetParts().DisplayPartsEditing(0, /*editing=*/false);
            fixture.Press(0);
            // Leaving part editing does show it again, and so the display catches up with the
            // cursor at "c".
            EXPECT_EQ(hw.GetDisplayedPreset().id.name, "c");
        });
}

// A control change carries its source, and the reaction depends on it. Without that check, the
// plug-in's own writes of a control would set off the action a second time.
TEST(OutputHWManagerBrowsing, TheReservedControlsReachTheirReactionsFromTheirSourcesOnly)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            const uint32_t browse = fixture.Id("Browse Preset");
            // False means that the id is no hardware control and the caller has to treat it as an
            // ordinary parameter.
            EXPECT_FALSE(controller.GetHardwareControls().HandleHardwareControl(kHwCutoffId, ParamValue(0.7f),
                                                                                ParamSource::kHost));

            // The editor's own writes do not browse; the host's and the
            // learned controllers' do.
            EXPECT_TRUE(controller.GetHardwareControls().HandleHardwareControl(
                browse, ParamValue(66.0f / 127.0f), ParamSource::kController));
            EXPECT_TRUE(fixture.Events("HW").empty());
            controller.GetHardwareControls().HandleHardwareControl(browse, ParamValue(66.0f / 127.0f),
                                                                   ParamSource::kMidiLearned);
            EXPECT_EQ(fixture.Events("HW"), (Texts{"Browse Preset"}));
            // Not while a browser pop-up shows.
            bool popupShowing = true;
            // The callback reads the local variable by reference, so the pop-up can be closed
            // further down without setting a new callback.
            fixture.browser->Toolbar().SetPopupShowing([&popupShowing] { return popupShowing; });
            controller.GetHardwareControls().HandleHardwareControl(browse, ParamValue(66.0f / 127.0f),
                                                                   ParamSource::kMidiLearned);
            EXPECT_EQ(fixture.Events("HW"), (Texts{"Browse Preset"}));
            popupShowing = false;

            // A display button from the controller presses the screen button.
            const uint32_t button = fixture.Id("HardwareDisplayControl1");
            // The same press is sent twice with different sources. The editor's write leaves the
            // state alone, and the learned controller's press changes it.
            controller.GetHardwareControls().HandleHardwareControl(button, ParamValue(1.0f),
                                                                   ParamSource::kController);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingPresets);
            controller.GetHardwareControls().HandleHardwareControl(button, ParamValue(1.0f),
                                                                   ParamSource::kMidiLearned);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingFilters);

            // Undo happens once, on the release.
            int undone = 0;
            UndoSystem& undo = controller.GetUndo().GetUndoSystem();
            undo.BeginTransaction("Edit", true);
            // The second lambda is the undo action, and the counter it raises tells how often the
            // undo ran.
            undo.AddLambdaChange([] { return true; }, [&] { return ++undone > 0; }, "Edit");
            undo.EndTransaction(false);
            const uint32_t undoButton = fixture.Id("HardwareUndoControl");
            // A press alone does nothing. Acting on the release gives one undo per push of the
            // button, whatever is sent while it is down.
            controller.GetHardwareControls().HandleHardwareControl(undoButton, ParamValue(1.0f),
                                                                   ParamSource::kMidiLearned);
            EXPECT_EQ(undone, 0);
            controller.GetHardwareControls().HandleHardwareControl(undoButton, ParamValue(0.0f),
                                                                   ParamSource::kMidiLearned);
            EXPECT_EQ(undone, 1);
            controller.GetHardwareControls().HandleHardwareControl(undoButton, ParamValue(0.0f),
                                                                   ParamSource::kHost);
            EXPECT_EQ(undone, 1);

            // Without the browser controller the failure is logged, not thrown.
            controller.mPresetManager->SetBrowserController(nullptr);
            // Created before the call, since it collects lines from its construction on. It
            // listens for errors on the "controllers" channel only.
            Brenvik::testing::LogCapture log({"controllers"}, kLogError);
            // The direct calls throw in this situation. HandleHardwareControl catches the error,
            // logs it with the control's name and still reports the control as handled.
            EXPECT_TRUE(controller.GetHardwareControls().HandleHardwareControl(browse, ParamValue(1.0f),
                                                                               ParamSource::kMidiLearned));
            const std::vector<std::string>& lines = log.Lines();
            EXPECT_TRUE(
                std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            {
                                return line.find("Hardware control Browse Preset failed: The preset Browser "
                                                 "Controller hasn't been created yet") != std::string::npos;
                            }));
        });
}

// A table of single presses, each with its source and value, against the browser calls and usage
// events it should cause. An empty pair means that the press is ignored.
TEST(OutputHWManagerBrowsing, TheBrowsingButtonsReachTheBrowserFromTheirSourcesOnly)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            struct Case
            {
                const char* control;
                // Past the first tab, for the other two.
                uint32_t offset;
                // The normalised parameter value. The table shows that half counts as pressed: 0.4
                // does nothing where 0.5 clears the filters.
                float value;
                ParamSource source;
                // What the recording browser and its host should note, in order. The usage events
                // are listed apart because some presses cause just one of the two.
                Texts calls;
                Texts events;
            };
            const ParamSource host = ParamSource::kHost;
            const ParamSource editor = ParamSource::kController;
            const ParamSource learned = ParamSource::kMidiLearned;
            // The rows show three groups. Previous and Next obey the host, learned controllers and
            // macro edits; Clear Filters, the tabs and Save ignore the host and obey a learned
            // controller; and in the rows that use it, the editor's own write does nothing. Offset
            // 2 in a tab row is the third tab.
            const std::vector<Case> cases{
                {"Previous Preset", 0, 1.0f, editor, {}, {}},
                {"Previous Preset", 0, 1.0f, ParamSource::kSilent, {}, {}},
                {"Previous Preset", 0, 1.0f, host, {"Previous"}, {"Previous"}},
                {"Previous Preset", 0, 0.0f, host, {}, {}},
                {"Next Preset", 0, 1.0f, learned, {"Next"}, {"Next"}},
                {"Next Preset", 0, 1.0f, SourceOfCode(12), {}, {}},
                {"Next Preset", 0, 1.0f, ParamSource::kMacroEdit, {"Next"}, {"Next"}},
                {"Clear Filters", 0, 1.0f, host, {}, {}},
                {"Clear Filters", 0, 0.4f, learned, {}, {}},
                {"Clear Filters", 0, 0.5f, learned, {"Clear"}, {"Clear Filter"}},
                {"ControllerTabSelect1", 1, 1.0f, host, {}, {}},
                {"ControllerTabSelect1", 2, 1.0f, learned, {}, {"Pressed"}},
                {"ControllerTabSelect1", 0, 0.0f, learned, {}, {}},
                {"Active Filter Preset", 0, 1.0f, editor, {}, {}},
                {"Active Filter Preset", 0, 0.4f, host, {}, {}},
                {"Active Filter Preset", 0, 1.0f, host, {}, {"Active Filter Preset"}},
                {"Active Filter Category", 0, 1.0f, learned, {"Category"}, {"Active Filter Category"}},
                {"HardwareSaveControl", 0, 1.0f, host, {}, {}},
                {"HardwareSaveControl", 0, 0.0f, learned, {}, {}},
                // The preset has no changes to keep.
                {"HardwareSaveControl", 0, 1.0f, learned, {}, {}},
                {"SendValuesToMIDIController", 0, 1.0f, learned, {}, {}},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.offset) + " " +
                             std::to_string(c.value) + " from " + std::to_string(ToCode(c.source)));
                // The calls can be cleared between the rows, the usage events can't. Their number
                // is taken instead, and just the events added after it are compared.
                fixture.browser->calls.clear();
                const size_t seen = fixture.Events("HW").size();
                // True is expected for each row, also for the ignored ones: being recognised and
                // being acted upon are separate answers.
                EXPECT_TRUE(fixture.controller.GetHardwareControls().HandleHardwareControl(
                    fixture.Id(c.control) + c.offset, ParamValue(c.value), c.source));
                EXPECT_EQ(fixture.browser->calls, c.calls);
                // Kept in a local because the comparison needs the begin and end of one and the
                // same vector, while Events builds a new one on each call.
                const Texts events = fixture.Events("HW");
                EXPECT_EQ(Texts(events.begin() + static_cast<std::ptrdiff_t>(seen), events.end()), c.events);
            }

            // A save press counts once the preset has changes a save keeps
            // over it: never over a factory preset.
            PresetManager& presets = *fixture.controller.mPresetManager;
            const uint32_t save = fixture.Id("HardwareSaveControl");
            // The table's Save rows ran on an unchanged preset and did nothing. From here on the
            // preset has changes, so the factory flag alone decides.
            presets.SetCurrentPresetModified(true);
            for (const bool factory : {true, false})
            {
                fixture.browser->calls.clear();
                // Changes the current preset in place. With the flag set nothing is saved; without
                // it the same press reaches the toolbar's save as "Save", not "Save as".
                presets.GetCurrentPreset().id.isFactory = factory;
                fixture.controller.GetHardwareControls().HandleHardwareControl(save, ParamValue(1.0f),
                                                                               learned);
                EXPECT_EQ(fixture.browser->calls, factory ? Texts{} : Texts{"Save"}) << factory;
            }

            // Browse Back steps the browser back, which enters its tree.
            const uint32_t back = fixture.Id("Browse Back");
            fixture.controller.GetHardwareControls().HandleHardwareControl(back, ParamValue(1.0f), editor);
            // Three tries with the tree not entered at first: the editor's full press and the
            // host's 0.4 leave it so, and the host's full press enters it.
            EXPECT_EQ(fixture.browser->Hardware().Tree().Current(), nullptr);
            fixture.controller.GetHardwareControls().HandleHardwareControl(back, ParamValue(0.4f), host);
            EXPECT_EQ(fixture.browser->Hardware().Tree().Current(), nullptr);
            fixture.controller.GetHardwareControls().HandleHardwareControl(back, ParamValue(1.0f), host);
            EXPECT_NE(fixture.browser->Hardware().Tree().Current(), nullptr);
        });
}

// This knob sends positions, but it is used as a step control: above the centre means one step
// forward, below it one step back. Afterwards the parameter is put back to the centre, so that the
// next turn is again a change.
TEST(OutputHWManagerBrowsing, TheTimeoutKnobStepsTheSelectionAndSnapsBackToRest)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            // The centre of a 7-bit controller, 64 of 127, about 0.504. It is not exactly one
            // half.
            constexpr float kRest = 64.0f / 127.0f;
            const uint32_t knob = fixture.Id("Select Preset Timeout");
            struct Case
            {
                float value;
                ParamSource source;
                const char* browsed;
                // The knob's value after the reaction. Where it is not kRest, the reaction left
                // the value as it was written.
                float after;
            };
            // The rows continue one another. 1.0 steps from "a" to "b", and 0.2, about 25 of 127,
            // steps back; the distance from the centre does not matter. The editor's write, the
            // centre itself and 0 move nothing. 64.6 counts as 65 and so is a step, from "b" to
            // "c".
            const std::vector<Case> cases{
                {1.0f, ParamSource::kHost, "b", kRest},
                {0.2f, ParamSource::kMidiLearned, "a", kRest},
                {1.0f, ParamSource::kController, "a", 1.0f},
                {kRest, ParamSource::kHost, "a", kRest},
                {0.0f, ParamSource::kHost, "a", 0.0f},
                {65.0f / 127.0f, ParamSource::kHost, "b", kRest},
                {64.6f / 127.0f, ParamSource::kHost, "c", kRest},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::to_string(c.value) + " from " + std::to_string(ToCode(c.source)));
                // The change as the parameter model stores and reports it.
                fixture.controller.SetParamValueFromSource(c.source, knob, ParamValue(c.value));
                fixture.controller.GetHardwareControls().HandleHardwareControl(knob, ParamValue(c.value),
                                                                               c.source);
                EXPECT_EQ(fixture.browser->GetBrowsedPresetId().name, c.browsed);
                EXPECT_NEAR(fixture.controller.GetParameters().GetParamFloatValue(knob), c.after, 1.0e-5f);
            }
            // The knob moves the selection but requests no load.
            EXPECT_TRUE(fixture.browser->loads.empty());
        });
}

// The stand-alone shell sends its tempo as a raw record. The values are clamped to the parameter's
// range, and a record that can't be read is dropped as a whole.
TEST(OutputHWManagerBrowsing, TheShellsTempoIsClampedIntoRangeAndShortRecordsAreRefused)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            // The layout the notification expects: the tempo as a float, followed by a byte for
            // external sync.
            struct Record
            {
                float tempo;
                uint8_t sync;
            };
            struct Case
            {
                float tempo;
                uint8_t sync;
                float value;
                float synced;
            };
            BaseController& controller = fixture.controller;
            // The range is 20 to 300. 350 is clamped to 300, which is 1.0; 160 gives 140 / 280 =
            // 0.5; 5 is clamped to 20, which is 0. A sync byte of 2 counts as on, as any value but
            // 0 would.
            for (const Case& c :
                 {Case{350.0f, 1, 1.0f, 1.0f}, Case{160.0f, 0, 0.5f, 0.0f}, Case{5.0f, 2, 0.0f, 1.0f}})
            {
                const Record record{c.tempo, c.sync};
                controller.GetShellLink().OnStandaloneHostNotification(3, &record, sizeof(record));
                EXPECT_FLOAT_EQ(fixture.Internal("StandaloneTempo"), c.value) << c.tempo;
                EXPECT_FLOAT_EQ(fixture.Internal("StandaloneTempoExternalSync"), c.synced) << c.tempo;
            }
            // No record, a short one, no number: nothing changes.
            const Record nan{std::nanf(""), 0};
            controller.GetShellLink().OnStandaloneHostNotification(3, nullptr, 0);
            // Three bytes do not even hold the float, so the size has to be checked before the
            // record is read.
            controller.GetShellLink().OnStandaloneHostNotification(3, &nan, 3);
            controller.GetShellLink().OnStandaloneHostNotification(3, &nan, sizeof(nan));
            // Both values are still those of the last good record, tempo 0 and sync 1. The record
            // with no number for a tempo had its sync byte at 0, so its sync part was not applied
            // either.
            EXPECT_FLOAT_EQ(fixture.Internal("StandaloneTempo"), 0.0f);
            EXPECT_FLOAT_EQ(fixture.Internal("StandaloneTempoExternalSync"), 1.0f);
        });
}

// Checks buttons that have a lasting state, in both directions: what reaches the browser, and
// which value the parameter is left with.
TEST(OutputHWManagerBrowsing, TheMultiFilterSnapshotAndShiftButtonsReachTheBrowserHooks)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            HwRecordingBrowser& browser = *fixture.browser;
            const ParamSource host = ParamSource::kHost;
            const ParamSource editor = ParamSource::kController;
            // Stores the value, runs the reaction and returns what the parameter holds then. A
            // result that differs from the value passed in means that the reaction wrote the
            // parameter back.
            const auto press = [&](const char* control, float value, ParamSource source)
            {
                const uint32_t id = fixture.Id(control);
                controller.SetParamValueFromSource(source, id, ParamValue(value));
                controller.GetHardwareControls().HandleHardwareControl(id, ParamValue(value), source);
                return controller.GetParameters().GetParamFloatValue(id);
            };

            // A multi-filter press nobody takes goes back up; a taken one stays.
            EXPECT_FLOAT_EQ(press("Select Multi Filter", 1.0f, host), 0.0f);
            browser.multiFilterTaken = true;
            EXPECT_FLOAT_EQ(press("Select Multi Filter", 1.0f, host), 1.0f);
            EXPECT_FLOAT_EQ(press("Select Multi Filter", 0.0f, host), 0.0f);
            press("Select Multi Filter", 1.0f, editor);
            // Three calls for four presses: the editor's write at the end did not reach the host.
            EXPECT_EQ(browser.calls, (Texts{"Multi on", "Multi on", "Multi off"}));

            // Odd values of the snapshot control apply snapshot n / 2 + 1 of
            // the filter display's item and release Shift; even ones do nothing.
            browser.calls.clear();
            // 1.0 selects the third item of the filter display, which is the 2 in the expected
            // snapshot texts.
            controller.SetParamValueFromSource(editor, fixture.Id("Hardware DorvelMk2 Filter Display"),
                                               ParamValue(1.0f));
            struct Case
            {
                float value;
                Texts calls;
            };
            // The value is scaled by 127 and cut to a whole number. 0.01 gives 1, which is odd: 1
            // / 2 + 1 = snapshot 1. 0.02 gives 2.54, cut to 2, which is even. 1.0 gives 127, and
            // 127 / 2 + 1 = 64.
            for (const Case& c : {Case{0.01f, {"Snapshot 2 1"}}, Case{0.02f, {}},
                                  Case{1.0f, {"Snapshot 2 64"}}, Case{0.0f, {}}})
            {
                SCOPED_TRACE(c.value);
                browser.calls.clear();
                // Set anew for each case, since an applied snapshot clears it. The last check ties
                // the two together: Shift is still held exactly when no snapshot was applied.
                browser.Hardware().shiftHeld = true;
                press("Select DorvelMk2 Filter", c.value, host);
                EXPECT_EQ(browser.calls, c.calls);
                EXPECT_EQ(browser.Hardware().shiftHeld, c.calls.empty());
            }
            EXPECT_EQ(fixture.EventContents("Snapshot"), (Texts{"1", "64"}));

            // Shift, Previous, Next and the tabs are held while pressed.
            Brenvik::testing::LogCapture log({"midi"}, kLogNotice);
            press("HW Controller Shift", 1.0f, host);
            EXPECT_TRUE(browser.Hardware().shiftHeld);
            // The editor's release is ignored, so Shift stays held until the host's release
            // arrives. The log has two lines for three changes for the same reason.
            press("HW Controller Shift", 0.0f, editor);
            EXPECT_TRUE(browser.Hardware().shiftHeld);
            press("HW Controller Shift", 0.0f, host);
            EXPECT_FALSE(browser.Hardware().shiftHeld);
            EXPECT_EQ(log.Matching("[MidiController] SHIFT ").size(), 2u);
            press("Previous Preset", 1.0f, host);
            press("Next Preset", 1.0f, ParamSource::kMidiLearned);
            // Both buttons may be held together, and releasing one must leave the other alone.
            // Each therefore has its own flag.
            EXPECT_TRUE(browser.Hardware().previousHeld && browser.Hardware().nextHeld);
            press("Previous Preset", 0.0f, host);
            EXPECT_FALSE(browser.Hardware().previousHeld);
            // One past the first tab is the second, so the middle flag is set. The usage event
            // names it "Part 1".
            controller.GetHardwareControls().HandleHardwareControl(
                fixture.Id("ControllerTabSelect1") + 1, ParamValue(1.0f), ParamSource::kMidiLearned);
            EXPECT_EQ(browser.Hardware().tabPressed, (std::array<bool, 3>{false, true, false}));
            EXPECT_EQ(fixture.EventContents("Pressed"), (Texts{"Part 1"}));
            controller.GetHardwareControls().HandleHardwareControl(
                fixture.Id("ControllerTabSelect1") + 1, ParamValue(0.0f), ParamSource::kMidiLearned);
            EXPECT_EQ(browser.Hardware().tabPressed, (std::array<bool, 3>{}));

            // The active-filter buttons keep their state.
            press("Active Filter Preset", 1.0f, host);
            press("Active Filter Category", 1.0f, host);
            EXPECT_TRUE(controller.GetHardwareControls().IsActiveFilterPresetOn() &&
                        controller.GetHardwareControls().IsActiveFilterCategoryOn());
            // Switching one button off must not touch the other, so the category is checked again
            // afterwards.
            press("Active Filter Preset", 0.0f, host);
            EXPECT_FALSE(controller.GetHardwareControls().IsActiveFilterPresetOn());
            EXPECT_TRUE(controller.GetHardwareControls().IsActiveFilterCategoryOn());
        });
}

// A controller's capabilities come from flags in the map file. The test loads such a controller,
// passes the flags to the browser and then checks how they change the meaning of the knobs and of
// the Previous button.
TEST(OutputHWManagerBrowsing, ACapableControllerSwapsItsKnobsWithShiftAndLeavesTheListWithIt)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            HwRecordingBrowser& browser = *fixture.browser;
            OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
            // Replaces the fixture's map. Five flags are set here, and the two capability bytes
            // expected below have five bits set between them.
            fixture.folder.Write("fixed.xml", R"(<rootnode><defaultcontroller name="Fixed"/>
  <controller name="Fixed" midiname="Keys"><flags can_select_filtering_mode="1" fix_browsing_params="1"
    lock_in_category="1" include_all_type_subtype="1" singleinstance_link="1"/></controller></rootnode>)");
            output.LoadMIDIControllersFromFile(fixture.folder / "fixed.xml",
                                               [](const std::string&) -> int64_t { return -1; });
            std::string input;
            std::string name;
            ASSERT_EQ(output.SetCurrentController(output.FindController("Fixed"), fixture.ports->portNames,
                                                  input, name),
                      1);
            EXPECT_EQ(controller.GetHardwareControls().GetControllerCapabilities(),
                      (std::array<uint8_t, 2>{0x8E, 0x02}));

            // The browser hears the switches in the order of their bits.
            browser.Hardware().shiftHeld = true;
            controller.GetHardwareControls().PassControllerCapabilitiesToBrowser();
            EXPECT_EQ(browser.Hardware().browsingOptions,
                      (std::array<bool, 7>{true, true, false, false, false, false, true}));
            EXPECT_EQ(browser.Hardware().filterPanelOptions, (std::array<bool, 2>{true, false}));
            // The parameter started at 1, so 0 shows that passing the capabilities on wrote it.
            EXPECT_FLOAT_EQ(
                controller.GetParameters().GetParamFloatValue(fixture.Id("Hardware DorvelMk2 Filter Mode")),
                0.0f);

            // With Shift the preset knob browses the filters, without it the
            // filter knob browses the presets.
            const uint32_t presetKnob = fixture.Id("Browse Preset");
            const uint32_t filterKnob = fixture.Id("Browse Filter");
            // Each knob is turned in the Shift state in which it changes roles, so the order of
            // the two events shows the swap: first the preset knob browses filters, then the
            // filter knob browses presets.
            controller.GetHardwareControls().HandleHardwareControl(presetKnob, ParamValue(66.0f / 127.0f),
                                                                   ParamSource::kHost);
            browser.Hardware().shiftHeld = false;
            controller.GetHardwareControls().HandleHardwareControl(filterKnob, ParamValue(66.0f / 127.0f),
                                                                   ParamSource::kHost);
            EXPECT_EQ(fixture.Events("HW"), (Texts{"Browse Filter", "Browse Preset"}));

            // Previous with Shift leaves the list and lets its button go.
            const uint32_t previous = fixture.Id("Previous Preset");
            browser.Hardware().shiftHeld = true;
            // Stored first, so that the 0 read at the end can only come from the reaction letting
            // the button go. If it stayed at 1, the button would still look pressed.
            controller.SetParamValueFromSource(ParamSource::kHost, previous, ParamValue(1.0f));
            controller.GetHardwareControls().HandleHardwareControl(previous, ParamValue(1.0f),
                                                                   ParamSource::kHost);
            // "in tree" records that SelectPrevious was called with stepPresets false: the button
            // moved in the filter tree and not to another preset.
            EXPECT_EQ(browser.calls, (Texts{"Previous in tree"}));
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(previous), 0.0f);
        });
}

// What the stand-alone shell hears: number and data, texts without their
// terminating zero.
class ListeningShell : public JuceBrenvikLib::StandaloneHostSink
{
public:
    // Turns each notification into one text, the number and then its data after a colon, so that a
    // test can compare whole sequences. The content is copied at once, so nothing of the sender's
    // data has to outlive the call.
    void OnNotification(int32_t number, const void* data, size_t size) override
    {
        std::string text;
        // Number 16 sends no bytes but a descriptor with a pointer to int32 values and their
        // count. The values are joined with commas, so 3 and 4 become "16:3,4".
        if (number == 16 && data != nullptr)
        {
            const auto* list = static_cast<const JuceBrenvikLib::StandaloneHostNotifier::ListData*>(data);
            const auto* values = static_cast<const int32_t*>(list->first);
            for (uint64_t k = 0; k < list->count; ++k)
                text += (k == 0 ? "" : ",") + std::to_string(values[k]);
        }
        else if ((number == 17 || number == 18) && size == sizeof(int32_t))
        {
            int32_t rate = 0;
            std::memcpy(&rate, data, sizeof(rate));
            text = std::to_string(rate);
        }
        else if (data != nullptr)
        {
            const auto* bytes = static_cast<const char*>(data);
            // The data of numbers 4 and 8 are flag bytes, in which a zero is a value, so they are
            // taken in full. Other data is text and is cut at its first zero, or at its size when
            // there is none.
            text = number == 4 || number == 8 ? std::string(bytes, size)
                                              : std::string(bytes, strnlen(bytes, size));
        }
        // Without data the text is the number alone, which keeps a missing payload apart from an
        // empty one.
        heard.push_back(std::to_string(number) + (data == nullptr ? "" : ":" + text));
    }
    // In order of arrival. It is not cleared on attaching, so it can cover more than one
    // attachment.
    Texts heard;
};

// What a shell is told when it attaches is worked out from the map's stand-alone settings, or from
// the driven controller's port when there are none.
TEST(OutputHWManagerBrowsing, TheShellHearsThePortChoicesWhenItAttaches)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
            struct Case
            {
                const char* standalone;
                Texts heard;
            };
            // The order is part of the check: excluded ports, the output flag, the ports to open
            // and then the two rates. The empty entry in "In A,,In B" is skipped. With all inputs
            // open, the named input isn't sent. The texts with flag bytes are given an explicit
            // length, as the literal would otherwise end at its first zero.
            const std::vector<Case> cases{
                // No lists: the controller's own port, once for both ways.
                {"", {"1:Keys", "17:44100", "18:384000"}},
                {R"(<standalone enablemidioutput="1" excludedmidiinputs="In A,,In B" excludedmidioutputs="Out X"
                      midiinputs="Keys 1" midioutputs="Out 1,Out 2"/>)",
                 {"5:In A", "5:In B", "6:Out X", std::string("4:\x01", 3), "1:Keys 1", "2:Out 1", "2:Out 2",
                  "17:44100", "18:384000"}},
                {R"(<standalone openallinputs="1" midiinputs="Keys 1"/>)",
                 {std::string("8:\x01\x00", 4), "17:44100", "18:384000"}},
            };
            for (const Case& c : cases)
            {
                SCOPED_TRACE(c.standalone);
                fixture.folder.Write(
                    "shell.xml",
                    std::string(R"(<rootnode><defaultcontroller name="Dorvel Ziderivid mk3"/>)") +
                        c.standalone +
                        R"(<controller name="Dorvel Ziderivid mk3" midiname="Keys"/></rootnode>)");
                output.LoadMIDIControllersFromFile(fixture.folder / "shell.xml",
                                                   [](const std::string&) -> int64_t { return -1; });
                // A new shell for each case. It is detached before it goes out of scope, since the
                // notifier is given its address.
                ListeningShell shell;
                controller.GetShellLink().GetStandaloneHostNotifier().AttachListener(&shell);
                controller.GetShellLink().GetStandaloneHostNotifier().DetachListener();
                EXPECT_EQ(shell.heard, c.heard);
            }

            // Values sent while no shell listens wait for the next one.
            controller.GetShellLink().GetStandaloneHostNotifier().NotifyInts16({3, 4});
            ListeningShell shell;
            controller.GetShellLink().GetStandaloneHostNotifier().AttachListener(&shell);
            EXPECT_EQ(std::count(shell.heard.begin(), shell.heard.end(), "16:3,4"), 1);
            controller.GetShellLink().GetStandaloneHostNotifier().DetachListener();
            controller.GetShellLink().GetStandaloneHostNotifier().AttachListener(&shell);
            // The shell's list now covers two attachments and still has the values once: a waiting
            // notification is dropped after its delivery.
            EXPECT_EQ(std::count(shell.heard.begin(), shell.heard.end(), "16:3,4"), 1);

            // The shell filters its input by the plug-in's global channel.
            shell.heard.clear();
            const uint32_t channel = fixture.Id("GlobalInputMidiChannel");
            // The middle of the fourth of sixteen steps, well away from both edges, so that a
            // small rounding error can't pick a neighbour. The shell is told the number 3.
            const ParamValue third(3.5f / 16.0f);
            controller.SetParamValueFromSource(ParamSource::kHost, channel, third);
            controller.GetReactions().OnParamChanged(channel, third, ParamSource::kHost);
            // The payload is a single byte with the value 3. The list was cleared above, so this
            // is also the one notification the change causes.
            EXPECT_EQ(shell.heard, (Texts{"14:\x03"}));
            controller.GetShellLink().GetStandaloneHostNotifier().DetachListener();
        });
}

// The shell reports devices by name, and the plug-in has to find a controller for them in its map.
TEST(OutputHWManagerBrowsing, TheShellsInputDevicesChooseTheirController)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
            const uint32_t midiController = fixture.Id("MIDI Controller");
            // Passes the text with its terminating zero, hence the size plus one. The case without
            // a zero is sent by hand below.
            const auto notify = [&](int32_t number, const std::string& text) {
                controller.GetShellLink().OnStandaloneHostNotification(number, text.c_str(), text.size() + 1);
            };
            ASSERT_EQ(output.GetCurrentControllerName(), "Dorvel Ziderivid mk3");
            // A device no controller lists, an empty name and no data change nothing.
            notify(0, "Other");
            notify(0, "");
            controller.GetShellLink().OnStandaloneHostNotification(0, nullptr, 0);
            EXPECT_EQ(output.GetCurrentControllerName(), "Dorvel Ziderivid mk3");
            // The list parameter still has its start value, so none of the three notifications
            // touched it.
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(midiController), 0.0f);
            // The map's first controller with the device becomes current and
            // "MIDI Controller" names it among its items; a text without its
            // zero is read within its size.
            const char unterminated[] = {'K', 'e', 'y', 's'};
            // The size is exactly the four letters. Reading up to a terminating zero would run
            // past the array.
            controller.GetShellLink().OnStandaloneHostNotification(0, unterminated, sizeof(unterminated));
            // Both controllers of the map use this device. The first one in the file wins, even
            // over the one that was current.
            EXPECT_EQ(output.GetCurrentControllerName(), "Plain");
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(midiController), 0.5f);
            // The device going and the focus request without an editor are
            // taken quietly.
            notify(1, "Keys");
            controller.GetShellLink().OnStandaloneHostNotification(4, nullptr, 0);
            EXPECT_EQ(output.GetCurrentControllerName(), "Plain");
        });
}

// Writes of the part light are spaced by a timer. The first goes out at once and starts the
// period, and later ones are held back until the timer ends. The test fires the timer itself.
TEST(OutputHWManagerBrowsing, TheZiderividPartLightFollowsTheLoadedPresetAtMostEvery100Ms)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            HwBrowsingController& controller = fixture.controller;
            const uint32_t light = fixture.Id("HardwarePartLEDControl");
            // A stale light: the loaded single-part preset has it off.
            const auto stale = [&]
            { controller.SetParamValueFromSource(ParamSource::kHost, light, ParamValue(0.5f)); };
            // Ends a period that may still run from the setup, so that the next display writes the
            // light straight away.
            hw.timerCallback(OutputHWManager::kLedTimer);
            stale();
            hw.DisplayCurrentPreset(false);
            EXPECT_FLOAT_EQ(fixture.Internal("HardwarePartLEDControl"), 0.0f);
            EXPECT_TRUE(hw.IsTimerRunning(OutputHWManager::kLedTimer));

            // Within the 100 ms the light waits for the timer.
            stale();
            // The display is refreshed but the stale 0.5 stays: the write has been put off, not
            // lost, as the timer call after it shows.
            hw.DisplayCurrentPreset(false);
            EXPECT_FLOAT_EQ(fixture.Internal("HardwarePartLEDControl"), 0.5f);
            hw.timerCallback(OutputHWManager::kLedTimer);
            EXPECT_FLOAT_EQ(fixture.Internal("HardwarePartLEDControl"), 0.0f);

            // A browsed preset leaves it alone.
            hw.timerCallback(OutputHWManager::kLedTimer);
            stale();
            JuceBrenvikLib::PresetData other;
            other.id.name = "b";
            // Shown with default options, that is as browsed and not loaded. The light belongs to
            // the loaded preset, so neither the light nor its timer is touched.
            hw.DisplayPreset(other, {});
            EXPECT_TRUE(hw.IsBrowsedPresetNotLoaded());
            EXPECT_FLOAT_EQ(fixture.Internal("HardwarePartLEDControl"), 0.5f);
            EXPECT_FALSE(hw.IsTimerRunning(OutputHWManager::kLedTimer));
        });
}

// While a preset is chosen for one part, validating the preset that the part already has means
// "keep it" and must not load it again.
TEST(OutputHWManagerBrowsing, ValidatingThePresetAPartHoldsEndsThePartBrowsingAndOnlyTheListLikes)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            HwRecordingBrowser& browser = *fixture.browser;
            // The current preset holds "b" as its part 1.
            JuceBrenvikLib::PresetData current;
            // A preset of two-part mode with a single child, which is enough to describe part 1.
            // The child is meant to be the database's preset "b", so its name, pack and instrument
            // match that row.
            current.id.name = "Both";
            current.id.instrumentId = 60;
            current.id.mode = 1;
            JuceBrenvikLib::PresetDataId part;
            part.name = "b";
            part.pack = "Mine";
            part.instrumentId = 51;
            current.children = {part};
            controller.mPresetManager->SetCurrentPreset(current, "", 0);
            // Tells the browser through its host that the user is choosing for part 1, which is
            // what makes the comparison with the child matter.
            browser.multiPartMode = 1;

            struct Case
            {
                int32_t step;
                size_t loads;
            };
            // "b" is held: nothing loads; "c" is not: it loads.
            for (const Case& c : {Case{1, 0u}, Case{1, 1u}})
            {
                controller.GetHardwareControls().BrowseHardwarePresets({c.step, 0.0f});
                controller.GetHardwareControls().LoadHardwareBrowsedPreset(true);
                controller.GetHardwareControls().LoadHardwareBrowsedPreset(false);
                EXPECT_EQ(browser.loads.size(), c.loads) << browser.GetBrowsedPresetId().name;
            }

            // Outside the preset list a part's browsing likes nothing.
            ASSERT_EQ(browser.Hardware().Tree().Current(), nullptr);
            controller.GetHardwareControls().ToggleLikeOfHighlightedPreset(false);
            EXPECT_TRUE(fixture.Events("Preset").empty());
            // The same call on the same preset now works, so it was the part mode that held it
            // back.
            browser.multiPartMode = 0;
            controller.GetHardwareControls().ToggleLikeOfHighlightedPreset(false);
            EXPECT_EQ(fixture.Events("Preset"), (Texts{"Liked"}));
        });
}

// The last boolean decides how the number is read: as an item's position or as steps from the
// current item.
TEST(OutputHWManagerBrowsing, TheFilterBrowserGoesToAnIndexOrMovesBySteps)
{
    HwBrowsingFixture fixture;
    fixture.Run(
        [&]
        {
            HwRecordingBrowser& browser = *fixture.browser;
            OutputHWManager& hw = fixture.Hw();
            // Nothing is browsed yet: an index has no list to go to.
            hw.BrowseFilter(1, false, 0.0f);
            EXPECT_EQ(browser.Hardware().Tree().Current(), nullptr);
            // Three types to browse.
            ::Brenvik::testing::RunSqliteShell(
                fixture.folder / "db.db3",
                "INSERT INTO Types_V2 (key_id, name) VALUES (2, 'Keys'), (3, 'Pad');"
                "UPDATE Preset_Id SET type_v2 = key_id;");
            browser.UpdateSmartFilledControllers(true);
            browser.Hardware().BuildTree();
            browser.Hardware().StartBrowsing();
            // Taken after the tree was rebuilt and browsing started. The pointer refers into the
            // tree and is used for the rest of the test, so the tree must not be built again.
            const JuceBrenvikLib::PresetBrowserController::BrowsingNode* node =
                browser.Hardware().Tree().Current();
            ASSERT_NE(node, nullptr);
            const int32_t last = JuceBrenvikLib::PresetBrowsingTree::CountItems(*node) - 1;
            // With at least three items the positions 1 and 2 used below exist and differ from the
            // first.
            ASSERT_GE(last, 2) << node->name;
            hw.BrowseFilter(last, false, 0.0f);
            EXPECT_EQ(node->highlighted, last);
            // Coming from the last item, a relative step of 1 would not land on position 1. This
            // proves that the number is taken as a position.
            hw.BrowseFilter(1, false, 0.0f);
            EXPECT_EQ(node->highlighted, 1);
            // The relative form for comparison: one step from position 1 gives 2.
            hw.BrowseFilters(1, 0.0f, true);
            EXPECT_EQ(node->highlighted, 2);
        });
}

// Asking the user about a blocked port depends on the controller's link flag and on the host. The
// question is a queued task, so the number of tasks tells whether it was asked.
TEST(OutputHWManagerBrowsing, APortThatWillNotOpenIsToldOnceAnEditorExistsExceptInHostsThatOpenThemselves)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            // Two controllers on a port that does not open; only the one
            // linked to a single instance asks the user.
            fixture.ports->portCount = 0;
            fixture.folder.Write("linked.xml", R"(<rootnode><defaultcontroller name="Loose"/>
  <controller name="Loose" midiname="Keys"/>
  <controller name="Linked" midiname="Keys"><flags singleinstance_link="1"/></controller></rootnode>)");
            controller.GetHardwareControls().FindOutputMidiManager()->LoadMIDIControllersFromFile(
                fixture.folder / "linked.xml", [](const std::string&) -> int64_t { return -1; });
            controller.SetDetectedHost(HostApplicationKind::kReaper);
            // This controller lacks the link flag, so its failure stays quiet.
            controller.GetHardwareControls().GetPortLock().TryOpenMidiPort("Loose");
            EXPECT_EQ(controller.GetTasks().GetMidiTaskCount(), 0u);
            controller.SetDetectedHost(HostApplicationKind::kProTools);
            // The linked controller in the other host, which is left to open ports itself: again
            // no task.
            controller.GetHardwareControls().GetPortLock().TryOpenMidiPort("Linked");
            EXPECT_EQ(controller.GetTasks().GetMidiTaskCount(), 0u);
            controller.SetDetectedHost(HostApplicationKind::kReaper);
            // The flag and the host now both call for the question, and exactly one task is
            // queued. The controller becomes the current one although its port did not open.
            controller.GetHardwareControls().GetPortLock().TryOpenMidiPort("Linked");
            EXPECT_EQ(controller.GetTasks().GetMidiTaskCount(), 1u);
            EXPECT_EQ(controller.GetHardwareControls().FindOutputMidiManager()->GetCurrentControllerName(),
                      "Linked");
            // A port that opens asks nothing.
            fixture.ports->portCount = 1;
            controller.GetHardwareControls().GetPortLock().TryOpenMidiPort("Linked");
            // Still the one task from before: a successful opening adds none, and it does not
            // remove the old one either.
            EXPECT_EQ(controller.GetTasks().GetMidiTaskCount(), 1u);
            // Without a MIDI output nothing is tried and none is made.
            controller.GetHardwareControls().ReleaseOutputHWManager();
            controller.GetHardwareControls().SetOutputMidiManager(nullptr);
            controller.GetHardwareControls().GetPortLock().TryOpenMidiPort("Keys");
            EXPECT_EQ(controller.GetTasks().GetMidiTaskCount(), 1u);
            EXPECT_EQ(controller.GetHardwareControls().FindOutputMidiManager(), nullptr);
        });
}

// The lock switch ties three things together: the switch parameter, the browser's mode and the
// lock on the MIDI port. The test goes through changes that start from each of them.
TEST(OutputHWManagerBrowsing, TheControllerLockTakesTheKeyboardAndFollowsTheBrowserMode)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            HwBrowsingController& controller = fixture.controller;
            const uint32_t lock = fixture.Id("MIDI Controller Lock");
            const uint32_t list = fixture.Id("MIDI Controller");
            const auto mode = [&] { return fixture.browser->ViewState().GetBrowserMode(); };

            // The browser hears every mode; only 0, 1 and 2 move the switch.
            struct Case
            {
                int32_t mode;
                float lock;
            };
            // The rows depend on their order. Mode 2 turns the switch on, and 5 is stored as the
            // mode but leaves the switch at 1 from the row before. Modes 1 and 0 turn it off.
            for (const Case& c : {Case{2, 1.0f}, Case{5, 1.0f}, Case{1, 0.0f}, Case{2, 1.0f}, Case{0, 0.0f}})
            {
                controller.GetHardwareControls().GetPortLock().SetBrowserMode(c.mode);
                EXPECT_EQ(mode(), c.mode);
                EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(lock), c.lock) << c.mode;
            }

            // Switched on by the user: the list shows the current controller,
            // the port is locked and the switch stays on.
            const auto switchLock = [&](float value, ParamSource source)
            {
                controller.SetParamValueFromSource(source, lock, ParamValue(value));
                controller.GetHardwareControls().HandleHardwareControl(lock, ParamValue(value), source);
            };
            fixture.ports->calls.clear();
            switchLock(1.0f, ParamSource::kHost);
            EXPECT_EQ(controller.GetParameters().GetItemName(
                          list, controller.GetParameters().GetParamFloatValue(list)),
                      "Dorvel Ziderivid mk3");
            // The lock is searched for among other calls, because choosing the controller in the
            // list may use the port as well. The second time nothing is left to choose, so the
            // whole log can be compared.
            Texts calls = fixture.ports->Calls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), "lock 0"), calls.end());
            EXPECT_EQ(mode(), 2);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(lock), 1.0f);
            // Again with the list already right: the port is only locked.
            fixture.ports->calls.clear();
            switchLock(1.0f, ParamSource::kHost);
            EXPECT_EQ(fixture.ports->Calls(), (Texts{"lock 0"}));

            // A port another instance holds: the switch goes back off.
            fixture.ports->lockResult = false;
            switchLock(1.0f, ParamSource::kHost);
            EXPECT_EQ(mode(), 0);
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(lock), 0.0f);
            // The plug-in's own write of the switch asks nothing of the port.
            fixture.ports->calls.clear();
            switchLock(1.0f, ParamSource::kController);
            EXPECT_TRUE(fixture.ports->Calls().empty());

            // The keyboard's soft connect locks again only when the port is free.
            fixture.ports->lockResult = true;
            const uint32_t softConnect = fixture.Id("HardwareReceiveSoftConnect");
            // The state also serves as the expected number of locks: 0 is a port that is not free
            // and gives none, 1 is a free port and gives one.
            for (int state : {0, 1})
            {
                fixture.ports->lockState = state;
                fixture.ports->calls.clear();
                controller.GetHardwareControls().HandleHardwareControl(softConnect, ParamValue(0.0f),
                                                                       ParamSource::kMidiLearned);
                calls = fixture.ports->Calls();
                EXPECT_EQ(std::count(calls.begin(), calls.end(), "lock 0"), state) << state;
            }
            EXPECT_EQ(mode(), 2);

            // Switched off: the port is let go a moment later.
            fixture.ports->calls.clear();
            switchLock(0.0f, ParamSource::kHost);
        });
    // The release is put off by this delay, so it can be seen only once the delay has been
    // flushed. The log was cleared just before the switch went off, so an unlock found in it
    // belongs to that change.
    EXPECT_TRUE(::Brenvik::WrapperLib::fixture::FlushDelayed(KeyboardPortLock::kControllerReleaseDelayMs));
    const Texts calls = fixture.ports->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "unlock 0"), calls.end());
}

// Run once with the ziderivid model and once without a keyboard, because the mark in front of the
// current preset's name depends on it.
TEST(OutputHWManagerBrowsing, APlaylistShowsItsSongAndPresetAndTheMarkSuitsTheKeyboard)
{
    for (const bool ziderivid : {false, true})
    {
        SCOPED_TRACE(ziderivid);
        HwBrowsingFixture fixture(ziderivid ? Keyboard::kZiderivid : Keyboard::kNone);
        fixture.Run(
            [&]
            {
                auto* playlist = dynamic_cast<JuceBrenvikLib::PlaylistController*>(
                    fixture.browser->GetPlaylistController());
                ASSERT_NE(playlist, nullptr);
                std::string error;
                std::string name = "Live";
                ASSERT_TRUE(playlist->CreatePlaylist(name, error, false, {})) << error;
                // The playlist's elements count the songs as well: "Verse" is 0, its presets are 1
                // and 2, "Chorus" is 3 and its preset is 4. This is why element 1 is selected
                // below and why the last check reads element 4.
                for (const auto& [song, presets] :
                     std::vector<std::pair<std::string, Texts>>{{"Verse", {"a", "b"}}, {"Chorus", {"c"}}})
                {
                    ASSERT_TRUE(playlist->AddSong("Live", song, error, false)) << error;
                    for (const std::string& preset : presets)
                        playlist->AddPresetToSong(fixture.folder / (preset + ".preset"), "Live", song);
                }
                playlist->SetPlaylist("Live");
                ASSERT_TRUE(playlist->SetCurrentElement(1, true));
                const auto nameAt = [&](size_t element)
                { return playlist->GetElements().at(element).preset.name; };
                // The ziderivid model marks the current preset itself.
                EXPECT_EQ(playlist->GetSelectedPresetDisplayName(true),
                          (ziderivid ? "1 " : "1 *") + nameAt(1));
                // The rest compares text fields of the plain display, which the ziderivid model
                // does not use.
                if (ziderivid)
                    return;

                playlist->SetPlaylistViewOpen(true);
                OutputHWManager& hw = fixture.Hw();
                JuceBrenvikLib::PresetData loaded;
                loaded.id.name = "a";
                // Shown as loaded, so the display takes the playlist's current element: the song
                // in fields 1 and 3, and the numbered and marked preset in field 2.
                hw.DisplayPreset(loaded, {.loaded = true});
                EXPECT_EQ(hw.GetRememberedDisplay(),
                          OutputHWManager::BuildTextFieldsPayload(
                              {{1, "Verse"}, {2, "1 *" + nameAt(1)}, {3, "Verse"}}));
                // Browsed, not loaded: the selected element's song and preset.
                playlist->SelectNextSong(true);
                JuceBrenvikLib::PresetData browsed;
                browsed.id.name = "c";
                hw.DisplayPreset(browsed, {});
                // For a browsed preset the name stands alone, with neither number nor mark. Both
                // would suggest that it is already loaded.
                EXPECT_EQ(hw.GetRememberedDisplay(), OutputHWManager::BuildTextFieldsPayload(
                                                         {{1, "Chorus"}, {2, nameAt(4)}, {3, "Chorus"}}));
            });
    }
}

// Picking a playlist in the browser's menu tells the keyboard at once: its
// display shows the picked playlist's song and preset, not the last one's.
TEST(OutputHWManagerBrowsing, APickedPlaylistShowsOnTheKeyboardDisplay)
{
    // Needs the plain keyboard, as it is the one whose display writes reach the port.
    HwBrowsingFixture fixture(Keyboard::kPlainDisplay);
    fixture.Run(
        [&]
        {
            auto* playlist =
                dynamic_cast<JuceBrenvikLib::PlaylistController*>(fixture.browser->GetPlaylistController());
            ASSERT_NE(playlist, nullptr);
            std::string error;
            // The two playlists differ in song and preset, so a display that kept showing the old
            // one can't pass by chance.
            for (const auto& [list, song, preset] :
                 std::vector<std::tuple<std::string, std::string, std::string>>{{"Gig", "Intro", "c"},
                                                                                {"Live", "Verse", "a"}})
            {
                std::string name = list;
                ASSERT_TRUE(playlist->CreatePlaylist(name, error, false, {})) << error;
                ASSERT_TRUE(playlist->AddSong(list, song, error, false)) << error;
                playlist->AddPresetToSong(fixture.folder / (preset + ".preset"), list, song);
            }
            playlist->SetPlaylistViewOpen(true);
            // Puts the first playlist on the display before the change, so there is old content to
            // replace.
            playlist->SetPlaylist("Gig");
            ASSERT_TRUE(playlist->SetCurrentElement(1, true));
            playlist->UpdateHardwareDisplay();
            const size_t before = fixture.Sent().size();

            // What the playlists menu does with a click on "Live".
            playlist->SetPlaylist("Live");
            ASSERT_TRUE(playlist->SetCurrentElement(1, true));
            playlist->UpdateHardwareDisplay();
            const std::vector<std::vector<uint8_t>> sent = fixture.Sent();
            // Asserted before the last message is read, because back() on an empty list is not
            // allowed and an old message would hide that nothing was sent.
            ASSERT_GT(sent.size(), before) << "the keyboard was told nothing";
            const std::string preset = playlist->GetElements().at(1).preset.name;
            EXPECT_EQ(sent.back(), testing::DisplayTextMessage(OutputHWManager::BuildTextFieldsPayload(
                                       {{1, "Verse"}, {2, "1 *" + preset}, {3, "Verse"}})));
        });
}

// What the browser itself does while the keyboard browses reaches the
// keyboard's display through the port: starting the walk, a list-mode
// change under it, leaving it with the browsed preset, and the current
// preset the browser asks to show.
TEST(OutputHWManagerBrowsing, TheBrowsersOwnStepsReachTheKeyboardDisplay)
{
    HwBrowsingFixture fixture(Keyboard::kPlainDisplay);
    fixture.Run(
        [&]
        {
            JuceBrenvikLib::PresetBrowserController& browser = *fixture.browser;
            OutputHWManager& hw = fixture.Hw();
            // Checks two places: the texts are in the display the manager remembers, and the last
            // message at the port is exactly that display. A step that changed just the memory
            // would fail the second check.
            const auto expectShown = [&](const Texts& texts)
            {
                const std::string display = hw.GetRememberedDisplay();
                for (const std::string& text : texts)
                    EXPECT_NE(display.find(text), std::string::npos) << "'" << text << "' not in " << display;
                const std::vector<std::vector<uint8_t>> sent = fixture.Sent();
                ASSERT_FALSE(sent.empty());
                EXPECT_EQ(sent.back(), testing::DisplayTextMessage(display));
            };
            // Overwrites the display with a dash before each step. A text found afterwards must
            // come from that step and can't be left over from an earlier one.
            const auto forget = [&hw] { hw.SetHardwareDisplay("-", /*remember=*/true); };

            forget();
            browser.Hardware().StartBrowsing();
            const JuceBrenvikLib::PresetBrowserController::BrowsingInfo walk =
                browser.Hardware().GetBrowsingInfo();
            // An empty text is found in any string, so without this the search below would prove
            // nothing.
            ASSERT_FALSE(walk.secondText.empty());
            expectShown({walk.secondText, walk.firstText});

            // The favourites list needs an entry, or changing to it would leave the walk without a
            // preset.
            forget();
            ::Brenvik::testing::RunSqliteShell(fixture.folder / "db.db3",
                                               "UPDATE Preset_Id SET favorite = 1 WHERE key_id = 2;");
            browser.SetPresetListMode(JuceBrenvikLib::kListFavourites, /*clearFilters=*/false);
            expectShown({browser.Hardware().GetBrowsingInfo().secondText});

            forget();
            // Returns the preset on which the walk ended. It is compared with the display, which
            // has to change from filters back to that preset.
            const JuceBrenvikLib::PresetDataId browsed = browser.Hardware().StopBrowsing();
            ASSERT_FALSE(browsed.name.empty());
            expectShown({browsed.name});

            // The current preset, as the manager shows it itself.
            hw.DisplayCurrentPreset(false);
            // The manager's own output serves as the reference, so the check asks for the same
            // display without repeating its format here.
            const std::string current = hw.GetRememberedDisplay();
            for (const std::function<void()>& ask :
                 std::vector<std::function<void()>>{
                     [&] { browser.HardwareOutput().SendCurrentPresetToHardware(false); },
                     [&] { browser.HardwareOutput().SetHardwarePart(0); }})
            {
                forget();
                ask();
                EXPECT_EQ(hw.GetRememberedDisplay(), current);
            }
        });
}

// The browser's request for preset browsing takes the ziderivid model out
// of its filter screens.
TEST(OutputHWManagerBrowsing, TheBrowserTakesTheZiderividBackToItsPresets)
{
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            // Brings the model into its filter state through the manager. The assertion makes sure
            // the way back starts from there.
            fixture.Hw().SetFilterBrowsing(true);
            ASSERT_EQ(fixture.State(), DRW3Browser::kBrowsingFilters);
            fixture.browser->HardwareOutput().StartHardwarePresetBrowsing();
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingPresets);
            // The manager's flag has to follow the state. If it stayed set, the next start of
            // filter browsing would count as no change and do nothing.
            EXPECT_FALSE(fixture.Hw().IsFilterBrowsing());
        });
}

// In a playlist the ziderivid model's filter button leaves it on the
// playlist's songs: no filter screen.
TEST(OutputHWManagerBrowsing, AZiderividBrowsingAPlaylistStaysOnItsSongs)
{
    // In a playlist the songs take the place of the filters. The request must then change neither
    // the state, the port nor the editor's browser.
    HwBrowsingFixture fixture(Keyboard::kZiderivid);
    fixture.Run(
        [&]
        {
            auto* playlist =
                dynamic_cast<JuceBrenvikLib::PlaylistController*>(fixture.browser->GetPlaylistController());
            ASSERT_NE(playlist, nullptr);
            std::string error;
            std::string name = "Live";
            ASSERT_TRUE(playlist->CreatePlaylist(name, error, false, {})) << error;
            ASSERT_TRUE(playlist->AddSong("Live", "Verse", error, false)) << error;
            playlist->AddPresetToSong(fixture.folder / "a.preset", "Live", "Verse");
            playlist->SetPlaylist("Live");
            playlist->SetPlaylistViewOpen(true);
            // Nor does the editor's browser turn to its filters.
            ::Brenvik::testing::FakeBrowserView view;
            // The browser is given the address of a local view, so it must not use it after this
            // body ends.
            fixture.browser->setBrowserComponent(&view);
            // Lets messages that are still being paced go out first, so that none of them is taken
            // for an effect of the request below.
            fixture.Sent();
            fixture.Hw().SetFilterBrowsing(true);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingPresets);
            EXPECT_TRUE(fixture.Sent().empty());
            EXPECT_EQ(view.openStateUpdates, 0);
            // Ends the request formally. SetFilterBrowsing ignores a repeated state, so the next
            // start would otherwise have no effect.
            fixture.Hw().SetFilterBrowsing(false);

            // Out of the playlist the filters show.
            playlist->SetPlaylistViewOpen(false);
            fixture.Hw().SetFilterBrowsing(true);
            EXPECT_EQ(fixture.State(), DRW3Browser::kBrowsingFilters);
            EXPECT_EQ(view.openStateUpdates, 1);
            // The browser is closed while the local view is still alive.
            fixture.browser->SetBrowserOpen(false);
        });
}

// Filter browsing started on the ziderivid or the screens' model brings
// the editor's browser to its filters, once per start, unless a filter
// panel already shows; plain models leave the editor alone.
TEST(OutputHWManagerBrowsing, StartingFilterBrowsingBringsTheEditorsBrowserAlong)
{
    struct Case
    {
        const char* name;
        Keyboard keyboard;
        bool screens;
        // How often the editor's view should be updated by the first start. The same number is
        // expected to the end, as nothing after it may add another update.
        int caughtUp;
    };
    const Case cases[] = {
        {"ziderivid", Keyboard::kZiderivid, false, 1},
        {"screens", Keyboard::kNone, true, 1},
        {"plain display", Keyboard::kPlainDisplay, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HwBrowsingFixture fixture(c.keyboard);
        fixture.Run(
            [&]
            {
                // Built only for the screens case: constructing it is what gives the manager a
                // controller with screens. It lives to the end of the body, so the manager has it
                // for each of the starts.
                std::optional<HwPlainBrowser> screens;
                if (c.screens)
                    screens.emplace("Browser", fixture.Hw());
                ::Brenvik::testing::FakeBrowserView view;
                fixture.browser->setBrowserComponent(&view);
                fixture.Hw().SetFilterBrowsing(true);
                // The repeated start must not update the editor a second time, since the user may
                // have moved on in it since the first one.
                fixture.Hw().SetFilterBrowsing(true);
                EXPECT_EQ(view.openStateUpdates, c.caughtUp);
                fixture.Hw().SetFilterBrowsing(false);
                // Ending filter browsing leaves the editor where it is. It follows the start but
                // not the end.
                EXPECT_EQ(view.openStateUpdates, c.caughtUp);

                // The filters already show.
                view.filterPanelShowing = true;
                fixture.Hw().SetFilterBrowsing(true);
                EXPECT_EQ(view.openStateUpdates, c.caughtUp);
                fixture.browser->SetBrowserOpen(false);
            });
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
