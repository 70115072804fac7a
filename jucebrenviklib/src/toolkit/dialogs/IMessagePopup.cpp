#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonBase.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The title and icon glyph (UTF-8) of each message type.
struct MessagePopupLook
{
    const char* title;
    const char* glyph;
};

MessagePopupLook MessagePopupLookOf(int32_t type)
{
    constexpr const char* kWarningGlyph = "\xEE\xA4\x8E"; // U+E90E
    switch (type)
    {
    case IMessagePopup::kTypeSave:
        return {"Save", "\xEE\xA8\x9C"}; // U+EA1C
    case IMessagePopup::kTypeDelete:
        return {"Delete", "\xEE\xA8\x8A"}; // U+EA0A
    case IMessagePopup::kTypeError:
        return {"Error", kWarningGlyph};
    case IMessagePopup::kTypeWarning:
        return {"Warning", kWarningGlyph};
    default:
        return {"Info", kWarningGlyph};
    }
}

} // namespace

void IMessagePopup::Checkbox::Reset()
{
    active = false;
    if (container != nullptr)
        container->setVisible(false);
    if (text != nullptr)
        text->SetText("");
    ticked = false;
    onConfirm = [] { return true; };
    triggers.clear();
}

bool IMessagePopup::Checkbox::IsTicked() const
{
    if (const auto* button = dynamic_cast<const ButtonBase*>(box))
        return button->GetToggleState();
    return ticked;
}

void IMessagePopup::InitPopupChildren()
{
    SmartComponent* popup = GetPopupComponent();
    if (popup == nullptr)
        return;
    const std::string name = popup->getName().toStdString();
    const std::string typeName = GetPopupTypeName();
    if (name.rfind(typeName) == std::string::npos)
        BRENVIK_THROW("Popup title must have the format \"<some optional string> " + typeName + "\"");
    mTitle = popup->GetChild(name + " Title", true);
    mTitleIcon = popup->GetChild(name + " Title Icon", true);
    mMessage = popup->GetChild(name + " Message", true);
    if (mTitle == nullptr || mMessage == nullptr)
        BRENVIK_THROW("Missing mandatory component in IMessagePopup");
    mSeparator = popup->GetChild(name + " Separator", true);
    UpdateChromeHeight();
    mCheckbox.container = popup->GetChild(name + " Checkbox Container", true);
    if (mCheckbox.container != nullptr)
    {
        mCheckbox.box = popup->GetChild(name + " Checkbox", true);
        mCheckbox.text = popup->GetChild(name + " Checkbox Text", true);
        if (mCheckbox.box != nullptr)
            mCheckbox.box->AddListener(GetPopupListener());
    }
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        mButtons[i].component = popup->GetChild(name + " Buttons " + std::to_string(i + 1), true);
        if (mButtons[i].component != nullptr)
            mButtons[i].component->AddListener(GetPopupListener());
    }
}

void IMessagePopup::UpdateChromeHeight()
{
    if (const SmartComponent* popup = GetPopupComponent())
        mChromeHeight = mMessage != nullptr ? popup->getHeight() - mMessage->getHeight() : 0;
}

void IMessagePopup::Init()
{
    InitPopupChildren();
    Reset(kTypeInfo);
}

void IMessagePopup::Reset(int32_t type)
{
    ++mResetCount;
    mType = type;
    const MessagePopupLook look = MessagePopupLookOf(type);
    if (mTitle != nullptr)
    {
        mTitle->SetText(look.title);
        if (mTitleIcon != nullptr)
            mTitleIcon->SetText(look.glyph);
    }
    if (mMessage != nullptr)
    {
        mMessage->setVisible(false);
        mMessage->SetText("");
        ResizeToMessage("");
    }
    const auto closes = [] { return true; };
    SetButton(0, "Ok", closes, {.visible = true, .closeOnClick = true});
    SetButton(1, "", closes, {.visible = true, .closeOnClick = true});
    SetButton(2, "", closes, {.visible = true, .closeOnClick = true});
    mCheckbox.Reset();
    mBlocking = false;
    // Only the first button a popup has shows by default.
    bool firstSeen = false;
    for (PopupButton& button : mButtons)
    {
        if (button.component == nullptr)
            continue;
        if (firstSeen)
            button.component->setVisible(false);
        firstSeen = true;
    }
}

bool IMessagePopup::OnButtonClicked(SmartComponent* clicked)
{
    if (clicked != nullptr && clicked == mCheckbox.box)
    {
        mCheckbox.ticked = !mCheckbox.ticked;
        return false;
    }
    int32_t index = 3;
    for (size_t i = 0; i < mButtons.size(); ++i)
        if (clicked != nullptr && mButtons[i].component == clicked)
            index = static_cast<int32_t>(i);
    if (index == 3)
        return false;
    const uint32_t resetsBefore = mResetCount;
    // Copies: the callback may refill the popup (SetButton, Reset).
    const PopupButton button = mButtons[static_cast<size_t>(index)];
    const bool close = (!button.action || button.action()) && button.closeOnClick;
    const Checkbox& box = mCheckbox;
    const bool triggered = std::find(box.triggers.begin(), box.triggers.end(), index) != box.triggers.end();
    if (box.active && box.box != nullptr && box.IsTicked() && triggered && box.onConfirm)
    {
        const std::function<bool()> confirm = box.onConfirm;
        confirm();
    }
    // A callback that put up a new message keeps it on show.
    if (close && mResetCount == resetsBefore)
    {
        Hide();
        return true;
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

void IMessagePopup::SetMessage(const std::string& text, bool resize)
{
    if (mMessage == nullptr)
        return;
    mMessage->setVisible(!text.empty());
    mMessage->SetText(text);
    if (resize)
        ResizeToMessage(text);
}

void IMessagePopup::ResizeToMessage(const std::string& text)
{
    SmartComponent* popup = GetPopupComponent();
    if (!mAutoResize || popup == nullptr || mMessage == nullptr)
        return;
    mLayoutInProgress = true;
    const juce::Font font = mMessage->GetTextPart().GetFont();
    const int messageHeight = static_cast<int>(TextHeight(*mMessage, text, mMessage->getWidth()) +
                                               0.15f * static_cast<float>(mChromeHeight));
    mMessage->SetHeight(messageHeight);
    // The text keeps the font it was measured in.
    mMessage->GetTextPart().SetFont(font);
    SetPopupHeight(messageHeight + mChromeHeight);
    mLayoutInProgress = false;
    popup->repaint();
}

float IMessagePopup::TextHeight(SmartComponent& box, const std::string& text, int width)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(box.GetTextPart().GetFont(), juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f,
                            static_cast<float>(width),
                            juce::Justification(box.GetTextPart().GetJustification()), 0.0f);
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}

void IMessagePopup::SetPopupHeight(int height)
{
    SmartComponent* popup = GetPopupComponent();
    if (popup == nullptr)
        return;
    std::array<int, 3> distances{};
    const int oldHeight = popup->getHeight();
    for (size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].component != nullptr)
            distances[i] = oldHeight - mButtons[i].component->getY();
    popup->SetHeight(height);
    RefitPopupDrawing();
    popup->SaveBoundsToParentRecord();
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        SmartComponent* button = mButtons[i].component;
        if (button == nullptr)
            continue;
        button->setTopLeftPosition(button->getX(), height - distances[i]);
        button->SaveBoundsToParentRecord();
    }
    for (SmartComponent* child : {mTitle, mSeparator, mMessage})
        if (child != nullptr)
            child->SaveBoundsToParentRecord();
}

void IMessagePopup::SetButton(int32_t index, const std::string& text, ButtonCallback callback,
                              ButtonOptions options)
{
    if (index < 0 || index >= static_cast<int32_t>(mButtons.size()))
        return;
    PopupButton& button = mButtons[static_cast<size_t>(index)];
    if (button.component == nullptr)
        return;
    button.component->SetText(text);
    button.component->setVisible(true);
    button.component->setVisible(options.visible);
    button.action = std::move(callback);
    button.closeOnClick = options.closeOnClick;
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
