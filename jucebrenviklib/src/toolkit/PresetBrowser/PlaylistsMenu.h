#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/UserPresetsViewBase.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class EditorFileChooser;
class IPresetDragSource;
class IPresetManager;

// One item of the playlists menu: a toggle showing the playlist's name.
class PlaylistDetailComponent : public Button
{
public:
    PlaylistDetailComponent(const std::string& componentName, const PlaylistInfo& info);

    PlaylistInfo playlist;
};

// The user's playlists of the instrument, in their order: a click opens one,
// its menu renames, duplicates, deletes or exports it, a drag reorders it,
// and presets dropped on an item join that playlist (resting on it for
// 400 ms opens it). Element "playlistsmenu". Every change is the playlist
// controller's. Message thread only.
class PlaylistsMenu : public UserPresetsViewBase, public IPlaylistsMenu, private juce::Timer
{
public:
    static constexpr const char* kMenuDrag = "DRAG_PLAYLISTS_IN_MENU";
    static constexpr const char* kRowPresetDrag = "ROW_PRESET_DRAG";
    static constexpr const char* kPlaylistElementsDrag = "DRAG_PRESETS_FROM_PLAYLISTS";
    // U+E9FE of the icon font.
    static constexpr const char* kRenameIcon = "\xEE\xA7\xBE";
    static constexpr int kHoverOpenMs = 400;
    static constexpr int kDragStartDistance = 7;
    static constexpr int kNameMaxLength = 32;
    // The context menu's result ids.
    enum MenuItem
    {
        kRename = 1,
        kDuplicate = 2,
        kDelete = 3,
        kExport = 4
    };

    // What the export chooser is made of.
    struct ExportChoice
    {
        std::string title;
        juce::File proposed;
        std::string pattern;
        int flags = 0;
    };

    PlaylistsMenu(const std::string& name, IPresetManager& presetManager, IPlaylistController* controller);
    ~PlaylistsMenu() override;

    static PlaylistsMenu* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                 IPresetManager& presetManager, IPlaylistController* controller);

    // IPlaylistsMenu
    void RefreshPlaylists(bool rebuild) override;
    void SetHighlightedPlaylist(int32_t index) override;
    void OpenPlaylistsView() override;

    virtual bool IsExportEnabled() const { return true; }
    virtual void DeletePlaylist(const std::string& name);
    virtual void RenamePlaylist(const std::string& oldName, const std::string& newName);

    void OpenPopupRenamePlaylist(const std::string& name);
    void OpenPopupDuplicatePlaylist(const std::string& name);
    void OpenPopupDeletePlaylist(const std::string& name);
    void ExportPlaylist(const std::string& name);
    ExportChoice MakeExportChoice(const std::string& name) const;
    // The chooser's answer; an empty path is a cancel.
    void FinishExport(const std::string& name, const std::string& destination);

    // The item's context menu, and what its result does.
    juce::PopupMenu MakeItemMenu(const std::string& name);
    void OnItemMenuResult(int result, const std::string& name);
    // The item after which a dragged playlist dropped at point goes: -1
    // before the first, -2 nowhere.
    int GetDropIndex(juce::Point<int> point) const;

    // Opens the playlist at that index of the controller's list, as a click
    // on its item does; an index past the list changes nothing.
    void SelectPlaylistAt(int index);

    bool IsItemSelected(int index) const override;
    void OnItemClicked(int index) override;
    void OnItemMenuRequested(DeclarativeUI::SmartComponent* item) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void timerCallback() override;

    std::optional<int> GetHoveredItem() const { return mHoveredItem; }
    bool IsHoverTimerRunning() const { return isTimerRunning(); }
    const DeclarativeUI::SmartComponent& GetDraggingLine() const { return mDraggingLine; }

private:
    static void Emit(const std::unique_ptr<boost::signals2::signal<void()>>& signal);
    // The text popup titled action + " Playlist", proposing name; apply gets
    // the typed text.
    void OpenNamePopup(const std::string& name, const std::string& action,
                       std::function<void(PlaylistsMenu&, const std::string&)> apply);
    void EndDragHover();
    void DropPlaylistElements(const PlaylistInfo& target);

    IPresetManager& mPresetManager;
    IPlaylistController* mController = nullptr;
    std::optional<IconAttribute> mIconAttributes;
    int mHighlightedIndex = -1;
    std::optional<int> mHoveredItem;
    std::optional<int> mHoverOpenedItem;
    IPresetDragSource* mPresetDragSource = nullptr;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenPlaylistsView;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenAllSoundsView;
    std::unique_ptr<EditorFileChooser> mChooser;
};

} // namespace Brenvik::JuceBrenvikLib
