#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "wrapperlib/src/core/VST3/Undo/IUndoOwner.h"
#include "wrapperlib/src/core/VST3/Undo/IUndoSystemGetter.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
struct PresetFileContent;
}

namespace Brenvik::WrapperLib
{

class PresetManager;

// The controller's undo history, its on/off switch and the preset-level
// undo: the snapshot taken before a preset load, pushed after it as one
// undoable change. The editor reaches the history through it.
class ControllerUndo final : public JuceBrenvikLib::IUndoSystemGetter
{
public:
    // owner outlives the undo.
    explicit ControllerUndo(IUndoOwner& owner) : mOwner(owner) {}

    UndoSystem& GetUndoSystem() override { return mUndoSystem; }
    void AddUndoSystemListener(JuceBrenvikLib::IUndoSystem::Listener* listener) override
    {
        mUndoSystem.AddListener(listener);
    }
    void RemoveUndoSystemListener(JuceBrenvikLib::IUndoSystem::Listener* listener) override
    {
        mUndoSystem.RemoveListener(listener);
    }

    bool IsUndoEnabled() const { return mUndoEnabled; }
    void SetUndoEnabledFlag(bool enabled) { mUndoEnabled = enabled; }
    // Switching undo off may also drop the history.
    void SetUndoEnabled(bool enabled, bool clearWhenDisabled);

    // Around a preset load by the preset manager: the snapshot before it,
    // then the load as one undoable change. Without a preset browser
    // controller both throw std::runtime_error before changing anything.
    void StorePresetStateForUndo(int32_t reason);
    void PushPresetUndoableChange();
    // Forgets a stored snapshot and gives the history its recording back.
    void DropPresetUndoSnapshot();
    bool HasPresetUndoSnapshot() const { return mPresetUndoSnapshot.mStored; }

    // The latest values of preset parameters changed since the preset-level
    // undo took its snapshot, by parameter name.
    std::map<std::string, float>& GetChangedPresetFloats() { return mChangedPresetFloats; }
    std::map<std::string, std::string>& GetChangedPresetData() { return mChangedPresetData; }

private:
    struct PresetUndoSnapshot
    {
        bool mStored = false;
        // The history's recording flag before the snapshot switched it off.
        bool mWasEnabled = true;
        int32_t mReason = 0;
        bool mModified = false;
        std::shared_ptr<JuceBrenvikLib::PresetFileContent> mContent;
    };

    IUndoOwner& mOwner;
    UndoSystem mUndoSystem;
    bool mUndoEnabled = true;
    PresetUndoSnapshot mPresetUndoSnapshot;
    std::map<std::string, float> mChangedPresetFloats;
    std::map<std::string, std::string> mChangedPresetData;
};

} // namespace Brenvik::WrapperLib
