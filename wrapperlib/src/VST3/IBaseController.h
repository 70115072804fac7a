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

    // Writes a slot's parameter names and display names as XML (an empty
    // path: the desktop); false when nothing was written.
    virtual bool WriteParamNamesXml(const std::string& path, int32_t slot) = 0;

    // The slot's UI builder's text about its last failed build, which the
    // editor shows instead of the GUI. Throws std::runtime_error when the
    // slot has no builder.
    virtual const std::string& GetUIBuilderErrorText(int32_t slot) = 0;

    // The instrument view of slot 1 or 2 inside the open editor.
    virtual bool OpenSlotInstrumentView(uint32_t slot, const std::string& instrumentName, bool light,
                                        bool checkCase) = 0;
    virtual void CloseSlotInstrumentView(uint32_t slot, bool notify) = 0;
};

} // namespace Brenvik::WrapperLib
