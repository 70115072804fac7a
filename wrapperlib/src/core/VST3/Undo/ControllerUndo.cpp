#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/ControllerUndo.h"
#include "wrapperlib/src/core/VST3/Undo/PresetUndoableChange.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The name of the browser's selected result, empty when none is selected.
std::string SelectedResultText(PresetManager& presets)
{
    JuceBrenvikLib::PresetBrowserController* browser = presets.GetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(BaseController::kNoBrowser);
    const std::vector<int32_t>& selected = browser->ListState().GetSelectedRows();
    const std::vector<JuceBrenvikLib::PresetListEntry>& rows = browser->GetRows();
    if (selected.empty() || selected.front() < 0 || static_cast<size_t>(selected.front()) >= rows.size())
        return {};
    return rows[static_cast<size_t>(selected.front())].id.name;
}

// The preset and the browser's selection as an undo snapshot holds them;
// without a browser it throws before anything is read.
std::shared_ptr<JuceBrenvikLib::PresetFileContent> TakePresetContent(PresetManager& presets)
{
    std::string selection = SelectedResultText(presets);
    auto content = std::make_shared<JuceBrenvikLib::PresetFileContent>();
    content->mPreset = presets.CollectPresetData(PresetManager::kPresetCategory);
    for (uint32_t part = 1; part < InternalParamIds::kSlotCount; ++part)
        content->mParts.push_back(presets.CollectPartData(part));
    content->mSelection = std::move(selection);
    return content;
}

} // namespace

void ControllerUndo::SetUndoEnabled(bool enabled, bool clearWhenDisabled)
{
    mUndoEnabled = enabled;
    if (!enabled && clearWhenDisabled)
        mUndoSystem.Clear();
}

void ControllerUndo::StorePresetStateForUndo(int32_t reason)
{
    PresetManager* manager = mOwner.GetPresetManager();
    if (mPresetUndoSnapshot.mStored || mUndoSystem.IsBusy() || !mOwner.IsUserLoad() || !mUndoEnabled ||
        manager == nullptr)
        return;
    PresetManager& presets = *manager;
    // Taken before recording is switched off, so a throw changes nothing.
    std::shared_ptr<JuceBrenvikLib::PresetFileContent> content = TakePresetContent(presets);

    mPresetUndoSnapshot.mWasEnabled = mUndoSystem.IsEnabled();
    // The load's parameter changes are not recorded one by one.
    mUndoSystem.SetEnabled(false);
    mPresetUndoSnapshot.mReason = reason;
    mPresetUndoSnapshot.mModified = presets.IsCurrentPresetModified();
    mPresetUndoSnapshot.mContent = std::move(content);
    mPresetUndoSnapshot.mStored = true;
}

void ControllerUndo::DropPresetUndoSnapshot()
{
    if (!mPresetUndoSnapshot.mStored)
        return;
    mUndoSystem.SetEnabled(mPresetUndoSnapshot.mWasEnabled);
    mPresetUndoSnapshot = PresetUndoSnapshot{};
}

void ControllerUndo::PushPresetUndoableChange()
{
    // Whatever happens below, recording comes back and the snapshot goes:
    // a snapshot left behind would block every later one.
    struct SnapshotGuard
    {
        ControllerUndo& undo;
        ~SnapshotGuard() { undo.DropPresetUndoSnapshot(); }
    } guard{*this};

    if (!mUndoEnabled)
        return;
    if (!mOwner.IsUserLoad())
    {
        mUndoSystem.Clear();
        return;
    }
    PresetManager* manager = mOwner.GetPresetManager();
    if (!mPresetUndoSnapshot.mStored || mUndoSystem.IsBusy() || manager == nullptr)
        return;
    PresetManager& presets = *manager;
    std::shared_ptr<JuceBrenvikLib::PresetFileContent> current = TakePresetContent(presets);

    mUndoSystem.SetEnabled(mPresetUndoSnapshot.mWasEnabled);
    auto change = std::make_unique<PresetUndoableChange>(presets, mPresetUndoSnapshot.mContent,
                                                         std::move(current), mPresetUndoSnapshot.mModified,
                                                         false, mPresetUndoSnapshot.mReason);
    mUndoSystem.AddChange(std::move(change));
}

} // namespace Brenvik::WrapperLib
