/*
 * Implements a button whose label can be edited in place, with optional icon, delete button and
 * further child components. A click runs the normal button handling and then shows a text box over
 * the label; the box is created on first use and afterwards only hidden. Return, Escape and focus
 * loss travel from the box to the button, which calls back into the box's own handling, takes over
 * or drops the typed text, and ends in StopEditing. Layout is computed in one place,
 * UpdateChildrenBounds, which runs again whenever a child is replaced or editing stops. The hover
 * group callbacks show and hide the child buttons.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"

#include <algorithm>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

// The text box over the label: its editor's Return, Escape and focus loss
// go to the button, which runs the box's own handling as part of its own.
class EditableButton::InPlaceEditor : public TextBox
{
public:
    InPlaceEditor(EditableButton& button, const std::string& name, const STextBoxAttribute& attributes)
        : TextBox(name, attributes), mButton(button)
    {
    }

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override
    {
        mButton.textEditorReturnKeyPressed(editor);
    }
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override
    {
        mButton.textEditorEscapeKeyPressed(editor);
    }
    void textEditorFocusLost(juce::TextEditor& editor) override { mButton.textEditorFocusLost(editor); }

    // The qualified call matters: through the virtual function the event would go back to the
    // button, which calls this method, and the two would recurse without end.
    void BoxReturn(juce::TextEditor& editor) { TextBox::textEditorReturnKeyPressed(editor); }
    void BoxEscape(juce::TextEditor& editor) { TextBox::textEditorEscapeKeyPressed(editor); }
    void BoxFocusLost(juce::TextEditor& editor) { TextBox::textEditorFocusLost(editor); }

private:
    // Valid for the editor's whole life, since the button owns the editor.
    EditableButton& mButton;
};

EditableButton::EditableButton(const std::string& name, bool editable)
    : Button(name, true), MouseEnterGroup(static_cast<juce::Component&>(*this)), mEditable(editable)
{
}

EditableButton::~EditableButton()
{
    if (mEditor != nullptr)
        removeChildComponent(mEditor.get());
}

EditableButton* EditableButton::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ToggleAttribute toggle = GetToggleAttribute(node, style, shared);
    const bool editable =
        XMLUtils::GetAttributeBool("editable", node, style, false, shared.mNumericConstants);
    const bool respect =
        XMLUtils::GetAttributeBool("respect-text-display", node, style, false, shared.mNumericConstants);
    // Held by a unique_ptr during the setup, so an exception there does not leak the button. The
    // caller receives ownership at the end.
    auto button = std::make_unique<EditableButton>(name, editable);
    button->SetEditable(editable);
    button->SetToggleAttributes(toggle);
    // Not set: the view's own text colour, read later, decides.
    button->SetTextColour(juce::Colour(kButtonUnsetArgb));
    // These limits reach the text box only in CreateEditor, so changing them once the editor
    // exists has no effect on it.
    button->mMaxEditLength = kNameMaxLength;
    button->mAllowedCharacters = kAllowedNameCharacters;
    button->mRespectTextDisplay = respect;
    return button.release();
}

TextBox* EditableButton::GetEditor() const
{
    return mEditor.get();
}

// The editor is kept after its first use, so its visibility, not its existence, tells whether
// editing is going on.
bool EditableButton::IsEditing() const
{
    return mEditor != nullptr && mEditor->isVisible();
}

void EditableButton::SetEditable(bool editable)
{
    if (mEditor != nullptr)
    {
        mEditor->SetEditable(editable);
        // Switching editing off while the box is open closes it and drops what was typed.
        if (!editable && mEditor->isVisible())
            StopEditing();
    }
    mEditable = editable;
}

// ---- Labels ----

std::string EditableButton::ShortenForDisplay(const std::string& text, int32_t maxChars)
{
    // Zero or less means no limit. Lengths are bytes, not characters. A longer text keeps its
    // first maxChars - 4 bytes and its last four around the dots: with maxChars 10, "Warm Pad One"
    // becomes "Warm P... One".
    if (maxChars <= 0 || text.size() <= static_cast<size_t>(maxChars))
        return text;
    const auto isContinuation = [&text](size_t at)
    { return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u; };
    // A cut inside a multi-byte character would leave broken UTF-8.
    size_t head = static_cast<size_t>(std::max(0, maxChars - 4));
    // Moves back to the start of a character. If the head would end between the two bytes of "é",
    // it gives up the first byte too.
    while (head > 0 && isContinuation(head))
        --head;
    size_t tail = text.size() >= 4 ? text.size() - 4 : 0;
    // The tail moves the other way, past continuation bytes, so a character cut in half is dropped
    // from it as a whole.
    while (tail < text.size() && isContinuation(tail))
        ++tail;
    tail = std::max(tail, head);
    return text.substr(0, head) + "..." + text.substr(tail);
}

void EditableButton::SetText(std::string_view text)
{
    // While this flag is set, GetFullText answers with the drawn text and not with mFullText,
    // which matters for any call made from within Button::SetText.
    mSettingText = true;
    if (mMaxDisplayChars <= 0)
    {
        Button::SetText(text);
    }
    else
    {
        // The full text is stored before the label is set, as the label receives only the
        // shortened form. Without a limit mFullText is not maintained, and the drawn text is the
        // full one.
        mFullText = std::string(text);
        Button::SetText(ShortenForDisplay(mFullText, mMaxDisplayChars));
    }
    mSettingText = false;
}

std::string EditableButton::GetDisplayedText() const
{
    return GetDrawableText();
}

std::string EditableButton::GetFullText() const
{
    if (!mSettingText && mMaxDisplayChars > 0)
        return mFullText;
    return GetDrawableText();
}

// ---- Child widgets ----

void EditableButton::ReplaceChild(std::unique_ptr<juce::Component>& slot,
                                  std::unique_ptr<juce::Component> component)
{
    // The old child is detached while it still exists; the assignment below destroys it. Passing
    // null just removes it, and the layout is still redone.
    if (slot != nullptr)
        removeChildComponent(slot.get());
    slot = std::move(component);
    if (slot != nullptr)
        addAndMakeVisible(*slot);
    UpdateChildrenBounds();
}

void EditableButton::SetDeleteButton(std::unique_ptr<Button> button)
{
    if (mDeleteButton != nullptr)
        removeChildComponent(mDeleteButton.get());
    mDeleteButton = std::move(button);
    if (mDeleteButton != nullptr)
    {
        // Added without being shown, unlike the other children: with mShowChildButtonsOnHover it
        // stays hidden until the pointer enters the group.
        addChildComponent(*mDeleteButton);
        mDeleteButton->setVisible(!mShowChildButtonsOnHover);
    }
    UpdateChildrenBounds();
}

void EditableButton::SetSecondButton(std::unique_ptr<juce::Component> component)
{
    ReplaceChild(mSecondButton, std::move(component));
}

void EditableButton::SetLeftIcon(std::unique_ptr<juce::Component> component)
{
    ReplaceChild(mLeftIcon, std::move(component));
}

void EditableButton::SetRightComponent(std::unique_ptr<juce::Component> component)
{
    ReplaceChild(mRightComponent, std::move(component));
}

// ---- Layout ----

void EditableButton::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
}

// The base lays out first, because the text position read below comes from it. Example for the
// steps below, with a button of 100 by 20 and no fixed sizes: a = 15 and m = 2.
void EditableButton::UpdateChildrenBounds()
{
    Button::UpdateChildrenBounds();
    const int h = getHeight();
    const int w = getWidth();
    const int a = mIconSize == -1 ? h * 3 / 4 : mIconSize;
    const int m = std::max(0, (h - a) / 2);
    int textStart = static_cast<int>(GetTextPart().GetBounds().getX());
    if (mLeftIcon != nullptr)
    {
        // A negative x means automatic placement: the icon sits at m / 2 = 1 and the text moves to
        // 15 + 2 = 17. A fixed x leaves the text where the base put it.
        if (mLeftIconX < 0)
        {
            mLeftIcon->setBounds(m / 2, m, a, a);
            textStart = a + m;
        }
        else
        {
            mLeftIcon->setBounds(mLeftIconX, m, a, a);
        }
        SetTextX(static_cast<float>(textStart));
    }
    // Uses the text start found above, so the typed text begins where the label does, even beside
    // an icon.
    if (mEditor != nullptr)
        mEditor->setBounds(textStart, 0, w - textStart, h);
    // In the example x = 100 - 2 - 18 = 80.
    if (mDeleteButton != nullptr)
        mDeleteButton->setBounds(w - m - static_cast<int>(a * 1.2), m + 1, a, a);
    // In the example x = 100 - 33 - 4 = 63, so it ends at 78 and leaves a gap of m before the
    // delete button.
    if (mSecondButton != nullptr)
        mSecondButton->setBounds(w - static_cast<int>(a * 2.2) - 2 * m, m, a, a);
    if (mRightComponent != nullptr)
    {
        // Twice as wide as it is high. In the example e = 15 and f = 2, which gives x = 100 - 4 *
        // 17 = 32 and a right edge at 62, just before the second button.
        const int e = mRightComponentHeight == -1 ? a : mRightComponentHeight;
        const int f = (h - e) / 2;
        mRightComponent->setBounds(w - 4 * (e + f), f, 2 * e, e);
    }
    repaint();
}

// ---- Editing ----

void EditableButton::CreateEditor()
{
    STextBoxAttribute attributes;
    attributes.dataType = TextBoxDataType::String;
    attributes.immediateTextUpdate = true;
    attributes.scrollbarWidth = -1;
    mEditor = std::make_unique<InPlaceEditor>(*this, getName().toStdString() + "_textEditor", attributes);
    // Starts disabled and hidden; mouseUp is what opens it, both the first time and on later
    // clicks.
    mEditor->setEnabled(false);
    mEditor->setVisible(false);
    mEditor->SetFont(GetTextFont(), true);
    // The label's own area shows through; only the typed text is drawn.
    mEditor->SetBackgroundColour(juce::Colours::transparentBlack);
    const juce::Colour offText = GetStateTextColour(false);
    // An unset off-state colour is only a marker and must not be drawn, so the current text colour
    // stands in for it.
    mEditor->SetHighlightColour(offText.getARGB() != kButtonUnsetArgb ? offText : GetTextColour());
    mEditor->SetHighlightedTextColour(GetBackgroundFillColour().contrasting(0.8f));
    mEditor->SetTextColour(GetTextColour());
    mEditor->SetInputRestriction(mMaxEditLength, mAllowedCharacters);
    mEditor->SetEditable(true);
    addChildComponent(*mEditor);
    UpdateChildrenBounds();
}

void EditableButton::mouseUp(const juce::MouseEvent& e)
{
    // Button::mouseUp runs the click handling, whose listeners may delete this button. The pointer
    // is checked before any member is touched again.
    const juce::Component::SafePointer<EditableButton> self(this);
    Button::mouseUp(e);
    if (self == nullptr || !mEditable)
        return;
    // Hides the label so that it does not show through the transparent box; StopEditing turns it
    // back on. With mRespectTextDisplay the display setting is left alone.
    if (!mRespectTextDisplay && GetTextDisplay())
        SetTextDisplay(false);
    if (mEditor == nullptr)
        CreateEditor();
    const int x0 = static_cast<int>(GetTextPart().GetBounds().getX());
    mEditor->setEnabled(true);
    mEditor->setVisible(true);
    mEditor->setBounds(x0, 0, getWidth() - x0, getHeight());
    // Each edit starts from an empty box, not from the current label. The false suppresses the
    // text change message.
    mEditor->GetEditor().setText({}, false);
    mEditor->SetEditMode(true);
    // Set again on every click because the box is reused and the label colour may have changed
    // since it was created.
    mEditor->SetTextColour(GetTextColour());
    mEditor->StartEditing();
    repaint();
}

void EditableButton::StopEditing()
{
    // With mRespectTextDisplay a label that is switched off stays off and its text is emptied;
    // otherwise the label hidden by mouseUp comes back.
    if (mRespectTextDisplay)
    {
        if (!GetTextDisplay())
            SetText({});
    }
    else if (!GetTextDisplay())
    {
        SetTextDisplay(true);
    }
    if (mEditor != nullptr)
    {
        mEditor->setEnabled(false);
        // From here on IsEditing is false, so a focus loss reported afterwards is ignored by
        // textEditorFocusLost.
        mEditor->setVisible(false);
        mEditor->GetEditor().setText({}, false);
        mEditor->SetEditMode(false);
    }
    UpdateChildrenBounds();
    repaint();
}

// Return takes over the typed text and leaves the button in mToggleStateAfterReturn, whereas
// Escape and focus loss switch it off.
void EditableButton::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    DeclarativeUI::GuardCallback("EditableButton::textEditorReturnKeyPressed",
                                 [&]
                                 {
                                     if (mEditor == nullptr)
                                         return;
                                     const juce::Component::SafePointer<EditableButton> self(this);
                                     mEditor->BoxReturn(editor);
                                     // The box's own handling may have led to the button's
                                     // deletion, and the editor would be gone with it.
                                     if (self == nullptr)
                                         return;
                                     // Must come before StopEditing, which clears the box.
                                     SetText(mEditor->GetEditor().getText().toStdString());
                                     StopEditing();
                                     Button::SetToggleState(mToggleStateAfterReturn);
                                 });
}

// Leaves the typed text unread, so it is lost when StopEditing clears the box.
void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    DeclarativeUI::GuardCallback("EditableButton::textEditorEscapeKeyPressed",
                                 [&]
                                 {
                                     if (!IsEditing())
                                         return;
                                     const juce::Component::SafePointer<EditableButton> self(this);
                                     mEditor->BoxEscape(editor);
                                     if (self == nullptr)
                                         return;
                                     StopEditing();
                                     Button::SetToggleState(false);
                                 });
}

// Takes over the text as Return does, but switches the toggle off. The IsEditing check keeps a
// focus loss that follows the closing of the box from overwriting the label with its emptied
// content.
void EditableButton::textEditorFocusLost(juce::TextEditor& editor)
{
    DeclarativeUI::GuardCallback("EditableButton::textEditorFocusLost",
                                 [&]
                                 {
                                     if (!IsEditing())
                                         return;
                                     const juce::Component::SafePointer<EditableButton> self(this);
                                     mEditor->BoxFocusLost(editor);
                                     if (self == nullptr)
                                         return;
                                     SetText(mEditor->GetEditor().getText().toStdString());
                                     StopEditing();
                                     Button::SetToggleState(false);
                                 });
}

// ---- Hover group ----

void EditableButton::RestoreStateColours()
{
    // The unset value means that this toggle state has no colour of its own; the current text
    // colour then stays.
    const juce::Colour colour = GetStateTextColour(GetToggleState());
    if (colour.getARGB() != kButtonUnsetArgb)
        SetTextColour(colour);
}

void EditableButton::OnGroupMouseEnter(const juce::MouseEvent& e)
{
    if (mDeleteButton == nullptr && mSecondButton == nullptr)
    {
        Button::mouseEnter(e);
        return;
    }
    // The delete button follows the pointer only when mShowChildButtonsOnHover is set; otherwise
    // it is permanently visible and must not be touched here or on exit.
    if (mDeleteButton != nullptr && mShowChildButtonsOnHover)
        mDeleteButton->setVisible(true);
    if (mSecondButton != nullptr)
        mSecondButton->setVisible(true);
    repaint();
    Button::mouseEnter(e);
}

void EditableButton::OnGroupMouseExit(const juce::MouseEvent& e)
{
    if (mDeleteButton != nullptr && mShowChildButtonsOnHover)
        mDeleteButton->setVisible(false);
    if (mSecondButton != nullptr)
        mSecondButton->setVisible(false);
    // Comes before the repaint so that the label is drawn in the colour of its toggle state again.
    RestoreStateColours();
    repaint();
    Button::mouseExit(e);
}

void EditableButton::mouseExit(const juce::MouseEvent& e)
{
    // The pointer has left the button itself but not the group, for instance by moving onto a
    // child button. The colours are restored, while the child buttons keep their visibility so
    // that they can still be clicked.
    if (IsPointerInsideGroup())
    {
        RestoreStateColours();
        repaint();
    }
    Button::mouseExit(e);
}

} // namespace Brenvik::JuceBrenvikLib
