/*
 * Turns a whole preset load into one undo step. StorePresetStateForUndo takes the preset before
 * the load and switches recording off; PushPresetUndoableChange collects the preset again
 * afterwards and adds both as one change. DropPresetUndoSnapshot restores the recording state and
 * frees the snapshot. Each stored snapshot has to end in a push or a drop, since a second store
 * does nothing until then.
 */
#include <memory>
#include <stdexcept>

#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/PresetUndoableChange.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The browser's selected result; the browser has no result list yet.
std::string SelectedResultText(PresetManager& presets)
{
    if (presets.GetBrowserController() == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    return {};
}

} // namespace

void BaseController::StorePresetStateForUndo(int32_t reason)
{
    if (mPresetUndoSnapshot.mStored || mUndoSystem.IsBusy() || mPresetLoading ||
        mStateRestoring.load(std::memory_order_acquire) != 0 || !mInitialised || !mUndoEnabled ||
        mPresetManager == nullptr)
        return;
    PresetManager& presets = *mPresetManager;
    // Checked before recording is switched off, so a throw changes nothing.
    std::string selection = SelectedResultText(presets);

    auto content = std::make_shared<JuceBrenvikLib::PresetFileContent>();
    content->mPreset = presets.CollectPresetData(PresetManager::kPresetCategory);
    content->mSelection = std::move(selection);

    // Read before SetEnabled(false); the other way round it would hold false, and recording would
    // stay off after the drop.
    mPresetUndoSnapshot.mWasEnabled = mUndoSystem.IsEnabled();
    // The load's parameter changes are not recorded one by one.
    mUndoSystem.SetEnabled(false);
    mPresetUndoSnapshot.mReason = reason;
    mPresetUndoSnapshot.mModified = presets.IsCurrentPresetModified();
    mPresetUndoSnapshot.mContent = std::move(content);
    mPresetUndoSnapshot.mStored = true;
}

void BaseController::DropPresetUndoSnapshot()
{
    // Without a stored snapshot mWasEnabled records nothing, and applying it could switch
    // recording by mistake.
    if (!mPresetUndoSnapshot.mStored)
        return;
    // Must come before the reset, which wipes mWasEnabled.
    mUndoSystem.SetEnabled(mPresetUndoSnapshot.mWasEnabled);
    mPresetUndoSnapshot = PresetUndoSnapshot{};
}

void BaseController::PushPresetUndoableChange()
{
    // Whatever happens below, recording comes back and the snapshot goes:
    // a snapshot left behind would block every later one.
    struct SnapshotGuard
    {
        BaseController& controller;
        ~SnapshotGuard() { controller.DropPresetUndoSnapshot(); }
    } guard{*this};

    if (!mUndoEnabled)
        return;
    if (mPresetLoading || mStateRestoring.load(std::memory_order_acquire) != 0 || !mInitialised)
    {
        // A push during a load or a restore empties the whole history instead of adding to it.
        mUndoSystem.Clear();
        return;
    }
    if (!mPresetUndoSnapshot.mStored || mUndoSystem.IsBusy() || mPresetManager == nullptr)
        return;
    PresetManager& presets = *mPresetManager;
    std::string selection = SelectedResultText(presets);

    auto current = std::make_shared<JuceBrenvikLib::PresetFileContent>();
    current->mPreset = presets.CollectPresetData(PresetManager::kPresetCategory);
    current->mSelection = std::move(selection);

    // The guard does this too, but only on leaving, after AddChange. The change has to meet the
    // undo system in the recording state from before the load.
    mUndoSystem.SetEnabled(mPresetUndoSnapshot.mWasEnabled);
    auto change = std::make_unique<PresetUndoableChange>(presets, mPresetUndoSnapshot.mContent,
                                                         std::move(current), mPresetUndoSnapshot.mModified,
                                                         false, mPresetUndoSnapshot.mReason);
    mUndoSystem.AddChange(std::move(change));
}

} // namespace Brenvik::WrapperLib
