#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

class TextBox;

// A toggle button whose label can be typed over in place: a click on an
// editable button opens a text box over the label, and Return, Escape or a
// loss of focus closes it. The items of the preset browser's filter lists
// are such buttons; the list's add item is the one a new name is typed into.
// The button also carries up to four child widgets along its edges (a left
// icon, a delete button, a second button, a wide right component), shortens
// long labels for display, and hovers as one with its children so that
// hover-only child buttons stay while the pointer is over any of them.
// Element "editablebutton". Message thread only.
class EditableButton : public Button, public MouseEnterGroup, public juce::TextEditor::Listener
{
public:
    // The characters and length a label typed into a button of view XML
    // may have: what preset and bank names accept.
    static constexpr const char* kAllowedNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr int32_t kNameMaxLength = 32;

    EditableButton(const std::string& name, bool editable);
    ~EditableButton() override;

    // The "editablebutton" element. Throws CException on bad attributes.
    static EditableButton* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    // Off: an edit under way takes its typed text and ends.
    void SetEditable(bool editable);
    bool IsEditable() const { return mEditable; }
    void StopEditing();
    bool IsEditing() const;

    // The label shown, possibly shortened.
    virtual std::string GetDisplayedText() const;
    // The whole label.
    virtual std::string GetFullText() const;
    // Shortens the shown label to maxDisplayChars bytes when that is set.
    void SetText(std::string_view text) override;

    void SetMaxDisplayChars(int32_t chars) { mMaxDisplayChars = chars; }
    int32_t GetMaxDisplayChars() const { return mMaxDisplayChars; }
    // Apply to editors made after the call, as the list sets them up front.
    void SetMaxEditLength(int32_t length) { mMaxEditLength = length; }
    void SetAllowedCharacters(const std::string& characters) { mAllowedCharacters = characters; }
    int32_t GetMaxEditLength() const { return mMaxEditLength; }
    const std::string& GetAllowedCharacters() const { return mAllowedCharacters; }
    void SetRespectTextDisplay(bool respect) { mRespectTextDisplay = respect; }
    bool GetRespectTextDisplay() const { return mRespectTextDisplay; }
    void SetShowChildButtonsOnHover(bool show) { mShowChildButtonsOnHover = show; }
    bool GetShowChildButtonsOnHover() const { return mShowChildButtonsOnHover; }
    void SetToggleStateAfterReturn(bool on) { mToggleStateAfterReturn = on; }
    // -1: half the vertical margin.
    void SetLeftIconX(int32_t x) { mLeftIconX = x; }
    // -1: three quarters of the height.
    void SetIconSize(int32_t size) { mIconSize = size; }
    // -1: the icon size.
    void SetRightComponentHeight(int32_t height) { mRightComponentHeight = height; }

    // The child widgets, owned by the button from now on; null removes one.
    void SetDeleteButton(std::unique_ptr<Button> button);
    void SetSecondButton(std::unique_ptr<juce::Component> component);
    void SetLeftIcon(std::unique_ptr<juce::Component> component);
    void SetRightComponent(std::unique_ptr<juce::Component> component);
    Button* GetDeleteButton() const { return mDeleteButton.get(); }
    juce::Component* GetSecondButton() const { return mSecondButton.get(); }
    juce::Component* GetLeftIcon() const { return mLeftIcon.get(); }
    juce::Component* GetRightComponent() const { return mRightComponent.get(); }
    // Null until the first edit.
    TextBox* GetEditor() const;

    // ---- Toolkit and widget hooks ----
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

    virtual void OnGroupMouseEnter(const juce::MouseEvent& e);
    virtual void OnGroupMouseExit(const juce::MouseEvent& e);
    void OnMouseEnterGroup(const juce::MouseEvent& e) override { OnGroupMouseEnter(e); }
    void OnMouseExitGroup(const juce::MouseEvent& e) override { OnGroupMouseExit(e); }

    // The in-place editor's Return, Escape and focus loss.
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorTextChanged(juce::TextEditor&) override {}

    // text cut to at most maxChars bytes: its head, "..." and its last 4
    // bytes; whole when it fits. Cuts fall on character boundaries.
    static std::string ShortenForDisplay(const std::string& text, int32_t maxChars);

private:
    class InPlaceEditor;

    void CreateEditor();
    // The label's colours of its toggle state, without the hover's.
    void RestoreStateColours();
    void ReplaceChild(std::unique_ptr<juce::Component>& slot, std::unique_ptr<juce::Component> component);

    std::unique_ptr<InPlaceEditor> mEditor;
    std::unique_ptr<juce::Component> mRightComponent;
    std::unique_ptr<Button> mDeleteButton;
    std::unique_ptr<juce::Component> mSecondButton;
    std::unique_ptr<juce::Component> mLeftIcon;
    bool mShowChildButtonsOnHover = false;
    bool mToggleStateAfterReturn = false;
    int32_t mLeftIconX = -1;
    int32_t mMaxDisplayChars = 0;
    std::string mFullText;
    bool mSettingText = false;
    int32_t mMaxEditLength = 0;
    std::string mAllowedCharacters;
    bool mEditable = false;
    bool mRespectTextDisplay = false;
    int32_t mIconSize = -1;
    int32_t mRightComponentHeight = -1;
};

} // namespace Brenvik::JuceBrenvikLib
