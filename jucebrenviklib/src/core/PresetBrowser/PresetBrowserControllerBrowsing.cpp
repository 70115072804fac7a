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

// The highlighted item of node: its list's item for a node backed by its
// list, else the child's name; empty out of range.
std::string GetHighlightedName(const PresetBrowserController::BrowsingNode& node)
{
    if (node.controllerBacked && node.list != nullptr)
        return node.list->GetItemAt(node.highlighted);
    if (node.highlighted < 0 || static_cast<size_t>(node.highlighted) >= node.children.size())
        return {};
    return node.children[static_cast<size_t>(node.highlighted)]->name;
}

} // namespace

void PresetBrowserController::RefreshBrowsingDisplay()
{
    if (mCurrentBrowsingNode == nullptr)
        return;
    if (mCurrentBrowsingNode->list != nullptr)
        mCurrentBrowsingNode->list->SetHighlightedIndex(mCurrentBrowsingNode->highlighted);
}

void PresetBrowserController::ApplyHighlightedItem()
{
    if (mCurrentBrowsingNode == nullptr || mCurrentBrowsingNode->list == nullptr)
        return;
    SmartFilledController& list = *mCurrentBrowsingNode->list;
    const std::string name = GetHighlightedName(*mCurrentBrowsingNode);
    if (list.HasAllItem() && name == "All")
        return;
    ClearFilters(false);
    list.SetSelectedItems({name}, true);
}

PresetBrowserController::BrowsingInfo PresetBrowserController::GetBrowsingInfo()
{
    BrowsingInfo info;
    const BrowsingNode* node = mCurrentBrowsingNode;
    if (node == nullptr)
        return info;
    info.secondText = node->name;
    if (node->marked)
    {
        info.firstText = "Back";
        return info;
    }
    if (node->children.empty() && browsingOptions[0])
    {
        if (mModel == nullptr)
            return info;
        const int32_t row = mModel->browseIndex != -1 ? mModel->browseIndex : mModel->currentPresetIndex;
        if (row >= 0 && static_cast<size_t>(row) < mModel->rows.size())
        {
            info.firstText = mModel->rows[static_cast<size_t>(row)].id.name;
            info.current = row == mModel->currentPresetIndex;
        }
        return info;
    }
    info.firstText = GetHighlightedName(*node);
    return info;
}

void PresetBrowserController::MoveInBrowsingNode(int32_t step, int32_t mode, bool clamp)
{
    BrowsingNode* node = mCurrentBrowsingNode;
    if (node == nullptr)
    {
        const auto& children = mBrowsingRoot.children;
        const auto types = std::find_if(children.begin(), children.end(),
                                        [](const auto& child) { return child->kind == kTypesNode; });
        if (types == children.end())
        {
            BrowseBack(true);
            return;
        }
        mCurrentBrowsingNode = &mBrowsingRoot;
        mBrowsingRoot.highlighted = static_cast<int32_t>(types - children.begin());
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
        if (mCurrentBrowsingNode != nullptr && mCurrentBrowsingNode->kind == kSubtypesNode)
            BrowseBack(true);
        return;
    }
    const int32_t current = node->highlighted;
    int32_t next = 0;
    if (node->controllerBacked && node->list != nullptr)
        next = node->list->GetNextVisibleIndex(current, step, clamp);
    else
    {
        const auto count = static_cast<int32_t>(node->children.size());
        if (node->list != nullptr && node->list->wrapNavigation)
            next = (((current + step) % count) + count) % count;
        else
            next = std::clamp(current + step, 0, count - 1);
    }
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
                mCurrentBrowsingNode = nullptr;
            else
                BrowseBack(true);
            return;
        }
    }
    node->marked = false;
    node->highlighted = next;
    RepaintItemView(*node);
    RefreshBrowsingDisplay();
}

void PresetBrowserController::EnterBrowsingNode(int32_t action, bool notify)
{
    BrowsingNode* node = mCurrentBrowsingNode;
    if (node == nullptr)
        return;
    if (node->marked)
    {
        node->marked = false;
        BrowseBack(true);
        return;
    }
    mBrowseAccumulator = 0.0f;
    std::string text = GetHighlightedName(*node);
    BrowsingNode* child = nullptr;
    if (!node->children.empty())
    {
        const auto last = static_cast<int32_t>(node->children.size()) - 1;
        const int32_t index = node->controllerBacked ? 0 : std::clamp(node->highlighted, 0, last);
        child = node->children[static_cast<size_t>(index)].get();
        if (notify)
            ApplyHighlightedItem();
        if (child->itemView != nullptr)
            child->itemView->repaint();
        else if (child->kind == kTagNode && mModel != nullptr)
        {
            mTagsController->SetCurrentTag(mModel->GetTagNameFromDisplayName(child->name), false);
            SetPresetListMode(2, true);
        }
        else if (child->kind == kLikedSoundsNode)
            SetPresetListMode(1, true);
    }
    else if (browsingOptions[0])
        LoadBrowsedPreset();

    if (browsingOptions[1] && child != nullptr && child->kind == kItemsNode && node->kind == kSubtypesNode)
    {
        mFilterLists.Types().SetSelectedItems({text}, /*notify=*/false);
        if (!browsingOptions[0])
            mHardwareBrowsing = false;
        return;
    }
    if (child != nullptr)
    {
        // The level under a list's item is titled by that item.
        if (node->controllerBacked)
            child->name = text;
        mCurrentBrowsingNode = child;
        if (child->children.empty())
            BrowsePreset({0, 0.0f});
        else
        {
            if (child->resetHighlight)
                child->highlighted = child->controllerBacked && child->list != nullptr
                                         ? child->list->GetNextVisibleIndex(-1, 1, true)
                                         : 0;
            RefreshBrowsingDisplay();
            if (action == 3)
            {
                OnBrowsingNodeEntered(3);
                return;
            }
            if (child->controllerBacked)
            {
                const int32_t items = CountNodeItems(*child);
                if ((child->autoEnter == 1 && items == 1) || (child->autoEnter == 2 && items <= 1))
                    EnterBrowsingNode(action, child->autoEnter == 1);
            }
        }
    }
    if (action != 0)
        OnBrowsingNodeEntered(action);
    if (mCurrentBrowsingNode != nullptr && mCurrentBrowsingNode->kind == kPlaylistNode &&
        mPlaylistController != nullptr)
        mPlaylistController->SetCurrentPlaylist(text);
}

void PresetBrowserController::BrowseBack(bool resetListMode)
{
    if (resetListMode && mModel != nullptr)
    {
        mListState.GetListOptions().listMode = 0;
        SelectPresetByPath(std::string(mModel->currentPresetPath));
        ClearFilters(true);
    }
    mBrowseAccumulator = 0.0f;
    if (mCurrentBrowsingNode != nullptr && mCurrentBrowsingNode->parent != nullptr)
        mCurrentBrowsingNode = mCurrentBrowsingNode->parent;
    else if (mCurrentBrowsingNode == nullptr)
        mCurrentBrowsingNode = &mBrowsingRoot;
    RepaintItemView(*mCurrentBrowsingNode);
    RefreshBrowsingDisplay();
    BrowsingNode* node = mCurrentBrowsingNode;
    if (node != &mBrowsingRoot)
    {
        if (node->parent != nullptr && node->parent->list != nullptr)
        {
            mCurrentBrowsingNode = node->parent;
            EnterBrowsingNode(3, true);
        }
        else
            OnBrowsingNodeEntered(3);
        BrowsingNode* reached = mCurrentBrowsingNode;
        if (reached != nullptr && reached != &mBrowsingRoot && reached->autoEnter != 0 &&
            CountNodeItems(*reached) <= 1)
            BrowseBack(true);
        return;
    }
    node->highlighted = -1;
    RefreshBrowsingDisplay();
    node->highlighted = 0;
    if (!hardwareKeepsRootDisplay)
        EnterBrowsingNode(3, true);
}

void PresetBrowserController::LeaveFilterBrowsing()
{
    shiftHeld = false;
    mCurrentBrowsingNode = nullptr;
}

void PresetBrowserController::SetCurrentFilterCategory(int32_t category, bool resetFilters)
{
    mHardwareBrowsing = false;
    BrowseBack(resetFilters);
    for (const auto& child : mBrowsingRoot.children)
    {
        if (child->kind != category)
            continue;
        mCurrentBrowsingNode = child.get();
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
    MoveInBrowsingNode(steps, 1, clamp);
    if (steps != 0)
        OnBrowseStep();
    return GetBrowsingInfo();
}

PresetBrowserController::BrowsingInfo PresetBrowserController::BrowseEnter(bool notify)
{
    EnterBrowsingNode(1, notify);
    BrowsingInfo info = GetBrowsingInfo();
    if (browsingOptions[3] && mCurrentBrowsingNode != nullptr && mCurrentBrowsingNode->parent != nullptr &&
        mCurrentBrowsingNode->parent->name != "Root")
        SelectFirstPreset();
    return info;
}

PresetDataId PresetBrowserController::StopBrowsing(bool /*update*/)
{
    mHardwareBrowsing = false;
    mBrowseAccumulator = 0.0f;
    if (mCurrentBrowsingNode != nullptr)
    {
        mCurrentBrowsingNode->highlighted = -1;
        RefreshBrowsingDisplay();
        mCurrentBrowsingNode = nullptr;
    }
    PresetDataId id = BrowsePreset({0, 0.0f});
    SendPresetInfoToHardware(id);
    return id;
}

void PresetBrowserController::StartBrowsing()
{
    mBrowseAccumulator = 0.0f;
    mHardwareBrowsing = true;
    BrowseBack(true);
    SendBrowsingInfoToHardware(GetBrowsingInfo());
}

void PresetBrowserController::ResetHardwareBrowsing()
{
    BrowseBack(true);
    SendBrowsingInfoToHardware(GetBrowsingInfo());
}

} // namespace Brenvik::JuceBrenvikLib
