#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "wrapperlib/src/core/VST3/PresetManager.h"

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

PresetBrowserController::BrowsingNode&
PresetBrowserController::AddBrowsingNode(BrowsingNode& parent, const std::string& name, int32_t kind,
                                         SmartFilledController* list, juce::Component* itemView)
{
    auto node = std::make_unique<BrowsingNode>();
    node->name = name;
    node->kind = kind;
    node->list = list;
    node->itemView = itemView;
    node->parent = &parent;
    parent.children.push_back(std::move(node));
    return *parent.children.back();
}

PresetBrowserController::BrowsingNode&
PresetBrowserController::FindOrAddBrowsingNode(BrowsingNode& parent, const std::string& name, int32_t kind)
{
    for (const auto& child : parent.children)
        if (child->kind == kind && child->name == name)
            return *child;
    return AddBrowsingNode(parent, name, kind, nullptr, nullptr);
}

int32_t PresetBrowserController::CountNodeItems(const BrowsingNode& node) const
{
    if (node.controllerBacked && node.list != nullptr)
        return static_cast<int32_t>(node.list->GetVisibleItemIndexes().size());
    return static_cast<int32_t>(node.children.size());
}

void PresetBrowserController::BuildBrowsingTree()
{
    mBrowsingRoot.children.clear();
    mBrowsingRoot.controllerBacked = false;
    const auto button = [this](const char* name) { return FindByName(mBrowserView, name); };
    // A list node whose items are its list's, over an item level.
    const auto addList = [&](const char* name, int32_t kind, SmartFilledController& list, const char* view,
                             int32_t autoEnter) -> BrowsingNode*
    {
        if (!list.enabled)
            return nullptr;
        BrowsingNode& node = AddBrowsingNode(mBrowsingRoot, name, kind, &list, button(view));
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
    BrowsingNode& favourites = FindOrAddBrowsingNode(mBrowsingRoot, "My Favorites", kFavouritesNode);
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
    mQuickType = pressed == current ? 0 : pressed;
    ClearFilters(false);
    if (mQuickType >= 1 && mQuickType <= 8)
        mFilterLists.Types().SetSelectedItems({kQuickTypes[mQuickType - 1]}, /*notify=*/false);
    else if (mQuickType == 9)
        mFilterLists.Variations().SetSelectedItems({FilterVariationsController::kMultiItem},
                                                   /*notify=*/false);
    OnFiltersChanged(&mFilterLists.Types());
    mBrowseAccumulator = 0.0f;
    BrowsePreset({0, 0.0f});
    LoadBrowsedPreset();
    return true;
}

void PresetBrowserController::StepPreset(int32_t step, bool stepPresets)
{
    if (!mHardwareBrowsing || stepPresets)
    {
        mBrowseAccumulator = 0.0f;
        BrowsePreset({step, 0.0f});
        LoadBrowsedPreset();
        return;
    }
    // While browsing the tree the buttons step to the neighbouring item of
    // the level above and enter it.
    BrowsingNode* node = mCurrentBrowsingNode;
    if (node == nullptr || node->parent == nullptr)
        return;
    node->highlighted = -1;
    RefreshBrowsingDisplay();
    BrowsingNode* parent = node->parent;
    if (parent->parent != nullptr && parent->parent->list != nullptr)
    {
        mCurrentBrowsingNode = parent->parent;
        ApplyHighlightedItem();
    }
    mCurrentBrowsingNode = parent;
    MoveInBrowsingNode(step, 0, true);
    EnterBrowsingNode(2, true);
}

void PresetBrowserController::SelectPrevious(bool stepPresets)
{
    StepPreset(-1, stepPresets);
}

void PresetBrowserController::SelectNext(bool stepPresets)
{
    StepPreset(1, stepPresets);
}

} // namespace Brenvik::JuceBrenvikLib
