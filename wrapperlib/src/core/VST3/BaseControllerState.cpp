/*
 * Passes the host's state calls on to mStateRestore and defines the scope objects that frame a
 * state load, a sound change and a preset load. When a state or preset scope ends, it announces
 * the restored values, unless a HostThreadRestartScope is deferring that; then it leaves a pending
 * mark, which that scope's destructor takes up.
 */
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"

namespace Brenvik::WrapperLib
{

Steinberg::tresult PLUGIN_API BaseController::getState(Steinberg::IBStream* state)
{
    return mStateRestore.GetState(state);
}

Steinberg::tresult PLUGIN_API BaseController::setState(Steinberg::IBStream* state)
{
    return mStateRestore.SetState(state);
}

Steinberg::tresult PLUGIN_API BaseController::setComponentState(Steinberg::IBStream* state)
{
    return mStateRestore.SetComponentState(state);
}

BaseController::StateApplyScope::StateApplyScope(BaseController& controller) : mController(controller)
{
    // On false the scope adds nothing; the destructor asks LeaveStateApply in the same way before
    // it undoes anything.
    if (!mController.mHostState.EnterStateApply())
        return;
    // Around the restoring flag: blocks keep playing the sound it replaces.
    mController.mEngineSwitch.BeginSoundChange(0);
    mController.mHostState.SetStateRestoring(true);
}

BaseController::StateApplyScope::~StateApplyScope()
{
    if (!mController.mHostState.LeaveStateApply())
        return;
    // Reverse order of the constructor: the flag drops while the sound change is still open, so
    // the flag is never set outside it.
    mController.mHostState.SetStateRestoring(false);
    mController.mEngineSwitch.EndSoundChange(0);
    if (mController.mHostState.IsRestartDeferred())
        mController.mHostState.MarkRestartPending();
    else
        mController.mStateRestore.AnnounceRestoredValues();
}

BaseController::SoundChangeScope::SoundChangeScope(BaseController& controller, uint32_t slot)
    : mController(controller), mSlot(slot)
{
    mController.mEngineSwitch.BeginSoundChange(mSlot);
}

BaseController::SoundChangeScope::~SoundChangeScope()
{
    mController.mEngineSwitch.EndSoundChange(mSlot);
}

BaseController::PresetApplyScope::PresetApplyScope(BaseController& controller) : mController(controller)
{
    if (mController.mHostState.EnterPresetApply())
        ++mController.mValueSetter.GetEditRecord().mPresetsApplied;
}

BaseController::PresetApplyScope::~PresetApplyScope()
{
    if (!mController.mHostState.LeavePresetApply())
        return;
    ParamValueSetter::HostEditRecord& record = mController.mValueSetter.GetEditRecord();
    // Edits sent up to now predate the preset. They move to the older record, where a newer value
    // replaces one kept for the same id.
    for (const auto& [id, value] : record.mSentEdits)
        record.mEditsBeforePreset[id] = value;
    record.mSentEdits.clear();
    if (mController.mHostState.IsRestartDeferred())
        mController.mHostState.MarkRestartPending();
    else
        mController.mStateRestore.AnnounceRestoredValues();
}

BaseController::HostThreadRestartScope::HostThreadRestartScope(BaseController& controller)
    : mController(controller)
{
    mController.mHostState.SetRestartDeferred(true);
}

BaseController::HostThreadRestartScope::~HostThreadRestartScope()
{
    // Deferral ends before the pending mark is taken, so the announcement no longer counts as
    // deferred.
    mController.mHostState.SetRestartDeferred(false);
    if (mController.mHostState.TakeRestartPending())
        mController.mStateRestore.AnnounceRestoredValues();
}

Steinberg::tresult PLUGIN_API BaseController::setComponentHandler(Steinberg::Vst::IComponentHandler* handler)
{
    const Steinberg::tresult result = SingleComponentEffect::setComponentHandler(handler);
    // A handler the base class refused gets neither the run loop nor the start-up announcement.
    if (result != Steinberg::kResultOk)
        return result;
    // The host's thread; a host may offer its run loop on the handler.
    mHostThreadCalls->SetHandlerRunLoop(handler);
    // A null handler still reaches the run loop call above, but there is nobody to announce to.
    if (handler != nullptr)
        mStateRestore.AnnounceStartUpSoundOnce();
    return result;
}

} // namespace Brenvik::WrapperLib
