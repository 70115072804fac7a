/*
 * Builds the preset tree of the toolbar's column browser and turns choices in it into filter
 * changes and preset loads. The tree has categories at depth 0 and presets at depth 1: all presets
 * first, then the filter category while filters apply, then types and subtypes. After a rebuild
 * GetDefaultItem picks the item to show and may leave a category for OnTreeShown to select.
 * Choosing a leaf or the All category adjusts the controller's filters first and then refreshes
 * the filter category in place. mCurrentCategory carries the category of the last choice between
 * these steps and decides whether a new choice counts as a change.
 */
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBToolbarBrowser.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/SearchFilters.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int32_t kAnyInstrument = 105;
// How the toolbar's own loads reach the controller.
constexpr PresetLoadOrigin kColumnBrowserLoadOrigin = PresetLoadOrigin::kAsynchronous;
constexpr PresetLoadFlags kColumnBrowserLoadFlags = PresetLoadFlags::kEditor;

// Empty fields in the middle are kept, one at the very end is not: "a;;b;" gives "a", "" and "b".
std::vector<std::string> SplitTypes(const std::string& text)
{
    std::vector<std::string> fields;
    if (text.empty())
        return fields;
    size_t start = 0;
    for (size_t at = text.find(';'); at != std::string::npos; at = text.find(';', start))
    {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    if (start < text.size())
        fields.push_back(text.substr(start));
    return fields;
}

std::unique_ptr<MCBTreeNode> Category(const std::string& name)
{
    auto node = std::make_unique<MCBTreeNode>(name, false);
    node->depth = 0;
    return node;
}

// Each call makes a new leaf owned by its category, so one preset can stand under All, the filter
// and its type as three separate nodes.
void AddPresetLeaf(MCBTreeNode& category, const PresetDataId& preset)
{
    auto leaf = std::make_unique<MCBPresetTreeNode>(preset);
    leaf->depth = 1;
    leaf->isFactory = preset.isFactory;
    category.AddChild(std::move(leaf));
}

} // namespace

MCBToolbarBrowser::MCBToolbarBrowser(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared, IPresetManager* presetManager)
    : IMCBBrowser(node, name, shared, {}), mPresetManager(presetManager)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    mSubtypeTypes = SplitTypes(XMLUtils::GetAttributeWithConstants(shared, "show-subtypes-for-types", "",
                                                                   node, style, std::string()));
}

MCBToolbarBrowser::~MCBToolbarBrowser() = default;

// Slots count from 1 and children from 0, so slot 2 reads children[1]. Slot 0, or one past the
// children, falls back to the preset itself. mPresetManager must not be null here.
const PresetDataId& MCBToolbarBrowser::ReferencePreset() const
{
    const PresetData& current = mPresetManager->GetCurrentPreset();
    const int32_t slot = mPresetManager->currentChild;
    if (IsMultiSlotInstrument(current.id.instrumentId) && slot >= 1 &&
        static_cast<size_t>(slot) <= current.children.size())
        return current.children[static_cast<size_t>(slot - 1)];
    return current.id;
}

// Throws without a preset manager, so the methods that can run without one test for null before
// they call this.
PresetBrowserController& MCBToolbarBrowser::Controller() const
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return mPresetManager->GetPresetBrowserController();
}

// Decides whether CreateDataTree adds the filter category at index 1. GetDefaultItem and
// OnLeafChosen work out child positions from the same answer, so the test has to stay shared.
bool MCBToolbarBrowser::IsFiltered(const PresetBrowserController& controller) const
{
    return controller.HasActiveFilters() || controller.mBrowsingMode == 1 || controller.mBrowsingMode == 2;
}

// The order of the first children is a contract: All is at index 0 and the filter category, if
// present, at index 1. Other methods reach them by these positions. Without a preset manager the
// result is a bare root.
std::unique_ptr<MCBTreeNode> MCBToolbarBrowser::CreateDataTree()
{
    auto root = std::make_unique<MCBTreeNode>("", false);
    root->depth = -1;
    if (mPresetManager == nullptr)
        return root;
    const int32_t current = ReferencePreset().instrumentId;
    // Id 0 is replaced before any query. The instrument and mode are kept in members because
    // FollowCategory later has to ask for type names with the same pair.
    mInstrument = current == 0 ? kAnyInstrument : current;
    mPresetMode = mInstrument == 26 ? PresetModeFilter::kMulti : PresetModeFilter::kBoth;
    PresetBrowserController& controller = Controller();

    mPresets = controller.GetPresets(mPresetMode, mInstrument);
    std::unique_ptr<MCBTreeNode> all = Category(kAllName);
    for (const PresetDataId& preset : mPresets)
        AddPresetLeaf(*all, preset);
    root->AddChild(std::move(all));

    if (IsFiltered(controller))
    {
        std::unique_ptr<MCBTreeNode> filter = Category(kFilterName);
        for (const PresetListEntry& row : controller.GetRows())
            AddPresetLeaf(*filter, row.id);
        root->AddChild(std::move(filter));
    }

    // Types listed in mSubtypeTypes give way to their subtypes, which come before the remaining
    // types. With names A, B, C and B set to show its subtypes x and y, the categories are x, y,
    // A, C. A listed type that the controller does not name is skipped.
    std::vector<std::string> names = controller.GetTypeNames(mPresetMode, "", 2, mInstrument);
    std::vector<std::string> categories;
    const TaxonomyMap& taxonomy = TaxonomyForInstrument(mInstrument);
    for (const std::string& type : mSubtypeTypes)
    {
        const auto found = std::find(names.begin(), names.end(), type);
        if (found == names.end())
            continue;
        for (const std::string& subtype : TaxonomyEntries(taxonomy, type))
            categories.push_back(subtype);
        names.erase(found);
    }
    categories.insert(categories.end(), names.begin(), names.end());

    // Categories are gathered outside the root so that empty ones can be left out at the end. The
    // raw pointers in byName stay valid when the vector grows, since only the unique_ptrs move. A
    // repeated name keeps its first node.
    std::vector<std::unique_ptr<MCBTreeNode>> nodes;
    std::map<std::string, MCBTreeNode*> byName;
    for (const std::string& name : categories)
        if (byName.find(name) == byName.end())
        {
            nodes.push_back(Category(name));
            byName[name] = nodes.back().get();
        }
    for (const PresetDataId& preset : mPresets)
    {
        // The type is tried first. A type replaced by its subtypes normally has no entry, so its
        // presets are placed by subtype. A preset that matches neither gets no leaf in these
        // categories but is still under All.
        auto found = byName.find(preset.type);
        if (found == byName.end())
            found = byName.find(preset.subtype);
        if (found != byName.end())
            AddPresetLeaf(*found->second, preset);
    }
    for (auto& node : nodes)
        if (node->HasChildren())
            root->AddChild(std::move(node));
    return root;
}

// Prefers the current preset's leaf inside the category that fits the filters, then that category
// itself, and with no filter at all the first leaf of the tree. Leaves are matched by preset name.
MCBTreeNode* MCBToolbarBrowser::GetDefaultItem()
{
    // A category left waiting from an earlier tree must not survive into this one.
    mCategoryToChoose = nullptr;
    MCBTreeNode* root = GetRoot();
    if (root == nullptr || mPresetManager == nullptr)
        return nullptr;
    PresetBrowserController& controller = Controller();
    const PresetDataId& current = mPresetManager->GetCurrentPreset().id;
    const bool filtered = IsFiltered(controller);
    const std::set<std::string>& types = controller.FilterLists().Types().GetSelection();
    MCBTreeNode* category = nullptr;
    bool selectCategory = false;
    // With one type and further filters, the filter category is the fit, or the current preset's
    // own category if that is not shown. With one type alone it is that type's category. Otherwise
    // it is the filter category at index 1 or All at index 0.
    if (types.size() == 1 && controller.HasActiveFiltersExceptTypes())
    {
        category = filtered ? root->ChildAtIndex(1) : root->FindChild(current.type);
        if (!filtered && category == nullptr)
            category = root->FindChild(current.subtype);
        selectCategory = true;
    }
    else if (types.size() == 1)
    {
        category = root->FindChild(*types.begin());
        selectCategory = true;
    }
    else
    {
        category = root->ChildAtIndex(filtered ? 1 : 0);
        selectCategory = filtered;
    }
    if (category != nullptr)
        if (MCBTreeNode* leaf = category->FindChild(current.name))
        {
            mCurrentCategory = category->GetName();
            // Later: a dispatcher opens the browser it hears of, which
            // would rebuild the tree this rebuild is returning from.
            if (GetListener() != nullptr)
            {
                // The call runs later on the message thread, when the browser may be gone.
                // SafePointer turns null in that case, and the listener is tested again because it
                // may have been removed meanwhile.
                const juce::Component::SafePointer<MCBToolbarBrowser> self(this);
                juce::MessageManager::callAsync(
                    [self]
                    {
                        if (self != nullptr && self->GetListener() != nullptr)
                            self->GetListener()->OnBrowserFocused(*self);
                    });
            }
            return leaf;
        }
    if (selectCategory)
    {
        // Chosen once the columns show the new tree: choosing it now would
        // be undone when they are laid out.
        mCategoryToChoose = category;
        return category;
    }
    if (MCBTreeNode* all = root->ChildAtIndex(0))
        if (MCBTreeNode* leaf = all->FindChild(current.name))
        {
            mCurrentCategory = all->GetName();
            return leaf;
        }
    // Reached without filters when the current preset is not in the tree. The first leaf's parent
    // becomes the current category, so a later choice beside it does not count as a change of
    // category.
    std::vector<MCBTreeNode*> leaves;
    root->CollectLeaves(leaves);
    if (leaves.empty())
        return nullptr;
    mCurrentCategory = leaves.front()->parent != nullptr ? leaves.front()->parent->GetName() : "";
    return leaves.front();
}

// Compares addresses only. The waiting category is cleared before it is selected, so a further
// call for the same node during the selection does nothing.
void MCBToolbarBrowser::OnTreeShown(MCBTreeNode& node)
{
    if (&node != mCategoryToChoose)
        return;
    mCategoryToChoose = nullptr;
    GetNavigator().SelectItem(&node, /*preSelect=*/false);
}

// Runs in a fixed order: find the path, settle the filters, refresh the filter category, then
// report and load the preset. Nodes that are not preset leaves are ignored.
void MCBToolbarBrowser::OnLeafChosen(MCBTreeNode& node)
{
    auto* leaf = dynamic_cast<MCBPresetTreeNode*>(&node);
    if (leaf == nullptr || mPresetManager == nullptr)
        return;
    PresetBrowserController& controller = Controller();
    // Copies: "Filter" may be rebuilt below.
    const PresetDataId preset = leaf->preset;
    const std::string parentName =
        leaf->parent != nullptr ? std::string(leaf->parent->GetName()) : std::string();
    const std::string path = controller.FindPresetFilePath(preset);
    // Whether the preset is listed has to be known before the filters move, as moving them can
    // change the rows.
    const std::vector<PresetListEntry>& rows = controller.GetRows();
    const bool listed = std::any_of(rows.begin(), rows.end(),
                                    [&](const PresetListEntry& row) { return row.filePath == path; });
    // While browsing with the preset among the rows, the filters stay as they are. The emptied
    // category makes the next choice under a named category count as a change.
    if (controller.mBrowsingMode != 0 && listed)
        mCurrentCategory.clear();
    else
    {
        bool rebuildFilter = false;
        // Moving to another category than last time drops the old filters if All was entered, if
        // mode 1 or 2 is on, or if filters beyond the type are set. The preset is selected again
        // by path after clearing. The filter category itself never triggers this.
        if (parentName != mCurrentCategory && parentName != kFilterName)
        {
            rebuildFilter = true;
            if (parentName == kAllName || controller.mBrowsingMode == 1 || controller.mBrowsingMode == 2 ||
                controller.HasActiveFiltersExceptTypes())
            {
                controller.ClearCurrentPreset();
                controller.ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
                controller.SelectPresetByPath(path);
            }
        }
        // Asked only now, because the clearing above may have changed the answer.
        bool filtered = IsFiltered(controller);
        bool changeFilter = false;
        if (parentName == kAllName)
        {
            // Only a pre-selection inside a type category moves the filters.
            const MCBTreeNode* top = GetPreSelectedNode();
            // Climbs to the node right below the root. Its index must lie beyond All, and beyond
            // the filter category if there is one: index 1 is a type when unfiltered, but the
            // filter category when filtered.
            while (top != nullptr && top->parent != nullptr && top->parent->parent != nullptr)
                top = top->parent;
            changeFilter = top != nullptr && top->parent != nullptr && top->index.has_value() &&
                           *top->index > (filtered ? 1u : 0u);
        }
        else
        {
            changeFilter = true;
            const std::set<std::string>& types = controller.FilterLists().Types().GetSelection();
            // The lone selected type is already this category, so marking it as filtered skips a
            // needless FollowCategory below.
            if (!controller.HasActiveFiltersExceptTypes() && types.size() == 1 &&
                *types.begin() == parentName)
                filtered = true;
        }
        if (changeFilter && !filtered)
            FollowCategory(controller, parentName);
        // Comes after FollowCategory because the category is refilled from the controller's rows.
        // Outside browsing mode, a choice under All that moves no filter removes the category
        // instead.
        if (rebuildFilter)
            RebuildFilter(controller, controller.mBrowsingMode != 0 || changeFilter);
        mCurrentCategory = parentName;
    }

    if (PresetBrowserModel* model = controller.GetModel())
        model->SetCurrentPresetId(preset, path, -1);
    if (BrowserToolbarPreset* toolbar = controller.Toolbar().Get())
        toolbar->ApplyNavigationSelection(preset, path);
    // Without a preset bar the browser loads the preset itself.
    else if (!controller.LoadPresetFromPath(kColumnBrowserLoadOrigin, 0, path, kColumnBrowserLoadFlags))
        BRENVIK_LOG("preset", kLogWarning, "The toolbar browser could not load ", preset.name);
}

// Only the All category reacts; choosing another category changes no filter here.
void MCBToolbarBrowser::OnCategoryChosen(MCBTreeNode& node)
{
    if (mPresetManager == nullptr || node.parent != GetRoot() || node.GetName() != kAllName)
        return;
    PresetBrowserController& controller = Controller();
    // Set before the early return, so that a preset chosen under All next does not clear the
    // filters a second time.
    mCurrentCategory = kAllName;
    // A lone type counts as no filter elsewhere; here it goes too.
    if (!IsFiltered(controller) && controller.FilterLists().Types().GetSelection().empty())
        return;
    const std::string path = controller.FindPresetFilePath(mPresetManager->GetCurrentPreset().id);
    controller.ClearCurrentPreset();
    controller.ClearFilters(/*refilter=*/true, /*soundBanks=*/true);
    controller.SelectPresetByPath(path);
    // Takes out at most the child at index 1. The node passed in is All at index 0, so the
    // reference is still good for ShowCategory.
    RebuildFilter(controller, /*keep=*/false);
    // The rebuild showed the first column alone: All's presets come back.
    GetNavigator().ShowCategory(&node);
}

// Shows the presets of a hovered category without choosing it. Leaves, and the category already
// selected, are left alone so that the columns are not laid out for nothing.
void MCBToolbarBrowser::OnItemHovered(uint64_t column, uint64_t index)
{
    MCBTreeNode* node = GetNodeAt(column, index);
    if (node == nullptr || node->IsLeaf() || node == GetSelectedNode())
        return;
    GetNavigator().ShowCategory(node);
    SyncColumns();
}

// Sets the chosen category as the type or subtype filter and applies it once. A name found among
// the subtypes of a configured type is taken as a subtype, even if a type has the same name. All
// changes neither selection but still refilters.
void MCBToolbarBrowser::FollowCategory(PresetBrowserController& controller, const std::string& category)
{
    bool isSubtype = false;
    if (!mSubtypeTypes.empty())
    {
        const std::vector<std::string> names = controller.GetTypeNames(mPresetMode, "", 2, mInstrument);
        const TaxonomyMap& taxonomy = TaxonomyForInstrument(mInstrument);
        for (const std::string& type : mSubtypeTypes)
        {
            // The same test as in CreateDataTree: a type the controller does not name had no
            // subtypes put in the tree.
            if (std::find(names.begin(), names.end(), type) == names.end())
                continue;
            const std::vector<std::string>& subtypes = TaxonomyEntries(taxonomy, type);
            if (std::find(subtypes.begin(), subtypes.end(), category) != subtypes.end())
            {
                controller.FilterLists().Subtypes().SetSelectedItems({category}, /*notify=*/false);
                isSubtype = true;
                break;
            }
        }
    }
    if (!isSubtype && category != kAllName)
        controller.FilterLists().Types().SetSelectedItems({category}, /*notify=*/false);
    // The search filters have to read the new selection before the list is filtered. The calls
    // before the last one hold back their own refilter, so the list is worked through once.
    controller.GetSearchFilters().UpdateFromControllers();
    // The other lists read their items afresh and grey what the type leaves.
    controller.UpdateSmartFilledControllers(/*refilter=*/false);
    controller.FilterPresetList({.refilter = true, .revealCurrent = true});
}

// Refills the filter category from the controller's current rows, or removes it when keep is
// false. Filters must therefore be settled before the call.
void MCBToolbarBrowser::RebuildFilter(PresetBrowserController& controller, bool keep)
{
    MCBTreeNode* root = GetRoot();
    MCBTreeNode* filter = root != nullptr ? root->ChildAtIndex(1) : nullptr;
    // The name is tested because index 1 holds a type category when no filter category exists. In
    // that case nothing changes, whatever keep says.
    if (filter == nullptr || filter->GetDisplayName() != kFilterName)
        return;
    MCBBrowserTree& tree = GetTree();
    // Nothing may point into the rows that go.
    if (tree.preSelectedNode != nullptr && tree.preSelectedNode->IsWithin(filter))
        tree.preSelectedNode = nullptr;
    if (tree.selectedNode != nullptr && tree.selectedNode->IsWithin(filter))
        tree.selectedNode = nullptr;
    filter->ClearChildren();
    if (keep)
    {
        for (const PresetListEntry& row : controller.GetRows())
            AddPresetLeaf(*filter, row.id);
    }
    else
        root->RemoveChildAt(1);
    // The columns are refreshed only after the tree has its final shape, since removing index 1
    // moves each later category up by one.
    GetNavigator().RefreshColumns();
    ForgetShownColumns();
    RepaintAllColumns();
}

} // namespace Brenvik::JuceBrenvikLib
