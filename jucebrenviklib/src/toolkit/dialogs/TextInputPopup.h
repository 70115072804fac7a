#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"

namespace Brenvik::JuceBrenvikLib
{

class TextBox;

// The popup that asks for one line of text (a new name): a title, a text
// box and the buttons "Ok" and "Cancel". Declared once in the view and
// reused: callers fill it with Show, then open it. Half a second after it
// opens the text box is ready for typing. Message thread only.
class TextInputPopup : public ATopLevelComponent, public IMessagePopup, private juce::Timer
{
public:
    // The characters a typed name may hold.
    static constexpr const char* kAllowedNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr int kEditDelayMs = 500;

    explicit TextInputPopup(const std::string& name);
    ~TextInputPopup() override;

    using IMessagePopup::Show;
    // Fills the popup: onValidate gets the text and answers whether the
    // popup closes; the text box takes maxLength of allowedCharacters (any
    // character for an empty text). Any cancel callback is dropped. Does not
    // open it.
    void Show(std::function<bool(const std::string&)> onValidate, std::string_view text,
              std::string_view title, std::string_view titleIcon, int maxLength,
              const std::string& allowedCharacters = kAllowedNameCharacters);
    // Cancel calls it, then closes.
    void SetCancelCallback(const std::function<void()>& callback);
    // The text given to Show comes up selected, so that typing replaces it
    // (a proposed name); until the next Show.
    void SelectGivenText() { mSelectGivenText = true; }

    // Finds the children; throws CException when the text box is missing.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OpenComponent() override;
    void CloseComponent() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component) override;
    bool onSmartComponentEscapeKeyPressed(DeclarativeUI::SmartComponent* component) override;

    DeclarativeUI::SmartComponent* GetPopupComponent() override { return this; }
    DeclarativeUI::ISmartComponentListener* GetPopupListener() override { return this; }
    std::string GetPopupTypeName() const override { return std::string(PopupNames::TextInputPopupTitle); }
    TextBox* GetTextBox() const { return mTextBox; }
    bool IsEditTimerRunning() const { return isTimerRunning(); }
    int GetEditTimerInterval() const { return getTimerInterval(); }
    // Half a second after opening: the text box edits, caret at the end or
    // the text selected.
    void timerCallback() override;

private:
    void Validate(const std::string& text);

    TextBox* mTextBox = nullptr;
    std::function<bool(const std::string&)> mValidateCallback;
    std::function<void()> mCancelCallback;
    bool mSelectGivenText = false;
};

} // namespace Brenvik::JuceBrenvikLib
