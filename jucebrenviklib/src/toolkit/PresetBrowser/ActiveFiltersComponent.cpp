#include "jucebrenviklib/src/toolkit/PresetBrowser/ActiveFiltersComponent.h"

#include <algorithm>

#include "basictools/CException.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPresetBrowser.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/SearchFilters.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

ActiveFiltersComponent::ActiveFiltersComponent(const std::string& name,
                                               const SmartFilledComponentStyle& style)
    : SimpleFilledComponent(name, style)
{
    mPermanentItemCount = 0;
    mCurrentHelp = kAccessibilityTitleEnd;
}

ActiveFiltersComponent* ActiveFiltersComponent::Create(const XmlNode* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    return new ActiveFiltersComponent(name, SmartFilledComponentStyle(node, shared));
}

bool ActiveFiltersComponent::IsItemSelected(const std::string&) const
{
    // Every chip is refreshed as selected; ConfigureItem turns it off again.
    return true;
}

void ActiveFiltersComponent::OnItemClicked(DeclarativeUI::SmartComponent* item, const juce::MouseEvent&)
{
    if (mCount > 0 && item == mItems[mCount - 1].get() && mStyle.lastElement)
    {
        if (mLastAdditionalElementClickedSignal != nullptr)
            (*mLastAdditionalElementClickedSignal)();
        return;
    }
    auto* clicked = dynamic_cast<EditableButton*>(item);
    if (clicked == nullptr || mCount == 0 || mSearchFilters == nullptr)
        return;
    // Two filters may share a name; the chip's place tells them apart.
    const std::string name = clicked->GetFullText();
    for (size_t i = 0; i < std::min(mCount, mItems.size()); ++i)
    {
        const EditableButton& chip = *mItems[i];
        if (chip.GetFullText() == name && chip.getX() == clicked->getX() && chip.getY() == clicked->getY())
        {
            mSearchFilters->RemoveFilter(i, true);
            return;
        }
    }
}

void ActiveFiltersComponent::OnItemFocusGained(DeclarativeUI::SmartComponent* item)
{
    auto* chip = dynamic_cast<EditableButton*>(item);
    if (chip == nullptr || mSearchFilters == nullptr)
        return;
    // The edge arrows need to know where the focus is.
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == chip)
            mFocusedIndex = static_cast<int64_t>(i);
    chip->SetSimulatedHover(true);
    chip->repaint();
}

void ActiveFiltersComponent::OnItemFocusLost(DeclarativeUI::SmartComponent* item)
{
    auto* chip = dynamic_cast<EditableButton*>(item);
    if (chip == nullptr || mSearchFilters == nullptr)
        return;
    chip->SetSimulatedHover(false);
    chip->repaint();
}

void ActiveFiltersComponent::LeaveForSearchBar(bool edit)
{
    juce::Component* view =
        mSearchFilters != nullptr ? mSearchFilters->GetBrowserController().GetBrowserComponent() : nullptr;
    if (view == nullptr)
        return;
    const juce::Component::SafePointer<juce::Component> alive(view);
    if (auto* browser = dynamic_cast<IPresetBrowser*>(view))
        browser->ResetFilterPanels();
    if (alive == nullptr)
        return;
    juce::Component* bar = FindDescendantNamed(*view, "searchbar");
    if (bar == nullptr || !bar->isShowing())
        return;
    auto* text = dynamic_cast<TextBox*>(bar);
    if (text == nullptr)
    {
        bar->grabKeyboardFocus();
        return;
    }
    if (edit)
    {
        text->StartEditing();
        return;
    }
    // The box hands the keyboard to its editor only when asked to.
    juce::TextEditor& editor = text->GetEditor();
    editor.setWantsKeyboardFocus(true);
    editor.grabKeyboardFocus();
    editor.setWantsKeyboardFocus(false);
}

bool ActiveFiltersComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        LeaveForSearchBar(false);
        return true;
    }
    const bool plain = key.getModifiers().isAnyModifierKeyDown() == false;
    const bool leftAtStart = plain && key.getKeyCode() == juce::KeyPress::leftKey && mFocusedIndex == 0;
    const bool rightAtEnd = plain && key.getKeyCode() == juce::KeyPress::rightKey &&
                            mFocusedIndex + 1 == static_cast<int64_t>(mCount);
    if (leftAtStart || rightAtEnd)
    {
        LeaveForSearchBar(true);
        return true;
    }
    return SimpleFilledComponent::keyPressed(key);
}

bool ActiveFiltersComponent::IsTrailingChip(size_t index) const
{
    return mStyle.lastElement && mCount > 0 && index == mCount - 1;
}

void ActiveFiltersComponent::LayoutItem(size_t index)
{
    // Without an active filter the trailing chip has nothing to follow.
    if (IsTrailingChip(index) && mCount == 1)
        mItems[index]->setVisible(false);
}

void ActiveFiltersComponent::ConfigureItem(EditableButton* item, const std::string&, bool, bool)
{
    if (item == nullptr)
        return;
    const auto at =
        std::find_if(mItems.begin(), mItems.end(), [item](const auto& chip) { return chip.get() == item; });
    const size_t index = static_cast<size_t>(at - mItems.begin());
    // The look of a selected item stays; only the state goes off.
    const juce::Colour background = item->GetBackground().GetColour();
    item->SetToggleState(false);
    if (background.getARGB() != kButtonUnsetArgb)
        item->SetBackgroundColour(background);
    item->SetHoverColour(mStyle.textColourActive);
    if (IsTrailingChip(index))
    {
        // A chip that showed a filter before trails the strip now: it
        // removes no filter, so it shows no cross.
        if (item->GetDeleteButton() != nullptr)
            item->SetDeleteButton(nullptr);
        item->SetToggleable(false);
        item->SetStateTextColours(GetTextColour(), GetTextColour());
        LayoutItem(index);
        return;
    }
    item->SetToggleable(true);
    item->SetStateTextColours(mStyle.titleTextColour, mStyle.titleTextColour);
    if (!mStyle.cross || item->GetDeleteButton() != nullptr)
        return;
    auto cross = std::make_unique<Button>(item->getName().toStdString() + " delete", false);
    // A click on the cross is a click on the chip.
    cross->setInterceptsMouseClicks(false, false);
    bool hasIconFont = true;
    try
    {
        CSingleton<AFont>::GetInstance()->GetFont(std::string(FontFileNames::BrandFontFile));
    }
    catch (const CException&)
    {
        hasIconFont = false;
    }
    const bool hidden = item->GetShowChildButtonsOnHover();
    item->SetDeleteButton(std::move(cross));
    Button* added = item->GetDeleteButton();
    if (added == nullptr)
        return;
    // Sized for the place the chip gave it, then relative to its width.
    // Without the font file the look and feel gives a plain font, which
    // has the stand-in sign.
    IconAttribute icon;
    icon.valid = true;
    icon.iconText = hasIconFont ? kCrossIcon : kCrossFallback;
    icon.iconFontName = std::string(FontFileNames::BrandFontFile);
    icon.iconFontSize = 0.6f * static_cast<float>(std::max(added->getHeight(), 1));
    added->SetIconAttributes(icon);
    added->UpdateAfterChildrenLoading();
    added->SetRepaintsOnMouseActivity(false);
    added->SetBackgroundColour(juce::Colour(kButtonUnsetArgb));
    added->SetStateTextColours(item->GetHoverColour(), item->GetStateTextColour(true));
    added->SetHoverColour(item->GetStateTextColour(true));
    added->SetTextColour(added->GetStateTextColour(added->GetToggleState()));
    added->setVisible(!hidden);
    added->repaint();
}

} // namespace Brenvik::JuceBrenvikLib
