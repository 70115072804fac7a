/*
 * Ties a message popup's logic to child components found by name. InitPopupChildren looks the
 * children up and must run first; until then the setters find null pointers and do nothing.
 * SetButton stores a callback in a button's record, and OnButtonClicked later finds the record by
 * its component, runs the callback and may hide the popup.
 */
#include "jucebrenviklib/src/dialogs/IMessagePopup.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

void IMessagePopup::InitPopupChildren()
{
    SmartComponent* popup = GetPopupComponent();
    if (popup == nullptr)
        return;
    const std::string name = popup->getName().toStdString();
    const std::string typeName = GetPopupTypeName();
    // The type name may stand anywhere in the popup's name, not only at its end.
    if (name.rfind(typeName) == std::string::npos)
        BRENVIK_THROW("Popup title must have the format \"<some optional string> " + typeName + "\"");
    // A popup named "Save Popup" would look for "Save Popup Title", "Save Popup Message" and so
    // on.
    mTitle = popup->GetChild(name + " Title", true);
    mTitleIcon = popup->GetChild(name + " Title Icon", true);
    mMessage = popup->GetChild(name + " Message", true);
    // Icon, separator and buttons are optional and stay null when absent.
    if (mTitle == nullptr || mMessage == nullptr)
        BRENVIK_THROW("Missing mandatory component in IMessagePopup");
    mSeparator = popup->GetChild(name + " Separator", true);
    // Needs mMessage, so it comes after the lookup.
    UpdateChromeHeight();
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        // Names count from 1 and records from 0: mButtons[0] is " Buttons 1".
        mButtons[i].component = popup->GetChild(name + " Buttons " + std::to_string(i + 1), true);
        if (mButtons[i].component != nullptr)
            mButtons[i].component->AddListener(GetPopupListener());
    }
}

void IMessagePopup::UpdateChromeHeight()
{
    // A popup 200 high with a message 80 high gives 120. Without a popup component the old value
    // stays.
    if (const SmartComponent* popup = GetPopupComponent())
        mChromeHeight = mMessage != nullptr ? popup->getHeight() - mMessage->getHeight() : 0;
}

bool IMessagePopup::OnButtonClicked(SmartComponent* clicked)
{
    for (PopupButton& button : mButtons)
    {
        // Null must be ruled out first, since the record of an absent button also holds null and
        // would match.
        if (clicked == nullptr || button.component != clicked)
            continue;
        // The callback may replace the record (a new SetButton).
        const ButtonCallback action = button.action;
        const bool closeOnClick = button.closeOnClick;
        // No callback counts as consent. A callback runs even when closeOnClick is false, because
        // it is evaluated first; returning false keeps the popup open.
        const bool close = (!action || action()) && closeOnClick;
        if (close)
            Hide();
        return close;
    }
    return false;
}

bool IMessagePopup::SetTitleLabelText(const std::string& text)
{
    if (mTitle == nullptr)
        return false;
    mTitle->SetText(text);
    return true;
}

std::string IMessagePopup::GetTitleLabelText() const
{
    return mTitle != nullptr ? mTitle->GetText() : std::string();
}

void IMessagePopup::SetMessageLabelVisible(bool visible)
{
    if (mMessage != nullptr)
        mMessage->setVisible(visible);
}

void IMessagePopup::SetMessage(const std::string& text, bool)
{
    if (mMessage == nullptr)
        return;
    mMessage->setVisible(!text.empty());
    mMessage->SetText(text);
}

void IMessagePopup::SetButton(int32_t index, const std::string& text, ButtonCallback callback, bool visible,
                              bool closeOnClick)
{
    // The negative check must precede the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int32_t>(mButtons.size()))
        return;
    PopupButton& button = mButtons[static_cast<size_t>(index)];
    // For an absent button the callback is dropped, not kept for later.
    if (button.component == nullptr)
        return;
    button.component->SetText(text);
    button.component->setVisible(visible);
    button.action = std::move(callback);
    button.closeOnClick = closeOnClick;
}

void IMessagePopup::Show()
{
    if (SmartComponent* popup = GetPopupComponent())
        popup->OpenComponent();
}

void IMessagePopup::Hide()
{
    if (SmartComponent* popup = GetPopupComponent())
        popup->CloseComponent();
}

SmartComponent* IMessagePopup::GetButtonComponent(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(mButtons.size()))
        return nullptr;
    return mButtons[static_cast<size_t>(index)].component;
}

} // namespace Brenvik::JuceBrenvikLib
