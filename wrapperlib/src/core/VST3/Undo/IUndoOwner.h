#pragma once

namespace Brenvik::WrapperLib
{

class PresetManager;

// What the preset-level undo asks of its owner: the preset manager (null
// without one), and whether a preset load is the user's own (no preset or
// state is being applied and the controller is initialised).
class IUndoOwner
{
public:
    virtual ~IUndoOwner() = default;

    virtual PresetManager* GetPresetManager() const = 0;
    virtual bool IsUserLoad() const = 0;
};

} // namespace Brenvik::WrapperLib
