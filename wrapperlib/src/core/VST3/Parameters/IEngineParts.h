#pragma once

namespace Brenvik::WrapperLib
{

class PlugInsManager;
class PlugInsMixer;
class ProcessDataManager;

// The engine host's parts the controller makes as processing initializes:
// the slot manager, the slot mixer and the process data manager, each null
// before it exists and after it goes. Read when used, so that whoever
// takes them may be built before them.
class IEngineParts
{
public:
    virtual ~IEngineParts() = default;

    virtual PlugInsManager* GetPlugInsManager() const = 0;
    virtual PlugInsMixer* GetPlugInsMixer() const = 0;
    virtual ProcessDataManager* GetProcessDataManager() const = 0;
};

} // namespace Brenvik::WrapperLib
