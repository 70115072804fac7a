#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wrapperlib/src/core/VST3/Undo/UndoableChange.h"

namespace Brenvik::JuceBrenvikLib
{
struct PresetFileContent;
}

namespace Brenvik::WrapperLib
{

// The preset layer as a recorded preset load uses it. The preset manager
// implements it.
class IPresetUndoManager
{
public:
    virtual ~IPresetUndoManager() = default;

    // Writes the content to a preset file in the temporary undo folder and
    // returns the file's path.
    virtual std::string WriteUndoPresetFile(const JuceBrenvikLib::PresetFileContent& content) = 0;
    // Set while a preset is loaded from the temporary undo file.
    virtual void SetUndoLoad(bool loading) = 0;
    virtual bool HasPresetBrowserController() = 0;
    // Loads the preset file at path as the current preset, through the
    // preset browser controller.
    virtual void LoadPresetFromPath(const std::string& path) = 0;
    // Gives slots 1 and 2 the values the content holds for each.
    virtual void RestorePartValues(const JuceBrenvikLib::PresetFileContent& content) = 0;
    virtual void ClearPresetUndoFolder() = 0;
    virtual void MarkCurrentPresetModified() = 0;
    // The name of the content's main preset (part 0) or of its part N;
    // empty when the content has no such part.
    virtual std::string GetPresetName(const JuceBrenvikLib::PresetFileContent& content, int32_t part) = 0;
};

// A preset load: undo loads the preset as it was before, redo the one that
// was loaded. Loading the whole earlier state makes the steps recorded
// between the two needless, which the undo system takes advantage of.
class PresetUndoableChange : public UndoableChange
{
public:
    using Content = std::shared_ptr<const JuceBrenvikLib::PresetFileContent>;

    // part: 0 for a whole preset, N for part N of a multi preset. The
    // modified flags say whether the current preset is marked modified after
    // an undo and after a redo.
    PresetUndoableChange(IPresetUndoManager& manager, Content before, Content after, bool modifiedAfterUndo,
                         bool modifiedAfterRedo, int32_t part);

    // Throw std::runtime_error "The preset Browser Controller hasn't been
    // created yet" when the manager has no browser controller.
    bool Redo() override;
    bool Undo() override;

    int32_t GetPart() const { return mPart; }
    const Content& GetBefore() const { return mBefore; }
    const Content& GetAfter() const { return mAfter; }
    // The sides' new contents (a preset they load was renamed or moved);
    // the description names the loaded preset as it is called now.
    void ReplaceContents(Content before, Content after);

private:
    void Describe();

    void Load(const JuceBrenvikLib::PresetFileContent& content, bool markModified);

    IPresetUndoManager* mManager;
    Content mBefore;
    Content mAfter;
    bool mModifiedAfterUndo;
    bool mModifiedAfterRedo;
    int32_t mPart;
};

} // namespace Brenvik::WrapperLib
