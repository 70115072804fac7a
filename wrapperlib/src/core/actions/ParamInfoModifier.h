#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMapping.h"
#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "param_info_modifier": each value of a discrete source parameter gives the
// destination parameter its name and, when the record has them, its mapping,
// unit and default (and on request resets it to that default).
class ParamInfoModifier : public IParamAction
{
public:
    struct ValueInfo
    {
        std::string mName;
        bool mResetOnChange = false;
        std::optional<float> mDefault;
        std::optional<MappingTools::PotardMapping> mMapping;
        std::optional<std::string> mUnit;
    };

    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    // Applies the record of the source's new value, whoever changed it.
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    const std::vector<ValueInfo>& GetRecords() const { return mRecords; }

private:
    ParamInfoModifier(std::vector<ValueInfo> records, BaseController* controller, uint32_t source,
                      uint32_t dest)
        : mRecords(std::move(records)), mController(controller), mSource(source), mDest(dest)
    {
    }

    std::vector<ValueInfo> mRecords;
    BaseController* mController;
    uint32_t mSource;
    uint32_t mDest;
};

} // namespace Brenvik::WrapperLib
