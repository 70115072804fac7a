#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// " Buttons 1" to " Buttons 3", " Checkbox Container" with its " Checkbox"
// and " Checkbox Text"). Message thread only.
class IMessagePopup
{
public:
    // The message types; any other value looks like kTypeInfo.
    static constexpr int32_t kTypeSave = 0;
    static constexpr int32_t kTypeDelete = 1;
    static constexpr int32_t kTypeError = 4;
    static constexpr int32_t kTypeWarning = 5;
    static constexpr int32_t kTypeInfo = 6;

    // A button's click callback; true (with close-on-click) closes the popup.
    using ButtonCallback = std::function<bool()>;

    // The confirmation row ("Don't ask again"): the caller shows the
    // container, sets the text, the callback and the buttons that fire it,
    // then sets active.
    struct Checkbox
    {
        bool active = false;
        DeclarativeUI::SmartComponent* container = nullptr;
        DeclarativeUI::SmartComponent* box = nullptr;
        DeclarativeUI::SmartComponent* text = nullptr;
        // Flipped by clicks on a box that is no button while the popup shows
        // it; a button box keeps its own state.
        bool ticked = false;
        std::function<bool()> onConfirm;
        std::vector<int32_t> triggers;

        // Inactive, hidden, empty, unticked.
        void Reset();
        // The button's on state, else the flag the clicks flip.
        bool IsTicked() const;
    };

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
    // InitPopupChildren, then the look of kTypeInfo.
    void Init();
    // Title, icon, message, buttons and check box back to the look of a
    // type: "Ok" alone (closing), no message, an inactive check box.
    virtual void Reset(int32_t type);
    // Runs the clicked button's callback; true when the popup closed. A click
    // on anything but a button does nothing.
    bool OnButtonClicked(DeclarativeUI::SmartComponent* clicked);

    virtual void SetType(int32_t type) { mType = type; }
    // False when the popup has no title label.
    virtual bool SetTitleLabelText(const std::string& text);
    virtual std::string GetTitleLabelText() const;
    virtual void SetMessageLabelVisible(bool visible);
    // Shown exactly when not empty; with resize the popup then fits its
    // height to the text (when its auto-resize is on).
    virtual void SetMessage(const std::string& text, bool resize = true);
    // Message height = text height + 0.15 x the chrome; the popup follows
    // and its buttons keep their distance from its bottom edge.
    void ResizeToMessage(const std::string& text);
    void SetAutoResize(bool autoResize) { mAutoResize = autoResize; }
    bool GetAutoResize() const { return mAutoResize; }
    // Set while the popup waits on work; the caller hides it.
    void SetBlocking(bool blocking) { mBlocking = blocking; }
    bool IsBlocking() const { return mBlocking; }
    // Whether a button shows, and whether the popup closes once its callback
    // agrees.
    struct ButtonOptions
    {
        bool visible = false;
        bool closeOnClick = false;
    };
    // index 0 to 2; nothing for a button the popup lacks.
    virtual void SetButton(int32_t index, const std::string& text, ButtonCallback callback,
                           ButtonOptions options);
    virtual void Show();
    virtual void Hide();

    DeclarativeUI::SmartComponent* GetButtonComponent(int32_t index) const;
    // Height of everything but the message.
    int32_t GetChromeHeight() const { return mChromeHeight; }
    DeclarativeUI::SmartComponent* GetTitleComponent() const { return mTitle; }
    DeclarativeUI::SmartComponent* GetTitleIconComponent() const { return mTitleIcon; }
    DeclarativeUI::SmartComponent* GetMessageComponent() const { return mMessage; }
    int32_t GetType() const { return mType; }

    Checkbox mCheckbox;

protected:
    struct PopupButton
    {
        DeclarativeUI::SmartComponent* component = nullptr;
        ButtonCallback action;
        bool closeOnClick = true;
    };

    // Fits the popup's own drawing to its new size; nothing by default.
    virtual void RefitPopupDrawing() {}
    // Height of the popup less that of its message (0 without one).
    void UpdateChromeHeight();
    // The height text takes laid out in width with box's font and
    // justification.
    static float TextHeight(DeclarativeUI::SmartComponent& box, const std::string& text, int width);
    // The popup's new height; its buttons keep their distance from its
    // bottom edge.
    void SetPopupHeight(int height);

    int32_t mType = 0;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    DeclarativeUI::SmartComponent* mTitleIcon = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    std::array<PopupButton, 3> mButtons;
    // Set while the popup lays itself out; re-layouts wait.
    bool mLayoutInProgress = false;
    int32_t mChromeHeight = 0;
    bool mBlocking = false;
    bool mAutoResize = true;
    // Counts resets, so that a click whose callback refilled the popup does
    // not hide the new message.
    uint32_t mResetCount = 0;
    // Put before the names of some children; empty by default.
    std::string mChildNamePrefix;
};

} // namespace Brenvik::JuceBrenvikLib
