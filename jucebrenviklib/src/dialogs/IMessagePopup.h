#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SmartComponent;
class ISmartComponentListener;
} // namespace DeclarativeUI

// What the message popups of the editor share, and what the controller
// fills them through: a type with its own title, a title label, a message
// and up to three buttons, found among the popup's children by names formed
// from its own (" Title", " Title Icon", " Message", " Separator",
// " Buttons 1" to " Buttons 3"). Message thread only.
class IMessagePopup
{
public:
    static constexpr int32_t kTypeError = 4;

    // A button's click callback; true (with close-on-click) closes the popup.
    using ButtonCallback = std::function<bool()>;

    virtual ~IMessagePopup() = default;

    // The popup's own component (and its listener); null until a popup
    // class gives them.
    virtual DeclarativeUI::SmartComponent* GetPopupComponent() { return nullptr; }
    virtual DeclarativeUI::ISmartComponentListener* GetPopupListener() { return nullptr; }
    // The text the popup's name must contain.
    virtual std::string GetPopupTypeName() const { return {}; }

    // Finds the children under the popup's component and listens to the
    // buttons. Throws CException when the name lacks the type name or the
    // title or message is missing.
    void InitPopupChildren();
    // Runs the clicked button's callback; true when the popup closed. A click
    // on anything but a button does nothing.
    bool OnButtonClicked(DeclarativeUI::SmartComponent* clicked);

    virtual void SetType(int32_t type) { mType = type; }
    // False when the popup has no title label.
    virtual bool SetTitleLabelText(const std::string& text);
    virtual std::string GetTitleLabelText() const;
    virtual void SetMessageLabelVisible(bool visible);
    // Shown exactly when not empty.
    virtual void SetMessage(const std::string& text, bool autoResize);
    // index 0 to 2; nothing for a button the popup lacks.
    virtual void SetButton(int32_t index, const std::string& text, ButtonCallback callback, bool visible,
                           bool closeOnClick);
    virtual void Show();
    virtual void Hide();

    DeclarativeUI::SmartComponent* GetButtonComponent(int32_t index) const;
    // Height of everything but the message.
    int32_t GetChromeHeight() const { return mChromeHeight; }

protected:
    struct PopupButton
    {
        DeclarativeUI::SmartComponent* component = nullptr;
        ButtonCallback action;
        bool closeOnClick = true;
    };

    // Height of the popup less that of its message (0 without one).
    void UpdateChromeHeight();

    int32_t mType = 0;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    DeclarativeUI::SmartComponent* mTitleIcon = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    std::array<PopupButton, 3> mButtons;
    // Set while the popup lays itself out; re-layouts wait.
    bool mLayoutInProgress = false;
    int32_t mChromeHeight = 0;
    // Put before the names of some children; empty by default.
    std::string mChildNamePrefix;
};

} // namespace Brenvik::JuceBrenvikLib
