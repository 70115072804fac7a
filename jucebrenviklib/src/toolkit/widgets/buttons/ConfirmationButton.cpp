/*
 * Holds back a press until the user confirms it in a message popup. The popup is looked up once
 * the whole GUI is loaded, since Create runs before that. mouseDown keeps a copy of the event,
 * fills the popup and returns at once; the popup's "Ok" later calls OnConfirmed, which replays the
 * event through the base classes as a press and a release. The kept event is the only state that
 * links the two halves, and OnConfirmed consumes it.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/ConfirmationButton.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/RequiredComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"

namespace Brenvik::JuceBrenvikLib
{

ConfirmationButton::ConfirmationButton(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       uint32_t paramId)
    : ButtonControlled(name, generator, paramId)
{
}

ConfirmationButton::~ConfirmationButton() = default;

ConfirmationButton* ConfirmationButton::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ToggleAttribute toggle = Button::GetToggleAttribute(node, style, shared);
    // Throws when no parameter is given, before any button is created.
    const uint32_t id = RequireFirstParamId(parameters, "confirmationbutton " + name);
    auto button = std::make_unique<ConfirmationButton>(name, shared.mGenerator, id);
    button->InitFromXML(node, toggle, parameters, shared);
    // The question comes at the press, so the press is what "Ok" replays.
    button->SetClickOnMouseDown(true);
    button->mInfoText = XMLUtils::GetAttributeWithConstants(shared, "info-text", {}, node, style);
    return button.release();
}

void ConfirmationButton::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    ButtonControlled::InitAfterAllGUILoaded(shared);
    // Kept as a SafePointer, so the button doesn't own the popup and sees null once the popup is
    // deleted.
    mPopup = DeclarativeUI::UIBuilderUtils::GetRequiredComponentAs<MessagePopup>(shared, "MessagePopup");
}

MessagePopup* ConfirmationButton::GetMessagePopup() const
{
    // A cast of a null pointer gives null, so a deleted popup needs no separate test here.
    return dynamic_cast<MessagePopup*>(mPopup.getComponent());
}

void ConfirmationButton::mouseDown(const juce::MouseEvent& e)
{
    GuardButtonCall(*this, "mouseDown",
                    [&]
                    {
                        if (IgnoresMouse())
                            return;
                        MessagePopup* popup = GetMessagePopup();
                        // With no popup to ask in, the press is dropped rather than carried out
                        // unconfirmed.
                        if (popup == nullptr)
                            return;
                        // A copy is needed because the answer arrives after this handler has
                        // returned and its event is gone. A second press replaces the first, so
                        // "Ok" replays the latest one.
                        mPendingPress = std::make_unique<juce::MouseEvent>(e);
                        popup->Reset(IMessagePopup::kTypeWarning);
                        popup->SetMessage(mInfoText);
                        // The popup may outlive the button and still hold this callback, which
                        // then does nothing but return true.
                        const juce::Component::SafePointer<ConfirmationButton> self(this);
                        popup->SetButton(0, "Ok", [self] { return self == nullptr || self->OnConfirmed(); },
                                         {.visible = true, .closeOnClick = true});
                        // Cancelling leaves the kept press where it is; it is replaced by the next
                        // press and replayed only by "Ok".
                        popup->SetButton(1, "Cancel", [] { return true; },
                                         {.visible = true, .closeOnClick = true});
                        popup->Show();
                    });
}

bool ConfirmationButton::OnConfirmed()
{
    // Taken first: whatever the replay does, it is not replayed twice.
    const std::unique_ptr<juce::MouseEvent> press = std::move(mPendingPress);
    // An "Ok" without a kept press, such as a second one for the same question, carries out
    // nothing.
    if (press == nullptr)
        return true;
    GuardButtonCall(*this, "OnConfirmed",
                    [&]
                    {
                        const juce::Component::SafePointer<ConfirmationButton> self(this);
                        // Named with its class on purpose: the override in this class would open
                        // the popup again instead of pressing.
                        ButtonControlled::mouseDown(*press);
                        if (self == nullptr)
                            return;
                        // The replayed press was refused or taken by the hook, so only the
                        // component's own release follows, with no button release and no value
                        // sent.
                        if (IgnoresMouse() || IsHandledAtMouseDown())
                        {
                            SmartComponent::mouseUp(*press);
                            return;
                        }
                        // Button's release ends with the component's own.
                        Button::mouseUp(*press);
                        if (self == nullptr)
                            return;
                        // A button that triggers at the press and is not monostable needs no
                        // further write on release. A monostable one is off again by now and must
                        // send that too, which gives first 1 and then 0 on the parameter.
                        if (!(IsTriggerOnMouseDown() && !IsMonostable()))
                            SendValue();
                    });
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
