#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class CircularStatusBar;
class PurchasablePacksController;
class SoundStoreController;
struct PackShortInfo;

// The store's list of pack tiles, attached to one of the store's pack
// lists: each tile shows the pack's icon, name, tagline, preset count and
// new mark, and carries the controls cloned from the list's templates (an
// action button that follows the pack's status, a download button, a
// downloaded mark and a progress ring). Element "purchasablepacksfilter".
// Message thread only.
class PurchasablePacksFilter : public SmartFilledComponent
{
public:
    // A per-tile button; kind 0 acts on the pack, 2 downloads it.
    class IndexedButton : public Button
    {
    public:
        IndexedButton(const std::string& name, size_t index, int32_t kind)
            : Button(name, kind == kDownload), itemIndex(index), kind(kind)
        {
        }
        ~IndexedButton() override;
        size_t itemIndex;
        int32_t kind;
    };
    static constexpr int32_t kAction = 0;
    static constexpr int32_t kDownload = 2;

    // The parts a tile shows, by name.
    static constexpr const char* kName = "Sound Bank Name";
    static constexpr const char* kCount = "Sound Bank Count";
    static constexpr const char* kBaseline = "Sound Bank Baseline";
    static constexpr const char* kIcon = "Sound Bank Icon";
    static constexpr const char* kNewIcon = "Sound Bank New Icon";
    static constexpr const char* kPlay = "Sound Bank Play";
    static constexpr const char* kPrice1 = "Sound Bank Price 1";
    static constexpr const char* kPrice2 = "Sound Bank Price 2";
    static constexpr const char* kPriceStrikethrough = "Sound Bank Price Strikethrough";
    static constexpr const char* kPriceDelimiter = "Sound Bank Price Delimiter";

    PurchasablePacksFilter(const std::string& name, const SmartFilledComponentStyle& style,
                           SoundStoreController& store, juce::Colour notificationColour,
                           bool presetCountAsBaseline);
    ~PurchasablePacksFilter() override;

    // Throws CException without a store controller.
    static PurchasablePacksFilter* Create(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared, SoundStoreController* store);

    // ---- Called by the store ----
    void RefreshDownloadControls(const std::string& packName);
    void RefreshItemStatus(const std::string& packName, int32_t status);
    void SetItemProgress(const std::string& packName, float value);
    // The packs whose name contains text, newest first.
    void FilterBanks(const std::string& text);

    // The tile showing the pack; null when none does.
    EditableButton* FindTile(const std::string& packName) const;
    // The named part or control of a tile (" action", " download",
    // " downloaded", " progress" after the tile's name for the controls).
    DeclarativeUI::SmartComponent* GetTilePart(const EditableButton& tile, const std::string& name) const;

    void UpdateAfterChildrenLoading() override;
    void LayoutItem(size_t index) override;
    void ConfigureItem(EditableButton* item, const std::string& name, bool selected, bool available) override;
    void OnItemClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent& e) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* c, const juce::MouseEvent& e) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* c, const juce::MouseEvent& e) override;

private:
    struct TileParts;
    TileParts& PartsOf(EditableButton& tile);
    void PlaceParts(EditableButton& tile, TileParts& parts);
    void PlaceItem(size_t index);
    void UpdateDownloadControls(EditableButton& tile);
    void UpdateItemStatus(EditableButton& tile, int32_t status, const std::string& packName,
                          bool refreshPrices);
    void UpdatePriceLabels(EditableButton& tile, const PackShortInfo& info);
    void OnItemMouseEnter(EditableButton& tile);
    void OnItemMouseExit(EditableButton& tile);
    PurchasablePacksController* PackList() const;
    int32_t ProductIdOf(const std::string& packName);

    SoundStoreController& mStore;
    juce::Colour mBaselineColour{0x00FFFFFFu};
    juce::Colour mNotificationColour;
    bool mPresetCountAsBaseline = false;
    juce::Component::SafePointer<Button> mActionTemplate;
    juce::Component::SafePointer<Button> mDownloadTemplate;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mDownloadedTemplate;
    juce::Component::SafePointer<CircularStatusBar> mProgressTemplate;
    std::unordered_map<std::string, int32_t> mProductIds;
    std::unordered_map<const EditableButton*, std::unique_ptr<TileParts>> mParts;
};

} // namespace Brenvik::JuceBrenvikLib
