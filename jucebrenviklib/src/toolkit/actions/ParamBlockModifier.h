#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

class IParameterController;

// Treats a range of parameters as a row of identical blocks (the parameters
// of several numbered modules) and resets, copies, cuts and swaps whole
// instances of them. Element "param_block_modifier". Message thread only.
class ParamBlockModifier : public DeclarativeUI::ISmartComponentListener,
                           public IViewControlled,
                           public Slots,
                           public Signals
{
public:
    struct Block
    {
        // Of the template's parameter in instance 0.
        uint32_t firstParamId = 0;
        // The id distance between two instances.
        uint32_t size = 0;
        // Instance-0 ids, ascending.
        std::vector<uint32_t> copyIgnore;
        std::vector<uint32_t> swapIgnore;
    };
    using Group = std::vector<Block>;

    // With two groups or more an instance number selects a group; blockSize
    // -1 handles whole blocks.
    ParamBlockModifier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds, std::vector<Group> groups, int32_t maxIndex,
                       int32_t blockSize);
    ~ParamBlockModifier() override;

    // Throws CException on a fault of the element.
    static ParamBlockModifier* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    void ResetBlock(int32_t instance);
    void PasteBlock(int32_t source, int32_t destination, bool cut);
    void SwapBlock(int32_t left, int32_t right);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ParamChanged(uint32_t) override {}

    const std::vector<Group>& GetGroups() const { return mGroups; }
    int32_t GetMaxIndex() const { return mMaxIndex; }
    int32_t GetBlockSize() const { return mBlockSize; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    bool CheckIndex(int32_t index) const;
    // The group an instance works on, and the instance inside it.
    const Group& GroupOf(int32_t instance) const;
    int32_t InstanceIn(int32_t instance) const;
    uint32_t CountOf(const Block& block) const;
    // Null, logged, for an id the action did not bind.
    IParameterController* ControllerOf(uint32_t paramId);
    void ResetParam(uint32_t paramId);
    static void Emit(const std::unique_ptr<boost::signals2::signal<void()>>& signal);

    std::vector<Group> mGroups;
    bool mMultipleGroups = false;
    int32_t mMaxIndex = -1;
    int32_t mBlockSize = -1;
    std::unordered_map<uint32_t, size_t> mEntryOfId;
    // Made on first request by name.
    std::unique_ptr<boost::signals2::signal<void()>> mBeforePasteSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mAfterPasteSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mBeforeSwapSignal;
    std::unique_ptr<boost::signals2::signal<void()>> mAfterSwapSignal;
};

} // namespace Brenvik::JuceBrenvikLib
