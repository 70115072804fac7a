#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/core/PresetBrowser/SearchFilters.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserController;
class SearchResultDialog;
class SmartSearchBarPresetBrowser;

// One chip of the search's results: a type, subtype, style or bank whose
// name holds the typed text. A click, or Return, makes it a filter.
class SearchResultComponent : public DeclarativeUI::SmartComponent
{
public:
    class SearchResultComponentAH : public SmartComponentAH
    {
    public:
        explicit SearchResultComponentAH(SearchResultComponent& chip)
            : SmartComponentAH(chip, juce::AccessibilityRole::button)
        {
        }
    };

    SearchResultComponent(const std::string& name, SearchFilters::Filter filter, SearchResultDialog& dialog);

    const SearchFilters::Filter& GetFilter() const { return mFilter; }
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    void SetColours(juce::Colour fill, juce::Colour text);
    void SetHoverFill(std::optional<juce::Colour> fill) { mHoverFill = fill; }
    std::optional<juce::Colour> GetHoverFill() const { return mHoverFill; }
    juce::Colour GetFill() const { return mFill; }
    juce::Colour GetChipTextColour() const { return mTextColour; }
    void SetLook(const juce::Font& font, float cornerRadius);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<SearchResultComponentAH>(*this);
    }

private:
    SearchFilters::Filter mFilter;
    SearchResultDialog& mDialog;
    int mIndex = -1;
    juce::Colour mFill;
    juce::Colour mTextColour;
    std::optional<juce::Colour> mHoverFill;
    juce::Font mFont;
    float mCornerRadius = 10.0f;
};

// The floating panel under the preset search bar: one row of chips per
// category that the typed text matches, moved through with the arrow keys.
// A chip of a filter already in force takes "item-text-color-active".
// Element "search-result-dialog"; its view holds the sections "<Kind>
// Filter Result" inside the rows "<Kind> Filter Zone". Message thread only.
class SearchResultDialog : public DeclarativeUI::SmartComponent
{
public:
    static constexpr size_t kSectionCount = 8;
    static constexpr std::array<const char*, kSectionCount> kSectionNames = {
        "Instrument", "Type", "Subtype", "Style", "Banks", "SoundStore", "Designer", "Artist"};

    SearchResultDialog(const std::string& name, PresetBrowserController& controller);
    ~SearchResultDialog() override;

    static SearchResultDialog* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared, PresetBrowserController& controller);

    // Fills the rows for text and shows the dialog at (x, y) in its
    // parent, width wide (or "search-result-width"); hides it when nothing
    // matches.
    void ShowResults(const std::string& text, int x, int y, int width);
    void Close();
    void CloseComponent() override { Close(); }
    void SelectNextRow();
    void UpdateRowColours();
    // Makes the chip a filter through the search bar.
    void ApplyChip(SearchResultComponent& chip);

    void SetSearchBar(SmartSearchBarPresetBrowser* bar) { mSearchBar = bar; }
    SmartSearchBarPresetBrowser* GetSearchBar() const { return mSearchBar; }
    bool IsOpen() const { return mOpen; }
    bool IsSelectionActive() const { return mSelectionActive; }
    size_t GetSelectedIndex() const { return mSelectedIndex; }
    void SetSelection(bool active, size_t index);
    const std::vector<SearchResultComponent*>& GetChips() const { return mChipViews; }
    PresetBrowserController& GetController() const { return mController; }

    bool keyPressed(const juce::KeyPress& key) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void UpdateChildrenBounds() override;
    void UpdateAfterChildrenLoading() override;

private:
    // The section whose chips hold the selection; kSectionCount for none.
    size_t SelectedSection() const;
    size_t ChipCountIn(size_t section) const;
    void FocusSelected();
    void GiveBackSelectedColour();
    void FocusSearchBar();
    void Hide();

    PresetBrowserController& mController;
    SmartSearchBarPresetBrowser* mSearchBar = nullptr;
    std::array<DeclarativeUI::SmartComponent*, kSectionCount> mSections{};
    std::array<DeclarativeUI::SmartComponent*, kSectionCount> mZones{};
    // Owned here, shown in their sections; in placement order.
    std::vector<std::unique_ptr<SearchResultComponent>> mChips;
    std::vector<SearchResultComponent*> mChipViews;
    size_t mSelectedIndex = 0;
    bool mSelectionActive = false;
    bool mOpen = false;
    // Its own resizing while it fills keeps it open.
    bool mFilling = false;

public:
    int shownZones = 0;
    int chipSpacing = 10;
    int chipPadding = 30;
    int charWidth = 16;
    int cornerRadius = 10;
    int chipHeight = 45;
    float fontHeight = 28.0f;
    int rowHeight = 0;
    juce::Colour itemBackgroundColour;
    juce::Colour itemTextColour;
    juce::Colour itemTextColourActive;
    juce::Colour textColour;
    juce::Colour fillColour;
    std::optional<juce::Colour> hoverFillColour;
    int resultWidth = 0;
    size_t sectionCount = kSectionCount;
};

} // namespace Brenvik::JuceBrenvikLib
