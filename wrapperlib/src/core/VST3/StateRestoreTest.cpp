/*
 * Drives SetState through four kinds of input and checks the answer, the number of holds taken and
 * the restored flag after each. The restore under test is wired by hand: the host state, flags,
 * hold counters and fake host are locals, while slots, parameters and the other collaborators come
 * from a test controller. Its links are mostly references, so the locals are declared before it
 * and outlive it. The last input is written by HostState itself, which makes that case a round
 * trip.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include <public.sdk/source/common/memorystream.h>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/HostState.h"
#include "wrapperlib/src/core/VST3/StateRestore.h"
#include "wrapperlib/src/core/VST3/fixtures/FakeHostCalls.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The state restore with a host state and holds of its own, the rest
// borrowed from a controller without preset manager: every host setState
// with a stream is one host-restart hold; only a stream that reads becomes
// the restored state, applied inside one state-apply hold; one that fails
// answers false and one with nothing to read answers ok, both leaving the
// host state as it was.
TEST(StateRestoreTest, OnlyAStreamThatReadsIsRestoredAndAppliedInsideItsHolds)
{
    fixture::EnsureStandardInstrument();
    // The false makes the pointer adopt the reference that new already holds; adding another would
    // keep the controller from being freed.
    const Steinberg::IPtr<fixture::TestController> borrowed{new fixture::TestController, false};
    fixture::TestController& controller = *borrowed;
    bool initialised = true;
    std::atomic<bool> terminating{false};
    int32_t panicId = -1;
    HostApplicationKind application = HostApplicationKind::kUnknownHost;
    HostFamily family = HostFamily::kOther;
    // A named string, because the links keep a reference: a literal passed directly would leave
    // them with a destroyed temporary.
    const std::string hostName = "test host";
    // The links refer to the owning pointers and not to the objects, so empty ones stand for a
    // controller that has no manager, engines or process data.
    const std::unique_ptr<PresetManager> noPresets;
    const std::unique_ptr<PlugInsManager> noEngines;
    const std::unique_ptr<ProcessDataManager> noProcessData;
    const auto registry = std::make_unique<ParamListenerRegistry>();
    HostState hostState;
    int32_t restartHolds = 0;
    int32_t applyHolds = 0;
    fixture::FakeHostCalls host;
    // The links are filled by position, in the order of their declaration. The two hold functions
    // at the end have the same type, so swapping them would still compile and would swap the two
    // counts.
    StateRestore restore({controller.mSlots,
                          registry,
                          controller.mInternalIds,
                          initialised,
                          terminating,
                          panicId,
                          application,
                          family,
                          hostName,
                          controller.GetResourcePaths(),
                          noPresets,
                          noEngines,
                          noProcessData,
                          controller.GetParameters(),
                          hostState,
                          controller.GetMessages(),
                          controller.GetMidiLearn(),
                          controller.GetInstruments(),
                          controller.GetReactions(),
                          controller.GetHardwareControls(),
                          controller.GetAccessibility(),
                          host,
                          [&applyHolds]
                          {
                              // Counts the request and returns an empty hold. The test therefore
                              // shows how often a hold is taken, not how long it is kept.
                              ++applyHolds;
                              return std::shared_ptr<void>();
                          },
                          [&restartHolds]
                          {
                              ++restartHolds;
                              return std::shared_ptr<void>();
                          }});

    JuceBrenvikLib::PresetData saved;
    saved.id.name = "Night Bass";
    saved.id.pack = "User";
    Steinberg::MemoryStream written;
    // The writer's own output serves as the readable input, so the test needs no fixed bytes and
    // follows a change of the format.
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
    // The one input that restores comes last, so the failing ones run while the host state has not
    // yet received a preset.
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
        // The counters and the host state are shared by all cases, so each case starts from zero
        // and a cleared flag; otherwise an earlier call could satisfy or spoil its checks.
        restartHolds = 0;
        applyHolds = 0;
        hostState.SetStateRestored(false);
        Steinberg::MemoryStream stream;
        Steinberg::int32 done = 0;
        // With no bytes the stream stays empty, which is the input of the second case. The first
        // case builds a stream too but passes null instead.
        if (!test.bytes.empty())
            stream.write(const_cast<char*>(test.bytes.data()),
                         static_cast<Steinberg::int32>(test.bytes.size()), &done);
        // Writing leaves the position at the end. Without the rewind, the saved state would look
        // like a stream with nothing to read.
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(restore.SetState(test.withStream ? &stream : nullptr), test.answer);
        // The restart hold depends on the stream alone, so the empty and the unreadable one count
        // 1 as well, while their apply count stays 0.
        EXPECT_EQ(restartHolds, test.withStream ? 1 : 0);
        EXPECT_EQ(applyHolds, test.restored ? 1 : 0);
        EXPECT_EQ(hostState.IsStateRestored(), test.restored);
    }
    // The flag alone would not show which preset arrived; the name proves that the saved content
    // reached the host state.
    EXPECT_EQ(hostState.GetRestoredState().id.name, "Night Bass");
}

} // namespace
} // namespace Brenvik::WrapperLib
