#pragma once

#include <functional>

namespace Brenvik::JuceBrenvikLib
{

class IUndoSystem;
class IUndoSystemGetter;

// How a preset manager records its changes for undo and runs a change of
// the whole sound; the base has no undo and runs a change as it is.
class IPresetUndoHooks
{
public:
    virtual ~IPresetUndoHooks() = default;

    virtual IUndoSystem* GetUndoSystem() { return nullptr; }
    virtual IUndoSystemGetter* GetUndoSystemGetter() { return nullptr; }
    // Runs change, which sets many values to another whole sound (the other
    // of an A/B pair), as one change of the sound: the plug-in hands the
    // values to its engine together, faded, and tells the host once.
    // Message thread. The base runs it as it is.
    virtual void ApplySoundChange(const std::function<void()>& change) { change(); }
    virtual void StorePresetStateForUndo(bool /*flag*/) {}
    virtual void PushPresetUndoableChange() {}
    virtual void FinishPresetUndoStep() {}
};

} // namespace Brenvik::JuceBrenvikLib
