#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"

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
    Reset(kTypeInfo);
}

void MessagePopup::Reset(int32_t type)
{
    IMessagePopup::Reset(type);
    if (mDetails != nullptr)
    {
        mDetails->setVisible(false);
        mDetails->SetText("");
    }
}

void MessagePopup::UpdateChildrenBounds()
{
    // The fit to the message moves the children itself.
    if (mLayoutInProgress)
        return;
    ATopLevelComponent::UpdateChildrenBounds();
    UpdateChromeHeight();
}

void MessagePopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    // Never the layer's own handling: a click beside the popup does not close it.
    OnButtonClicked(component);
}

bool MessagePopup::keyPressed(const juce::KeyPress& key)
{
    const bool plain = !key.getModifiers().isAnyModifierKeyDown();
    const bool confirm = plain && key.getKeyCode() == juce::KeyPress::returnKey;
    const bool cancel = plain && key.getKeyCode() == juce::KeyPress::escapeKey;
    if ((!confirm && !cancel) || IsBlocking() || !isVisible())
        return ATopLevelComponent::keyPressed(key);
    DeclarativeUI::SmartComponent* chosen = nullptr;
    for (const PopupButton& button : mButtons)
        if (button.component != nullptr && button.component->isVisible() && (chosen == nullptr || cancel))
            chosen = button.component;
    if (chosen == nullptr)
        return ATopLevelComponent::keyPressed(key);
    DeclarativeUI::GuardCallback("MessagePopup::keyPressed", [&] { OnButtonClicked(chosen); });
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
