#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// Controller services for the UI, preset and macro layers: checks on an
// instrument's parameters by name.
class IBaseController
{
public:
    virtual ~IBaseController() = default;

    // Each looks the name (which may carry the shared slot prefix) up among
    // the instrument's parameters. A name not found gives false and leaves
    // defaultValue untouched; a found one with a float default writes it.
    virtual bool FindParamIdByName(const std::string& name, int32_t instrumentId) = 0;
    virtual bool IsParamOptimizeSave(const std::string& name, float& defaultValue, int32_t instrumentId) = 0;
    virtual bool IsParamSavedInState(const std::string& name, float& defaultValue, int32_t instrumentId) = 0;
    virtual bool IsParamSavedInPreset(const std::string& name, float& defaultValue, int32_t instrumentId) = 0;
    virtual bool IsParamResetOnLoad(const std::string& name, int32_t instrumentId) = 0;
};

} // namespace Brenvik::WrapperLib
