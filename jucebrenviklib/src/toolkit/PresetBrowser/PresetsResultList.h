#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserRow.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"
#include "jucebrenviklib/src/toolkit/dialogs/PopupsHelper.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;
class PresetBrowserModel;
class IPresetManager;

// What the preset list reads: the browser controller and the model that
// holds its filtered presets (row i is entry i).
class PresetsResultListController
{
public:
    PresetsResultListController(PresetBrowserController* controller, PresetBrowserModel* model)
        : mController(controller), mModel(model)
    {
    }
    virtual ~PresetsResultListController() = default;
    virtual PresetBrowserModel* GetPresetBrowserModel() const { return mModel; }
    PresetBrowserController* GetController() const { return mController; }

private:
    PresetBrowserController* mController;
    PresetBrowserModel* mModel;
};

// What tag actions work on: the tags any of the presets carry and the
// presets' files, in row order.
struct PresetSelectionInfo
{
    std::set<std::string> tags;
    std::vector<std::string> paths;
};

// The presets the browser found, one row per entry of the controller's
// filtered list: name, type and designer or bank, a heart for liked
// presets and a star for featured ones. Likes by click and Ctrl or
// Command+L, deletion after confirmation and the context menu. The list is
// its own rows source. Message thread only.
class PresetsResultList : public ResultList,
                          public SRows<SBrowserRow>,
                          public PopupsHelper,
                          public IPresetDragSource
{
public:
    enum ColumnsToDisplay
    {
        OnlyPresetName = 0,
        TwoColumns = 1,
        ThreeColumns = 2,
    };

    class IListener : public ResultList::IListener
    {
    public:
        // The rows as they are after the change, by index.
        virtual void OnLikedChanged(const std::unordered_map<int, SBrowserRow>& /*rows*/) {}
    };

    PresetsResultList(const std::string& name, DeclarativeUI::SmartComponent* parent,
                      std::unique_ptr<PresetsResultListController>&& controller,
                      const SResultListInfos& infos, ColumnsToDisplay columns, juce::Colour separator,
                      const std::string& firstRowFont);
    ~PresetsResultList() override;

    ColumnsToDisplay GetColumnsToDisplay() const { return mColumnsToDisplay; }
    void SetFavoriteX(int x) { mFavoriteX = x; }
    int GetFavoriteX() const { return mFavoriteX; }
    void SetFeaturedOffset(int offset) { mFeaturedOffset = offset; }
    int GetFeaturedOffset() const { return mFeaturedOffset; }
    void SetPlaylistsInMenu(bool on) { mPlaylistsInMenu = on; }
    bool GetPlaylistsInMenu() const { return mPlaylistsInMenu; }
    void SetRecommendationsEnabled(bool on) { mRecommendationsEnabled = on; }
    bool GetRecommendationsEnabled() const { return mRecommendationsEnabled; }
    void SetFirstRowSeparator(bool on) { mFirstRowSeparator = on; }
    PresetsResultListController* GetListController() const { return mController.get(); }

    // ---- Zones of a row, in the list's pixels ----
    int GetHeartCentre() const;
    bool IsInHeartZone(float x) const;
    juce::Rectangle<int> GetStarBox(int row) const;
    bool IsInRecommendationZone(float x) const;

    // ---- Rows ----
    void OnRowsChanged() override;
    virtual int GetCurrentPresetRow() const { return -1; }
    virtual PresetDataId GetPresetDataId(int row) const;
    virtual void SetRowsLiked(const std::vector<int>& rows, bool value);
    // The controller's answer: the row's mark drawn as the preset has it
    // now, telling no listener (the mark is stored already).
    void ShowRowLiked(int row, bool value);
    void UpdatePresetCountText();
    // Asks for the recommendation of the selected preset and scrolls its
    // row to the top of the list's container; nothing while rows are dragged.
    void OpenRecommendation();
    // The texts of the delete confirmation for count presets.
    static std::string DeleteTitle(size_t count);
    static std::string DeleteMessage(size_t count);
    // Asks, in the shared message popup, to delete the presets of rows.
    void ConfirmDelete(const std::vector<int>& rows);
    // Whether "Delete Preset" is offered for rows.
    bool CanDeleteRows(const std::vector<int>& rows) const;
    // ---- Tags ----
    // Rows outside the list and presets without a name or bank are skipped.
    PresetSelectionInfo BuildPresetSelectionInfo(const std::vector<int>& rows) const;
    // Removes tag from every preset when one carries it, else adds it to
    // all; false without presets. Returns the announcement in said.
    bool ToggleTagOnPresets(const std::string& tag, const PresetSelectionInfo& info,
                            std::string* said = nullptr);
    // The index-th tag of all tags in their order.
    bool ToggleTagByIndex(int index, const PresetSelectionInfo& info);

    // ---- Dragging presets out ----
    static constexpr const char* kDragDescription = "ROW_PRESET_DRAG";
    // The rows of the drag in ascending order; empty when none runs.
    std::string GetDraggedPresetPath() override;
    // Unreadable files are logged and left out.
    std::vector<DraggedPreset> GetDraggedPresets() override;
    size_t GetDraggedPresetCount() override { return mDraggedRows.size(); }
    // The list's drag of its rows (past 7 pixels, within a drag container)
    // carries presets; placeholder rows without a name are not dragged.
    void StartDragging(juce::DragAndDropContainer* container, const juce::Image& image,
                       juce::Point<int> offset) override;

    // The menu of a right click on row; empty when there is nothing to act on.
    virtual void HandleRightClick(const juce::MouseEvent& e);
    // A click in the recommendation zone: its row chosen, then asked for
    // its recommendation.
    void ClickRecommendation(const juce::MouseEvent& e);
    // The right click's menu for rows: delete, tags, "Add To Playlist" and
    // the controller's sub-menus ("Copy To Bank").
    juce::PopupMenu BuildContextMenu(const std::vector<int>& rows, const PresetSelectionInfo& info);
    // Appends the presets to the playlist's last song.
    void AddToPlaylist(const std::vector<std::string>& paths, const std::string& playlistName);
    // Asks for a new bank's name, then copies the presets into it.
    void AskForNewBank(const std::vector<std::string>& paths);
    // While the menu's "+ New Playlist" tells "CreateNewPlaylist", the
    // presets the menu was opened on; empty otherwise.
    const std::vector<std::string>& GetNewPlaylistPresetPaths() const { return mNewPlaylistPaths; }

    // ---- Overrides ----
    void HandleRowClick(int kind, int row, int x, const juce::ModifierKeys& mods) override;
    bool IsRowClickable(int row) const override;
    void UpdateAccessibleTitle(const std::string& prefix, bool force) override;
    int GetColumnTextWidth(int column) const override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void DrawBackground(juce::Graphics& g) override;

    using ResultList::AddListener;
    using ResultList::RemoveListener;

protected:
    bool HandleKey(const juce::KeyPress& key);
    // Tells "CreateNewPlaylist" with paths as the new playlist's presets.
    void EmitNewPlaylist(const std::vector<std::string>& paths);
    void NotifyLiked(const std::unordered_map<int, SBrowserRow>& rows);
    IPresetManager* GetPresetManager() const;

    bool mFirstRowSeparator = false;
    juce::Colour mSeparatorColour;
    bool mPlaylistsInMenu = true;
    bool mRecommendationsEnabled = false;
    ColumnsToDisplay mColumnsToDisplay;
    std::unique_ptr<PresetsResultListController> mController;
    int mFavoriteX = -1;
    int mFeaturedOffset = 40;
    DeclarativeUI::SmartComponent* mSearchBar = nullptr;
    std::string mCountText;

    using VoidSignal = boost::signals2::signal<void()>;
    using StringSignal = boost::signals2::signal<void(const std::string&)>;
    std::unique_ptr<VoidSignal> mPresetDroppedSignal;
    std::unique_ptr<VoidSignal> mOpenRecommendationSignal;
    std::unique_ptr<VoidSignal> mEscapePressedSignal;
    std::unique_ptr<VoidSignal> mCreateNewPlaylistSignal;
    std::vector<std::string> mNewPlaylistPaths;
    std::unique_ptr<StringSignal> mNbPresetsChangedSignal;
    std::unique_ptr<boost::signals2::signal<void(int)>> mStartDraggingPresetListSignal;
    std::unique_ptr<VoidSignal> mStartDraggingPresetSignal;
    std::unique_ptr<VoidSignal> mStartDraggingPresetRestrictedSignal;
};

// The list the "presetbrowserresultlist" element makes.
class PresetBrowserResultList : public PresetsResultList
{
public:
    using PresetsResultList::PresetsResultList;
    int GetCurrentPresetRow() const override;
    // Shows the list and gives it the keyboard focus.
    virtual void ShowAndFocus();
};

// The "presetbrowserresultlist" element: needs the preset manager's browser
// controller, else throws std::runtime_error.
PresetBrowserResultList* CreatePresetBrowserResultList(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared,
                                                       IPresetManager* manager,
                                                       DeclarativeUI::SmartComponent* parent);

} // namespace Brenvik::JuceBrenvikLib
