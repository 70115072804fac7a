#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/SoundStore/SoundStoreController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultListHeader.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class UIBuilder;
}

class PackInfoViewer;
class SmartSearchBar;
class StoreResultList;
class StoreResultListHeader;
class ZoomableComponent;

// The store in the editor: binds the store controller to the components
// of the view description once the whole view is built (pages, pack lists,
// genre filters, the pack page, its preset list and comments, the new-pack
// indicators) and offers the signals and slots the view description
// connects to. Element "soundstore"; the editor's Escape closes the store
// named "Sound Store". Message thread only.
class SoundStore : public DeclarativeUI::SmartComponent,
                   public DeclarativeUI::ISmartComponentListener,
                   public ResultList::IListener,
                   public ResultListHeader::IListener,
                   public IStoreView
{
public:
    static constexpr const char* kComponentName = "Sound Store";

    SoundStore(const std::string& name, SoundStoreController& controller);
    ~SoundStore() override;

    // Throws CException when the builder's browser controller is not a store.
    static SoundStore* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                              SoundStoreController* controller);

    SoundStoreController& GetController() const { return mController; }
    bool IsBound() const { return mBound; }

    // The editor's Escape: leaves the pack page, then the store.
    void CloseByEscape();
    void SelectFirstPreset() override;
    void SelectPresetByName(const std::string& name) override;
    void ShowPresetComment(int32_t row);

    // ---- IStoreView ----
    void EmitStoreSignal(const std::string& name, int32_t value) override;
    void EmitStoreTextSignal(const std::string& name, const std::string& text) override;
    void SetNoResults(bool noResults, const std::string& searchText) override;
    void UpdateNewPackCounts() override;
    bool IsShowing() const override { return isShowing(); }
    void SetResultRows(std::vector<StoreResultListRow> rows) override;
    void SetPackProgress(const std::string& packName, float fraction) override;
    void RefreshPackPage() override;
    void SelectResultRow(int32_t row) override;
    std::optional<ResultListPosition> GetResultListPosition() const override;
    void PackStateChanged(bool downloadStarted) override;
    void PackTileStatusChanged(const std::string& packName, int32_t code, bool current) override;
    void PackDownloadChanged(const std::string& packName) override;
    void CurrentPackDownloaded() override;
    void ClearSearchField() override;

    // ---- Builder and list hooks ----
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnRowClicked(int row, int kind) override;
    void OnRowHovered(int row) override;
    void OnSortChanged(int column, int option, bool ascending) override;

    // The components found when the view was bound; null when absent.
    PackInfoViewer* GetPackInfoViewer() const;
    StoreResultList* GetResultList() const;
    DeclarativeUI::SmartComponent* GetIndicator(size_t index) const;

private:
    using VoidSignal = boost::signals2::signal<void()>;
    using IntSignal = boost::signals2::signal<void(int)>;
    using TextSignal = boost::signals2::signal<void(const std::string&)>;

    void Bind(DeclarativeUI::SShared& shared);
    void Unbind();
    // Shows count on the indicators of indexes.
    void ShowCount(const std::string& statement, std::initializer_list<size_t> indexes);
    void HideIndicator(size_t index);
    template <typename T> T* Child(const std::string& name);

    SoundStoreController& mController;
    bool mBound = false;
    std::array<juce::Component::SafePointer<DeclarativeUI::SmartComponent>, 3> mPages;
    // Left panel, free packs, toolbar.
    std::array<juce::Component::SafePointer<DeclarativeUI::SmartComponent>, 3> mIndicators;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mPackInfo;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSearchBar;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mResultList;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mResultHeader;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mCommentsContainer;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComments;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mBanksViewport;
    // The pack tiles, which follow the downloads; the library's are not told
    // of status changes.
    struct TileList
    {
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> view;
        bool tellsStatus = true;
    };
    std::vector<TileList> mPackLists;
    template <typename F> void ForEachTileList(bool statusOnly, F&& f);

    std::unique_ptr<IntSignal> mPackDownloading;
    std::unique_ptr<IntSignal> mStoreInitializing;
    std::unique_ptr<VoidSignal> mShowPackPage;
    std::unique_ptr<VoidSignal> mClosePackPage;
    std::unique_ptr<IntSignal> mShowPromos;
    std::unique_ptr<IntSignal> mShowCollection;
    std::unique_ptr<TextSignal> mCollectionTitle;
    std::unique_ptr<VoidSignal> mOpenStore;
    std::unique_ptr<VoidSignal> mCloseStore;
    std::unique_ptr<IntSignal> mShowNoResults;
    std::unique_ptr<TextSignal> mNoResultsMessage;
};

// The editor's Escape: the builder's store named "Sound Store", when there
// is one, leaves its pack page and closes.
void CloseSoundStore(DeclarativeUI::UIBuilder& builder);

} // namespace Brenvik::JuceBrenvikLib
