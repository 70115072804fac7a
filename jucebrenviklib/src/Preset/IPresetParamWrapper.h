#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The bridge between preset records and the live parameters that a preset
// manager owns, as far as the preset records ask it.
class IPresetParamWrapper
{
public:
    virtual ~IPresetParamWrapper() = default;
    // The installed version of an instrument; empty when it is not known.
    virtual std::string GetInstrumentVersion(int32_t instrumentId) const = 0;
};

} // namespace Brenvik::JuceBrenvikLib
