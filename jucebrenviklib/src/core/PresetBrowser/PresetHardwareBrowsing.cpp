/*
 * Turns the keyboard's encoder steps and presses into moves over the browsing tree, and the place
 * reached into display text and announcements. MoveInNode shifts the highlight within a level,
 * EnterNode applies the highlighted item and goes one level down, and BrowseBack goes up and
 * restores the filter of the level above; the three call one another. The current node in mTree is
 * the shared state, and null means that no level is being browsed. While a live playlist is
 * active, steps, presses and display texts go to the playlist instead of the tree.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <set>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/FilterControllers.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/LivePlaylistSteps.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetFilterLists.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetHardwareBrowsing.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetListState.h"
#include "jucebrenviklib/src/core/PresetBrowser/SmartFilledController.h"
#include "jucebrenviklib/src/core/PresetBrowser/TagsController.h"
#include "jucebrenviklib/src/core/UserPresets/PlaylistController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"

// The hardware browsing tree, the hardware controller's walk over it
// (moving the highlight, entering and leaving nodes) and what its display
// shows.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

// itemView is a SafePointer, so it reads as null once the browser view has deleted the button.
void RepaintItemView(const PresetHardwareBrowsing::BrowsingNode& node)
{
    if (node.itemView != nullptr)
        node.itemView->repaint();
}

// Depth first, a component before its children. A null root gives null, so the tree can be built
// without a browser view; its nodes then have no buttons.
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

// What the hardware display shows of the live playlist: the current preset
// element (numbered when asked) under the name of its song.
PresetHardwareBrowsing::BrowsingInfo LivePlaylistInfo(const IPlaylistController& playlist, bool numbered)
{
    PresetHardwareBrowsing::BrowsingInfo info;
    info.firstText = LivePlaylistSteps::CurrentPresetName(playlist, numbered);
    info.secondText = LivePlaylistSteps::CurrentSongName(playlist);
    return info;
}

} // namespace

void PresetHardwareBrowsing::RefreshDisplay()
{
    const BrowsingNode* node = mTree.Current();
    if (node != nullptr && node->list != nullptr)
        node->list->SetHighlightedIndex(node->highlighted);
}

// Keeps the highlight on something the user can see after the list's visible items have changed.
void PresetHardwareBrowsing::FollowListModeChange()
{
    if (BrowsingNode* node = mTree.Current())
    {
        bool shown = false;
        if (node->controllerBacked && node->list != nullptr)
        {
            // These are item indexes, like highlighted itself, so a hidden item is one whose index
            // is missing here, even if it is smaller than the item count.
            const std::vector<int32_t> visible = node->list->GetVisibleItemIndexes();
            shown = std::find(visible.begin(), visible.end(), node->highlighted) != visible.end();
        }
        else
            shown = node->highlighted >= 0 && static_cast<size_t>(node->highlighted) < node->children.size();
        // A hidden highlight steps back by one. That is an ordinary backward step, so with nothing
        // before it the walk may leave the level.
        if (shown)
            RepaintItemView(*node);
        else
            MoveInNode(-1, 2, /*clamp=*/true);
    }
    mHooks.SendBrowsingInfoToHardware(GetBrowsingInfo());
}

// Makes the highlighted item the only filter chosen. Nodes without a list, such as the root or the
// favourites, have nothing to select and are left alone.
void PresetHardwareBrowsing::ApplyHighlightedItem()
{
    const BrowsingNode* node = mTree.Current();
    if (node == nullptr || node->list == nullptr)
        return;
    SmartFilledController& list = *node->list;
    const std::string name = PresetBrowsingTree::HighlightedName(*node);
    if (list.HasAllItem() && name == "All")
        return;
    // Clearing has to come first, or it would drop the new selection. It does not refilter; the
    // notification from the selection below brings the change to the browser.
    mBrowser.ClearFilters(/*refilter=*/false, /*soundBanks=*/false);
    list.SetSelectedItems({name}, /*notify=*/true);
}

// May change the playlist as well as read it, since a playlist without a current preset element is
// given its first one.
PresetHardwareBrowsing::BrowsingInfo PresetHardwareBrowsing::GetBrowsingInfo()
{
    if (mBrowser.IsPlaylistActive())
    {
        // The display always shows one of the playlist's presets.
        IPlaylistController& playlist = *mBrowser.GetPlaylistController();
        LivePlaylistSteps::UseFirstPresetElementIfNone(playlist);
        return LivePlaylistInfo(playlist, /*numbered=*/false);
    }
    BrowsingInfo info;
    const BrowsingNode* node = mTree.Current();
    if (node == nullptr)
        return info;
    info.secondText = node->name;
    if (node->marked)
    {
        info.firstText = "Back";
        return info;
    }
    // A node without children is the preset level. With option 0 it shows the preset being
    // browsed; otherwise it falls through to the highlighted name, which is empty for a leaf.
    if (node->children.empty() && browsingOptions[0])
    {
        const PresetBrowserModel* model = mBrowser.GetModel();
        if (model == nullptr)
            return info;
        // A browseIndex of -1 means that no row is being previewed, so the loaded preset's row is
        // shown. That one can be out of range too, hence the check below, which leaves the first
        // text empty.
        const int32_t row = model->browseIndex != -1 ? model->browseIndex : model->currentPresetIndex;
        if (row >= 0 && static_cast<size_t>(row) < model->rows.size())
        {
            const PresetListEntry& entry = model->rows[static_cast<size_t>(row)];
            info.firstText = entry.id.name;
            if (entry.id.isFavorite)
                info.thirdText = mHooks.GetHardwareLikedMark();
            info.current = row == model->currentPresetIndex;
        }
        return info;
    }
    info.firstText = PresetBrowsingTree::HighlightedName(*node);
    return info;
}

// Moves the highlight by step within the current level. A backward step off the start may instead
// offer "Back" or leave the level, and at the preset level the step goes to the presets. mode
// matters only when there is no current node and a level has to be entered first.
void PresetHardwareBrowsing::MoveInNode(int32_t step, int32_t mode, bool clamp)
{
    BrowsingNode* node = mTree.Current();
    if (node == nullptr)
    {
        const auto& children = mTree.Root().children;
        // The enumerator named in full: GCC 12 stops with an internal error on
        // the class's using-enum name inside a generic lambda.
        const auto types =
            std::find_if(children.begin(), children.end(),
                         [](const auto& child) { return child->kind == PresetBrowsingKind::kTypesNode; });
        // Without a Types level, for instance when that list is disabled, browsing starts from the
        // root through BrowseBack.
        if (types == children.end())
        {
            BrowseBack(true);
            return;
        }
        // Stands on the root with Types highlighted, so that EnterNode goes into Types the same
        // way as a press would. The step itself is used up by this and moves no highlight.
        mTree.SetCurrent(&mTree.Root());
        mTree.Root().highlighted = static_cast<int32_t>(types - children.begin());
        EnterNode(mode, /*notify=*/true);
        return;
    }
    if (node->children.empty())
    {
        if (browsingOptions[0])
        {
            mBrowser.BrowsePreset({step, 0.0f});
            return;
        }
        // With option 0 off, the preset level cannot be stepped through, so a step leaves it.
        // Landing on the subtypes goes back once more, up to the types.
        BrowseBack(true);
        if (mTree.Current() != nullptr && mTree.Current()->kind == kSubtypesNode)
            BrowseBack(true);
        return;
    }
    const int32_t current = node->highlighted;
    int32_t next = 0;
    if (node->controllerBacked && node->list != nullptr)
        next = node->list->GetNextVisibleIndex(current, step, clamp);
    else
    {
        // Never zero, as a node without children has returned above. With 5 children, a step of -2
        // from 0 wraps to 3: -2 % 5 is -2, plus 5 is 3. Without wrapping it is clamped to 0.
        const auto count = static_cast<int32_t>(node->children.size());
        if (node->list != nullptr && node->list->wrapNavigation)
            next = (((current + step) % count) + count) % count;
        else
            next = std::clamp(current + step, 0, count - 1);
    }
    // True for a backward step that has nowhere to go: from highlight 0, a step of -1 clamps to 0
    // again, and -1 stands before the first item already.
    if (step < 0 && (current == -1 || next == current))
    {
        // Option 2 puts a "Back" entry before the first subtype. The mark with highlight -1 stands
        // for it, GetBrowsingInfo shows it and EnterNode acts on it. It is tested before option 5,
        // which just stays on the first subtype.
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
            // Leaving Types clears the current node, so the next step enters Types afresh. Other
            // levels go up one.
            if (node->kind == kTypesNode)
                mTree.SetCurrent(nullptr);
            else
                BrowseBack(true);
            return;
        }
    }
    node->marked = false;
    node->highlighted = next;
    RepaintItemView(*node);
    RefreshDisplay();
}

// Applies the highlighted item when notify is set and moves one level down, or loads the browsed
// preset on a leaf with option 0. The hook receives action, unless it is 0; 3 marks a re-entry
// made by BrowseBack.
void PresetHardwareBrowsing::EnterNode(int32_t action, bool notify)
{
    BrowsingNode* node = mTree.Current();
    if (node == nullptr)
        return;
    if (node->marked)
    {
        node->marked = false;
        BrowseBack(true);
        return;
    }
    mStepRemainder = 0.0f;
    // Taken before the walk moves on, because it later titles the child level and names the
    // playlist to open.
    std::string text = PresetBrowsingTree::HighlightedName(*node);
    BrowsingNode* child = nullptr;
    if (!node->children.empty())
    {
        // Entering from the root browses the list: a browser on its home
        // page shows every preset instead.
        if (node == &mTree.Root())
            if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowser.GetBrowserComponent()))
                view->ShowAllSoundsIfHome();
        const auto last = static_cast<int32_t>(node->children.size()) - 1;
        // A list node has one child level that serves all its items, so index 0 is right whatever
        // is highlighted. Other nodes have one child per item, and the clamp turns a highlight of
        // -1 into the first child.
        const int32_t index = node->controllerBacked ? 0 : std::clamp(node->highlighted, 0, last);
        child = node->children[static_cast<size_t>(index)].get();
        if (notify)
            ApplyHighlightedItem();
        if (child->itemView != nullptr)
            child->itemView->repaint();
        else if (child->kind == kTagNode && mBrowser.GetModel() != nullptr)
        {
            // Tag nodes are named by their display names, so the model has to translate back to
            // the tag's own name.
            mBrowser.GetTagsController().SetCurrentTag(
                mBrowser.GetModel()->GetTagNameFromDisplayName(child->name), /*focus=*/false);
            mBrowser.SetPresetListMode(2, /*clearFilters=*/true);
        }
        else if (child->kind == kLikedSoundsNode)
            mBrowser.SetPresetListMode(1, /*clearFilters=*/true);
    }
    else if (browsingOptions[0])
        mBrowser.LoadBrowsedPreset();

    if (browsingOptions[1] && child != nullptr && child->kind == kItemsNode && node->kind == kSubtypesNode)
    {
        mBrowser.FilterLists().Types().SetSelectedItems({text}, /*notify=*/false);
        if (!browsingOptions[0])
            mTree.SetHardwareBrowsing(false);
        // The walk stays on the subtypes node: no level change follows and the hook is not called.
        return;
    }
    if (child != nullptr)
    {
        // The level under a list's item is titled by that item.
        if (node->controllerBacked)
            child->name = text;
        mTree.SetCurrent(child);
        // The preset level was reached. A step of 0 moves nowhere but has the browser settle on
        // its current row.
        if (child->children.empty())
            mBrowser.BrowsePreset({0, 0.0f});
        else
        {
            // Looking one step past -1 asks the list for its first visible item, which need not be
            // item 0 when some are hidden.
            if (child->resetHighlight)
                child->highlighted = child->controllerBacked && child->list != nullptr
                                         ? child->list->GetNextVisibleIndex(-1, 1, /*unitStep=*/true)
                                         : 0;
            RefreshDisplay();
            // Returning here keeps a re-entry from running into the automatic entry below, which
            // would push a user who is going back forward again.
            if (action == 3)
            {
                mHooks.OnBrowsingNodeEntered(3);
                return;
            }
            if (child->controllerBacked)
            {
                // Levels with little to choose are passed through. With autoEnter 2, a type that
                // has one subtype or none leads straight to its presets without selecting a
                // subtype; with autoEnter 1, exactly one item is needed and it is selected.
                const int32_t items = PresetBrowsingTree::CountItems(*child);
                if ((child->autoEnter == 1 && items == 1) || (child->autoEnter == 2 && items <= 1))
                    EnterNode(action, child->autoEnter == 1);
            }
        }
    }
    if (action != 0)
        mHooks.OnBrowsingNodeEntered(action);
    // The current node is read again because the calls above may have moved it. Having come down
    // from "My Playlists", text is the name of the playlist just entered.
    if (mTree.Current() != nullptr && mTree.Current()->kind == kPlaylistNode &&
        mBrowser.GetPlaylistController() != nullptr)
        mBrowser.GetPlaylistController()->SetCurrentPlaylist(text);
}

// Goes up one level. With resetListMode it also returns to the normal list mode and clears the
// filters, after which the level above is entered again to restore its selection.
void PresetHardwareBrowsing::BrowseBack(bool resetListMode)
{
    if (const PresetBrowserModel* model = mBrowser.GetModel(); resetListMode && model != nullptr)
    {
        mBrowser.ListState().GetListOptions().listMode = 0;
        // The path is copied, so the argument does not refer to a model field that selecting a
        // preset may change.
        mBrowser.SelectPresetByPath(std::string(model->currentPresetPath));
        mBrowser.ClearFilters(/*refilter=*/true, /*soundBanks=*/false);
    }
    mStepRemainder = 0.0f;
    // A null current node becomes the root, and the root, having no parent, stays; either way the
    // current node is not null below.
    BrowsingNode* current = mTree.Current();
    if (current != nullptr && current->parent != nullptr)
        mTree.SetCurrent(current->parent);
    else if (current == nullptr)
        mTree.SetCurrent(&mTree.Root());
    RepaintItemView(*mTree.Current());
    RefreshDisplay();
    BrowsingNode* node = mTree.Current();
    if (node != &mTree.Root())
    {
        // From the presets under a subtype, the walk is now on Subtypes and its parent Types has a
        // list. Entering Types again selects the highlighted type, whose filter was just cleared,
        // and comes back down to Subtypes.
        if (node->parent != nullptr && node->parent->list != nullptr)
        {
            mTree.SetCurrent(node->parent);
            EnterNode(3, /*notify=*/true);
        }
        else
            mHooks.OnBrowsingNodeEntered(3);
        // A level that was passed through on the way down is passed through on the way up as well;
        // otherwise the user would stop at a level with at most one item.
        BrowsingNode* reached = mTree.Current();
        if (reached != nullptr && reached != &mTree.Root() && reached->autoEnter != 0 &&
            PresetBrowsingTree::CountItems(*reached) <= 1)
            BrowseBack(true);
        return;
    }
    node->highlighted = -1;
    RefreshDisplay();
    node->highlighted = 0;
    // Entering the root at highlight 0 lands in its first child, which is Types when the
    // instruments are disabled. With the flag set, the walk rests on the root instead.
    if (!hardwareKeepsRootDisplay)
        EnterNode(3, /*notify=*/true);
}

// Leaves the tree's hardware browsing flag unchanged. With no current node, the next step starts
// again at the types.
void PresetHardwareBrowsing::LeaveFilterBrowsing()
{
    shiftHeld = false;
    mTree.SetCurrent(nullptr);
}

// Jumps straight to one of the root's children. Only that level is searched, so a kind found
// deeper, such as the subtypes, does not match.
void PresetHardwareBrowsing::SetCurrentFilterCategory(int32_t category, bool resetFilters)
{
    mTree.SetHardwareBrowsing(false);
    BrowseBack(resetFilters);
    for (const auto& child : mTree.Root().children)
    {
        if (child->kind != category)
            continue;
        mTree.SetCurrent(child.get());
        child->highlighted = 0;
        RefreshDisplay();
        RepaintItemView(*child);
        const BrowsingInfo info = GetBrowsingInfo();
        WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement("Browsing " + info.secondText +
                                                                           ", " + info.firstText);
        mHooks.SendBrowsingInfoToHardware(info);
        return;
    }
    // Reached when the root has no such child, as with a disabled list. The walk stays where
    // BrowseBack left it, and nothing is announced or sent.
    BRENVIK_LOG_AT("controllers", kLogError, ": Subvisitable not found - ", category);
}

PresetHardwareBrowsing::BrowsingInfo PresetHardwareBrowsing::BrowseStep(const BrowseDelta& step, bool clamp)
{
    // Small encoder movements are gathered in mStepRemainder until they make whole steps, so the
    // result can be 0. Changing level resets the remainder, so old movement does not carry over.
    const int32_t steps = AccumulateBrowseSteps(mStepRemainder, step);
    if (mBrowser.IsPlaylistActive())
    {
        // One song, or a list level: the encoder steps through the presets
        // (a step of 0 backwards); else it steps through the songs.
        IPlaylistController& playlist = *mBrowser.GetPlaylistController();
        const BrowsingNode* node = mTree.Current();
        if (playlist.GetSongs().size() == 1 || (node != nullptr && node->children.empty()))
            LivePlaylistSteps::Browse(playlist, steps > 0 ? 1 : -1);
        else if (auto* songs = dynamic_cast<PlaylistController*>(&playlist); songs != nullptr && steps != 0)
            songs->GoToAdjacentSong(steps > 0);
        const BrowsingInfo info = LivePlaylistInfo(playlist, /*numbered=*/true);
        WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement(info.secondText);
        return info;
    }
    // Called for 0 steps too, which still opens the Types level when no node is current. The hook
    // below runs only for a real step.
    MoveInNode(steps, 1, clamp);
    if (steps != 0)
        mHooks.OnBrowseStep();
    const BrowsingInfo info = GetBrowsingInfo();
    WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement(info.firstText);
    return info;
}

// Handles a press: the live playlist loads its current element, while in the tree the highlighted
// item is entered.
PresetHardwareBrowsing::BrowsingInfo PresetHardwareBrowsing::BrowseEnter(bool notify)
{
    if (mBrowser.IsPlaylistActive())
    {
        IPlaylistController& playlist = *mBrowser.GetPlaylistController();
        LivePlaylistSteps::LoadCurrent(playlist);
        return LivePlaylistInfo(playlist, /*numbered=*/true);
    }
    EnterNode(1, notify);
    // Read before a first preset may be selected below, so the text describes the level as it was
    // entered.
    BrowsingInfo info = GetBrowsingInfo();
    const BrowsingNode* entered = mTree.Current();
    // Option 3 selects a preset from the second level down: entering Types from the root does not,
    // entering the subtypes does.
    if (browsingOptions[3] && entered != nullptr && entered->parent != nullptr &&
        entered->parent->name != "Root")
        mBrowser.SelectFirstPreset();
    return info;
}

// Ends the walk and returns the preset the browser is on, found with a step of 0.
PresetDataId PresetHardwareBrowsing::StopBrowsing()
{
    mTree.SetHardwareBrowsing(false);
    mStepRemainder = 0.0f;
    if (BrowsingNode* node = mTree.Current())
    {
        // Takes the highlight off the filter list while the node is still current, since
        // RefreshDisplay works on the current node.
        node->highlighted = -1;
        RefreshDisplay();
        mTree.SetCurrent(nullptr);
    }
    PresetDataId id = mBrowser.BrowsePreset({0, 0.0f});
    // The playlist's own display shows its element.
    if (!mBrowser.IsPlaylistActive())
        mHooks.SendPresetInfoToHardware(id);
    return id;
}

// Begins at the root's first level, clearing filters by way of BrowseBack. The code counts on
// IsPlaylistActive being true only when there is a playlist controller.
void PresetHardwareBrowsing::StartBrowsing()
{
    mStepRemainder = 0.0f;
    if (IPlaylistController* playlist = mBrowser.GetPlaylistController(); mBrowser.IsPlaylistActive())
    {
        // The first press browses the playlist from a preset of it; the
        // next one leaves the live playlist for the filters.
        if (!mTree.IsHardwareBrowsing())
        {
            if (playlist->GetCurrentElement() < 0)
                LivePlaylistSteps::Browse(*playlist, 1);
        }
        else
        {
            if (IPlaylistsMenu* menu = playlist->GetPlaylistsMenu())
                menu->SetHighlightedPlaylist(-1);
            playlist->ExitPlaylists();
        }
    }
    // Set only after the playlist check, which reads the old value to tell the first press from
    // the next.
    mTree.SetHardwareBrowsing(true);
    BrowseBack(true);
    const BrowsingInfo info = GetBrowsingInfo();
    WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement("Browsing " + info.secondText + ", " +
                                                                       info.firstText);
    mHooks.SendBrowsingInfoToHardware(info);
    mHooks.OnHardwareBrowsingStarted();
}

// Returns the display to the level above without an announcement, and leaves the hardware browsing
// flag alone.
void PresetHardwareBrowsing::ResetBrowsing()
{
    BrowseBack(true);
    mHooks.SendBrowsingInfoToHardware(GetBrowsingInfo());
}

// Rebuilds all levels from the enabled lists. The order of the calls is the order of the root's
// children, and so decides where browsing starts and what a step on the root reaches.
void PresetHardwareBrowsing::BuildTree()
{
    // Must come before the clear: the current node is a raw pointer, and clearing destroys the
    // nodes it may point to.
    mTree.LeaveBranch(mTree.Root());
    mTree.Root().children.clear();
    mTree.Root().controllerBacked = false;
    juce::Component* view = mBrowser.GetBrowserComponent();
    const auto button = [view](const char* name) { return FindByName(view, name); };
    PresetFilterLists& lists = mBrowser.FilterLists();
    // A list node whose items are its list's, over an item level.
    const auto addList = [&](const char* name, int32_t kind, SmartFilledController& list,
                             const char* buttonName, int32_t autoEnter) -> BrowsingNode*
    {
        // A disabled list gets no node, so each caller tests for null before adding the level
        // below.
        if (!list.enabled)
            return nullptr;
        BrowsingNode& node = PresetBrowsingTree::AddNode(mTree.Root(), name, kind, &list, button(buttonName));
        node.controllerBacked = true;
        node.autoEnter = autoEnter;
        return &node;
    };
    if (BrowsingNode* node =
            addList("Instruments", kInstrumentsNode, lists.Variations(), "Variations Filter Button", 0))
        PresetBrowsingTree::AddNode(*node, "", kItemsNode, nullptr, nullptr);
    if (BrowsingNode* node = addList("Types", kTypesNode, lists.Types(), "Types Filter Button", 0))
    {
        // Unlike the other lists, types have two filter levels above the presets. The name is
        // empty because EnterNode fills in the chosen type, and autoEnter 2 skips this level for a
        // type with at most one subtype.
        BrowsingNode& subtypes = PresetBrowsingTree::AddNode(*node, "", kSubtypesNode, &lists.Subtypes(),
                                                             button("Types Filter Button"));
        subtypes.controllerBacked = true;
        subtypes.autoEnter = 2;
        PresetBrowsingTree::AddNode(subtypes, "", kItemsNode, nullptr, nullptr);
    }
    UpdateTagsList();
    RefreshPlaylistEntries();
    if (BrowsingNode* node = addList("Characteristics", kCharacteristicsNode, lists.Characteristics(),
                                     "Characteristics Filter Button", 2))
        PresetBrowsingTree::AddNode(*node, "", kItemsNode, nullptr, nullptr);
    if (BrowsingNode* node = addList("Sound Banks", kSoundBanksNode, lists.Banks(), "Packs Filter Button", 0))
        PresetBrowsingTree::AddNode(*node, "", kItemsNode, nullptr, nullptr);
    if (BrowsingNode* node = addList("Artists", kArtistsNode, lists.Artists(), "Artists Filter Button", 2))
        PresetBrowsingTree::AddNode(*node, "", kItemsNode, nullptr, nullptr);
}

// Replaces the children of "My Favorites" but keeps the node itself, so its place under the root
// and a walk standing on it survive the refresh.
void PresetHardwareBrowsing::UpdateTagsList()
{
    BrowsingNode& favourites =
        PresetBrowsingTree::FindOrAddNode(mTree.Root(), "My Favorites", kFavouritesNode);
    mTree.LeaveBranch(favourites);
    favourites.children.clear();
    favourites.controllerBacked = false;
    PresetBrowsingTree::AddNode(favourites, "Liked Sounds", kLikedSoundsNode, nullptr,
                                FindByName(mBrowser.GetBrowserComponent(), "Liked Sounds Button"));
    PresetBrowserModel* model = mBrowser.GetModel();
    // Without a model, "Liked Sounds" is still offered, just without tags.
    if (model == nullptr)
        return;
    for (const TagRow& tag : model->GetTags(true))
        PresetBrowsingTree::AddNode(favourites, tag.displayName, kTagNode, nullptr, nullptr);
}

void PresetHardwareBrowsing::RefreshPlaylistEntries()
{
    IPlaylistController* playlists = mBrowser.GetPlaylistController();
    // Returning before the node is looked up means that no empty "My Playlists" level is created.
    if (playlists == nullptr || playlists->GetPlaylists().empty())
        return;
    BrowsingNode& entry = PresetBrowsingTree::FindOrAddNode(mTree.Root(), "My Playlists", kPlaylistsNode);
    mTree.LeaveBranch(entry);
    entry.children.clear();
    for (const PlaylistInfo& playlist : playlists->GetPlaylists())
        PresetBrowsingTree::AddNode(entry, playlist.name, kPlaylistNode, nullptr, nullptr);
}

// Toggles a quick type: pressing the current one gives 0, which only clears the filters. Both
// values come from the caller; the tree stores just the result.
bool PresetHardwareBrowsing::SelectQuickTypeFilter(int32_t current, int32_t pressed)
{
    static const char* const kQuickTypes[] = {"Piano", "Electric Piano", "Organ",    "Pad",
                                              "Bass",  "Lead",           "Sequence", "Keys"};
    PresetFilterLists& lists = mBrowser.FilterLists();
    mTree.SetQuickType(pressed == current ? 0 : pressed);
    // The view starts over: no search text and the header's first columns.
    if (auto* view = dynamic_cast<IPresetBrowser*>(mBrowser.GetBrowserComponent()))
    {
        view->ClearSearchField();
        view->ResetResultHeader();
    }
    // A quick type filters the library: the live playlist gives way.
    if (IPlaylistController* playlist = mBrowser.GetPlaylistController(); mBrowser.IsPlaylistActive())
        playlist->ExitPlaylists();
    // Done before the selection, which is made silently, so that the single OnFiltersChanged below
    // covers both changes.
    mBrowser.ClearFilters(/*refilter=*/false, /*soundBanks=*/false);
    // Types count from 1 and the table from 0, so 4 picks entry 3, "Pad". 9 has no entry and
    // selects the multi item of the instruments list instead.
    if (mTree.GetQuickType() >= 1 && mTree.GetQuickType() <= 8)
        lists.Types().SetSelectedItems({kQuickTypes[mTree.GetQuickType() - 1]}, /*notify=*/false);
    else if (mTree.GetQuickType() == 9)
        lists.Variations().SetSelectedItems({FilterVariationsController::kMultiItem}, /*notify=*/false);
    if (const std::set<std::string>& types = lists.Types().GetSelection(); types.size() == 1)
        WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement("Select " + *types.begin());
    else if (const std::set<std::string>& instruments = lists.Variations().GetSelection();
             instruments.size() == 1)
        WrapperLib::ControllerAccessibility::PostAccessibilityAnnouncement("Select " + *instruments.begin());
    mBrowser.OnFiltersChanged(&lists.Types());
    mStepRemainder = 0.0f;
    // After refiltering, a step of 0 settles on a row of the new list, and that preset is then
    // loaded.
    mBrowser.BrowsePreset({0, 0.0f});
    mBrowser.LoadBrowsedPreset();
    return true;
}

// Loads the adjacent preset, or, while the hardware browses and stepPresets is false, moves to the
// adjacent filter item or song.
void PresetHardwareBrowsing::StepPreset(int32_t step, bool stepPresets)
{
    if (mBrowser.IsPlaylistActive())
    {
        IPlaylistController& playlist = *mBrowser.GetPlaylistController();
        auto* songs = dynamic_cast<PlaylistController*>(&playlist);
        // Songs are stepped only when there are at least two; with fewer, the step goes to the
        // playlist's presets.
        if (!mTree.IsHardwareBrowsing() || stepPresets || playlist.GetSongs().size() < 2 || songs == nullptr)
            LivePlaylistSteps::StepAndLoad(playlist, step);
        else
            songs->GoToAdjacentSong(step > 0);
        return;
    }
    if (!mTree.IsHardwareBrowsing() || stepPresets)
    {
        mBrowser.BrowseAndLoad({step, 0.0f});
        return;
    }
    BrowsingNode* node = mTree.Current();
    // Neither a missing node nor the root has a level above whose highlight could move.
    if (node == nullptr || node->parent == nullptr)
        return;
    node->highlighted = -1;
    RefreshDisplay();
    BrowsingNode* parent = node->parent;
    // Under Types and Subtypes, the preset level's grandparent is Types. The highlighted type is
    // selected again before the subtype highlight moves, so the move starts from that type's
    // filter.
    if (parent->parent != nullptr && parent->parent->list != nullptr)
    {
        mTree.SetCurrent(parent->parent);
        ApplyHighlightedItem();
    }
    mTree.SetCurrent(parent);
    // Moves the highlight one level above the old node, and EnterNode then goes down into the item
    // reached, so the walk ends at the same depth unless a level is left or skipped.
    MoveInNode(step, 0, /*clamp=*/true);
    EnterNode(2, /*notify=*/true);
}

// Names the category only when it changes: "Pad" under "Types" gives "Browsing Types, Pad", and
// "Bass" right after it gives just "Bass".
std::string PresetHardwareBrowsing::GetBrowsingDescription(const std::string& itemText,
                                                           const std::string& categoryText)
{
    std::string prefix = "Browsing " + categoryText + ", ";
    const int32_t state = mTree.GetHardwareBrowserState();
    // The count is part of the prefix compared below, so a changed number of presets makes the
    // whole prefix heard again.
    if (state == 5 || state == 7 || state == 8)
        prefix += std::to_string(mBrowser.GetRows().size()) + "presets, ";
    if (prefix == mTree.LastBrowsingPrefix())
        return itemText;
    mTree.LastBrowsingPrefix() = prefix;
    return prefix + itemText;
}

} // namespace Brenvik::JuceBrenvikLib
