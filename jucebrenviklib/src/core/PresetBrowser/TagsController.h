#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
class Component;
class Image;
class PopupMenu;
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;
struct TagRow;

// A tag as the lists and menus show it; a copy of its Tags_V2 row.
struct TagEntry
{
    std::string name;
    std::string display_name;
    std::string color;
    bool shown = false;
};

// What the tags controller asks of the tag list view.
class ITagsListView
{
public:
    virtual ~ITagsListView() = default;
    // The rows follow the entries; with recreate they are built afresh.
    virtual void UpdateTagRows(bool recreate) = 0;
    // The highlighted row (the browser's current filter category).
    virtual void SetHighlightedTagRow(int32_t row, bool highlighted) = 0;
    // The keyboard focus goes to the browser's preset result list.
    virtual void FocusResultList() {}
    // The button that shows the liked presets; null without one.
    virtual juce::Component* GetFavoritesButton() const { return nullptr; }
};

// The model of the tag lists: the tags read from the database, the tag the
// browser shows, and tagging and untagging presets through their tag files.
// The browser controller owns it. Message thread; what it posts runs there
// too, and not after it is gone.
class TagsController
{
public:
    explicit TagsController(PresetBrowserController& owner) : mOwner(owner) {}
    TagsController(const TagsController&) = delete;
    TagsController& operator=(const TagsController&) = delete;

    // Off: only the tags shown in menus.
    bool mEditMode = false;

    void UpdateTags();
    // Then the view is rebuilt, later.
    void Reload();
    void SetView(ITagsListView* view);
    ITagsListView* GetView() const { return mView; }
    // "Liked" for the liked presets, empty for neither; focus moves the
    // keyboard to the result list once the view has updated.
    void SetCurrentTag(const std::string& name, bool focus);
    const std::string& GetCurrentTag() const { return mCurrentTag; }
    void SelectTagInView(const std::string& name);
    std::string GetCurrentTagDisplayName() const;
    const std::vector<TagEntry>& GetEntries() const { return mEntries; }

    // By full paths and the tag's internal name; a name that is not built
    // in throws CException before anything changes.
    void AddPresetsToTag(const std::vector<std::string>& presetPaths, const std::string& tag);
    void RemovePresetsFromTag(const std::vector<std::string>& presetPaths, const std::string& tag);
    // A preset file of the tag moved or was renamed.
    void UpdatePresetPathInTag(const std::string& oldPath, const std::string& newPath,
                               const std::string& tag);
    // The same for many (old and new full paths, in order), the tag file
    // read and written once: synchronised one by one, the moves not yet
    // made would leave the tag.
    void UpdatePresetPathsInTag(const std::vector<std::pair<std::string, std::string>>& moves,
                                const std::string& tag);
    // Preset files that moved, after their rows did: every tag the
    // database gives them follows. A tag that cannot follow is logged.
    void FollowMovedPresets(const std::vector<std::pair<std::string, std::string>>& moves);

    // The tag entries of a menu for the presets of presetPaths: one per tag
    // offered in menus, ticked when the presets carry it; picking one adds
    // them to the tag, or takes them out when they carry it.
    void BuildTagMenu(juce::PopupMenu& menu, const std::vector<std::string>& presetPaths);
    // A tag's entry with its icon (a disc when carried, else a ring); id 0
    // for an entry that runs action.
    static void AddTagMenuItem(juce::PopupMenu& menu, const TagRow& tag, bool carried, int id,
                               std::function<void()> action);

    // 100 x 100: a disc when filled, else a ring 10 pixels inside. Throws
    // CException on a malformed colour.
    static juce::Image CreateTagIcon(const std::string& colour, bool filled);

    // The browser's view mode while it shows a tag's presets.
    static constexpr int32_t kTagViewMode = 2;

private:
    void PostViewUpdate(bool recreate, bool focus);
    void RefreshTagView();

    PresetBrowserController& mOwner;
    ITagsListView* mView = nullptr;
    std::vector<TagEntry> mEntries;
    std::string mCurrentTag;
    // Posted work finds it expired once the controller is gone.
    std::shared_ptr<TagsController*> mAlive = std::make_shared<TagsController*>(this);
};

} // namespace Brenvik::JuceBrenvikLib
