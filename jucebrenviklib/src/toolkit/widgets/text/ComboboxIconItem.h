#pragma once

#include <memory>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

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

// The menu's holder of a drawn entry: it owns the entry, gives the menu its
// ideal size and triggers the entry's identifier when clicked.
template <typename Item> class PopupItemHolder : public juce::PopupMenu::CustomComponent
{
public:
    PopupItemHolder(std::unique_ptr<Item> item, int width, int height)
        : CustomComponent(true), mItem(std::move(item)), mWidth(width), mHeight(height)
    {
        addAndMakeVisible(*mItem);
    }

    void getIdealSize(int& idealWidth, int& idealHeight) override
    {
        idealWidth = mWidth;
        idealHeight = mHeight;
    }
    void resized() override { mItem->setBounds(getLocalBounds()); }
    Item& GetItem() { return *mItem; }

private:
    std::unique_ptr<Item> mItem;
    int mWidth;
    int mHeight;
};

using ComboboxIconItemHolder = PopupItemHolder<ComboboxIconItem>;

} // namespace Brenvik::JuceBrenvikLib
