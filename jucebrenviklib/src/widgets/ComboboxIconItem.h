#pragma once

#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// One entry of a combo box menu drawn as a component ("uses-icon"): the
// entry's text on its fill colour, the combo box's active background on the
// current entry, and the hover colour on the entry under the pointer.
// Message thread only.
class ComboboxIconItem : public DeclarativeUI::SmartComponent
{
public:
    explicit ComboboxIconItem(const std::string& text);
    ~ComboboxIconItem() override;

    void SetSelected(bool selected) { mSelected = selected; }
    bool IsSelected() const { return mSelected; }
    // "hover-color": shown while the menu highlights the entry.
    void SetHoverColour(std::optional<juce::Colour> colour);
    // The colour the entry fills itself with now.
    juce::Colour GetFillColour() const;

    void DrawBackground(juce::Graphics& g) override;

private:
    bool mSelected = false;
};

// The menu's holder of an icon entry: it owns the entry, gives the menu its
// ideal size and triggers the entry's identifier when clicked.
class ComboboxIconItemHolder : public juce::PopupMenu::CustomComponent
{
public:
    ComboboxIconItemHolder(std::unique_ptr<ComboboxIconItem> item, int width, int height);

    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void resized() override;
    ComboboxIconItem& GetItem() { return *mItem; }

private:
    std::unique_ptr<ComboboxIconItem> mItem;
    int mWidth;
    int mHeight;
};

} // namespace Brenvik::JuceBrenvikLib
