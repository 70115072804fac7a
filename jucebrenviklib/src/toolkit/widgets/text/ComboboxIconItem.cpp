/*
 * Chooses an entry's fill from the menu's highlight and the entry's own background, and paints it
 * beneath the usual component background.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxIconItem.h"

namespace Brenvik::JuceBrenvikLib
{

ComboboxIconItem::ComboboxIconItem(const std::string& text) : SmartComponent(text)
{
    SetText(text);
}

ComboboxIconItem::~ComboboxIconItem() = default;

void ComboboxIconItem::SetHoverColour(std::optional<juce::Colour> colour)
{
    SetStateColour(StateColour::HoverFill, colour);
    if (colour.has_value())
        SetRepaintsOnMouseActivity(true);
}

juce::Colour ComboboxIconItem::GetFillColour() const
{
    // Outside a menu holder the cast gives null and the background colour is used. The current
    // entry keeps its background even while highlighted.
    const auto* holder = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    if (holder != nullptr && holder->isItemHighlighted() && !mSelected)
        return GetStateColour(StateColour::HoverFill).value_or(juce::Colour(0x00ffffffu));
    return GetBackground().GetColour();
}

void ComboboxIconItem::DrawBackground(juce::Graphics& g)
{
    g.setColour(GetFillColour());
    g.fillRect(getLocalBounds());
    SmartComponent::DrawBackground(g);
}

} // namespace Brenvik::JuceBrenvikLib
