/*
 * Runs one setter, built over a loaded test controller, through four changes of the same parameter
 * and checks both the stored value and the calls a host would get. Host calls are queued first and
 * replayed into a recorder later, so state can be altered between the two. The steps share the
 * controller, the setter and the queue, so their order matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/GUI/HostThreadCalls.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/HostParameterOrder.h"
#include "wrapperlib/src/core/VST3/ParamValueSetter.h"
#include "wrapperlib/src/core/VST3/fixtures/EditRecorder.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;
using HostCall = std::function<void(Steinberg::Vst::IComponentHandler&)>;

// The last step of a value change with the controller's state of its own
// and the parameter model borrowed: a complete edit is one host gesture
// around its performEdit, all through the host-call link; a preset begun
// before the host's thread makes the calls drops the performEdit but not
// the gesture; before initialisation only the gesture reaches the host; a
// display-only change stores nothing.
TEST(ParamValueSetterTest, CompleteEditsReachTheHostThroughItsLinkUnlessAPresetCameFirst)
{
    fixture::EnsureStandardInstrument();
    // The false adopts the reference that new created instead of adding one, so the controller is
    // released when this pointer goes. Declared ahead of the setter, it outlives it.
    const Steinberg::IPtr<fixture::TestController> borrowed{new fixture::TestController, false};
    fixture::TestController& controller = *borrowed;
    controller.Load(0, Standard::kInstrument);
    // Not const, because it is cleared further down and the setter has to see that.
    bool initialised = true;
    const std::atomic<bool> terminating{false};
    const HostFamily hostKind = HostFamily::kOther;
    const bool slotUpdate = false;
    const std::unique_ptr<PresetManager> noPresets;
    const std::unique_ptr<PlugInsManager> noEngines;
    const std::unique_ptr<ProcessDataManager> noProcessData;
    const std::shared_ptr<HostThreadCalls> hostThread = HostThreadCalls::Create();
    const HostParameterOrder order;
    std::vector<HostCall> hostCalls;
    // The links are matched by position. The host-call link only stores each call, so nothing
    // reaches a handler until madeByHost runs.
    ParamValueSetter setter({controller.mSlots,
                             controller.mInternalIds,
                             initialised,
                             terminating,
                             hostKind,
                             slotUpdate,
                             noPresets,
                             noEngines,
                             noProcessData,
                             hostThread,
                             controller.GetParameters(),
                             controller.GetParamMappingMgr(),
                             controller.GetGestures(),
                             controller.GetHostEdits(),
                             controller.GetHostState(),
                             controller.GetHardwareControls(),
                             controller.GetShellLink(),
                             controller.GetEngineHost(),
                             controller.GetInstruments(),
                             order,
                             [](ParamSource, uint32_t, const ParamValue&) { return true; },
                             [](int32_t, uint32_t, std::vector<std::pair<uint32_t, float>>&, float) {},
                             [&hostCalls](HostCall call) { hostCalls.push_back(std::move(call)); },
                             [] { return true; }});
    BaseParameter* cutoff = controller.GetParameters().GetParameter(Standard::kCutoff);
    // Fatal on failure, since the steps below dereference the pointer.
    ASSERT_NE(cutoff, nullptr);
    const auto apply = [&](ParamSource source, float value)
    {
        ParamValue held(value);
        return setter.ApplyParamValue(source, Standard::kCutoff, held, cutoff, 0);
    };
    const auto madeByHost = [&hostCalls]
    {
        // A fresh recorder for each replay, so the string covers only the calls queued since the
        // last one.
        fixture::EditRecorder recorder;
        for (const HostCall& call : hostCalls)
            call(recorder);
        // Without this, one edit's calls would run again in the next check.
        hostCalls.clear();
        return recorder.Kinds();
    };

    EXPECT_TRUE(apply(ParamSource::kCompleteEdit, 0.25f));
    EXPECT_FLOAT_EQ(cutoff->GetValue().GetFloat(), 0.25f);
    // Begin, perform and end, in that order.
    EXPECT_EQ(madeByHost(), "bpe");
    EXPECT_FLOAT_EQ(setter.GetEditRecord().mSentEdits.at(Standard::kCutoff), 0.25f);

    EXPECT_TRUE(apply(ParamSource::kCompleteEdit, 0.5f));
    // The edit is already queued when the count rises, so the missing p shows that the preset is
    // checked when the call runs, not when it is queued.
    ++setter.GetEditRecord().mPresetsApplied;
    EXPECT_EQ(madeByHost(), "be");

    // No preset comes between this edit and its replay, so here the p is missing because of the
    // flag. The value is still stored.
    initialised = false;
    EXPECT_TRUE(apply(ParamSource::kCompleteEdit, 0.75f));
    EXPECT_EQ(madeByHost(), "be");
    EXPECT_FLOAT_EQ(cutoff->GetValue().GetFloat(), 0.75f);

    // Refused with false: the value stays 0.75 rather than 0.1, and the queue stays empty, without
    // even a gesture.
    EXPECT_FALSE(apply(ParamSource::kDisplayOnly, 0.1f));
    EXPECT_FLOAT_EQ(cutoff->GetValue().GetFloat(), 0.75f);
    EXPECT_EQ(madeByHost(), "");
}

} // namespace
} // namespace Brenvik::WrapperLib
