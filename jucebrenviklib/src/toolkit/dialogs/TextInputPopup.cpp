/*
 * Runs a reusable popup that asks for one line of text. UpdateAfterChildrenLoading finds the text
 * box, installs the buttons and starts listening to the box; Show then fills the popup for one
 * use, and OpenComponent starts a timer that puts the box into edit mode. Ok and the Return key
 * both pass the text to the validate callback, whose answer decides whether the popup closes.
 * Callbacks are copied before they are called, because they may call Show or SetCancelCallback and
 * so replace the member that is running.
 */
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// White space of the "C" locale at both ends removed.
std::string TrimTextInput(const std::string& text)
{
    constexpr const char* kSpaces = " \t\n\v\f\r";
    // For "  Bank " first is 2 and the last other character is at 5, so 5 - 2 + 1 = 4 characters
    // remain. Text of nothing but white space gives an empty string.
    const size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

} // namespace

TextInputPopup::TextInputPopup(const std::string& name) : ATopLevelComponent(name, kCenterOnOpening)
{
}

TextInputPopup::~TextInputPopup()
{
    // A pending edit timer must not fire into a popup that is being destroyed.
    stopTimer();
    if (mTextBox != nullptr)
        mTextBox->RemoveListener(this);
}

void TextInputPopup::Show(std::function<bool(const std::string&)> onValidate, std::string_view text,
                          std::string_view title, std::string_view titleIcon, int maxLength,
                          const std::string& allowedCharacters)
{
    if (mTitle != nullptr)
        mTitle->SetText(title);
    if (mTitleIcon != nullptr)
        mTitleIcon->SetText(titleIcon);
    if (mTextBox != nullptr)
    {
        mTextBox->SetText(text);
        mTextBox->SetInputRestriction(maxLength, allowedCharacters);
    }
    mValidateCallback = std::move(onValidate);
    // Reset for each use, so SelectGivenText has to be called after Show, not before.
    mSelectGivenText = false;
    // An empty callback makes SetCancelCallback put back a Cancel button that just closes.
    // SetCancelCallback, too, therefore belongs after Show.
    if (mCancelCallback)
        SetCancelCallback({});
}

void TextInputPopup::SetCancelCallback(const std::function<void()>& callback)
{
    mCancelCallback = callback;
    if (!mCancelCallback)
    {
        SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
        return;
    }
    SetButton(1, "Cancel",
              [this]
              {
                  // The callback may install another one.
                  const std::function<void()> cancel = mCancelCallback;
                  cancel();
                  return true;
              },
              {.visible = true, .closeOnClick = true});
}

void TextInputPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitPopupChildren();
    // The cast gives null both for a missing child and for a child of that name that is no
    // TextBox, so either one fails the build.
    mTextBox = dynamic_cast<TextBox*>(GetChild(mChildNamePrefix + "TextInputPopup Text Entry", true));
    if (mTextBox == nullptr)
        BRENVIK_THROW("Missing mandatory TextBox in TextInputPopup");
    // Ok trims the text before validating it, while Return goes through Validate with the text as
    // typed. Without a callback, Ok just closes.
    SetButton(0, "Ok",
              [this]
              {
                  if (!mValidateCallback)
                      return true;
                  const std::function<bool(const std::string&)> validate = mValidateCallback;
                  return validate(TrimTextInput(mTextBox->GetText()));
              },
              {.visible = true, .closeOnClick = true});
    SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mTextBox->AddListener(this);
}

void TextInputPopup::Validate(const std::string& text)
{
    if (!mValidateCallback)
    {
        CloseComponent();
        return;
    }
    const std::function<bool(const std::string&)> validate = mValidateCallback;
    // The callback may delete the popup; the safe pointer then turns null, and CloseComponent is
    // not called on a dead object.
    const juce::Component::SafePointer<TextInputPopup> self(this);
    if (validate(text) && self != nullptr)
        CloseComponent();
}

void TextInputPopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                             const juce::MouseEvent&)
{
    // A click into the text box is meant for editing and must not be taken for a button.
    if (component == nullptr || component == mTextBox)
        return;
    OnButtonClicked(component);
}

void TextInputPopup::onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component)
{
    if (component == mTextBox && mTextBox != nullptr)
        Validate(mTextBox->GetText());
}

bool TextInputPopup::onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent*)
{
    CloseComponent();
    return true;
}

void TextInputPopup::OpenComponent()
{
    ATopLevelComponent::OpenComponent();
    if (mTextBox != nullptr)
        startTimer(kEditDelayMs);
}

void TextInputPopup::timerCallback()
{
    // A JUCE timer repeats until it is stopped, so this makes it fire once per opening.
    stopTimer();
    try
    {
        // A click into the field got there first: its caret and selection
        // are the user's.
        if (mTextBox == nullptr || mTextBox->IsInEditMode())
            return;
        mTextBox->SetEditMode(true);
        // Asked again because the box may not have entered edit mode; the caret and the selection
        // are touched only when it has.
        if (mTextBox->IsInEditMode())
        {
            if (mSelectGivenText)
                mTextBox->SelectAllText();
            else
                mTextBox->GetEditor().setCaretPosition(mTextBox->GetEditor().getTotalNumChars());
            mTextBox->repaint();
        }
    }
    catch (const std::exception& error)
    {
        // The timer is called from the message loop, so an exception is logged here instead of
        // leaving the callback.
        DeclarativeUI::LogCallbackException("TextInputPopup::timerCallback", error.what());
    }
}

void TextInputPopup::CloseComponent()
{
    // Closing within the delay must cancel the pending edit, or a closed popup would start
    // editing.
    stopTimer();
    ATopLevelComponent::CloseComponent();
    if (mTextBox != nullptr)
        mTextBox->SetEditMode(false);
}

void TextInputPopup::UpdateChildrenBounds()
{
    // A call that comes in while a layout is running is dropped, along with its chrome update.
    if (mLayoutInProgress)
        return;
    ATopLevelComponent::UpdateChildrenBounds();
    UpdateChromeHeight();
}

} // namespace Brenvik::JuceBrenvikLib
