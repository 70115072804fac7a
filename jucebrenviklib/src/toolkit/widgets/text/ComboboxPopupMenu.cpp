// The combo box's pop-up menu: built from the display tables, shown without
// blocking, and applied when it closes.

#include <algorithm>
#include <memory>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxIconItem.h"

namespace Brenvik::JuceBrenvikLib
{

// A text set for the item index wins over the parameter's own name. An index outside the list
// gives an empty string, so a caller with an outdated index does not read past the end.
std::string Combobox::MenuItemText(int32_t index)
{
    if (const auto overridden = mItemTexts.find(index); overridden != mItemTexts.end())
        return overridden->second;
    const std::vector<std::string>& items = MainController().GetItems().mNames;
    return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)]
                                                                   : std::string();
}

Combobox::PopupMenuContent Combobox::BuildPopupMenu()
{
    PopupMenuContent content;
    if (!IsControllerValid())
        return content;
    // Taken before the update below, which can rebuild the tables when the parameter's item count
    // has changed. The controller is checked again after it for the same reason: what held before
    // the update need not hold now.
    const size_t sizeBefore = mDisplayToParam.size();
    UpdateViewFromModel(-1);
    if (!IsControllerValid())
        return content;
    const size_t size = mDisplayToParam.size();
    // After a rebuild the old current row means nothing: none is ticked.
    const bool tick = size == sizeBefore;
    juce::PopupMenu& menu = content.menu;
    int lastId = 0;

    if (mHeader)
        menu.addSectionHeader(mHeaderName.empty() ? MainController().GetName() : mHeaderName);

    const std::optional<juce::Colour> hover = GetStateColour(StateColour::HoverFill);
    // Both limits are needed, since the main count and the table size are separate figures. A
    // negative table entry names no item and takes no row, but the rows after it keep their
    // identifiers.
    for (size_t j = 0; j < mMainCount && j < size; ++j)
    {
        const int32_t item = mDisplayToParam[j];
        if (item < 0)
            continue;
        const std::string text = MenuItemText(item);
        const bool current = static_cast<int32_t>(j) == mDisplayValue;
        // Identifiers are the display position plus one, because a menu answers 0 when it is
        // dismissed. ApplyMenuResult takes the one off again.
        const int id = static_cast<int>(j) + 1;
        lastId = std::max(lastId, id);
        if (!mUsesIcon)
        {
            // The current item stays enabled even if it is listed as disabled: with B and C
            // disabled and B current, only C is greyed.
            menu.addItem(id, text, current || !IsItemDisabled(item), current && tick);
            continue;
        }
        // A drawn entry is never greyed and has no tick; the current one is told apart by the
        // active background and the selected state.
        auto icon = std::make_unique<ComboboxIconItem>(text);
        icon->GetTextPart().SetFont(GetTextFont());
        // The combo box's own colour: the menu opens while it is hovered.
        icon->SetTextColour(ADrawable::GetTextColour());
        icon->SetHoverColour(hover);
        if (current)
        {
            icon->SetBackgroundColour(mActiveBackgroundColour);
            icon->SetSelected(true);
        }
        // The configured item height enters as a ratio to the combo box's height: a box 20 high
        // with a ratio of 1.5 gives entries of 30. Without an item height, entries are as high as
        // the box.
        const float ratio = mItemHeight >= 1 ? mItemHeightRatio : 1.0f;
        const int height = static_cast<int>(static_cast<float>(getHeight()) * ratio);
        menu.addCustomItem(id, std::make_unique<ComboboxIconItemHolder>(std::move(icon), getWidth(), height),
                           nullptr, text);
    }

    // Sub-menu entries are positions in the same table, after the main rows, so their identifiers
    // cannot clash with those above. With two main rows, the first sub-menu entry is position 2
    // and has identifier 3.
    for (const SubMenu& record : mSubMenus)
    {
        juce::PopupMenu subMenu;
        for (const int32_t position : record.entries)
        {
            // Positions from before the item list changed may now be rows
            // of the main list, or name no item: such entries are left out.
            if (position < 0 || static_cast<size_t>(position) < mMainCount ||
                static_cast<size_t>(position) >= size)
                continue;
            const int32_t item = mDisplayToParam[static_cast<size_t>(position)];
            if (item < 0)
                continue;
            const bool current = position == mDisplayValue;
            const int id = position + 1;
            lastId = std::max(lastId, id);
            subMenu.addItem(id, MenuItemText(item), current || !IsItemDisabled(item), current);
        }
        // A sub-menu whose entries were all left out is not shown at all.
        if (subMenu.getNumItems() > 0)
            menu.addSubMenu(record.title, subMenu, record.enabled, nullptr, false);
    }

    if (mHasAdditional && mControllers.size() >= 2 && mControllers[1].controller != nullptr)
    {
        IParameterController& additional = *mControllers[1].controller;
        // One past the highest identifier in use, so the answer cannot be mistaken for an item:
        // four rows give 5. Without a second parameter the identifier keeps its default.
        content.additionalId = lastId + 1;
        menu.addSeparator();
        menu.addItem(content.additionalId, additional.GetName(), true, additional.GetValue() > 0.5f);
    }
    menu.setLookAndFeel(&getLookAndFeel());
    return content;
}

juce::PopupMenu::Options Combobox::GetPopupMenuOptions()
{
    // An item height of 20 at a scale of 1.5 gives rows of 30; 0 leaves the height to JUCE. A set
    // height also holds the menu to one column.
    const int height = mItemHeight >= 1 ? static_cast<int>(GetScale() * static_cast<float>(mItemHeight)) : 0;
    if (!mAlignPopupRight)
        return juce::PopupMenu::Options()
            .withTargetComponent(this)
            .withItemThatMustBeVisible(0)
            .withMinimumWidth(0)
            .withMaximumNumColumns(height > 0 ? 1 : 0)
            .withStandardItemHeight(height);
    // The corner in screen coordinates, through every ancestor's position
    // and transform.
    const juce::Point<int> corner = localPointToGlobal(getLocalBounds().getBottomRight());
    // The screen area has to follow the target component, because setting the component also sets
    // the area to its bounds. The area is a point without size at the bottom right corner.
    return juce::PopupMenu::Options()
        .withTargetComponent(this)
        .withTargetScreenArea({corner.x, corner.y, 0, 0})
        .withStandardItemHeight(height);
}

// True means that the menu was put up, not that an item was chosen; the choice arrives later in
// the callback.
bool Combobox::ShowPopupMenu()
{
    if (!IsControllerValid())
        return false;
    PopupMenuContent content = BuildPopupMenu();
    const int additionalId = content.additionalId;
    // Asynchronous: the host's loop keeps running while the menu is open,
    // and a combo box that went meanwhile takes no answer.
    const juce::Component::SafePointer<Combobox> self(this);
    content.menu.showMenuAsync(GetPopupMenuOptions(),
                               [self, additionalId](int result)
                               {
                                   if (self == nullptr)
                                       return;
                                   // The callback runs from the message loop, where no caller of
                                   // the combo box could catch an exception, so it is logged here.
                                   try
                                   {
                                       self->ApplyMenuResult(result, additionalId);
                                   }
                                   catch (const std::exception& error)
                                   {
                                       BRENVIK_LOG("gui", kLogError, "Combobox ",
                                                   self->getName().toStdString(), " [ShowPopupMenu] ",
                                                   error.what());
                                   }
                               });
    return true;
}

void Combobox::ApplyMenuResult(int result, int additionalId)
{
    // 0 is a menu closed without a choice. The controller is checked again because it may have
    // changed while the menu was open.
    if (result <= 0 || !IsControllerValid())
        return;
    if (additionalId != 0 && result == additionalId)
    {
        if (mControllers.size() >= 2 && mControllers[1].controller != nullptr)
        {
            IParameterController& additional = *mControllers[1].controller;
            // Flips between the two ends: a value above 0.5 goes to 0, anything else to 1. The
            // display value and the click signals are left alone, as no item was chosen.
            additional.SetValue(false, additional.GetValue() > 0.5f ? 0.0f : 1.0f);
        }
        return;
    }
    mDisplayValue = result - 1;
    // Applying the value and emitting a signal can run listeners that delete this combo box, so
    // the pointer is tested after each of them before a member is touched.
    const juce::Component::SafePointer<Combobox> self(this);
    ApplyDisplayValue();
    if (self == nullptr)
        return;
    if (mClickOnItemSignal != nullptr)
        (*mClickOnItemSignal)(mDisplayValue);
    // The pointer must be tested first, since the signal itself is a member.
    if (self != nullptr && mClickOnItemStringSignal != nullptr)
        (*mClickOnItemStringSignal)(GetText());
}

} // namespace Brenvik::JuceBrenvikLib
