#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

class ResourcePaths;
struct MpeSettings;

// Where the controller stands and what it runs in, as its collaborators ask:
// whether initialize has ended or terminate begun, whether a state or a
// preset is being applied, whether the calling thread applies a live-preset
// load, the host's name, the product's own instrument and resource files,
// and the MPE and multi-core settings the engines were given. Any thread
// reads them.
class IControllerStatus
{
public:
    virtual ~IControllerStatus() = default;

    // Set at the end of initialize, cleared at the end of terminate.
    virtual bool IsInitialised() const = 0;
    // While initialize binds the engines to the values held.
    virtual bool IsInitialising() const = 0;
    virtual bool IsPresetLoading() const = 0;
    // From the start of terminate.
    virtual bool IsTerminating() const = 0;
    // While the mapping manager updates its current slot.
    virtual bool IsUpdatingSlot() const = 0;
    // While a host state or a preset is applied, and while a preset's
    // values are written into the parameters.
    virtual bool IsApplyingState() const = 0;
    virtual bool IsApplyingPreset() const = 0;
    virtual bool IsWritingPresetValues() const = 0;
    // The preset loader's thread during a live-preset load: its lookups go
    // to the live set.
    virtual bool IsApplyingLiveLoad() const = 0;
    virtual const std::string& GetHostName() const = 0;
    virtual int32_t GetProductInstrumentId() const = 0;
    virtual const ResourcePaths& GetResources() const = 0;
    virtual const MpeSettings& GetMpeSettings() const = 0;
    virtual bool IsMultiCoreOn() const = 0;
};

} // namespace Brenvik::WrapperLib
