/*
 * Exercises MIDI assignment through a test controller with a recording host: what the host is told
 * about controllers, how learning claims and publishes a pair, and how assignments survive in the
 * user file and in saved state. Work on the controller mostly runs on the message thread through a
 * blocking call, after which the test thread goes on. Tests that touch the user file first point
 * the configuration folder at a temporary one. The last tests cover NRPN values, both through the
 * learned assignments and in the decoder alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/MidiRPN.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/core/VST3/fixtures/ValueRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;
using fixture::EditRecorder;
using fixture::TestController;

// Each test gets a fresh controller with the standard instrument in slot 0 and a host that records
// the calls made to it.
class MidiAssignTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instrument has to be there before slot 0 loads it. mInitialised is then set by hand,
        // in place of a full host start-up.
        fixture::EnsureStandardInstrument();
        controller.Load(0, Standard::kInstrument);
        controller.SetHandler(&host);
        controller.mInitialised = true;
        // The controller follows "MIDI Assign" as its start-up arranges.
        MessageThread::CallSync(
            [&] {
                controller.GetParameters().RegisterParamListener(Standard::kMidiAssign,
                                                                 &controller.GetReactions());
            });
    }
    void TearDown() override
    {
        // The reactions stop listening before the registry goes.
        MessageThread::CallSync([&]
                                { UnregisterListener(Standard::kMidiAssign, &controller.GetReactions()); });
        // The handler is taken away while the recorder still exists, so the controller's
        // destruction finds no host to call.
        controller.SetHandler(nullptr);
    }

    // Blocks until the work has run, so the work may capture the test's locals by reference and
    // later lines see its results. An ASSERT inside leaves only the lambda, not the test.
    template <typename Work> void OnMessageThread(Work&& work) { MessageThread::CallSync(work); }

    // Declared before the controller and therefore destroyed after it, as members go in reverse
    // order.
    EditRecorder host;
    // The false takes over the reference that new already holds. Adding another would keep the
    // controller alive past the test.
    Steinberg::IPtr<TestController> owned{new TestController, false};
    TestController& controller = *owned;
};

// Walks the filters of getMidiControllerAssignment one at a time, then checks that a host can find
// the interface at all.
TEST_F(MidiAssignTest, TheHostLearnsProxiesAndMpeParameters)
{
    Steinberg::Vst::ParamID id = 0;
    // Bus 1 skips the MPE and fixed lookups, so the bare proxy arithmetic shows: 2 * 130 + 7 =
    // 267.
    EXPECT_EQ(controller.getMidiControllerAssignment(1, 2, 7, id), Steinberg::kResultOk);
    EXPECT_EQ(id, Standard::kFirstProxy + 267);
    // 16 is the first channel past the range 0 to 15, and 130 in the next check is the first
    // number past pitch bend.
    EXPECT_EQ(controller.getMidiControllerAssignment(0, 16, 7, id), Steinberg::kResultFalse);
    EXPECT_EQ(controller.getMidiControllerAssignment(0, 0, 130, id), Steinberg::kResultFalse);

    // Upper zone with seven note channels.
    controller.mMpeSettings = {true, 15, 11, 7};
    // The zone reaches down to 15 - 7 = 8, so channel 7 is the last one refused and channel 8 the
    // first one let in.
    EXPECT_EQ(controller.getMidiControllerAssignment(0, 7, 1, id), Steinberg::kResultFalse);
    EXPECT_EQ(controller.getMidiControllerAssignment(0, 8, 1, id), Steinberg::kResultOk);

    // Global input channel 3 without MPE.
    controller.mMpeSettings = {};
    OnMessageThread(
        [&]
        {
            // The setting has 17 equal steps, 0 to 16. 3.5 / 17 sits in the middle of step 3, so
            // rounding cannot tip it into a neighbour. Channel 3 is index 2 in the queries below.
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kGlobalChannel,
                                               ParamValue(3.5f / 17.0f));
        });
    EXPECT_EQ(controller.getMidiControllerAssignment(0, 2, 1, id), Steinberg::kResultOk);
    EXPECT_EQ(controller.getMidiControllerAssignment(0, 0, 1, id), Steinberg::kResultFalse);

    // The controller has several base classes, so the pointer must be the one to its IMidiMapping
    // part, not just to the object. The query added a reference, and the release at the end gives
    // it back.
    void* object = nullptr;
    ASSERT_EQ(controller.queryInterface(Steinberg::Vst::IMidiMapping::iid, &object), Steinberg::kResultOk);
    EXPECT_EQ(object, static_cast<Steinberg::Vst::IMidiMapping*>(&controller));
    controller.release();
}

// Level owns controller 20 at first and Cutoff then learns it. A pair learned this way has one
// owner, so Level must end up with nothing.
TEST_F(MidiAssignTest, LearningTakesThePairFromItsOwnerAndTellsTheHostOnce)
{
    OnMessageThread(
        [&]
        {
            // Set up without notifying the host, so that the count below holds the learning alone.
            ASSERT_TRUE(controller.GetMidiLearn().SetMIDICCAssigned(Standard::kLevel, 20, 0, false, false));
            controller.GetMidiLearn().SetMidiAssignMode(true);
            ASSERT_TRUE(controller.GetMidiLearn().IsMidiAssignModeOn());
            // setMode is false because learn mode was already turned on above.
            controller.GetMidiLearn().SetLastSelectedParameterId(Standard::kCutoff, /*unassign=*/false,
                                                                 /*setMode=*/false);
            EXPECT_EQ(controller.GetMidiLearn().MIDICCAssignmentParamChanged(), Standard::kCutoff);
            // Clears what the set-up caused, so the host's record starts at the learning step.
            host.calls.clear();

            controller.GetMidiLearn().LearnIncomingController(20, 0);
            EXPECT_EQ(controller.GetMidiLearn().GetParamIdAssignedToController(20, 0, false),
                      Standard::kCutoff);
            auto& config = controller.GetMidiLearn().GetMidiConfigManager().GetCurrentMidiConfig(false);
            // Reads the configuration itself: the lookup by controller would show the new owner
            // even if Level still had its old entry.
            EXPECT_TRUE(config.GetParamAssignments(static_cast<int32_t>(Standard::kLevel), false).empty());
            // The recorder files a restart request under 'r' and keeps its flags in id.
            EXPECT_EQ(host.Count('r'), 1u);
            EXPECT_EQ(host.calls.back().id, static_cast<uint32_t>(Steinberg::Vst::kMidiCCAssignmentChanged));

            // The published record describes the new assignment.
            const ParamValue& published =
                controller.GetParameters().GetParameter(Standard::kAssignmentChanged)->GetValue();
            // The record is 24 bytes long and opens with three 32-bit integers: parameter,
            // controller and channel. Only those 12 bytes are copied out, by memcpy because the
            // data is raw bytes.
            ASSERT_EQ(published.GetDataSize(), 24u);
            int32_t fields[3];
            std::memcpy(fields, published.GetData(), sizeof(fields));
            EXPECT_EQ(fields[0], static_cast<int32_t>(Standard::kCutoff));
            EXPECT_EQ(fields[1], 20);
            EXPECT_EQ(fields[2], 0);

            // Learning the same pair again changes nothing.
            controller.GetMidiLearn().LearnIncomingController(20, 0);
            // The count stays at 1, so relearning an existing pair does not make the host read its
            // assignments again.
            EXPECT_EQ(host.Count('r'), 1u);

            // Selecting "MIDI Assign" itself while learning clears the selection.
            controller.GetMidiLearn().SetLastSelectedParameterId(Standard::kMidiAssign, /*unassign=*/false,
                                                                 /*setMode=*/false);
            EXPECT_EQ(controller.GetMidiLearn().MIDICCAssignmentParamChanged(), kInvalidParamId);
            // Internal parameters are never learned.
            controller.GetMidiLearn().SetLastSelectedParameterId(Standard::kData, /*unassign=*/false,
                                                                 /*setMode=*/false);
            EXPECT_EQ(controller.GetMidiLearn().MIDICCAssignmentParamChanged(), kInvalidParamId);
        });
}

// Runs the same steps on both configurations, since the fallback flag selects which one
// SetAssignmentOption changes.
TEST_F(MidiAssignTest, TheOnlyIfChangedOptionIsSetOnTheLearnedEntryOfEitherConfiguration)
{
    OnMessageThread(
        [&]
        {
            MidiLearn& learn = controller.GetMidiLearn();
            for (const bool fallback : {false, true})
            {
                SCOPED_TRACE(fallback ? "controller configuration" : "current configuration");
                auto& config = learn.GetMidiConfigManager().GetCurrentMidiConfig(fallback);
                ASSERT_TRUE(learn.SetMIDICCAssigned(Standard::kLevel, 20, 0, fallback, false));
                // The assignment just made may have marked the configuration as modified. Clearing
                // the mark ties the check below to the option alone.
                config.SetModified(false);

                EXPECT_TRUE(learn.SetAssignmentOption(20, 0, true, fallback));
                EXPECT_TRUE(config.IsModified());
                // Kept as a reference to the live entries: the check after the second call reads
                // it again and must see the option cleared.
                const auto& entries = config.GetCCAssignments();
                // Ends the lambda here if the entry is missing, before at(20) would throw.
                ASSERT_EQ(entries.count(20), 1u);
                EXPECT_TRUE(entries.at(20).onlyIfChanged);
                EXPECT_TRUE(learn.SetAssignmentOption(20, 0, false, fallback));
                EXPECT_FALSE(entries.at(20).onlyIfChanged);

                // A controller without an entry gets none.
                EXPECT_FALSE(learn.SetAssignmentOption(21, 0, true, fallback));
                // count looks without inserting, so the check cannot create the entry it is
                // testing for.
                EXPECT_EQ(entries.count(21), 0u);
            }
        });
}

TEST_F(MidiAssignTest, DeletingAConfigurationEndsTheLearnSelectionAndEditableMarksCountAsEdits)
{
    OnMessageThread(
        [&]
        {
            // Goes through the interface that the assignment list uses. The reference form of the
            // cast throws if the manager does not implement it.
            auto& manager = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager&>(
                controller.GetMidiLearn().GetMidiConfigManager());
            manager.SetMidiLearnParamId(static_cast<int32_t>(Standard::kLevel), /*fallback=*/false);
            ASSERT_EQ(manager.GetMidiLearnParamId(), static_cast<int32_t>(Standard::kLevel));
            // No configuration has this name, yet the learn selection still ends: deleting resets
            // it to -1 whether or not anything was found.
            manager.DeleteMidiConfig({"Nothing of that name", false});
            EXPECT_EQ(manager.GetMidiLearnParamId(), -1);

            for (const bool fallback : {false, true})
            {
                SCOPED_TRACE(fallback ? "controller configuration" : "current configuration");
                auto& config = manager.GetCurrentMidiConfig(fallback);
                config.SetCCAssignment(20, 0, static_cast<int32_t>(Standard::kLevel), {});
                // Cleared after the assignment, so that only the editable mark can set it again.
                config.SetModified(false);
                EXPECT_TRUE(manager.SetAssignmentEditable(true, 20, 0, fallback));
                EXPECT_TRUE(config.IsModified());
            }
        });
}

// Leaving learn selection by way of "MIDI Assign" has to bring a connected keyboard back to the
// current values, while selecting an ordinary parameter must not.
TEST_F(MidiAssignTest, SelectingMidiAssignWhileLearningResendsTheKeyboardsValues)
{
    // Shared by the fake ports and the test, so messages can be read here while the output manager
    // owns the port factory.
    auto ports = std::make_shared<testing::FakePortLog>();
    ports->portNames = {"Keys"};
    Brenvik::testing::TempFolder folder;
    // One keyboard with one action: Cutoff goes to value item 9, so a resend amounts to a single
    // message.
    folder.Write("map.xml", R"(<rootnode><defaultcontroller name="Keys"/>
  <controller name="Keys" midiname="Keys">
  <action type="set_value" version="1" param="Cutoff" itemid="9"/></controller></rootnode>)");
    OnMessageThread(
        [&]
        {
            controller.GetHardwareControls().SetOutputMidiManager(std::make_unique<OutputMidiManager>(
                &controller, MidiRPN::kUnsigned, std::make_unique<testing::FakeMidiOutputPortFactory>(ports),
                false));
            OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
            // Supplies the current values for the resend. The id goes straight to GetParameter,
            // which is enough because Cutoff is the only parameter mapped.
            output.SetParamValueReader([this](uint32_t id) -> std::optional<ParamValue>
                                       { return controller.GetParameters().GetParameter(id)->GetValue(); });
            ASSERT_TRUE(output.LoadMIDIControllersFromFile(folder / "map.xml",
                                                           [](const std::string& name) -> int64_t {
                                                               // Resolves the names in the map file to parameter
                                                               // ids, with -1 for a name it does not know.
                                                               return name == "Cutoff" ? Standard::kCutoff
                                                                                       : -1;
                                                           }));
            ASSERT_TRUE(output.SelectController("Keys"));
            // Counted after the keyboard is selected, so anything sent on selection stays out of
            // the comparison.
            const size_t before = ports->Messages().size();

            MidiLearn& learn = controller.GetMidiLearn();
            learn.SetMidiAssignMode(true);
            learn.SetLastSelectedParameterId(Standard::kCutoff, /*unassign=*/false, /*setMode=*/false);
            EXPECT_EQ(ports->Messages().size(), before) << "selecting a parameter to learn sends nothing";
            learn.SetLastSelectedParameterId(Standard::kMidiAssign, /*unassign=*/false, /*setMode=*/false);
            // A paced keyboard takes one value per tick.
            while (output.IsTimerRunning())
                output.TimerCallback();
            // Read once the timer has stopped, when everything queued is out. The messages past
            // before must be exactly one, ending in item 9 and the value 32, a quarter of the
            // 7-bit range.
            const std::vector<std::vector<uint8_t>> all = ports->Messages();
            // Cutoff's 0.25 on the keyboard's value item 9.
            EXPECT_EQ(std::vector<std::vector<uint8_t>>(all.begin() + static_cast<std::ptrdiff_t>(before),
                                                        all.end()),
                      std::vector<std::vector<uint8_t>>{testing::SysexMessage({0x02, 0x02, 0x03, 9, 32})});
            // Removes the output manager while the controller it points to is still there and the
            // fixture its reader captured is intact.
            controller.GetHardwareControls().SetOutputMidiManager(nullptr);
        });
}

// A controller the host heard live while learning (Ardour tells of it on
// its audio thread) is learned at the message thread's next drain, where the
// host maps it to its controller parameter: not bank select, not a channel
// the input channel leaves out, nothing outside the controllers, and nothing
// while not learning.
TEST_F(MidiAssignTest, AControllerPlayedLiveWhileLearningIsLearnedWhereTheHostMapsIt)
{
    // Each row plays one live controller. answer is what the host gets back at once, learned is
    // whether Cutoff holds the pair after the drain, and the two can differ.
    const struct
    {
        const char* what;
        bool learning;
        // Normalised setting of the input channel: 0.0 is step 0, which filters nothing, and 3.5 /
        // 17 is channel 3.
        float globalChannel;
        Steinberg::int32 bus;
        Steinberg::int16 channel;
        Steinberg::int16 number;
        // In the last row this is true though nothing is learned: the controller is noted at
        // first, and the channel filter applies only when the host mapping is looked up.
        Steinberg::tresult answer;
        bool learned;
    } cases[] = {
        {"a controller", true, 0.0f, 0, 0, 20, Steinberg::kResultTrue, true},
        {"another bus", true, 0.0f, 1, 2, 7, Steinberg::kResultTrue, true},
        {"pitch bend", true, 0.0f, 0, 5, 129, Steinberg::kResultTrue, true},
        {"not learning", false, 0.0f, 0, 0, 20, Steinberg::kResultFalse, false},
        {"bank select", true, 0.0f, 0, 0, 32, Steinberg::kResultFalse, false},
        {"past the controllers", true, 0.0f, 0, 0, 130, Steinberg::kResultFalse, false},
        {"past the channels", true, 0.0f, 0, 16, 20, Steinberg::kResultFalse, false},
        {"a channel the input channel leaves out", true, 3.5f / 17.0f, 0, 0, 20, Steinberg::kResultTrue,
         false},
    };
    MidiLearn& learn = controller.GetMidiLearn();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OnMessageThread(
            [&]
            {
                // Takes away what an earlier row learned. The "not learning" row checks the same
                // pair, controller 20 on channel 0, as the first row and would otherwise find its
                // assignment.
                learn.SetMIDICCAssigned(Standard::kCutoff, -1, -1, /*fallback=*/false, /*notifyHost=*/false);
                controller.SetParamValueFromSource(ParamSource::kController, Standard::kGlobalChannel,
                                                   ParamValue(c.globalChannel));
                // Selecting with setMode turns learning on, so the row's own mode has to be set
                // after it, or the "not learning" row would learn.
                learn.SetLastSelectedParameterId(Standard::kCutoff, /*unassign=*/false, /*setMode=*/true);
                learn.SetMidiAssignMode(c.learning);
            });
        Steinberg::tresult answer = Steinberg::kResultOk;
        // A thread of its own stands in for the host's audio thread. It is joined before answer is
        // read, so the two threads never touch it at once.
        std::thread audio([&] { answer = controller.onLiveMIDIControllerInput(c.bus, c.channel, c.number); });
        audio.join();
        EXPECT_EQ(answer, c.answer);
        OnMessageThread(
            [&]
            {
                // The drain that turns a noted controller into an assignment. Until it runs,
                // nothing has been learned.
                controller.GetEngineHost().ApplyAudioThreadFlags();
                // Keeps the lookup in range for the rows past the end: 130 is looked up as 129 and
                // channel 16 as 15, where nothing may have been learned either.
                const int32_t number = std::min<int32_t>(c.number, 129);
                const int32_t channel = std::min<int32_t>(c.channel, 15);
                EXPECT_EQ(learn.GetParamIdAssignedToController(number, channel, /*fallback=*/false),
                          c.learned ? Standard::kCutoff : kInvalidParamId);
            });
    }
    // As with IMidiMapping, the pointer must be to the matching base, and the counted reference is
    // given back.
    void* object = nullptr;
    ASSERT_EQ(controller.queryInterface(Steinberg::Vst::IMidiLearn::iid, &object), Steinberg::kResultOk);
    EXPECT_EQ(object, static_cast<Steinberg::Vst::IMidiLearn*>(&controller));
    controller.release();
}

// Follows one assignment from the first controller move through the user file and the saved state
// into new instances.
TEST_F(MidiAssignTest, LearnedControllerMovesItsParameterAndSurvivesStateAndRestart)
{
    Brenvik::testing::TempFolder folder;
    // Must be in place before the learn files are loaded, since that is when the user file's path
    // is settled.
    const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
    // On channel 0 the proxy's offset is the controller number itself: 0 * 130 + 20.
    const uint32_t proxy20 = Standard::kFirstProxy + 20;
    std::string state;
    OnMessageThread(
        [&]
        {
            controller.GetStateRestore().LoadMidiLearnFiles("");
            // setMode is true here, so selecting the parameter also starts learning, as the next
            // check confirms.
            controller.GetMidiLearn().SetLastSelectedParameterId(Standard::kCutoff, /*unassign=*/false,
                                                                 /*setMode=*/true);
            ASSERT_TRUE(controller.GetMidiLearn().IsMidiAssignModeOn());
            // The first move of CC20 learns it; later ones move the parameter.
            controller.setParamNormalized(proxy20, 0.2);
            EXPECT_EQ(controller.GetMidiLearn().GetParamIdAssignedToController(20, 0, false),
                      Standard::kCutoff);
            // With learning over, the next move of the same proxy has to act as a value for
            // Cutoff.
            controller.GetMidiLearn().SetMidiAssignMode(false);
            controller.setParamNormalized(proxy20, 0.75);
            EXPECT_NEAR(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.75f, 1e-6f);

            // Saves the learned assignment as text, to be handed to a new instance further down.
            bool modified = false;
            state = controller.GetStateRestore().GetStateMidiConfig(modified);
        });
    EXPECT_NE(state.find("controller=\"20\""), std::string::npos) << state;
    const std::string userFile = controller.GetMidiLearn().GetMidiConfigManager().GetUserMidiConfigFile();
    // rfind with position 0 tries only the start of the string, so 0 means that the path begins
    // with the temporary folder.
    EXPECT_EQ(userFile.rfind(folder / "config/Brenvik/", 0), 0u) << userFile;
    ASSERT_TRUE(std::filesystem::exists(userFile));

    // A new instance, as after a restart: the user file brings the learned
    // controller back, and so does a state holding it.
    for (const bool fromState : {false, true})
    {
        Steinberg::IPtr<TestController> restarted{new TestController, false};
        restarted->Load(0, Standard::kInstrument);
        restarted->mInitialised = true;
        OnMessageThread(
            [&]
            {
                if (fromState)
                {
                    // Without the file, only the state can bring the controller back. The check
                    // after loading proves that nothing is assigned before the state is restored.
                    std::filesystem::remove(userFile);
                    restarted->GetStateRestore().LoadMidiLearnFiles("");
                    EXPECT_EQ(restarted->GetMidiLearn().GetParamIdAssignedToController(20, 0, false),
                              kInvalidParamId);
                    restarted->GetMidiLearn().RestoreStateMidiConfig(state);
                }
                else
                {
                    restarted->GetStateRestore().LoadMidiLearnFiles("");
                }
                EXPECT_EQ(restarted->GetMidiLearn().GetParamIdAssignedToController(20, 0, false),
                          Standard::kCutoff)
                    << fromState;
                // A value not used before, so reaching it shows that the proxy really moves the
                // parameter in the new instance.
                restarted->setParamNormalized(proxy20, 0.4);
                EXPECT_NEAR(restarted->GetParameters().GetParamFloatValue(Standard::kCutoff), 0.4f, 1e-6f)
                    << fromState;
            });
    }
}

// Learning writes the user file: a configuration another instance stored
// there since this one read it stays.
TEST_F(MidiAssignTest, LearningKeepsWhatAnotherInstanceStoredInTheUserFile)
{
    Brenvik::testing::TempFolder folder;
    const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
    OnMessageThread(
        [&]
        {
            controller.GetStateRestore().LoadMidiLearnFiles("");
            const std::string userFile =
                controller.GetMidiLearn().GetMidiConfigManager().GetUserMidiConfigFile();
            // Stands in for the other instance. It stores its configuration after the controller
            // has read the file and before the controller learns, so the controller's own copy
            // lacks "Theirs".
            JuceBrenvikLib::MidiConfigManager other;
            other.SetMidiConfigFiles("", userFile, "");
            other.LoadAllMIDIConfigs(false);
            JuceBrenvikLib::MidiAssignmentConfig theirs;
            theirs.SetName("Theirs");
            other.AddMidiConfig({"Theirs", false}, theirs, /*controllerList=*/false);
            ASSERT_TRUE(other.SaveMIDIConfigs(userFile, false));

            controller.GetMidiLearn().SetLastSelectedParameterId(Standard::kCutoff, /*unassign=*/false,
                                                                 /*setMode=*/true);
            // Learning saves the user file. Writing out only what this controller holds in memory
            // would drop the other configuration.
            controller.GetMidiLearn().LearnIncomingController(20, 0);
            // A fresh manager knows nothing but the file, so the check is on what was stored, not
            // on what someone remembers.
            JuceBrenvikLib::MidiConfigManager reread;
            reread.SetMidiConfigFiles("", userFile, "");
            reread.LoadAllMIDIConfigs(false);
            EXPECT_TRUE(reread.HasMidiConfig({"Theirs", false}))
                << "the other instance's configuration was lost";
            // Stream buffer iterators take every character, white space included, so the text
            // matches the file as written.
            std::ifstream in(userFile);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The other half of the requirement: keeping their configuration must not cost this
            // one its new assignment.
            EXPECT_NE(text.find("controller=\"20\""), std::string::npos) << text;
        });
}

// The assignment list deletes a learned row by its controller, and its row
// editors move one: the host and the widgets hear of each, and the deleted
// controller moves nothing any more.
TEST_F(MidiAssignTest, TheListsDeletionsAndMovesReachTheHostAndTheWidgets)
{
    const uint32_t proxy74 = Standard::kFirstProxy + 74;
    OnMessageThread(
        [&]
        {
            MidiLearn& learn = controller.GetMidiLearn();
            auto& manager =
                dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager&>(learn.GetMidiConfigManager());
            // Reads parameter, controller and channel from the published record. A record of
            // another size gives three zeros, which fail the comparison without reading past the
            // data.
            const auto published = [&]
            {
                const ParamValue& value =
                    controller.GetParameters().GetParameter(Standard::kAssignmentChanged)->GetValue();
                std::array<int32_t, 3> fields{};
                if (value.GetDataSize() == 24u)
                    std::memcpy(fields.data(), value.GetData(), sizeof(fields));
                return fields;
            };
            // Made quietly, then the record is cleared, so the counts below belong to the move and
            // the deletion.
            ASSERT_TRUE(learn.SetMIDICCAssigned(Standard::kCutoff, 74, 0, false, false));
            host.calls.clear();

            // What a row editor's move asks of the plug-in's manager.
            ASSERT_TRUE(manager.RemoveMIDICCAssignment(74, 0, /*fallback=*/false, /*notifyHost=*/false));
            // The removal before this was silent and only this half notifies, so the host hears of
            // the finished move from 74 to 75 once.
            manager.AssignMIDICC(static_cast<int32_t>(Standard::kCutoff), 75, 0, /*fallback=*/false,
                                 /*nonExclusive=*/false,
                                 /*notifyHost=*/true);
            EXPECT_EQ(host.Count('r'), 1u) << "told once, of the move's outcome";
            EXPECT_EQ(published(), (std::array<int32_t, 3>{static_cast<int32_t>(Standard::kCutoff), 75, 0}));

            // What the list's Delete asks.
            host.calls.clear();
            // A deletion is final by itself, so it notifies the host directly.
            ASSERT_TRUE(manager.RemoveMIDICCAssignment(75, 0, /*fallback=*/false, /*notifyHost=*/true));
            EXPECT_EQ(host.Count('r'), 1u);
            EXPECT_EQ(host.calls.back().id, static_cast<uint32_t>(Steinberg::Vst::kMidiCCAssignmentChanged));
            // The record still names Cutoff, with -1 for controller and channel, so its widget can
            // tell that its own assignment has gone.
            EXPECT_EQ(published(), (std::array<int32_t, 3>{static_cast<int32_t>(Standard::kCutoff), -1, -1}))
                << "the cutoff's widget hears it";

            const float cutoff = controller.GetParameters().GetParamFloatValue(Standard::kCutoff);
            // Tries both the original controller 74 and 75, to which it was moved: neither may
            // still be tied to Cutoff.
            for (const uint32_t proxy : {proxy74, proxy74 + 1})
                controller.setParamNormalized(proxy, 0.9);
            // An exact comparison is right here, since the value must not have been written at
            // all.
            EXPECT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), cutoff);
        });
}

// A learned row that the assignment list deletes is gone from the user file
// at once, and the next instance, reading that file, does not bring it back:
// there the controller moves nothing.
TEST_F(MidiAssignTest, AnAssignmentTheListDeletesIsGoneFromTheFileAndTheNextInstance)
{
    Brenvik::testing::TempFolder folder;
    // With XDG_CONFIG_HOME given no value, the user file's place comes from HOME, so both
    // variables have to be controlled to keep it in the temporary folder.
    const Brenvik::testing::ScopedEnvironment home("HOME", folder.Path().c_str());
    const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    const uint32_t proxy74 = Standard::kFirstProxy + 74;
    std::string userFile;
    OnMessageThread(
        [&]
        {
            controller.GetStateRestore().LoadMidiLearnFiles("");
            MidiLearn& learn = controller.GetMidiLearn();
            // Learns the way a user does, by selecting Cutoff and moving the controller, which
            // also writes the file.
            learn.SetLastSelectedParameterId(Standard::kCutoff, /*unassign=*/false, /*setMode=*/true);
            controller.setParamNormalized(proxy74, 0.2);
            learn.SetMidiAssignMode(false);
            userFile = learn.GetMidiConfigManager().GetUserMidiConfigFile();
            // Both the assignment and its line in the file must exist first, or their absence
            // later would prove nothing.
            ASSERT_EQ(learn.GetParamIdAssignedToController(74, 0, false), Standard::kCutoff);
            ASSERT_NE(Brenvik::testing::ReadWhole(userFile).find("controller=\"74\""), std::string::npos);

            // What the list's Delete asks of the plug-in's manager.
            auto& manager =
                dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager&>(learn.GetMidiConfigManager());
            // The removal changes the configuration in memory, and the store call after it writes
            // the edit to the user file.
            ASSERT_TRUE(manager.RemoveMIDICCAssignment(74, 0, /*fallback=*/false, /*notifyHost=*/true));
            EXPECT_TRUE(manager.StoreAssignmentEdits());
            const std::string text = Brenvik::testing::ReadWhole(userFile);
            EXPECT_EQ(text.find("controller=\"74\""), std::string::npos) << text;
            EXPECT_NE(text.find("<defaultconfigcontrollers midicontrollername=\"Generic MIDI Controller\""),
                      std::string::npos)
                << "the controller's family still remembers the edited configuration: " << text;
        });

    // Loads from the same folder as the first controller, which is still alive, so the file is
    // their only link.
    Steinberg::IPtr<TestController> next{new TestController, false};
    next->Load(0, Standard::kInstrument);
    next->mInitialised = true;
    OnMessageThread(
        [&]
        {
            next->GetStateRestore().LoadMidiLearnFiles("");
            // Makes sure that both use the same file. With a different one, the missing assignment
            // below would mean nothing.
            EXPECT_EQ(next->GetMidiLearn().GetMidiConfigManager().GetUserMidiConfigFile(), userFile);
            EXPECT_EQ(next->GetMidiLearn().GetParamIdAssignedToController(74, 0, false), kInvalidParamId);
            // Taken from the new instance before the move, so the test does not depend on Cutoff's
            // default value.
            const float before = next->GetParameters().GetParamFloatValue(Standard::kCutoff);
            next->setParamNormalized(proxy74, 0.9);
            EXPECT_EQ(next->GetParameters().GetParamFloatValue(Standard::kCutoff), before);
        });
}

// Puts an NRPN assignment in the fallback configuration and checks which messages it accepts:
// number, kind, channel and resulting value must all fit.
TEST_F(MidiAssignTest, NrpnValuesReadInTheControllersFormat)
{
    MidiLearn& learn = controller.GetMidiLearn();
    auto& fallback = learn.GetMidiConfigManager().GetCurrentMidiConfig(true);
    fallback.SetName("Keys");
    // Number 130 on channel 2 as an NRPN, with 0.0 to 1.0 as the range of accepted values.
    fallback.SetRpnAssignment(130, 2, /*nrpn=*/true, static_cast<int32_t>(Standard::kCutoff),
                              /*sendRpnByAction=*/false, 0.0f, 1.0f, /*editable=*/false,
                              /*nonExclusive=*/false);

    uint32_t id = 0;
    // Starts at a value the accepted message cannot give, so a call that left it untouched would
    // fail the check.
    float value = -1.0f;
    // Value 0 is 0.0, within the default range; 8192 is -1.0, outside it.
    ASSERT_TRUE(learn.HandleRpnNrpn(id, value, RpnMessage{130, 0, true, 2}, MidiRPN::kSigned));
    EXPECT_EQ(id, Standard::kCutoff);
    EXPECT_FLOAT_EQ(value, 0.0f);
    // The number, kind and channel still match. In the signed format 8192 is the lowest 14-bit
    // value, so the range alone turns it down.
    EXPECT_FALSE(learn.HandleRpnNrpn(id, value, RpnMessage{130, 8192, true, 2}, MidiRPN::kSigned));
    EXPECT_FALSE(learn.HandleRpnNrpn(id, value, RpnMessage{130, 0, false, 2}, MidiRPN::kSigned)) << "an RPN";
    EXPECT_FALSE(learn.HandleRpnNrpn(id, value, RpnMessage{130, 0, true, 3}, MidiRPN::kSigned))
        << "another channel";
}

// Feeds the decoder single controller messages as controller, value and channel. 101 and 100
// select an RPN, 99 and 98 an NRPN, and 6 and 38 carry the high and low value halves.
TEST(MidiRpnDecoder, CollectsNumberAndValueInEitherOrder)
{
    MidiRPN decoder;
    EXPECT_FALSE(decoder.Feed(101, 0, 0));
    EXPECT_FALSE(decoder.Feed(100, 7, 0));
    EXPECT_FALSE(decoder.Feed(6, 1, 0));
    // The low half completes the message, and nothing comes out before it. The number is 0 * 128 +
    // 7 = 7 and the value 1 * 128 + 0 = 128.
    const std::optional<RpnMessage> rpn = decoder.Feed(38, 0, 0);
    ASSERT_TRUE(rpn);
    EXPECT_EQ(rpn->mNumber, 7);
    EXPECT_EQ(rpn->mValue, 128);
    EXPECT_FALSE(rpn->mIsNrpn);
    EXPECT_FALSE(decoder.Feed(6, 2, 0)) << "the number is forgotten";

    // Selects NRPN 1 * 128 + 2 = 130.
    decoder.Feed(99, 1, 0);
    decoder.Feed(98, 2, 0);
    // Here the low half comes first, so the high half completes the message: 3 * 128 + 5 = 389.
    decoder.Feed(38, 5, 0);
    const std::optional<RpnMessage> nrpn = decoder.Feed(6, 3, 0);
    ASSERT_TRUE(nrpn);
    EXPECT_EQ(nrpn->mNumber, 130);
    EXPECT_EQ(nrpn->mValue, 389);
    EXPECT_TRUE(nrpn->mIsNrpn);

    // Number and high half arrive on channel 0, but the low half on channel 1. Halves from
    // different channels must not join into one value.
    decoder.Feed(101, 0, 0);
    decoder.Feed(100, 0, 0);
    decoder.Feed(6, 10, 0);
    EXPECT_FALSE(decoder.Feed(38, 20, 1)) << "a channel change clears the data";
}

} // namespace
} // namespace Brenvik::WrapperLib
