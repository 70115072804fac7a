#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"

#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GuardedSlot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

MessagePopup::MessagePopup(const std::string& name)
    : ATopLevelComponent(name, static_cast<uint8_t>(kDarkeningParent | kCenterOnOpening))
{
}

MessagePopup::~MessagePopup() = default;

void MessagePopup::InitFromXML(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    ATopLevelComponent::InitFromXML(node, name, shared);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    if (const XmlAttribute* value = XMLUtils::GetAttribute("auto-resize", node, style))
        mAutoResize = XMLUtils::StringToBoolWithConstants(ValueOf(value), "auto-resize", NameOf(node),
                                                          shared.mNumericConstants);
}

void MessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitPopupChildren();
    mDetails = dynamic_cast<TextBox*>(GetChild(getName().toStdString() + "_Message_Details", true));
    if (mDetails != nullptr)
        mDetailsMaxHeight = mDetails->getHeight();
    Reset(kTypeInfo);
}

void MessagePopup::Reset(int32_t type)
{
    if (mDetailsGrowth != 0)
    {
        const int growth = mDetailsGrowth;
        mDetailsGrowth = 0;
        mLayoutInProgress = true;
        SetPopupHeight(getHeight() - growth);
        mLayoutInProgress = false;
    }
    IMessagePopup::Reset(type);
    if (mDetails != nullptr)
    {
        mDetails->setVisible(false);
        mDetails->SetText("");
    }
}

bool MessagePopup::ShowDetails(const std::string& text)
{
    if (mDetails == nullptr || mMessage == nullptr || mDetailsGrowth != 0)
        return false;
    // Under the message, as tall as its lines up to the height the view
    // gives it; the popup grows by as much.
    // The editor keeps a margin round its text; a longer text scrolls.
    constexpr int kGap = 8;
    constexpr int kMargin = 14;
    mLayoutInProgress = true;
    const float lines = TextHeight(*mDetails, text, mDetails->getWidth() - 2 * kMargin);
    const int height = std::min(mDetailsMaxHeight, static_cast<int>(std::ceil(lines)) + 2 * kMargin);
    mDetails->SetText(text);
    mDetails->setBounds(mDetails->getX(), mMessage->getBottom() + kGap, mDetails->getWidth(), height);
    mDetails->SaveBoundsToParentRecord();
    mDetailsGrowth = kGap + height;
    SetPopupHeight(getHeight() + mDetailsGrowth);
    mDetails->setVisible(true);
    mLayoutInProgress = false;
    repaint();
    return true;
}

void MessagePopup::UpdateChildrenBounds()
{
    // The fit to the message moves the children itself.
    if (mLayoutInProgress)
        return;
    ATopLevelComponent::UpdateChildrenBounds();
    UpdateChromeHeight();
    // The details shown are the message's, not the chrome's.
    mChromeHeight -= mDetailsGrowth;
}

void MessagePopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // Never the layer's own handling: a click beside the popup does not close it.
    OnButtonClicked(component);
}

bool MessagePopup::keyPressed(const juce::KeyPress& key)
{
    // Escape is left to the layer (it closes when it closes on Escape): the
    // last button is not always a cancel ("Reinstall"), so none is pressed.
    const bool confirm =
        !key.getModifiers().isAnyModifierKeyDown() && key.getKeyCode() == juce::KeyPress::returnKey;
    if (!confirm || IsBlocking() || !isVisible())
        return ATopLevelComponent::keyPressed(key);
    DeclarativeUI::SmartComponent* first = nullptr;
    for (const PopupButton& button : mButtons)
        if (button.component != nullptr && button.component->isVisible())
        {
            first = button.component;
            break;
        }
    if (first == nullptr)
        return ATopLevelComponent::keyPressed(key);
    DeclarativeUI::GuardCallback("MessagePopup::keyPressed", [&] { OnButtonClicked(first); });
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
