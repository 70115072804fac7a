#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The editor's generic message popup (the component named "MessagePopup"),
// as the controller fills it: a type with its own title, a title label, a
// message and up to three buttons.
class IMessagePopup
{
public:
    static constexpr int32_t kTypeError = 4;

    // A button's click callback; true closes the popup.
    using ButtonCallback = std::function<bool()>;

    virtual ~IMessagePopup() = default;

    virtual void SetType(int32_t type) = 0;
    // False when the popup has no title label.
    virtual bool SetTitleLabelText(const std::string& text) = 0;
    virtual std::string GetTitleLabelText() const = 0;
    virtual void SetMessageLabelVisible(bool visible) = 0;
    // With auto-resize, lays the text out and fits the popup's height.
    virtual void SetMessage(const std::string& text, bool autoResize) = 0;
    // index 0 to 2.
    virtual void SetButton(int32_t index, const std::string& text, ButtonCallback callback, bool visible,
                           bool flag) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace Brenvik::JuceBrenvikLib
