#pragma once

#include <string>

#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class SearchFilters;

// The strip of chips above the browser's results: one chip per active
// filter, each with an optional cross, and an optional trailing chip.
// Clicking a chip, or Return on it, removes its filter; the arrow keys at
// its ends and Tab hand the keyboard back to the search bar. Element
// "activefilterscomponent". Message thread only.
class ActiveFiltersComponent : public SimpleFilledComponent
{
public:
    static constexpr const char* kAccessibilityTitleEnd =
        ": Active filter, press Enter to remove it or arrow keys to navigate through other active filters.";
    // U+E905 of the maker's icon font: the cross; a multiplication sign of
    // the label's font stands in when the icon font is missing.
    static constexpr const char* kCrossIcon = "\xEE\xA4\x85";
    static constexpr const char* kCrossFallback = "\xC3\x97";

    ActiveFiltersComponent(const std::string& name, const SmartFilledComponentStyle& style);

    static ActiveFiltersComponent* Create(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared);

    void AttachSearchFilters(SearchFilters* filters) override { mSearchFilters = filters; }
    SearchFilters* GetSearchFilters() const { return mSearchFilters; }

    bool keyPressed(const juce::KeyPress& key) override;
    bool IsItemSelected(const std::string& name) const override;
    void OnItemClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent& e) override;
    void OnItemFocusGained(DeclarativeUI::SmartComponent* item) override;
    void OnItemFocusLost(DeclarativeUI::SmartComponent* item) override;
    void ConfigureItem(EditableButton* item, const std::string& name, bool selected, bool available) override;
    void LayoutItem(size_t index) override;

private:
    // Closes the browser's filter panels and gives the search bar the
    // keyboard; edit also puts the caret in its text.
    void LeaveForSearchBar(bool edit);
    // The trailing chip of the style, when it is the one at index.
    bool IsTrailingChip(size_t index) const;

    SearchFilters* mSearchFilters = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
