#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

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
class SmartComponent;
} // namespace DeclarativeUI

// Lets one set of controls edit any one of several identical blocks of
// parameters: a discrete selector parameter chooses the block, and every
// parameter its targets bind inside a block moves by whole blocks. Blocks
// are found from the name of their first parameter, written with the macro
// "BLOCK_IDX" for the block's digit. Element "param_block_selector". Message
// thread only.
class ParamBlockSelector : public DeclarativeUI::ISmartComponentListener,
                           public IViewControlled,
                           public Signals
{
public:
    // The ids from firstId up to, not including, firstId + size.
    struct Block
    {
        int32_t firstId = 0;
        int32_t size = 0;
    };
    struct Settings
    {
        bool firstItemNone = false;
        bool ignoreOutside = false;
    };

    ParamBlockSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t selectorId, std::vector<Block> blocks, const Settings& settings);
    ~ParamBlockSelector() override;

    // Throws CException on a fault of the element.
    static ParamBlockSelector* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    // Checks view's bound parameters against the blocks and follows the
    // selection with them from now on; throws CException on a parameter in
    // two blocks, or outside every block unless those are ignored.
    void AddTarget(const std::string& targetName, IViewControlled& view);
    // Moves every target to block; emits "BlockUpdating" (1, then 0) and
    // "BlockUpdated" around the move.
    void SelectBlockIndex(uint32_t block);
    // Selector indexes above maxBlock are ignored from now on.
    void SetMaxBlockIndex(int32_t maxBlock) { mMaxBlockIndex = maxBlock; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // Envelope editors among the targets are told of block changes.
    void onAllGUILoaded() override;
    void ParamChanged(uint32_t paramId) override;

    const std::vector<Block>& GetBlocks() const { return mBlocks; }
    int32_t GetCurrentBlock() const { return mCurrentBlock; }
    int32_t GetMaxBlockIndex() const { return mMaxBlockIndex; }
    size_t GetTargetCount() const { return mTargets.size(); }
    const std::string& GetTargetName(size_t index) const { return mTargets.at(index).name; }

    // The macro of the block digit in parameter names.
    static constexpr const char* kBlockMacro = "BLOCK_IDX";
    // The slot of the envelope editors that follow block changes.
    static constexpr const char* kEnvelopeSlot = "UpdatingParamBlock";

private:
    struct Target
    {
        std::string name;
        IViewControlled* view = nullptr;
        // Set for widgets: one gone meanwhile is skipped.
        juce::Component::SafePointer<juce::Component> widget;
        bool isWidget = false;
        // Per bound entry: the block holding it (-1 for none) and whether
        // it lies inside one.
        std::vector<int32_t> blockOf;
        std::vector<bool> inside;
    };

    // "between <first> (id F) and <next block's first> (id F + S).\n"
    std::string DescribeBlock(const Block& block);
    std::string ParamName(int64_t paramId);
    IViewControlled* LiveView(const Target& target) const;

    std::vector<Block> mBlocks;
    int32_t mCurrentBlock = 0;
    int32_t mMaxBlockIndex = -1;
    Settings mSettings;
    std::vector<Target> mTargets;
    boost::signals2::signal<void()> mBlockUpdatedSignal;
    boost::signals2::signal<void(int)> mBlockUpdatingSignal;
};

} // namespace Brenvik::JuceBrenvikLib
