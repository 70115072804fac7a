#pragma once

#include <memory>
#include <string>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

class MessagePopup;

// A parameter-bound button that asks first ("confirmationbutton"): a press
// opens the editor's message popup as a warning with the "info-text" and the
// buttons "Ok" and "Cancel"; only "Ok" carries the press out, as the plain
// bound button would have. The popup does not block: the answer comes later
// from its buttons. Message thread only.
class ConfirmationButton : public ButtonControlled
{
public:
    ConfirmationButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t paramId);
    ~ConfirmationButton() override;

    // Throws CException on bad attributes or without a parameter.
    static ConfirmationButton* Create(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared);

    // Keeps the press and asks.
    void mouseDown(const juce::MouseEvent& e) override;
    // Takes the "MessagePopup"; a missing one throws the lookup's error.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;

    const std::string& GetInfoText() const { return mInfoText; }
    void SetInfoText(const std::string& text) { mInfoText = text; }
    bool HasPendingPress() const { return mPendingPress != nullptr; }
    MessagePopup* GetMessagePopup() const;

private:
    // "Ok": the kept press and its release, as a click would have made them.
    bool OnConfirmed();

    std::string mInfoText;
    juce::Component::SafePointer<juce::Component> mPopup;
    std::unique_ptr<juce::MouseEvent> mPendingPress;
};

} // namespace Brenvik::JuceBrenvikLib
