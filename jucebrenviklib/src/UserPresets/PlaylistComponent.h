#pragma once

#include <memory>
#include <set>
#include <string>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/UserPresets/IPlaylistController.h"
#include "jucebrenviklib/src/widgets/ResultList.h"

namespace Brenvik::JuceBrenvikLib
{

// The current playlist as one column of rows: a header row per song, then
// a row per preset of that song (its number, name and type). The user
// selects songs or presets; a plain click on a preset loads it. Every edit
// goes to the model, and the rows follow the model's notifications. Message
// thread only.
class PlaylistComponent : public ResultList, public ISRows, public IPlaylistController::IView
{
public:
    // 0 nothing selected, 1 presets, 2 song headers.
    enum SelectionKind
    {
        kNothing = 0,
        kPresets = 1,
        kSongs = 2,
    };

    // model may be null: the view then stays empty.
    PlaylistComponent(const std::string& name, const SResultListInfos& infos, IPlaylistController* model);
    ~PlaylistComponent() override;

    IPlaylistController* GetModel() const { return mModel; }
    int GetSelectionKind() const { return mSelectionKind; }
    int GetFocusedIndex() const { return mFocusedIndex; }
    int GetCurrentRow() const { return mCurrentRow; }
    bool IsSongRow(int row) const;
    // The component whose height is the list's least height inside its
    // container; none: 10 pixels.
    void SetMinimumHeightName(const std::string& name) { mMinimumHeightName = name; }

    // ---- Rows ----
    int GetRowCount() const override;
    // Column 0: the song's name, or the preset's position in its song from
    // 1; column 1: the preset's name; column 2: its type.
    std::string GetCellText(int row, int column) const override;

    void RebuildRows();
    void MarkCurrentElement(int index);
    void ScrollToElement(int index);
    void SelectElement(int index);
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

    // ---- Model notifications ----
    void PlaylistContentChanged() override { RebuildRows(); }
    void CurrentElementChanged(int32_t element) override { MarkCurrentElement(element); }
    void ShowElement(int32_t element) override { ScrollToElement(element); }
    void SelectedElementChanged(int32_t element) override { SelectElement(element); }

    // ---- Toolkit and builder hooks ----
    // Up and Down step through the presets; with Command, C copies, V
    // pastes after the selection and D duplicates it.
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

private:
    // Sets the selection kind from the selection, mirrors it to the model
    // and repaints.
    void RefreshSelectionStates();
    void ShowHint(const std::string& text);
    // Draws row at y: a song header across the width, a preset in columns.
    void DrawRow(juce::Graphics& g, int row, int y, int w, int h);

    IPlaylistController* mModel = nullptr;
    DeclarativeUI::SmartComponent* mNameLabel = nullptr;
    DeclarativeUI::SmartComponent* mInfoLabel = nullptr;
    DeclarativeUI::SmartComponent* mMinimumHeight = nullptr;
    std::string mMinimumHeightName;
    int mSelectionKind = kNothing;
    int mFocusedIndex = -1;
    int mCurrentRow = -1;
    int mHintRow = -1;

    using VoidSignal = boost::signals2::signal<void()>;
    using StringSignal = boost::signals2::signal<void(const std::string&)>;
    std::unique_ptr<VoidSignal> mItemDroppedSignal;
    std::unique_ptr<StringSignal> mRenamePresetDoneSignal;
    std::unique_ptr<VoidSignal> mRenamePlaylistSignal;
    std::unique_ptr<VoidSignal> mExportPlaylistSignal;
    std::unique_ptr<VoidSignal> mDeletePlaylistSignal;
};

} // namespace Brenvik::JuceBrenvikLib
