#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/core/actions/PresetLoadListener.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "param_reseter_onload": puts one parameter back to its default after every
// preset load (not after a restored host state). Message thread.
class ParamReseterOnLoad : public PresetListeningParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t /*id*/, const ParamValue& /*value*/, ParamSource /*source*/) override {}
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override;

private:
    ParamReseterOnLoad(BaseController* controller, uint32_t id)
        : PresetListeningParamAction(controller), mId(id)
    {
    }

    uint32_t mId;
};

// "local_preset_reseter": after a preset load, applies a small values file
// (kept with the product's resources or in the maker's shared folder) to its
// float parameters, unless the enable parameter is off. Message thread.
class LocalPresetReseter : public PresetListeningParamAction
{
public:
    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t /*id*/, const ParamValue& /*value*/, ParamSource /*source*/) override {}
    void OnPresetListChanged() override {}
    void OnPresetLoaded() override;

    // Reads the values file and, when it holds one value per parameter, sets
    // them; never throws: every failure is logged and changes nothing.
    void LoadLocalPreset();

    const std::string& GetFilePath() const { return mFilePath; }

private:
    LocalPresetReseter(BaseController* controller, std::vector<uint32_t> ids, std::string path,
                       uint32_t enableId)
        : PresetListeningParamAction(controller), mIds(std::move(ids)), mFilePath(std::move(path)),
          mEnableId(enableId)
    {
    }

    std::vector<uint32_t> mIds;
    std::string mFilePath;
    uint32_t mEnableId;
};

} // namespace Brenvik::WrapperLib
