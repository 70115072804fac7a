#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// One of the eight display buttons of the third model: it draws its style,
// icon, text lines and colour in its place, and blanks it when hidden.
class DRV3SysexButton : public SysexButton
{
public:
    // The "style" keywords: 0 plain, 1 "folded", 2 "active", 3 "active-tab",
    // 4 "active-folded", 5 "on".
    static int32_t StyleFromKeyword(std::string_view keyword);
    // The display code of a style in the icon or the text layout.
    static uint8_t DisplayCode(int32_t style, bool on, bool iconLayout);
    // Icon id of an "icon" keyword; none for any other text.
    static std::optional<uint8_t> IconFromKeyword(std::string_view keyword);

    explicit DRV3SysexButton(std::string_view name);
    ~DRV3SysexButton() override;

    // Indexes above 7 are logged; the button keeps its index.
    void OnBuildComplete(SysexShared& shared) override;
    void DisplayImpl() override;
    // The button's attributes, then "style", "icon" and "icon-active".
    void SetAttributes(const XmlNode& node, SysexShared& shared) override;
    // The first line: the active text while on, else the text. The second
    // is empty.
    virtual std::string GetLine(bool first) const;

    int32_t style = 0;
    std::optional<uint8_t> icon;
    std::optional<uint8_t> iconActive;

protected:
    void CheckIndex() const;

private:
    boost::signals2::scoped_connection mHidden;
};

// A display button bound to one parameter: its second line is the value
// text, or the parameter drives its on/off state. While on, the encoder
// edits the parameter; a long press resets it.
class DRV3SysexButtonControlled : public DRV3SysexButton, public IParamListener
{
public:
    static constexpr uint32_t kNoParam = 0xFFFFFFFFu;

    // Throws CException for kNoParam.
    DRV3SysexButtonControlled(std::string_view name, uint32_t paramId, BaseController& controller);
    ~DRV3SysexButtonControlled() override;

    // Reads the value text; nothing is sent.
    void OnBuildComplete(SysexShared& shared) override;
    bool HandleEvent(const ControllerEvent& event) override;
    void SetToggle(bool on, bool notify) override;
    // The button's attributes, then "unit" and "param-control-state".
    void SetAttributes(const XmlNode& node, SysexShared& shared) override;
    void OnLongPress() override;
    std::string GetLine(bool first) const override;
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override;

    BaseController& controller;
    std::string valueText;
    const uint32_t paramId;
    bool unit = false;
    bool paramControlState = false;

    boost::signals2::signal<void(const std::string&, int)> sendParamValueAndIndex;
    boost::signals2::signal<void()> resetControl;

private:
    void AnnounceValue();

    boost::signals2::scoped_connection mShown;
};

// Follows the controller's back key: on while it is held.
class DRV3BackButton : public SysexButton
{
public:
    explicit DRV3BackButton(std::string_view name) : SysexButton(name, std::nullopt) {}
    bool HandleEvent(const ControllerEvent& event) override;
};

} // namespace Brenvik::WrapperLib
