/*
 * Gathers the controller's members and a few callbacks into the Links bundles that its parameter,
 * value-setting, instrument and state-restoring helpers take. Each function returns one
 * brace-initialised bundle, so entries meet their fields by position alone. What a helper must ask
 * of the controller itself, such as a restart or a parameter write, goes through a lambda
 * capturing this. Those lambdas read the controller when they are called, so it has to outlive
 * whoever holds them.
 */
#include "wrapperlib/src/core/VST3/BaseController.h"

#include <memory>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"

namespace Brenvik::WrapperLib
{

SlotParameters::Links BaseController::MakeParameterLinks()
{
    // The order must follow the fields of SlotParameters::Links. Two neighbours of the same type
    // could swap without a compile error, so a new entry needs the same place in both.
    return {mSlots,
            mLiveSlots,
            parameters,
            mLiveParameters,
            mInternalIds,
            mLiveInternalIds,
            mDescriptors,
            mListenerRegistry,
            mPresetManager,
            mMpeSettings,
            mMultiCore,
            mInitialised,
            mHostState,
            mValueSetter,
            mGestures,
            mMidiLearn,
            mMessages,
            mHostOrder,
            [this](ParamSource source, uint32_t id) { BeginEdit(source, id); },
            [this](ParamSource source, uint32_t id) { EndEdit(source, id); },
            [this](int32_t flags)
            {
                // The handler is tested when the callback runs, not when the links are made, since
                // the host may set it later; with none, the request is dropped.
                if (componentHandler != nullptr)
                    RestartComponent(flags);
            },
            [this](uint32_t slot) { return mEditorLink->IsSlotGuiVisible(slot); },
            [this](const ParamDescriptor& descriptor) { return HostOrderRank(descriptor); },
            [this](const ParamDescriptor& descriptor) { return OffersForHostAutomation(descriptor); }};
}

ParamValueSetter::Links BaseController::MakeValueSetterLinks()
{
    // The last two entries split handler access: one moves a callable on to the handler, the other
    // tells whether a handler is set at that moment.
    return {mSlots,
            mInternalIds,
            mInitialised,
            mTerminating,
            mHostKind,
            mSlotUpdate,
            mPresetManager,
            mPlugInsManager,
            mProcessDataManager,
            mHostThreadCalls,
            mParameters,
            mParamMappingMgr,
            mGestures,
            mHostEdits,
            mHostState,
            mHardwareControls,
            mShellLink,
            mEngineHost,
            mInstruments,
            mHostOrder,
            [this](ParamSource source, uint32_t id, const ParamValue& value)
            { return SetParamValueFromSource(source, id, value); },
            [this](int32_t slot, uint32_t id, std::vector<std::pair<uint32_t, float>>& out, float value)
            { CollectLinkedChanges(slot, id, out, value); },
            [this](auto call) { CallComponentHandler(std::move(call)); },
            [this] { return componentHandler != nullptr; }};
}

SlotInstruments::Links BaseController::MakeInstrumentLinks()
{
    // mEditorLink is followed only when the callback runs, so it must be set by then, not yet
    // while the links are built.
    return {mSlots,
            mLiveSlots,
            parameters,
            mListenerRegistry,
            mInitialised,
            mHostName,
            mProductInstrumentId,
            mResources,
            mPlugInsManager,
            mProcessDataManager,
            mPresetManager,
            mPerformanceManager,
            mParameters,
            mEngineSwitch,
            mParamMappingMgr,
            mBehaviours,
            mReactions,
            mMidiLearn,
            mHostState,
            mHardwareControls,
            [this](ParamSource source, uint32_t id, const ParamValue& value)
            { return SetParamValueFromSource(source, id, value); },
            [this](uint32_t slot) { mEditorLink->CloseSlotInstrumentView(slot, /*notify=*/false); }};
}

StateRestore::Links BaseController::MakeStateRestoreLinks()
{
    // Both factories hand out shared ownership, so a scope lasts until its last holder lets go,
    // which can be after the call that asked for it.
    return {mSlots,
            mListenerRegistry,
            mInternalIds,
            mInitialised,
            mTerminating,
            mPanicParamId,
            mHostApplication,
            mHostKind,
            mHostName,
            mResources,
            mPresetManager,
            mPlugInsManager,
            mProcessDataManager,
            mParameters,
            mHostState,
            mMessages,
            mMidiLearn,
            mInstruments,
            mReactions,
            mHardwareControls,
            mAccessibility,
            [this](int32_t flags) { RestartComponent(flags); },
            [this] { return std::make_shared<StateApplyScope>(*this); },
            [this] { return std::make_shared<HostThreadRestartScope>(*this); }};
}

} // namespace Brenvik::WrapperLib
