#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/IMCBBrowser.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;
class PresetBrowserController;

// A leaf of the toolbar browser: one preset. It keeps its own copy of the
// preset's identity: the controller replaces its result list with every
// query.
class MCBPresetTreeNode : public MCBTreeNode
{
public:
    explicit MCBPresetTreeNode(const PresetDataId& presetId)
        : MCBTreeNode(presetId.name, true), preset(presetId)
    {
    }
    PresetDataId preset;
};

// The toolbar's preset browser ("MCBToolbarPresetBrowser"): the first
// column holds "All", "Filter" (the preset browser's current results while
// a search is active) and one category per sound type (or, for the types
// named in "show-subtypes-for-types", per sub-type); the second the
// presets. Choosing one loads it through the preset browser controller.
// Message thread only.
class MCBToolbarBrowser : public IMCBBrowser
{
public:
    static constexpr const char* kAllName = "All";
    static constexpr const char* kFilterName = "Filter";

    // presetManager may be null (a view built without a plug-in): the tree
    // then stays empty.
    MCBToolbarBrowser(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                      IPresetManager* presetManager);
    ~MCBToolbarBrowser() override;

    bool DeleteItem(MCBTreeNode&) override { return false; }
    void OnItemAction() override {}
    // A chosen preset becomes the controller's current one and loads
    // (through the preset toolbar when the controller has one). A preset of
    // another category than the current one takes the filters with it: a
    // preset from "All" (or any choice while other filters are on) clears
    // them, one from a type or sub-type category selects that category in
    // the type or sub-type filter, and "Filter" follows the new results.
    void OnLeafChosen(MCBTreeNode& node) override;
    // "All" chosen as it stands clears the filters as a preset chosen there
    // does: the preset bar's steps go through every preset again.
    void OnCategoryChosen(MCBTreeNode& node) override;
    void OnItemHovered(uint64_t column, uint64_t index) override;
    MCBTreeNode* GetDefaultItem() override;
    // The category GetDefaultItem fell back on becomes the final choice,
    // its presets in the next column.
    void OnTreeShown(MCBTreeNode& node) override;
    // Throws std::runtime_error while the preset browser controller does
    // not exist.
    std::unique_ptr<MCBTreeNode> CreateDataTree() override;

    const std::string& GetCurrentCategory() const { return mCurrentCategory; }
    int32_t GetInstrument() const { return mInstrument; }

    // The preset the queries are made for: the current one, or for a
    // multi-slot preset the preset in the slot being edited.
    const PresetDataId& ReferencePreset() const;

private:
    PresetBrowserController& Controller() const;
    bool IsFiltered(const PresetBrowserController& controller) const;
    // The type or sub-type filter selects the chosen preset's category.
    void FollowCategory(PresetBrowserController& controller, const std::string& category);
    // "Filter" holds the controller's results again, or goes when keep is
    // false.
    void RebuildFilter(PresetBrowserController& controller, bool keep);

    IPresetManager* mPresetManager;
    int32_t mInstrument = 105;
    PresetModeFilter mPresetMode = PresetModeFilter::kBoth;
    std::vector<std::string> mSubtypeTypes;
    std::string mCurrentCategory;
    std::vector<PresetDataId> mPresets;
    // The category to choose once the rebuilt tree is on the columns.
    MCBTreeNode* mCategoryToChoose = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
