/*
 * Builds the toolbar's two-level preset tree, picks the node to open it on and loads the preset a
 * user chooses. The tree starts with the "All" category, followed by the filter category while the
 * controller is filtered, then the type or sub-type categories that have presets. GetDefaultItem
 * finds the first two by index, so their order is part of the contract with CreateDataTree.
 * mCurrentCategory ties the selection to the next choice: OnLeafChosen compares it with the chosen
 * leaf's parent to decide whether the controller's filters must change.
 */
#include "jucebrenviklib/src/MultiColumnBrowser/MCBToolbarBrowser.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/Preset/IPresetManager.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/PresetBrowser/SearchFilters.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Stands in for an instrument id of 0 when the presets, types and taxonomy are asked for.
constexpr int32_t kAnyInstrument = 105;
// How the toolbar's own loads reach the controller.
constexpr int32_t kToolbarLoadOrigin = 1;
constexpr int32_t kToolbarLoadFlags = 3;

// Splits at semicolons. An empty field between two separators is kept, but one after the last is
// dropped: "Pad;;Keys;" gives "Pad", "" and "Keys".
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

// Categories sit at depth 0, between the root at -1 and the preset leaves at 1.
std::unique_ptr<MCBTreeNode> Category(const std::string& name)
{
    auto node = std::make_unique<MCBTreeNode>(name, false);
    node->depth = 0;
    return node;
}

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
    // An empty attribute gives an empty list, and then no type is replaced by its sub-types.
    mSubtypeTypes = SplitTypes(XMLUtils::GetAttributeWithConstants(shared, "show-subtypes-for-types", "",
                                                                   node, style, std::string()));
}

MCBToolbarBrowser::~MCBToolbarBrowser() = default;

// Throws without a preset manager, so the callers here test mPresetManager first and return early.
PresetBrowserController& MCBToolbarBrowser::Controller() const
{
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return mPresetManager->GetPresetBrowserController();
}

// Browsing modes 1 and 2 count as filtered even when no filter is active. CreateDataTree and
// GetDefaultItem must both use this test, since it decides whether the child at index 1 is the
// filter category.
bool MCBToolbarBrowser::IsFiltered(const PresetBrowserController& controller) const
{
    return controller.HasActiveFilters() || controller.mBrowsingMode == 1 || controller.mBrowsingMode == 2;
}

std::unique_ptr<MCBTreeNode> MCBToolbarBrowser::CreateDataTree()
{
    auto root = std::make_unique<MCBTreeNode>("", false);
    root->depth = -1;
    // Without a manager the tree is a bare root, not null.
    if (mPresetManager == nullptr)
        return root;
    const int32_t current = mPresetManager->GetCurrentPreset().id.instrumentId;
    // The instrument and mode are settled before any query, because the preset list, the type
    // names and the taxonomy must all speak of the same instrument.
    mInstrument = current == 0 ? kAnyInstrument : current;
    mPresetMode = mInstrument == 26 ? 1 : 2;
    PresetBrowserController& controller = Controller();

    mPresets = controller.GetPresets(mPresetMode, mInstrument);
    // Added even when it has no presets, so that index 0 is "All" in every tree built with a
    // manager.
    std::unique_ptr<MCBTreeNode> all = Category(kAllName);
    for (const PresetDataId& preset : mPresets)
        AddPresetLeaf(*all, preset);
    root->AddChild(std::move(all));

    mFilterPresets.clear();
    if (IsFiltered(controller))
    {
        for (const PresetListEntry& row : controller.GetRows())
            mFilterPresets.push_back(row.id);
        std::unique_ptr<MCBTreeNode> filter = Category(kFilterName);
        for (const PresetDataId& preset : mFilterPresets)
            AddPresetLeaf(*filter, preset);
        root->AddChild(std::move(filter));
    }

    std::vector<std::string> names = controller.GetTypeNames(mPresetMode, "", 2, mInstrument);
    std::vector<std::string> categories;
    const TaxonomyMap& taxonomy = TaxonomyForInstrument(mInstrument);
    // Types are replaced in the order of the attribute. With the names Bass, Keys and Pad and the
    // attribute "Pad", the result is Pad's sub-types, then Bass and Keys. A listed type that the
    // controller does not name is skipped, and so is a repeated one, since the first pass erased
    // it.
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

    std::vector<std::unique_ptr<MCBTreeNode>> nodes;
    std::map<std::string, MCBTreeNode*> byName;
    // A sub-type shared by two types gets one category, at its first place. The map's raw pointers
    // stay valid while the vector grows, because the nodes themselves do not move.
    for (const std::string& name : categories)
        if (byName.find(name) == byName.end())
        {
            nodes.push_back(Category(name));
            byName[name] = nodes.back().get();
        }
    for (const PresetDataId& preset : mPresets)
    {
        // The type is tried before the sub-type, so a preset lands in at most one of these
        // categories. A preset that matches neither stays under "All".
        auto found = byName.find(preset.type);
        if (found == byName.end())
            found = byName.find(preset.subtype);
        if (found != byName.end())
            AddPresetLeaf(*found->second, preset);
    }
    // Categories are attached only after all presets are sorted in, as only then is it known which
    // ones are empty and must be left out.
    for (auto& node : nodes)
        if (node->HasChildren())
            root->AddChild(std::move(node));
    return root;
}

// Picks a category from the controller's filters, then looks in it for the current preset by name.
// Null means there is nothing to select.
MCBTreeNode* MCBToolbarBrowser::GetDefaultItem()
{
    MCBTreeNode* root = GetRoot();
    if (root == nullptr || mPresetManager == nullptr)
        return nullptr;
    PresetBrowserController& controller = Controller();
    const PresetDataId& current = mPresetManager->GetCurrentPreset().id;
    const bool filtered = IsFiltered(controller);
    const std::vector<std::string>& types = controller.mSelectedTypes;
    MCBTreeNode* category = nullptr;
    bool selectCategory = false;
    if (types.size() == 1 && controller.HasActiveFiltersExceptTypes())
    {
        category = filtered ? root->ChildAtIndex(1) : root->FindChild(current.type);
        if (!filtered && category == nullptr)
            category = root->FindChild(current.subtype);
        selectCategory = true;
    }
    else if (types.size() == 1)
    {
        // With one type selected and no other filter, that type's own category is preferred to the
        // filter category, although the latter may exist too.
        category = root->FindChild(types.front());
        selectCategory = true;
    }
    else
    {
        // Index 1 is the filter category only while the filter state is the one the tree was built
        // with.
        category = root->ChildAtIndex(filtered ? 1 : 0);
        selectCategory = filtered;
    }
    if (category != nullptr)
        if (MCBTreeNode* leaf = category->FindChild(current.name))
        {
            mCurrentCategory = category->GetName();
            if (GetListener() != nullptr)
                GetListener()->OnBrowserFocused(*this);
            return leaf;
        }
    // The current preset is not in the category the filters point to, so the category itself is
    // selected and mCurrentCategory stays as it was. A category that was not found gives null
    // here.
    if (selectCategory)
        return category;
    if (MCBTreeNode* all = root->ChildAtIndex(0))
        if (MCBTreeNode* leaf = all->FindChild(current.name))
        {
            mCurrentCategory = all->GetName();
            return leaf;
        }
    // The current preset has no leaf by its name, so the first leaf collected from the tree is
    // taken and its parent becomes the current category.
    std::vector<MCBTreeNode*> leaves;
    root->CollectLeaves(leaves);
    if (leaves.empty())
        return nullptr;
    mCurrentCategory = leaves.front()->parent != nullptr ? leaves.front()->parent->GetName() : "";
    return leaves.front();
}

// Adjusts the filters where needed, then loads. Nodes that are not presets are ignored.
void MCBToolbarBrowser::OnLeafChosen(MCBTreeNode& node)
{
    auto* leaf = dynamic_cast<MCBPresetTreeNode*>(&node);
    if (leaf == nullptr || leaf->preset == nullptr || mPresetManager == nullptr)
        return;
    PresetBrowserController& controller = Controller();
    const std::string parentName =
        leaf->parent != nullptr ? std::string(leaf->parent->GetName()) : std::string();
    const std::string path = controller.FindPresetFilePath(*leaf->preset);
    // A preset of another category than the current one takes the filters
    // with it: "All" clears them, a type category selects its type.
    if (parentName != mCurrentCategory && parentName != kFilterName)
    {
        if (parentName == kAllName)
        {
            if (IsFiltered(controller) || controller.HasActiveFiltersExceptTypes())
                controller.ClearFilters(true);
        }
        else if (!controller.HasActiveFiltersExceptTypes())
        {
            // Reached only when no filter besides types is active, so a user's other filters are
            // not overridden. The selection comes first, then the search filters are updated, and
            // the list is filtered last.
            controller.GetTypesList().SetSelectedItems({parentName}, false);
            controller.GetSearchFilters().UpdateFromControllers();
            controller.FilterPresetList(true, true);
        }
    }
    // Set before the load, so whatever runs during it already sees the new category. A failed load
    // is only logged and leaves the category changed.
    mCurrentCategory = parentName;
    if (!controller.LoadPresetFromPath(kToolbarLoadOrigin, 0, path, kToolbarLoadFlags))
        BRENVIK_LOG("preset", kLogWarning, "The toolbar browser could not load ", leaf->preset->name);
}

} // namespace Brenvik::JuceBrenvikLib
