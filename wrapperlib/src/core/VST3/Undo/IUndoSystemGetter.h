#pragma once

#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

// How the editor reaches the controller's undo history.
class IUndoSystemGetter
{
public:
    virtual ~IUndoSystemGetter() = default;

    // No effect when the listener is already there.
    virtual void AddUndoSystemListener(IUndoSystem::Listener* listener) = 0;
    // No effect when the listener is absent.
    virtual void RemoveUndoSystemListener(IUndoSystem::Listener* listener) = 0;
    virtual IUndoSystem& GetUndoSystem() = 0;
};

} // namespace Brenvik::JuceBrenvikLib
