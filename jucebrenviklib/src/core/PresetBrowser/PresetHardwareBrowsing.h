#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserControllerHooks.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowsingTree.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowsing.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetListQuery.h"

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{

class IPlaylistController;
class PresetBrowserModel;
class PresetFilterLists;
class PresetListState;
class SmartFilledController;
class TagsController;

// What the hardware's walk over the browsing tree asks of the browser it
// walks: the lists it filters, the rows it steps through and the steps that
// list and load them. The preset browser's controller answers it. Message
// thread.
class IBrowsedPresets
{
public:
    virtual ~IBrowsedPresets() = default;

    // Null until the database is open.
    virtual PresetBrowserModel* GetModel() const = 0;
    virtual const std::vector<PresetListEntry>& GetRows() const = 0;
    virtual PresetFilterLists& FilterLists() = 0;
    virtual PresetListState& ListState() = 0;
    virtual TagsController& GetTagsController() = 0;
    // Null without playlists.
    virtual IPlaylistController* GetPlaylistController() const = 0;
    // The live playlist leads: steps and the display follow its elements.
    virtual bool IsPlaylistActive() const = 0;
    // The browser's view, whose buttons the tree's nodes repaint; null while
    // it is closed.
    virtual juce::Component* GetBrowserComponent() const = 0;

    virtual void ClearFilters(bool refilter, bool soundBanks) = 0;
    virtual void OnFiltersChanged(SmartFilledController* changed) = 0;
    virtual void SetPresetListMode(int32_t mode, bool clearFilters) = 0;
    virtual bool SelectPresetByPath(const std::string& path) = 0;
    virtual PresetDataId BrowsePreset(const BrowseDelta& step) = 0;
    virtual void LoadBrowsedPreset() = 0;
    virtual void BrowseAndLoad(const BrowseDelta& step) = 0;
    virtual void SelectFirstPreset() = 0;
};

// The connected hardware's browsing: the tree of the enabled filter lists,
// the favourites, tags and playlists, the encoder's walk over it (moving the
// highlight, entering and leaving nodes), the quick types, what the hardware
// display is told, and the hardware's browsing switches and held buttons.
// It walks the browser it is made for and tells the browser's hooks what
// the display shows. Message thread.
class PresetHardwareBrowsing
{
public:
    using BrowsingInfo = PresetBrowserControllerHooks::BrowsingInfo;
    using BrowsingNode = PresetBrowsingNode;
    using enum PresetBrowsingKind;

    PresetHardwareBrowsing(IBrowsedPresets& browser, PresetBrowserControllerHooks& hooks)
        : mBrowser(browser), mHooks(hooks)
    {
    }
    PresetHardwareBrowsing(const PresetHardwareBrowsing&) = delete;
    PresetHardwareBrowsing& operator=(const PresetHardwareBrowsing&) = delete;

    // The tree and where the walk over it stands.
    PresetBrowsingTree& Tree() { return mTree; }
    const PresetBrowsingTree& Tree() const { return mTree; }
    // The remainder of the fractional steps of the encoders and wheels:
    // the walk's steps and the browser's own preset steps share it.
    float& StepRemainder() { return mStepRemainder; }

    // The enabled filter lists, the favourites and tags, in the order the
    // hardware display offers them.
    void BuildTree();
    // Rebuilds "My Favorites": "Liked Sounds" and the tags shown in menus.
    void UpdateTagsList();
    // "My Playlists" lists the playlists; an empty list leaves it as it is.
    void RefreshPlaylistEntries();

    // An encoder move: the highlight moves in the current node (or the list
    // when the node is a leaf).
    BrowsingInfo BrowseStep(const BrowseDelta& step, bool clamp);
    // The encoder's push: enters the highlighted item.
    BrowsingInfo BrowseEnter(bool notify);
    // Leaves hardware browsing; the browsed preset's id.
    PresetDataId StopBrowsing();
    void StartBrowsing();
    // Browses the root's first category of that kind; logged when the tree
    // has none.
    void SetCurrentFilterCategory(int32_t category, bool resetFilters);
    void MoveInNode(int32_t step, int32_t mode, bool clamp);
    void EnterNode(int32_t action, bool notify);
    // One level up; with resetListMode all presets are listed again, the
    // current preset reselected and the filters cleared.
    void BrowseBack(bool resetListMode);
    // The hardware left filter browsing: Shift is released and no list is
    // current.
    void LeaveFilterBrowsing();
    // The list changed its mode under the walk: the current node's
    // highlight stays when its item is still there (it is redrawn), else it
    // moves to one that is; the display is told either way.
    void FollowListModeChange();
    // The current node's highlight shown in its list.
    void RefreshDisplay();
    // What the display shows; in the live playlist with no element current,
    // its first preset becomes current first.
    BrowsingInfo GetBrowsingInfo();
    // The current node's highlighted item becomes its list's only selection.
    void ApplyHighlightedItem();
    void ResetBrowsing();
    void BrowseSoundBanks() { SetCurrentFilterCategory(kSoundBanksNode, /*resetFilters=*/false); }
    // The hardware's quick types: 1 to 8 one type, 9 "Multi"; the pressed
    // one again clears the filter. Loads the first preset of the list.
    bool SelectQuickTypeFilter(int32_t current, int32_t pressed);
    // A previous or next button: the neighbouring preset is loaded; while
    // the hardware browses the tree (and presets are not asked for), the
    // buttons step to the neighbouring item of the level above and enter it.
    void StepPreset(int32_t step, bool stepPresets);
    // What to announce for a browsing step: "Browsing <category>, " (with
    // the count) before the item only when that changed since the last one.
    std::string GetBrowsingDescription(const std::string& itemText, const std::string& categoryText);

    // The connected hardware's browsing switches: 0 a leaf browses the
    // presets, 1 a subtype selects its type, 2 stepping back before the first
    // subtype marks the level, 3 entering loads the first preset, 5 stepping
    // back before the first subtype does nothing, 6 the view's option.
    std::array<bool, 7> browsingOptions{};
    // The hardware's capability switches of the connected controller, given
    // with browsingOptions: the filter panel's "all types" entries.
    std::array<bool, 2> filterPanelOptions{};
    // Whether the hardware keeps its own display when a step back reaches
    // the root (its screens choose the categories): the root then stays
    // current instead of entering its first list.
    bool hardwareKeepsRootDisplay = false;
    // The keyboard's Shift, Previous and Next buttons while held, and its
    // Live, Part 1 and Part 2 tabs as last pressed.
    bool shiftHeld = false;
    bool previousHeld = false;
    bool nextHeld = false;
    std::array<bool, 3> tabPressed{};
    // Set while the hardware's preset-validate control is held.
    bool validateHeld = false;
    // The title the hardware's filter screens give the open filter list.
    std::string filterTitle;

private:
    IBrowsedPresets& mBrowser;
    PresetBrowserControllerHooks& mHooks;
    PresetBrowsingTree mTree;
    float mStepRemainder = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
