#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/core/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/UserPresetsViewBase.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace juce
{
class PopupMenu;
}

namespace Brenvik::JuceBrenvikLib
{

class ZoomableComponent;

// A song's header row: the song's name as its text.
class SongDetailComponent : public Button
{
public:
    SongDetailComponent(const std::string& name, const PlaylistSong& song);
    const PlaylistSong& GetSong() const { return mSong; }

private:
    PlaylistSong mSong;
};

// A preset's row: its position in the song, its name and its type, drawn in
// columns over the row's background.
class PresetsDetailComponent : public Button
{
public:
    PresetsDetailComponent(const std::string& name, const PlaylistPresetRecord& preset, juce::Colour grey);
    const PlaylistPresetRecord& GetPreset() const { return mPreset; }
    void DrawBackground(juce::Graphics& g) override;

private:
    PlaylistPresetRecord mPreset;
    juce::Colour mGrey;
};

// The current playlist as one column of rows: a header row per song, then
// a row per preset of that song. The user selects songs or presets; a plain
// click on a preset loads it; menus, keys and popups edit them; rows are
// dragged within the list and out of it, and presets dragged from other
// views are dropped in. Every edit goes to the model, and the rows follow
// the model's notifications. Message thread only.
class PlaylistComponent : public UserPresetsViewBase,
                          public IPlaylistController::IView,
                          public IPresetDragSource
{
public:
    // 0 nothing selected, 1 presets, 2 song headers.
    enum SelectionKind
    {
        kNothing = 0,
        kPresets = 1,
        kSongs = 2,
    };

    static constexpr const char* kDragDescription = "DRAG_PRESETS_FROM_PLAYLISTS";
    static constexpr int kNameMaxLength = 32;
    // Element index results: no position; before the first element.
    static constexpr int kNoPosition = -2;
    static constexpr int kBeforeFirst = -1;

    // model may be null: the view then stays empty.
    PlaylistComponent(const std::string& name, IPlaylistController* model);
    ~PlaylistComponent() override;

    IPlaylistController* GetModel() const { return mModel; }
    int GetSelectionKind() const { return mSelectionKind; }
    int GetFocusedIndex() const { return mFocusedIndex; }
    const std::set<int>& GetSelection() const { return mSelection; }
    bool IsSongRow(int row) const;
    int GetRowCount() const { return static_cast<int>(mItems.size()); }
    // The height every row takes: the item height at the view's scale.
    int GetRowHeight() const;
    // What a row shows. Column 0: the song's name, or the preset's position
    // in its song from 1; column 1: the preset's name; column 2: its type.
    std::string GetCellText(int row, int column) const;

    // ---- Rows ----
    void RebuildRows();
    void MarkCurrentElement(int index);
    void ScrollToElement(int index);
    void SelectElement(int index);
    // Toggles every row as IsItemSelected answers and hands the selection to
    // the model.
    void RefreshSelectionStates();
    // Highlighted: selected, or the song a drag from elsewhere would land in.
    bool IsItemSelected(int index) const override;
    // The click of a row with its modifiers; moved: the pointer moved since
    // the button went down, and nothing is loaded.
    void ClickRow(int row, const juce::ModifierKeys& mods, bool moved);

    // ---- Editing ----
    // What copying and deleting act on: the selection when the focused row
    // is in it, else the focused row alone.
    std::set<int32_t> GetTargetElements() const;
    void CopyCurrentSelection();
    // Posted: pastes the copied presets after element index (-1: after the
    // first); below -1 nothing.
    void PasteItems(int index);
    // Posted: copies the selection and pastes it after its last element.
    void DuplicateCurrentSelection();
    // Asks, through the message popup, to delete the target elements.
    void OpenPopupDeleteCurrentSelection();
    // Removes the presets (kind 1) or the songs of the target elements.
    void DeleteCurrentSelection(const std::set<int32_t>& targets, int kind);
    // The slot "DeleteSelectedPresets": asks to delete the loaded preset.
    void DeleteSelectedPresets();

    // ---- Menus (shown asynchronously; built and acted on apart) ----
    // The row's menu; pastePosition gets where "Paste" pastes.
    juce::PopupMenu BuildItemContextMenu(int row, int& pastePosition) const;
    void OnItemContextMenuChosen(int row, int chosen, int pastePosition);
    void ShowItemContextMenu(int row);
    juce::PopupMenu BuildPlaylistMenu();
    void OnPlaylistMenuChosen(int chosen);
    void ShowPlaylistMenu();

    // ---- Text popups: a refused name shows the model's reason ----
    void OpenPopupAddSong();
    void OpenPopupDuplicatePlaylist();
    void OpenPopupRenameSong(int row);
    void OpenPopupRenamePreset(int row);

    // ---- Drag and drop ----
    // After which element a drop at position lands: -1 before the first,
    // -2 nowhere. songPlacement: a song drag may land before the first.
    int GetElementIndexAt(juce::Point<int> position, bool songPlacement) const;
    int GetDropIndex(juce::Point<int> position) const;
    // Moves (or, from another playlist, pastes) the dragged rows after a.
    void DropDraggedRows(int a);
    void DropExternalPresets(const SourceDetails& details, IPresetDragSource& source);
    // The dragging line's top; -1 hidden.
    int GetDragLineY() const;
    int GetDropTargetSongRow() const { return mDropTargetSongRow; }
    const std::string& GetCopySourcePlaylist() const { return mCopySourcePlaylist; }
    // The pictures of the selected rows, one below the other, at 70 %
    // opacity, as wide as row.
    juce::Image CreateRowsDragImage(int row) const;

    std::string GetDraggedPresetPath() override;
    std::vector<DraggedPreset> GetDraggedPresets() override;
    size_t GetDraggedPresetCount() override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // ---- Model notifications ----
    void PlaylistContentChanged() override { RebuildRows(); }
    void CurrentElementChanged(int32_t element) override { MarkCurrentElement(element); }
    void ShowElement(int32_t element) override { ScrollToElement(element); }
    void SelectedElementChanged(int32_t element) override { SelectElement(element); }

    // ---- The rows' mouse ----
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component,
                                       const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;

    // ---- Toolkit and builder hooks ----
    // Up and Down step through the presets; with Command, C copies, V
    // pastes after the selection and D duplicates it.
    bool keyPressed(const juce::KeyPress& key) override;
    // Needs "<name> Zoomable", the container that scrolls it; throws when
    // that is missing or of another kind.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;

private:
    void ShowHint(const std::string& text);
    void RegisterViewSlot(const char* name, void (PlaylistComponent::*action)());
    // What a row shows, to tell later whether it still shows it; empty for
    // no row.
    std::string ElementKey(int row) const;
    // The text popup whose confirmation runs action on the model.
    void OpenTextPopup(const std::string& title, const std::string& text, const char* icon,
                       std::function<bool(IPlaylistController&, const std::string&, std::string&)> action);
    // The header row of the song that holds element; -1 none.
    int HeaderRowOf(int element) const;
    // Shows the model's reason in the message popup when ok is false.
    void ShowRefusal(bool ok, const std::string& error);
    // A copy of each element's song record, in order (a preset's: none).
    std::vector<PlaylistSong> GetSongsOfElements(const std::set<int32_t>& elements) const;
    void ShowDragLine(int y);
    void HideDragLine();
    void ClearDropTarget();
    // Starts the container's drag of the selection from row.
    void StartRowsDrag(int row, const juce::MouseEvent& e);

    IPlaylistController* mModel = nullptr;
    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::SmartComponent* mNameLabel = nullptr;
    DeclarativeUI::SmartComponent* mInfoLabel = nullptr;
    int mSelectionKind = kNothing;
    int mDropTargetSongRow = -1;
    bool mListDragOver = false;
    bool mListDropInProgress = false;
    bool mDragging = false;
    std::string mCopySourcePlaylist;

    using VoidSignal = boost::signals2::signal<void()>;
    using StringSignal = boost::signals2::signal<void(const std::string&)>;
    std::unique_ptr<VoidSignal> mItemDroppedSignal;
    std::unique_ptr<StringSignal> mRenamePresetDoneSignal;
    std::unique_ptr<VoidSignal> mRenamePlaylistSignal;
    std::unique_ptr<VoidSignal> mExportPlaylistSignal;
    std::unique_ptr<VoidSignal> mDeletePlaylistSignal;
};

} // namespace Brenvik::JuceBrenvikLib
