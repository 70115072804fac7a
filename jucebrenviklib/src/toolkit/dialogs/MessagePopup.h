#pragma once

#include <string>

#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"

namespace Brenvik::JuceBrenvikLib
{

class TextBox;

// The editor's message box ("message-popup"): errors, warnings, information
// and confirmations, with up to three buttons, a check box row and an
// optional details box. Callers find it under the name "MessagePopup", then
// Reset, fill and Show it. It darkens the editor behind it; only its buttons
// (or Escape, when allowed) close it. Message thread only.
class MessagePopup : public ATopLevelComponent, public IMessagePopup
{
public:
    explicit MessagePopup(const std::string& name);
    ~MessagePopup() override;

    using DeclarativeUI::SmartComponent::InitFromXML;
    // The layer's attributes and "auto-resize". Throws CException.
    void InitFromXML(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Finds the children (throws CException when the name or a mandatory
    // child is wrong) and takes the Info look.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;

    // Also hides and empties the details box.
    void Reset(int32_t type) override;
    // The details box under the message with text, the popup grown to hold
    // it, until the next Reset; false without a details box (or one shown).
    bool ShowDetails(const std::string& text);
    // Return presses the first button shown (the default: "Ok", "Delete"),
    // not while it waits; Escape presses no button.
    bool keyPressed(const juce::KeyPress& key) override;

    DeclarativeUI::SmartComponent* GetPopupComponent() override { return this; }
    DeclarativeUI::ISmartComponentListener* GetPopupListener() override { return this; }
    std::string GetPopupTypeName() const override { return "MessagePopup"; }
    TextBox* GetDetails() const { return mDetails; }

protected:
    void RefitPopupDrawing() override { UpdateDrawableBounds(); }

private:
    TextBox* mDetails = nullptr;
    // The height the view gives the details box, and what showing it added
    // to the popup's.
    int mDetailsMaxHeight = 0;
    int mDetailsGrowth = 0;
};

} // namespace Brenvik::JuceBrenvikLib
