#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wrapperlib/src/core/actions/ParamActionFactory.h"
#include "wrapperlib/src/model/Params/ParamSource.h"

namespace Brenvik::WrapperLib
{

// "param_splitter": reads the item index of a discrete source parameter as
// a bit field. A change of the source sets the target of the first "case"
// whose fixed bits match, from the values of the pattern's variables; a
// merging case also rebuilds the source when its target changes.
class ParamSplitter : public IParamAction
{
public:
    // Bits lowest (inclusive) to end (exclusive); bit 0 is the pattern's
    // last character.
    struct BitVariable
    {
        int64_t lowestBit = 0;
        int64_t endBit = 0;
    };
    struct SplitCase
    {
        uint32_t targetId = 0;
        std::string value;
        uint32_t fixedBits = 0;
        uint32_t fixedMask = 0;
        std::map<char, BitVariable> variables;
        bool merge = false;
    };

    static constexpr size_t kMaxPatternLength = 32;

    static std::unique_ptr<IParamAction> Create(const XmlNode& element, const std::string& tag,
                                                const ParamNameToId& nameToId, BaseController* controller,
                                                ActionsContext& context);

    // The fixed bits, mask and variables of a pattern, into splitCase.
    static void ParseBitPattern(const std::string& pattern, SplitCase& splitCase);

    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource source) override;

    ParamSource GetBehaviourId() const { return mBehaviourId; }

private:
    ParamSplitter(uint32_t sourceId, BaseController* controller)
        : mSourceId(sourceId), mController(controller)
    {
    }

    void SplitSource(const ParamValue& value);
    void MergeTarget(uint32_t id, const ParamValue& value);

    uint32_t mSourceId;
    std::vector<SplitCase> mCases;
    BaseController* mController;
    bool mBusy = false;
    ParamSource mBehaviourId{};
};

} // namespace Brenvik::WrapperLib
