#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// "param_reseter": when a discrete master parameter takes a new value, the
// parameters listed for that value (by its name) and those listed for every
// value are set to their reset values. A bypass parameter switches it off.
// Message thread.
class ParamReseter : public IParamAction
{
public:
    struct FloatReset
    {
        uint32_t id;
        float value;
    };
    struct DataReset
    {
        uint32_t id;
        std::vector<uint8_t> value;
    };
    struct ValueEntry
    {
        std::string name;
        std::vector<FloatReset> floatResets;
        std::vector<DataReset> dataResets;
    };

    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    // Reset values are normalised: one outside 0..1 (or NaN) would reach the
    // parameter as it stands. NaN gives 0.
    static float ClampNormalised(double value);

    // The normalised reset value of a float parameter, clamped to 0..1.
    static float ReadFloatResetValue(const ParamDescriptor& descriptor, const XmlNode& param,
                                     const ActionReader& reader);
    // The reset bytes of a data parameter, as many as its data holds.
    static std::vector<uint8_t> ReadDataResetValue(const ParamDescriptor& descriptor, const XmlNode& param);
    // The first entry called name, or null.
    static const ValueEntry* FindEntry(const std::vector<ValueEntry>& entries, const std::string& name);

private:
    explicit ParamReseter(BaseController* controller) : mController(controller) {}

    void ReadParam(const XmlNode& param, ActionReader& reader, std::vector<FloatReset>& floats,
                   std::vector<DataReset>& data);
    void Apply(const std::vector<FloatReset>& floats, const std::vector<DataReset>& data, ParamSource source);

    std::vector<FloatReset> mFloatResets;
    std::vector<DataReset> mDataResets;
    uint32_t mMasterId = 0;
    // -1 so that the first change of the master always counts as new.
    float mLastMasterValue = -1.0f;
    std::vector<ValueEntry> mEntries;
    bool mBypassOnUndoRedo = false;
    BaseController* mController;
    uint32_t mBypassId = 0xFFFFFFFFu;
    bool mBypassed = false;
};

} // namespace Brenvik::WrapperLib
