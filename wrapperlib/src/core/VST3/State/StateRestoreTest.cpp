#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <public.sdk/source/common/memorystream.h>

#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotInstruments.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/core/VST3/State/StateRestore.h"
#include "wrapperlib/src/core/VST3/fixtures/RolesRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The state restore on the roles' fakes, without preset manager: every
// host setState with a stream is one host-restart hold; only a stream that
// reads becomes the restored state, applied inside one state-apply hold;
// one that fails answers false and one with nothing to read answers ok,
// both leaving the host state as it was. The mapping manager's slot
// updates are held off while a state is applied, and its current slot is
// evaluated once after; the controller's hook ends each applied state.
TEST(StateRestoreTest, OnlyAStreamThatReadsIsRestoredAndAppliedInsideItsHolds)
{
    fixture::RolesRig rig;
    rig.status.initialised = true;
    HostState& hostState = rig.hostState;
    int32_t& restartHolds = rig.owner.restartHolds;
    int32_t& applyHolds = rig.owner.applyHolds;
    SlotInstruments instruments(
        {rig.parameters, rig.status, rig.subsystems, rig.changes, rig.learn, rig.hardware, rig.entry});
    StateRestore restore({rig.parameters, instruments, hostState, rig.status, rig.subsystems, rig.owner,
                          rig.learn, rig.hardware});

    JuceBrenvikLib::PresetData saved;
    saved.id.name = "Night Bass";
    saved.id.pack = "User";
    Steinberg::MemoryStream written;
    HostState::WritePresetDataToStream(&written, saved);
    const std::string garbage(64, '\x7f');

    struct Case
    {
        const char* what;
        bool withStream;
        std::string bytes;
        Steinberg::tresult answer;
        bool restored;
    };
    const Case cases[] = {
        {"no stream", false, "", Steinberg::kResultOk, false},
        {"nothing to read", true, "", Steinberg::kResultOk, false},
        {"unreadable", true, garbage, Steinberg::kResultFalse, false},
        {"a saved state", true, std::string(written.getData(), static_cast<size_t>(written.getSize())),
         Steinberg::kResultOk, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        restartHolds = 0;
        applyHolds = 0;
        rig.owner.mappingSuspensions.clear();
        rig.owner.mappingUpdates = 0;
        rig.owner.stateHooks = 0;
        hostState.SetStateRestored(false);
        Steinberg::MemoryStream stream;
        Steinberg::int32 done = 0;
        if (!test.bytes.empty())
            stream.write(const_cast<char*>(test.bytes.data()),
                         static_cast<Steinberg::int32>(test.bytes.size()), &done);
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(restore.SetState(test.withStream ? &stream : nullptr), test.answer);
        EXPECT_EQ(restartHolds, test.withStream ? 1 : 0);
        EXPECT_EQ(applyHolds, test.restored ? 1 : 0);
        EXPECT_EQ(hostState.IsStateRestored(), test.restored);
        const std::vector<bool> suspensions =
            test.restored ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(rig.owner.mappingSuspensions, suspensions);
        EXPECT_EQ(rig.owner.mappingUpdates, test.restored ? 1 : 0);
        EXPECT_EQ(rig.owner.stateHooks, test.restored ? 1 : 0);
    }
    EXPECT_EQ(hostState.GetRestoredState().id.name, "Night Bass");
}

// The stand-alone shell saves no MIDI configuration unless it was edited:
// restoring such a state takes the current configuration from its list
// again, the factory one where a user one shares its name. A state that
// carries a configuration restores that one; another host, or edits not
// stored yet, leave the current one.
TEST(StateRestoreTest, AStandaloneStateWithoutMidiConfigSelectsTheCurrentOneAgain)
{
    struct Case
    {
        const char* what;
        const char* host;
        bool stateHasConfig;
        bool edited;
        int32_t paramAfter;
    };
    const Case cases[] = {
        {"stand-alone", "Standalone Brenvik", false, false, 10},
        {"stand-alone, edited", "Standalone Brenvik", false, true, -1},
        {"stand-alone, configuration in the state", "Standalone Brenvik", true, false, -1},
        {"another host", "test host", false, false, -1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        fixture::RolesRig rig;
        rig.status.initialised = true;
        rig.status.hostName = test.host;
        SlotInstruments instruments(
            {rig.parameters, rig.status, rig.subsystems, rig.changes, rig.learn, rig.hardware, rig.entry});
        StateRestore restore({rig.parameters, instruments, rig.hostState, rig.status, rig.subsystems,
                              rig.owner, rig.learn, rig.hardware});

        JuceBrenvikLib::MidiConfigManager& configs = rig.learn.manager;
        for (const auto& [factory, param] : {std::pair{true, 10}, std::pair{false, 20}})
        {
            JuceBrenvikLib::MidiAssignmentConfig config;
            config.SetName("Keys");
            config.SetFactory(factory);
            config.SetCCAssignment(1, 0, param, {});
            configs.AddMidiConfig({"Keys", factory}, config, /*controllerList=*/false);
        }
        configs.SetCurrentMidiConfigName({"Keys", true});
        // The current copy no longer matches its list entry.
        configs.GetCurrentMidiConfig(false).RemoveCCAssignment(1, 0);
        configs.GetCurrentMidiConfig(false).SetModified(test.edited);

        JuceBrenvikLib::PresetData saved;
        saved.id.name = "Night Bass";
        if (test.stateHasConfig)
            saved.paramTexts["__STATE__RESERVED__MIDICONFIG"] = "Keys";
        Steinberg::MemoryStream stream;
        HostState::WritePresetDataToStream(&stream, saved);
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(restore.SetState(&stream), Steinberg::kResultOk);

        const JuceBrenvikLib::MidiCCAssignment* entry =
            configs.GetCurrentMidiConfig(false).FindCCAssignment(1, 0);
        EXPECT_EQ(entry != nullptr ? entry->paramId : -1, test.paramAfter);
        EXPECT_EQ(configs.GetCurrentMidiConfigName(), "Keys");
        EXPECT_EQ(rig.learn.restored,
                  test.stateHasConfig ? std::vector<std::string>{"Keys"} : std::vector<std::string>{});
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
