#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

// Bank lists, characteristics by type, the hardware browsing tree with the
// favourites and tags, the quick type filter and the previous and next
// steps.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kVintageFactory = "Vintage Factory";

int NameByTypeRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*static_cast<std::map<std::string, std::vector<std::string>>*>(context))[values[1]].emplace_back(
            values[0]);
    return 0;
}

// The effect products' ids, "1,2,3".
std::string EffectIds()
{
    std::string ids;
    for (const std::string& id : GetInstrumentIndexesOfKind())
        ids += (ids.empty() ? "" : ",") + id;
    return ids;
}

juce::Component* FindByName(juce::Component* root, const juce::String& name)
{
    if (root == nullptr)
        return nullptr;
    if (root->getName() == name)
        return root;
    for (juce::Component* child : root->getChildren())
        if (juce::Component* found = FindByName(child, name))
            return found;
    return nullptr;
}

// A previous or next button: the neighbouring preset is loaded; while the
// hardware browses the tree (and presets are not asked for), the buttons
// step to the neighbouring item of the level above and enter it.
void StepPreset(PresetBrowserController& browser, int32_t step, bool stepPresets)
{
    PresetBrowsingTree& tree = browser.BrowsingTree();
    if (!tree.IsHardwareBrowsing() || stepPresets)
    {
        browser.BrowseAndLoad({step, 0.0f});
        return;
    }
    PresetBrowsingNode* node = tree.Current();
    if (node == nullptr || node->parent == nullptr)
        return;
    node->highlighted = -1;
    browser.RefreshBrowsingDisplay();
    PresetBrowsingNode* parent = node->parent;
    if (parent->parent != nullptr && parent->parent->list != nullptr)
    {
        tree.SetCurrent(parent->parent);
        browser.ApplyHighlightedItem();
    }
    tree.SetCurrent(parent);
    browser.MoveInBrowsingNode(step, 0, /*clamp=*/true);
    browser.EnterBrowsingNode(2, /*notify=*/true);
}

} // namespace

std::vector<std::string> PresetBrowserController::GetBankNames(int32_t kind)
{
    if (mModel == nullptr)
        return {};
    PresetQueryState state;
    state.instrumentKeys = mInstrumentKeys;
    return PresetQueries(*mModel, state).GetBankNames(kind, IsEffectInstrument(kProductInstrumentKey));
}

bool PresetBrowserController::HasBank(const std::string& name)
{
    const std::vector<std::string> banks = GetBankNames(1);
    return std::find(banks.begin(), banks.end(), name) != banks.end();
}

void PresetBrowserController::GetCharacteristicNamesByType(
    std::map<std::string, std::vector<std::string>>& names)
{
    const bool effect = IsEffectInstrument(kProductInstrumentKey);
    const TaxonomyMap& builtIn = effect ? EffectCharacteristics() : InstrumentCharacteristics();
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
    {
        names = builtIn;
        return;
    }
    if (Database* database = mModel != nullptr ? mModel->GetDatabase() : nullptr)
        database->execute(
            "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
            "ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
            "INNER JOIN Preset_Id pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = "
            "pi.instrument_key  WHERE i.key_id " +
                std::string(effect ? "" : " NOT") + " IN (" + EffectIds() +
                ") ORDER BY c.name == ? DESC, LOWER(c.name) ASC",
            {SqlValue(std::string(kVintageFactory))}, NameByTypeRowCallback, &names);
    for (const auto& [type, words] : builtIn)
    {
        std::vector<std::string>& list = names[type];
        for (const std::string& word : words)
            if (std::find(list.begin(), list.end(), word) == list.end())
                list.push_back(word);
    }
}

void PresetBrowserController::GetCharacteristicNames(std::vector<std::string>& names)
{
    std::map<std::string, std::vector<std::string>> byType;
    GetCharacteristicNamesByType(byType);
    names.clear();
    for (const auto& [type, words] : byType)
        names.insert(names.end(), words.begin(), words.end());
}

void PresetBrowserController::BuildBrowsingTree()
{
    mBrowsingTree.Root().children.clear();
    mBrowsingTree.Root().controllerBacked = false;
    const auto button = [this](const char* name) { return FindByName(mBrowserView, name); };
    // A list node whose items are its list's, over an item level.
    const auto addList = [&](const char* name, int32_t kind, SmartFilledController& list, const char* view,
                             int32_t autoEnter) -> BrowsingNode*
    {
        if (!list.enabled)
            return nullptr;
        BrowsingNode& node = AddBrowsingNode(mBrowsingTree.Root(), name, kind, &list, button(view));
        node.controllerBacked = true;
        node.autoEnter = autoEnter;
        return &node;
    };
    if (BrowsingNode* node = addList("Instruments", kInstrumentsNode, mFilterLists.Variations(),
                                     "Variations Filter Button", 0))
        AddBrowsingNode(*node, "", kItemsNode, nullptr, nullptr);
    if (BrowsingNode* node = addList("Types", kTypesNode, mFilterLists.Types(), "Types Filter Button", 0))
    {
        BrowsingNode& subtypes = AddBrowsingNode(*node, "", kSubtypesNode, &mFilterLists.Subtypes(),
                                                 button("Types Filter Button"));
        subtypes.controllerBacked = true;
        subtypes.autoEnter = 2;
        AddBrowsingNode(subtypes, "", kItemsNode, nullptr, nullptr);
    }
    UpdateTagsList();
    if (BrowsingNode* node = addList("Characteristics", kCharacteristicsNode, mFilterLists.Characteristics(),
                                     "Characteristics Filter Button", 2))
        AddBrowsingNode(*node, "", kItemsNode, nullptr, nullptr);
    if (BrowsingNode* node =
            addList("Sound Banks", kSoundBanksNode, mFilterLists.Banks(), "Packs Filter Button", 0))
        AddBrowsingNode(*node, "", kItemsNode, nullptr, nullptr);
    if (BrowsingNode* node =
            addList("Artists", kArtistsNode, mFilterLists.Artists(), "Artists Filter Button", 2))
        AddBrowsingNode(*node, "", kItemsNode, nullptr, nullptr);
}

void PresetBrowserController::UpdateTagsList()
{
    BrowsingNode& favourites = FindOrAddBrowsingNode(mBrowsingTree.Root(), "My Favorites", kFavouritesNode);
    favourites.children.clear();
    favourites.controllerBacked = false;
    AddBrowsingNode(favourites, "Liked Sounds", kLikedSoundsNode, nullptr,
                    FindByName(mBrowserView, "Liked Sounds Button"));
    if (mModel == nullptr)
        return;
    for (const TagRow& tag : mModel->GetTags(true))
        AddBrowsingNode(favourites, tag.displayName, kTagNode, nullptr, nullptr);
}

bool PresetBrowserController::SelectQuickTypeFilter(int32_t current, int32_t pressed)
{
    static const char* const kQuickTypes[] = {"Piano", "Electric Piano", "Organ",    "Pad",
                                              "Bass",  "Lead",           "Sequence", "Keys"};
    mBrowsingTree.SetQuickType(pressed == current ? 0 : pressed);
    ClearFilters(false);
    if (mBrowsingTree.GetQuickType() >= 1 && mBrowsingTree.GetQuickType() <= 8)
        mFilterLists.Types().SetSelectedItems({kQuickTypes[mBrowsingTree.GetQuickType() - 1]},
                                              /*notify=*/false);
    else if (mBrowsingTree.GetQuickType() == 9)
        mFilterLists.Variations().SetSelectedItems({FilterVariationsController::kMultiItem},
                                                   /*notify=*/false);
    OnFiltersChanged(&mFilterLists.Types());
    mBrowseAccumulator = 0.0f;
    BrowsePreset({0, 0.0f});
    LoadBrowsedPreset();
    return true;
}

void PresetBrowserController::SelectPrevious(bool stepPresets)
{
    StepPreset(*this, -1, stepPresets);
}

void PresetBrowserController::SelectNext(bool stepPresets)
{
    StepPreset(*this, 1, stepPresets);
}

} // namespace Brenvik::JuceBrenvikLib
