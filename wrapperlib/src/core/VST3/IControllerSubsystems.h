#pragma once

#include <cstdint>
#include <functional>

namespace Brenvik::JuceBrenvikLib::Performance
{
class IPerformanceManager;
}

namespace Brenvik::WrapperLib
{

class PlugInsManager;
class PresetManager;
class ProcessDataManager;

// The subsystems the controller makes as it initializes, as an instrument
// change and the state restore reach them: the preset layer and the engine
// host's slot manager and queues (each null before it exists), the
// performance measures, and the slots' engine locks. Message thread.
class IControllerSubsystems
{
public:
    virtual ~IControllerSubsystems() = default;

    virtual PresetManager* GetPresetManager() const = 0;
    virtual PlugInsManager* GetPlugInsManager() const = 0;
    virtual ProcessDataManager* GetProcessDataManager() const = 0;
    // Null when measures are off.
    virtual JuceBrenvikLib::Performance::IPerformanceManager* GetPerformanceManager() const = 0;
    // Runs work on the slot's engine alone: under the lock a preset load
    // already holds, else under the slot's lock (skipped, logged, when it
    // cannot be taken in time).
    virtual void WithActiveSlotLocked(uint32_t slot, const std::function<void()>& work) = 0;
};

} // namespace Brenvik::WrapperLib
