#pragma once

#include <functional>
#include <string>

#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/dialogs/ATopLevelComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"

namespace Brenvik::JuceBrenvikLib
{

class BrowserCombobox;

// The popup where the user picks or types a pack name in the preset
// browser's pack selector and confirms it with Ok (or Return) or drops it
// with Cancel. Declared once in the view and reused: callers fill it with
// Show, then open it. Half a second after it opens the name can be typed.
// Message thread only.
class BrowserComboboxMessagePopup : public ATopLevelComponent, public IMessagePopup, private juce::Timer
{
public:
    static constexpr int kEditDelayMs = 500;
    static constexpr int kMaxPackNameLength = 32;

    explicit BrowserComboboxMessagePopup(const std::string& name);
    ~BrowserComboboxMessagePopup() override;

    using IMessagePopup::Show;
    // onValidate gets the confirmed name: the typed one, else defaultText.
    // Does not open the popup.
    void Show(const std::string& defaultText, std::function<void(const std::string&)> onValidate);

    // Finds the selector; throws CException when it is missing.
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void OpenComponent() override;
    void CloseComponent() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void onSmartComponentReturnKeyPressed(DeclarativeUI::SmartComponent* component) override;

    DeclarativeUI::SmartComponent* GetPopupComponent() override { return this; }
    DeclarativeUI::ISmartComponentListener* GetPopupListener() override { return this; }
    std::string GetPopupTypeName() const override
    {
        return std::string(PopupNames::BrowserComboboxMessagePopupTitle);
    }
    BrowserCombobox* GetCombobox() const { return mCombobox; }
    const std::string& GetDefaultText() const { return mDefaultText; }
    bool IsEditTimerRunning() const { return isTimerRunning(); }
    // Half a second after opening: the text box edits and the popup takes
    // the keyboard.
    void timerCallback() override;

private:
    // Hands the typed name (or the default) over.
    void Deliver();
    // Deliver, then close.
    void Confirm();

    std::string mDefaultText;
    BrowserCombobox* mCombobox = nullptr;
    std::function<void(const std::string&)> mValidateCallback;
};

} // namespace Brenvik::JuceBrenvikLib
