/*
 * Hands a pack name from a combo box's text box to a stored callback when the user confirms. Show
 * stores the default text and the callback, and UpdateAfterChildrenLoading finds the selector that
 * the buttons, the Return key and the timer work on. Ok and Return both end in Deliver, which
 * reads the text at that moment. Opening starts a timer that later puts the text box into edit
 * mode, and closing or destruction stops it.
 */
#include "jucebrenviklib/src/toolkit/dialogs/BrowserComboboxMessagePopup.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"

namespace Brenvik::JuceBrenvikLib
{

BrowserComboboxMessagePopup::BrowserComboboxMessagePopup(const std::string& name)
    : ATopLevelComponent(name, kCenterOnOpening)
{
}

BrowserComboboxMessagePopup::~BrowserComboboxMessagePopup()
{
    stopTimer();
    // Null when loading did not get as far as finding the selector; no listener was added then.
    if (mCombobox != nullptr)
    {
        mCombobox->RemoveListener(this);
        mCombobox->GetTextBox().RemoveListener(this);
    }
}

void BrowserComboboxMessagePopup::Show(const std::string& defaultText,
                                       std::function<void(const std::string&)> onValidate)
{
    mDefaultText = defaultText;
    mValidateCallback = std::move(onValidate);
}

void BrowserComboboxMessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    InitPopupChildren();
    mCombobox =
        dynamic_cast<BrowserCombobox*>(GetChild("BrowserComboboxMessagePopup Save Pack Selector", true));
    // A child with this title but of another type also ends here, because the cast gives null.
    if (mCombobox == nullptr)
        BRENVIK_THROW("Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup");
    // Ok just delivers and leaves the closing to closeOnClick, whereas Confirm closes by itself.
    SetButton(0, "Ok",
              [this]
              {
                  Deliver();
                  return true;
              },
              {.visible = true, .closeOnClick = true});
    SetButton(1, "Cancel", [] { return true; }, {.visible = true, .closeOnClick = true});
    mCombobox->AddListener(this);
    mCombobox->GetTextBox().AddListener(this);
    mCombobox->GetTextBox().SetInputRestriction(kMaxPackNameLength, TextInputPopup::kAllowedNameCharacters);
}

void BrowserComboboxMessagePopup::Confirm()
{
    // The callback is caller code and may delete the popup; the pointer is then null and the close
    // is skipped.
    const juce::Component::SafePointer<BrowserComboboxMessagePopup> self(this);
    Deliver();
    if (self != nullptr)
        CloseComponent();
}

void BrowserComboboxMessagePopup::Deliver()
{
    std::string text = mCombobox != nullptr ? mCombobox->GetTextBox().GetText() : std::string();
    // With both texts empty the callback still runs and gets an empty name.
    if (text.empty())
        text = mDefaultText;
    if (!mValidateCallback)
        return;
    // The callback may fill the popup again.
    const std::function<void(const std::string&)> validate = mValidateCallback;
    // Calling the copy keeps the running function and its captures alive when Show replaces
    // mValidateCallback.
    validate(text);
}

void BrowserComboboxMessagePopup::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                          const juce::MouseEvent&)
{
    // Clicks beside the popup, on the darkened view, do nothing.
    if (component != nullptr && (component == GetButtonComponent(0) || component == GetButtonComponent(1)))
        OnButtonClicked(component);
}

void BrowserComboboxMessagePopup::onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component)
{
    if (component == nullptr || mCombobox == nullptr)
        return;
    // Matched by name, so Return reported by the combo box itself is ignored.
    const juce::String name = component->getName();
    if (name == getName() || name == mCombobox->GetTextBox().getName())
        Confirm();
}

bool BrowserComboboxMessagePopup::keyPressed(const juce::KeyPress& key)
{
    const juce::ModifierKeys modifiers = key.getModifiers();
    const bool plain = !modifiers.isAnyModifierKeyDown();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain && HasFlag(kCloseOnEscape))
    {
        CloseComponent();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey && plain)
    {
        Confirm();
        return true;
    }
    // With kCaptureAllKeys a key that nothing handled is still reported as used.
    return SmartComponent::keyPressed(key) || HasFlag(kCaptureAllKeys);
}

void BrowserComboboxMessagePopup::OpenComponent()
{
    ATopLevelComponent::OpenComponent();
    if (mCombobox != nullptr)
        startTimer(kEditDelayMs);
}

void BrowserComboboxMessagePopup::timerCallback()
{
    // A juce::Timer repeats until stopped; stopping first makes this a single shot on every path.
    stopTimer();
    try
    {
        if (mCombobox == nullptr)
            return;
        mCombobox->GetTextBox().SetEditMode(true);
        // JUCE expects a component to be showing when it grabs the focus.
        if (isShowing())
            grabKeyboardFocus();
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("BrowserComboboxMessagePopup::timerCallback", error.what());
    }
}

void BrowserComboboxMessagePopup::CloseComponent()
{
    // Without this, a popup closed within the delay would still switch its text box to editing.
    stopTimer();
    ATopLevelComponent::CloseComponent();
}

void BrowserComboboxMessagePopup::UpdateChildrenBounds()
{
    // A call that arrives during a running layout is dropped instead of starting the base layout
    // again inside it.
    if (mLayoutInProgress)
        return;
    ATopLevelComponent::UpdateChildrenBounds();
    UpdateChromeHeight();
}

} // namespace Brenvik::JuceBrenvikLib
