/*
 * Replays a preset load in either direction by writing the stored content to a temporary file and
 * having the preset manager load that file. Undo and redo share one loading routine and differ
 * only in the content and in whether the preset is marked modified afterwards.
 */
#include "wrapperlib/src/core/VST3/Undo/PresetUndoableChange.h"

#include <stdexcept>
#include <utility>

namespace Brenvik::WrapperLib
{

PresetUndoableChange::PresetUndoableChange(IPresetUndoManager& manager, Content before, Content after,
                                           bool modifiedAfterUndo, bool modifiedAfterRedo, int32_t part)
    : mManager(&manager), mBefore(std::move(before)), mAfter(std::move(after)),
      mModifiedAfterUndo(modifiedAfterUndo), mModifiedAfterRedo(modifiedAfterRedo), mPart(part)
{
    if (mBefore == nullptr || mAfter == nullptr)
        throw std::invalid_argument("A preset undo step needs the content before and after the load");
    Describe();
}

void PresetUndoableChange::ReplaceContents(Content before, Content after)
{
    // Checked before either member is touched, so a refused call keeps the earlier contents and
    // description.
    if (before == nullptr || after == nullptr)
        throw std::invalid_argument("A preset undo step needs the content before and after the load");
    mBefore = std::move(before);
    mAfter = std::move(after);
    Describe();
}

void PresetUndoableChange::Describe()
{
    // The name is taken from the loaded side, so the text is the same whether the step is undone
    // or redone.
    const std::string name = mManager->GetPresetName(*mAfter, mPart);
    mDescription =
        mPart > 0 ? "Preset Load (Part " + std::to_string(mPart) + ") : " + name : "Preset Load : " + name;
}

bool PresetUndoableChange::Redo()
{
    Load(*mAfter, mModifiedAfterRedo);
    return true;
}

bool PresetUndoableChange::Undo()
{
    Load(*mBefore, mModifiedAfterUndo);
    return true;
}

void PresetUndoableChange::Load(const JuceBrenvikLib::PresetFileContent& content, bool markModified)
{
    // Writing comes before the flag is set and outside the try block: if it throws, there is no
    // flag to reset.
    const std::string path = mManager->WriteUndoPresetFile(content);
    mManager->SetUndoLoad(true);
    try
    {
        if (!mManager->HasPresetBrowserController())
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        mManager->LoadPresetFromPath(path);
        mManager->RestorePartValues(content);
    }
    catch (...)
    {
        // A failed load must not leave later loads looking like undo loads.
        mManager->ClearPresetUndoFolder();
        mManager->SetUndoLoad(false);
        throw;
    }
    mManager->ClearPresetUndoFolder();
    mManager->SetUndoLoad(false);
    if (markModified)
        mManager->MarkCurrentPresetModified();
}

} // namespace Brenvik::WrapperLib
