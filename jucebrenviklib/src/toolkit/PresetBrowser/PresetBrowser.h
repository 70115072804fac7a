#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultList.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetsResultListHeader.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;
class MessagePopup;
class SmartFilledController;
class SmartSearchBar;

// The preset browser of the editor: binds the result list, its header, the
// search bar and the filter lists of its view to the preset manager's
// browser controller, fills the list whenever the controller filters, and
// loads the preset the user picks. The rest of the editor reaches it
// through named signals and slots. Element "presetbrowser". Message thread.
class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public PresetsResultListHeader::IListener,
                      public PresetsResultList::IListener,
                      public IPresetBrowser
{
public:
    // Throws std::runtime_error while the manager has no browser controller.
    PresetBrowser(const std::string& name, IPresetManager& manager);
    ~PresetBrowser() override;

    static PresetBrowser* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                 IPresetManager* manager);

    PresetBrowserResultList* GetResultList() const { return mResultList; }
    PresetBrowserResultListHeader* GetResultHeader() const { return mResultHeader; }

    void SetSelectedRow(int row, bool notify) override;
    void SetSelectedRows(const std::vector<int>& rows) override;
    void ShowRowLiked(int row, bool liked) override;
    // A shown home page gives way to the list of every preset: the
    // all-sounds button is pressed and the editor told.
    void ShowAllSoundsIfHome() override;
    // Unless the all-sounds button shows and is on, it is pressed and the
    // editor told.
    void ShowAllSoundsUnlessShown() override;
    void ShowBrowsedRow(int row, float remainder) override;
    void ShowCurrentPreset() override;
    void ScrollResultListToTop() override;
    // The hardware controller's name, its link button, the MIDI focus state
    // and the activity light go out through the browser's MIDI signals.
    void ShowHardwareController(const std::string& name, bool option) override;
    void ShowBrowserMode(int32_t mode) override;
    void OnControllerNotification() override;
    void RefreshResultList(bool selectCurrent) override;
    void UpdateResultListToCurrentPreset();
    void ClearSearchField() override;
    void ResetResultHeader() override;
    // The search in front (the filter panels closed) and its bar editing:
    // focused, emptied, its caret shown. False without a search bar.
    bool StartSearch();
    // The browser's quick entries: the index-th type (from 0) its types
    // list shows becomes the only type chosen, and the list follows.
    void SelectEntry(int32_t index);
    void CloseFilterPanels();
    void ShowBanksPanel(bool show);
    // Shows the presets of one bank (all for an empty name); with showPanel
    // the filter panels close and the bank's panel shows.
    void SelectPackInBrowser(const std::string& bank, bool showPanel = true);
    // False while the store is open over this browser and waits for a
    // pack's download.
    bool IsBrowsingAllowed() const;
    // The search bar's text becomes the controller's, and the list follows.
    void UpdateSearch();
    // Tab 0 of a home page shows only the search bar, the sound banks' tab
    // hides the browsing controls, any other tab shows them.
    void HandleTabSwitch(int tab);
    // The home page shows when its button is on and its panel shows.
    bool IsHomePageShown();
    // Remembers whether the home page shows, so that the search shortcut
    // that follows leaves the focus where it is, and tells the editor.
    void UpdateOpenState() override;
    // The grid or the animated filter panel shows.
    bool IsFilterPanelShowing() const override;

    // IPresetBrowser
    PresetBrowserController* GetController() const override { return mController; }
    void Refresh() override { RefreshResultList(false); }
    // The optional label "Browser Scan Status" tells how far the scan is,
    // in the place of the label "Browser Count", hidden meanwhile.
    void ShowScanProgress(uint64_t found, uint64_t done, bool scanning) override;
    void ShowDatabaseWaiting() override;
    void ShowBankDeletion(const std::string& bank, uint64_t done, uint64_t total) override;
    void RemoveCachedImage(const std::string& path) override;
    // In the editor's shared "MessagePopup": its buttons "Ok" and "Reinstall",
    // which opens the product's resources page when it names one.
    void DisplayMissingFilePopup() override;
    // The result list's header as the controller restores it from the
    // stored preferences; the choices the user makes go back through it.
    size_t GetResultColumnCount() const override;
    std::vector<std::string> GetResultColumnChoices(size_t column) const override;
    void ChooseResultColumnContent(size_t column, size_t choice) override;
    void SetResultListFavorites(bool on) override;
    void SetResultListFeatured(bool on) override;
    static constexpr const char* kMissingFilesMessage =
        "Some files are missing\nSoftware can be used but you might miss some content.";

    // Builder hooks
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    // Opened, the browser shows what the database holds now.
    void ShowingChanged(bool showing) override;

    // Header
    void OnOptionChosen(int column, int option, bool refilter) override;
    void OnSortChanged(int column, int option, bool ascending) override;
    void OnFavoritesToggled(bool on, bool refilter) override;
    void OnFeaturedToggled(bool on, bool refilter) override;
    // List
    void OnRowClicked(int row, int kind) override;
    void OnSelectionChanged(const std::vector<int>& selection) override;
    void OnLikedChanged(const std::unordered_map<int, SBrowserRow>& rows) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    // Escape in a filter panel closes the panels, the keys going back to
    // the first filter button that is on.
    bool onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* component) override;

private:
    // Presses the all-sounds button (none: nothing) and tells the editor the
    // home page changed, unless the press took this browser away.
    void PressAllSounds(juce::Component* allSounds);
    // The scan status label in the count's place; empty hides it.
    void ShowStatus(const std::string& text);
    void RegisterEndpoints();
    void RegisterSignals();
    // Selection, search and list slots.
    void RegisterListSlots();
    // The browsing modes and the text slots of packs, variations and tags.
    void RegisterModeSlots();
    // The filter panels and the search bar's focus.
    void RegisterFilterSlots();
    void AddVoidSlot(const char* name, std::function<void(PresetBrowser&)> run);
    void AddIntSlot(const char* name, std::function<void(PresetBrowser&, int)> run);
    void AddTextSlot(const char* name, std::function<void(PresetBrowser&, const std::string&)> run);
    // The six lists with filter panels; a list computes its matching names
    // while its panel is open. Those whose views this panel shows count as
    // open; opened is not, yet. Answers whether a flag changed.
    bool ResetMatchingNames(const SmartFilledController* opened);
    // A filter panel shown (its matching names refreshed) or hidden; a
    // hidden one gives the keyboard focus back to button when there is one.
    void SetFilterVisible(SmartFilledController& list, const char* button, bool visible);
    std::vector<SBrowserRow> BuildResultRows() const;
    void Filter(bool refilter);
    // The child exists and the user can see it.
    bool IsChildShowing(const char* name);
    // The child is a button and it is on.
    bool IsChildOn(const char* name);
    // The filters take over from a keyboard's preset browsing, the editor
    // is told so, and with closePanels the filter panels close.
    void SwitchToFilterMode(bool closePanels);
    template <typename Sig, typename... Args> void Emit(const std::string& name, Args&&... args);

    IPresetManager& mPresetManager;
    // The child that brings the list of every preset back
    // ("browser-button"); the controller presses it for the shortcuts.
    std::string mViewButtonName;
    PresetBrowserController* mController = nullptr;
    PresetBrowserResultList* mResultList = nullptr;
    PresetBrowserResultListHeader* mResultHeader = nullptr;
    SmartSearchBar* mSearchBar = nullptr;
    // The editor's shared popup, found once the whole editor is built.
    juce::Component::SafePointer<MessagePopup> mMessagePopup;
    DeclarativeUI::SmartComponent* mClearSearchButton = nullptr;
    // A click on the filter button filters again; the result message and
    // the sort button are listened to as the view gives them.
    DeclarativeUI::SmartComponent* mFilterButton = nullptr;
    DeclarativeUI::SmartComponent* mSortButton = nullptr;
    DeclarativeUI::SmartComponent* mResultMessage = nullptr;
    DeclarativeUI::SmartComponent* mGridFilterPanel = nullptr;
    DeclarativeUI::SmartComponent* mAnimatedFilterPanel = nullptr;
    bool mEmittingSelection = false;
    // Set by UpdateOpenState; the next FocusSearchBar only clears it.
    bool mHomePageShown = false;
    bool mBound = false;
    std::vector<std::unique_ptr<boost::signals2::signal<void()>>> mVoidSignals;
    std::vector<std::unique_ptr<boost::signals2::signal<void(int)>>> mIntSignals;
    std::vector<std::unique_ptr<boost::signals2::signal<void(const std::string&)>>> mTextSignals;
    std::vector<std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>>> mTextIntSignals;
};

} // namespace Brenvik::JuceBrenvikLib
