#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <public.sdk/source/common/memorystream.h>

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
// evaluated once after.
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
    }
    EXPECT_EQ(hostState.GetRestoredState().id.name, "Night Bass");
}

} // namespace
} // namespace Brenvik::WrapperLib
