#pragma once

#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

// Held while a whole state is applied: values reach the engine without
// performEdit, as one faded change of the sound (below) while the host
// processes, else with engine blocks waiting; the host hears one
// values-changed restart when the outermost scope ends. Message thread.
class BaseController::StateApplyScope
{
public:
    explicit StateApplyScope(BaseController& controller);
    ~StateApplyScope();
    StateApplyScope(const StateApplyScope&) = delete;
    StateApplyScope& operator=(const StateApplyScope&) = delete;

private:
    BaseController& mController;
};

// Held while a preset's values are applied: they reach the engine
// directly, not as one host edit each (whose echoes would come back
// while the next notes play), and the host hears one values-changed
// restart when the outermost scope ends. Message thread.
class BaseController::PresetApplyScope
{
public:
    explicit PresetApplyScope(BaseController& controller);
    ~PresetApplyScope();
    PresetApplyScope(const PresetApplyScope&) = delete;
    PresetApplyScope& operator=(const PresetApplyScope&) = delete;

private:
    BaseController& mController;
};

// Held while the whole sound of a slot (slot 0: of every slot) changes: the
// values sent to its engine meanwhile wait, and when the outermost scope
// ends the engine fades out, takes them in one block and fades in again.
// Message thread.
class BaseController::SoundChangeScope
{
public:
    SoundChangeScope(BaseController& controller, uint32_t slot);
    ~SoundChangeScope();
    SoundChangeScope(const SoundChangeScope&) = delete;
    SoundChangeScope& operator=(const SoundChangeScope&) = delete;

private:
    BaseController& mController;
    uint32_t mSlot;
};

// Held by a host call while its work runs on the message thread: the
// values-changed restarts its work asks for become one, asked when the
// scope ends; the host's run loop makes it once the call has returned.
class BaseController::HostThreadRestartScope
{
public:
    explicit HostThreadRestartScope(BaseController& controller);
    ~HostThreadRestartScope();
    HostThreadRestartScope(const HostThreadRestartScope&) = delete;
    HostThreadRestartScope& operator=(const HostThreadRestartScope&) = delete;

private:
    BaseController& mController;
};

} // namespace Brenvik::WrapperLib
