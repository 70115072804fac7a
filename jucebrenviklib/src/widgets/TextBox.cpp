/*
 * Draws a line of text and swaps in an editor laid over it for editing. The editor's visibility is
 * the whole edit state: GetText and SetEditMode go by it, so nothing else should show or hide the
 * editor. Entering edit mode copies the drawn text into the editor, and leaving copies the
 * editor's text back. Return and Escape are only passed on to listeners, so ending the edit is up
 * to them.
 */
#include "jucebrenviklib/src/widgets/TextBox.h"

#include <vector>

#include "jucebrenviklib/src/DeclarativeUI/ISmartComponentListener.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Listeners may leave, or delete the box, from their callbacks.
template <typename F> void NotifyTextBoxListeners(TextBox& box, F&& notify)
{
    const juce::Component::SafePointer<TextBox> self(&box);
    // The loop runs over a copy because a callback that changes the box's listener set could
    // invalidate an iterator into it.
    const std::vector<DeclarativeUI::ISmartComponentListener*> listeners(box.GetListeners().begin(),
                                                                         box.GetListeners().end());
    for (DeclarativeUI::ISmartComponentListener* listener : listeners)
    {
        if (self == nullptr)
            return;
        if (box.GetListeners().count(listener) == 0)
            continue;
        // A toolkit callback: nothing may escape.
        try
        {
            notify(*listener);
        }
        catch (const std::exception& error)
        {
            DeclarativeUI::LogCallbackException("TextBox", error.what());
        }
    }
}

} // namespace

TextBox::TextBox(const std::string& name, const TextBoxAttributes& attributes)
    : SmartComponent(name), mAttributes(attributes)
{
    mEditor.setMultiLine(false);
    mEditor.setReturnKeyStartsNewLine(false);
    mEditor.addListener(this);
    if (attributes.maxLength > 0)
        mEditor.setInputRestrictions(attributes.maxLength);
    addChildComponent(mEditor);
    // Clicks go to the box, which its owners watch, until it edits.
    SetClickOnReturnKey(false);
}

TextBox::~TextBox()
{
    mEditor.removeListener(this);
}

const std::string& TextBox::GetText() const
{
    if (!mEditor.isVisible())
        return ADrawable::GetText();
    // The returned reference is to this member, so its content changes with the next call made
    // while editing.
    mEditedText = mEditor.getText().toStdString();
    return mEditedText;
}

void TextBox::SetText(std::string_view text)
{
    SmartComponent::SetText(text);
    mEditor.setText(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())), false);
}

void TextBox::SetEditMode(bool edit)
{
    // A repeated request to edit must stop here, or it would overwrite what has been typed with
    // the old text.
    if (edit == mEditor.isVisible())
        return;
    if (edit)
    {
        mEditor.setText(juce::String::fromUTF8(ADrawable::GetText().c_str()), false);
        mEditor.setFont(GetTextFont());
        mEditor.setVisible(true);
        // JUCE gives keyboard focus only to a component that is on screen.
        if (mEditor.isShowing())
            mEditor.grabKeyboardFocus();
        SetTextDisplay(false);
        return;
    }
    const std::string text = mEditor.getText().toStdString();
    mEditor.setVisible(false);
    SetTextDisplay(true);
    SmartComponent::SetText(text);
}

void TextBox::SetInputRestriction(int32_t maxLength, const std::string& allowed)
{
    // A negative limit becomes 0, which the editor takes as no limit.
    mEditor.setInputRestrictions(std::max(0, maxLength), juce::String::fromUTF8(allowed.c_str()));
}

void TextBox::resized()
{
    SmartComponent::resized();
    mEditor.setBounds(getLocalBounds());
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    NotifyTextBoxListeners(*this, [this](DeclarativeUI::ISmartComponentListener& l)
                           { l.onSmartComponentReturnKeyPressed(this); });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    NotifyTextBoxListeners(*this, [this](DeclarativeUI::ISmartComponentListener& l)
                           { l.onSmartComponentEscapeKeyPressed(this); });
}

} // namespace Brenvik::JuceBrenvikLib
