/*
 * Moves a cursor, the current node of mBrowsingTree, through the filter levels down to the
 * presets. BrowseStep changes the highlight within the current node, BrowseEnter goes to the child
 * below it and applies the highlighted item as a filter, and BrowseBack goes up and enters the
 * level again so that the filters match it. A null cursor means that no level is being browsed,
 * and a node without children is where steps go to the preset list. EnterBrowsingNode and
 * BrowseBack call each other and themselves, so a single call can pass several levels. The
 * browsingOptions flags decide whether presets are browsed here and how the ends of a level
 * behave.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"

// The hardware controller's walk over the browsing tree: moving the
// highlight, entering and leaving nodes, and what its display shows.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

void RepaintItemView(const PresetBrowserController::BrowsingNode& node)
{
    if (node.itemView != nullptr)
        node.itemView->repaint();
}

} // namespace

// Copies the current node's highlight into its list. Code that changes the highlight has to call
// this while the node is still current, or the list keeps showing the old one.
void PresetBrowserController::RefreshBrowsingDisplay()
{
    const BrowsingNode* node = mBrowsingTree.Current();
    if (node != nullptr && node->list != nullptr)
        node->list->SetHighlightedIndex(node->highlighted);
}

// Turns the highlighted item into the only selected one of its list. "All" in a list that has such
// an item returns early and leaves the filters untouched.
void PresetBrowserController::ApplyHighlightedItem()
{
    const BrowsingNode* node = mBrowsingTree.Current();
    if (node == nullptr || node->list == nullptr)
        return;
    SmartFilledController& list = *node->list;
    const std::string name = PresetBrowsingTree::HighlightedName(*node);
    if (list.HasAllItem() && name == "All")
        return;
    // Clearing comes before selecting, since the other order would drop the new selection again.
    ClearFilters(false);
    list.SetSelectedItems({name}, true);
}

PresetBrowserController::BrowsingInfo PresetBrowserController::GetBrowsingInfo()
{
    BrowsingInfo info;
    const BrowsingNode* node = mBrowsingTree.Current();
    if (node == nullptr)
        return info;
    info.secondText = node->name;
    // A marked node stands on its "Back" entry, which MoveInBrowsingNode sets and
    // EnterBrowsingNode acts on.
    if (node->marked)
    {
        info.firstText = "Back";
        return info;
    }
    if (node->children.empty() && browsingOptions[0])
    {
        if (mModel == nullptr)
            return info;
        // The row being browsed counts before the loaded one. With browseIndex 5 and
        // currentPresetIndex 2 the name comes from row 5 and current is false; with browseIndex -1
        // it comes from row 2 and current is true.
        const int32_t row = mModel->browseIndex != -1 ? mModel->browseIndex : mModel->currentPresetIndex;
        if (row >= 0 && static_cast<size_t>(row) < mModel->rows.size())
        {
            info.firstText = mModel->rows[static_cast<size_t>(row)].id.name;
            info.current = row == mModel->currentPresetIndex;
        }
        return info;
    }
    info.firstText = PresetBrowsingTree::HighlightedName(*node);
    return info;
}

// A step without a current node only enters the types level and is not applied to it. The mode is
// passed on to EnterBrowsingNode as its action.
void PresetBrowserController::MoveInBrowsingNode(int32_t step, int32_t mode, bool clamp)
{
    BrowsingNode* node = mBrowsingTree.Current();
    if (node == nullptr)
    {
        const auto& children = mBrowsingTree.Root().children;
        // The enumerator named in full: GCC 12 stops with an internal error on
        // the class's using-enum name inside a generic lambda.
        const auto types =
            std::find_if(children.begin(), children.end(),
                         [](const auto& child) { return child->kind == PresetBrowsingKind::kTypesNode; });
        if (types == children.end())
        {
            BrowseBack(true);
            return;
        }
        mBrowsingTree.SetCurrent(&mBrowsingTree.Root());
        // EnterBrowsingNode picks the child by the highlight, so pointing the root at the types
        // node is what makes the next call enter it.
        mBrowsingTree.Root().highlighted = static_cast<int32_t>(types - children.begin());
        EnterBrowsingNode(mode, true);
        return;
    }
    if (node->children.empty())
    {
        if (browsingOptions[0])
        {
            BrowsePreset({step, 0.0f});
            return;
        }
        BrowseBack(true);
        // Leaving the presets also skips the subtypes, so this goes up two levels there.
        if (mBrowsingTree.Current() != nullptr && mBrowsingTree.Current()->kind == kSubtypesNode)
            BrowseBack(true);
        return;
    }
    const int32_t current = node->highlighted;
    // In a list-backed node the items are the list's rows, so the list finds the next visible one.
    // In the others the items are the children themselves.
    int32_t next = 0;
    if (node->controllerBacked && node->list != nullptr)
        next = node->list->GetNextVisibleIndex(current, step, clamp);
    else
    {
        const auto count = static_cast<int32_t>(node->children.size());
        // Adding count before the second remainder keeps the index positive: with 4 children,
        // current 0 and step -1 give -1, then 3, then 3. Without wrapping the same step stays at
        // 0. The count is not zero, as nodes without children returned above.
        if (node->list != nullptr && node->list->wrapNavigation)
            next = (((current + step) % count) + count) % count;
        else
            next = std::clamp(current + step, 0, count - 1);
    }
    // A backward step that changes nothing means the highlight was already at the start. Depending
    // on the options this shows "Back", stays put or leaves the level; with browsingOptions[0] set
    // and neither subtypes case applying, it goes on below.
    if (step < 0 && (current == -1 || next == current))
    {
        if (browsingOptions[2] && node->kind == kSubtypesNode)
        {
            node->marked = true;
            node->highlighted = -1;
            return;
        }
        if (browsingOptions[5] && node->kind == kSubtypesNode)
            return;
        if (!browsingOptions[0])
        {
            if (node->kind == kTypesNode)
                mBrowsingTree.SetCurrent(nullptr);
            else
                BrowseBack(true);
            return;
        }
    }
    // Reaching a normal item takes the node off its "Back" entry.
    node->marked = false;
    node->highlighted = next;
    RepaintItemView(*node);
    RefreshBrowsingDisplay();
}

// Action 0 sends no OnBrowsingNodeEntered, and action 3 is the re-entry used by BrowseBack, which
// stops at the node it lands on. With notify the highlighted item is also applied as a filter.
void PresetBrowserController::EnterBrowsingNode(int32_t action, bool notify)
{
    BrowsingNode* node = mBrowsingTree.Current();
    if (node == nullptr)
        return;
    if (node->marked)
    {
        node->marked = false;
        BrowseBack(true);
        return;
    }
    mBrowseAccumulator = 0.0f;
    // Read before the filters and the cursor change, because it is needed later as the child's
    // title, the selected type or the playlist's name.
    std::string text = PresetBrowsingTree::HighlightedName(*node);
    BrowsingNode* child = nullptr;
    if (!node->children.empty())
    {
        const auto last = static_cast<int32_t>(node->children.size()) - 1;
        // A list-backed node uses its first child for every row. Elsewhere a highlight of -1 is
        // clamped to 0, so the first child is entered.
        const int32_t index = node->controllerBacked ? 0 : std::clamp(node->highlighted, 0, last);
        child = node->children[static_cast<size_t>(index)].get();
        // Has to run before the cursor moves, since it reads the item from the current node.
        if (notify)
            ApplyHighlightedItem();
        if (child->itemView != nullptr)
            child->itemView->repaint();
        else if (child->kind == kTagNode && mModel != nullptr)
        {
            // The tag is set before the list mode changes, so the mode switch already finds the
            // right tag.
            mTagsController->SetCurrentTag(mModel->GetTagNameFromDisplayName(child->name), false);
            SetPresetListMode(2, true);
        }
        else if (child->kind == kLikedSoundsNode)
            SetPresetListMode(1, true);
    }
    else if (browsingOptions[0])
        LoadBrowsedPreset();

    // Here the cursor stays on the subtypes: the item is selected without notification and its
    // items level is not entered.
    if (browsingOptions[1] && child != nullptr && child->kind == kItemsNode && node->kind == kSubtypesNode)
    {
        mFilterLists.Types().SetSelectedItems({text}, /*notify=*/false);
        if (!browsingOptions[0])
            mBrowsingTree.SetHardwareBrowsing(false);
        return;
    }
    if (child != nullptr)
    {
        // The level under a list's item is titled by that item.
        if (node->controllerBacked)
            child->name = text;
        mBrowsingTree.SetCurrent(child);
        if (child->children.empty())
            BrowsePreset({0, 0.0f});
        else
        {
            // Searching one step forward from -1 finds the first visible row, which need not be
            // row 0 when rows are hidden.
            if (child->resetHighlight)
                child->highlighted = child->controllerBacked && child->list != nullptr
                                         ? child->list->GetNextVisibleIndex(-1, 1, true)
                                         : 0;
            RefreshBrowsingDisplay();
            // Returns before the automatic entry below. Otherwise going back to a level with a
            // single item would lead straight down into it again.
            if (action == 3)
            {
                OnBrowsingNodeEntered(3);
                return;
            }
            if (child->controllerBacked)
            {
                const int32_t items = CountNodeItems(*child);
                // A level without a real choice is passed over: autoEnter 1 needs exactly one
                // item, autoEnter 2 also accepts none. Only the first kind applies its item as a
                // filter.
                if ((child->autoEnter == 1 && items == 1) || (child->autoEnter == 2 && items <= 1))
                    EnterBrowsingNode(action, child->autoEnter == 1);
            }
        }
    }
    if (action != 0)
        OnBrowsingNodeEntered(action);
    if (mBrowsingTree.Current() != nullptr && mBrowsingTree.Current()->kind == kPlaylistNode &&
        mPlaylistController != nullptr)
        mPlaylistController->SetCurrentPlaylist(text);
}

// With resetListMode the list returns to mode 0, the loaded preset is selected again and the
// filters are cleared, before the cursor goes up. From a null cursor it goes to the root.
void PresetBrowserController::BrowseBack(bool resetListMode)
{
    if (resetListMode && mModel != nullptr)
    {
        mListState.GetListOptions().listMode = 0;
        // Passed as a copy, so the argument stays intact even if the model's path changes during
        // the call.
        SelectPresetByPath(std::string(mModel->currentPresetPath));
        ClearFilters(true);
    }
    mBrowseAccumulator = 0.0f;
    BrowsingNode* current = mBrowsingTree.Current();
    if (current != nullptr && current->parent != nullptr)
        mBrowsingTree.SetCurrent(current->parent);
    else if (current == nullptr)
        mBrowsingTree.SetCurrent(&mBrowsingTree.Root());
    RepaintItemView(*mBrowsingTree.Current());
    RefreshBrowsingDisplay();
    BrowsingNode* node = mBrowsingTree.Current();
    if (node != &mBrowsingTree.Root())
    {
        if (node->parent != nullptr && node->parent->list != nullptr)
        {
            // Goes one level further up and enters again, so that the item chosen there is applied
            // as a filter once more. The cursor ends on the node just reached.
            mBrowsingTree.SetCurrent(node->parent);
            EnterBrowsingNode(3, true);
        }
        else
            OnBrowsingNodeEntered(3);
        BrowsingNode* reached = mBrowsingTree.Current();
        // Levels that are entered automatically are skipped on the way back as well, until one
        // with a choice or the root is reached.
        if (reached != nullptr && reached != &mBrowsingTree.Root() && reached->autoEnter != 0 &&
            CountNodeItems(*reached) <= 1)
            BrowseBack(true);
        return;
    }
    // The list is shown without a highlight, while the stored 0 makes the call below enter the
    // root's first child. With hardwareKeepsRootDisplay the cursor stays on the root.
    node->highlighted = -1;
    RefreshBrowsingDisplay();
    node->highlighted = 0;
    if (!hardwareKeepsRootDisplay)
        EnterBrowsingNode(3, true);
}

// Drops the cursor without touching the filters, so the next step starts at the types level again.
void PresetBrowserController::LeaveFilterBrowsing()
{
    shiftHeld = false;
    mBrowsingTree.SetCurrent(nullptr);
}

// The category is compared with the kind of the root's children. BrowseBack runs first because it
// moves the cursor itself and would undo the placement below. If no child matches, the cursor
// stays where BrowseBack left it.
void PresetBrowserController::SetCurrentFilterCategory(int32_t category, bool resetFilters)
{
    mBrowsingTree.SetHardwareBrowsing(false);
    BrowseBack(resetFilters);
    for (const auto& child : mBrowsingTree.Root().children)
    {
        if (child->kind != category)
            continue;
        mBrowsingTree.SetCurrent(child.get());
        child->highlighted = 0;
        RefreshBrowsingDisplay();
        RepaintItemView(*child);
        SendBrowsingInfoToHardware(GetBrowsingInfo());
        return;
    }
    BRENVIK_LOG("controllers", kLogError, "[SetCurrentFilterCategory] Subvisitable not found - ", category);
}

PresetBrowserController::BrowsingInfo PresetBrowserController::BrowseStep(const BrowseDelta& step, bool clamp)
{
    const int32_t steps = AccumulateBrowseSteps(mBrowseAccumulator, step);
    // Called for zero steps too, which still brings a null cursor into the tree; OnBrowseStep is
    // reserved for real steps.
    MoveInBrowsingNode(steps, 1, clamp);
    if (steps != 0)
        OnBrowseStep();
    return GetBrowsingInfo();
}

PresetBrowserController::BrowsingInfo PresetBrowserController::BrowseEnter(bool notify)
{
    EnterBrowsingNode(1, notify);
    // Taken before the first preset may be selected, so the answer describes the level as it was
    // entered.
    BrowsingInfo info = GetBrowsingInfo();
    const BrowsingNode* entered = mBrowsingTree.Current();
    // Nodes directly below the one named "Root" do not qualify, so a preset is selected only from
    // the second level on.
    if (browsingOptions[3] && entered != nullptr && entered->parent != nullptr &&
        entered->parent->name != "Root")
        SelectFirstPreset();
    return info;
}

PresetDataId PresetBrowserController::StopBrowsing(bool /*update*/)
{
    mBrowsingTree.SetHardwareBrowsing(false);
    mBrowseAccumulator = 0.0f;
    if (BrowsingNode* node = mBrowsingTree.Current())
    {
        // The highlight is cleared and shown while the node is still current, because
        // RefreshBrowsingDisplay does nothing once the cursor is null.
        node->highlighted = -1;
        RefreshBrowsingDisplay();
        mBrowsingTree.SetCurrent(nullptr);
    }
    // A zero step, used for the preset id that is sent to the hardware and returned.
    PresetDataId id = BrowsePreset({0, 0.0f});
    SendPresetInfoToHardware(id);
    return id;
}

void PresetBrowserController::StartBrowsing()
{
    mBrowseAccumulator = 0.0f;
    // The flag is set before BrowseBack, so the levels entered from there already count as
    // hardware browsing.
    mBrowsingTree.SetHardwareBrowsing(true);
    BrowseBack(true);
    SendBrowsingInfoToHardware(GetBrowsingInfo());
}

// Goes back as one step does and sends the result, leaving the hardware browsing flag as it is.
void PresetBrowserController::ResetHardwareBrowsing()
{
    BrowseBack(true);
    SendBrowsingInfoToHardware(GetBrowsingInfo());
}

} // namespace Brenvik::JuceBrenvikLib
