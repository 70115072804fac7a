#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/Screens/DRV3Screen2L.h"

namespace Brenvik::WrapperLib
{

// The keyboard settings of the two parts: per part one of four keyboard
// parameters and its value, or the heading with the part or the split hint.
// The back key is left to the screens that follow.
class DRV3KeyboardSettingsScreen : public DRV3ParamControlScreen
{
public:
    DRV3KeyboardSettingsScreen(const std::string& name, OutputHWManager& hw);

    void UpdateScreenContent(bool display) override;
    int32_t GetActiveControl() const override { return static_cast<int32_t>(mActiveControl); }
    size_t GetControlCount() const override { return 2; }
    void SelectControl(size_t control) override;
    int32_t GetActiveParam(size_t control) const override;
    size_t GetParamCount() const override { return 5; }
    void SelectParam(size_t control, size_t param) override;
    bool HasNoActiveParam(size_t control) const override;
    std::string GetControlValueText(size_t control) const override;
    void SetControlValueText(size_t control, const std::string& text) override;
    std::string_view GetParamName(size_t control, int32_t param) const override;

private:
    uint32_t mActiveControl = 0;
    std::array<int32_t, 2> mActiveParam{};
    std::array<std::string, 2> mValueText{};
};

// Pan and volume of either part, and the master's tone and volume.
class DRV3EditPresetScreen : public DRV3ParamControlScreen
{
public:
    using DRV3ParamControlScreen::DRV3ParamControlScreen;

    void UpdateScreenContent(bool display) override;
    int32_t GetActiveControl() const override { return mActiveControl; }
    size_t GetControlCount() const override { return 3; }
    void SelectControl(size_t control) override;
    int32_t GetActiveParam(size_t control) const override;
    size_t GetParamCount() const override { return 5; }
    void SelectParam(size_t control, size_t param) override;
    bool HasNoActiveParam(size_t control) const override;
    std::string GetControlValueText(size_t control) const override;
    void SetControlValueText(size_t control, const std::string& text) override;
    std::string_view GetParamName(size_t control, int32_t param) const override;

private:
    int32_t mActiveControl = 0;
    std::array<int32_t, 3> mActiveParam{};
    std::array<std::string, 3> mValueText{};
};

// A two-line screen shown once per request: a moved parameter's value, the
// split point or a part's transpose or octave, by its event type.
class DRV3Popup : public DRV3Screen2L
{
public:
    enum PopupEventType : int32_t
    {
        NoEvents = 0,
        ParamValueEvent = 1,
        SplitPointEvent = 2,
        TransposeEvent = 3,
    };

    DRV3Popup(const std::string& name, OutputHWManager& hw);
    ~DRV3Popup() override;

    // The two-line attributes, then "event-type".
    void ReadPopupAttributes(const XmlNode& node, SysexShared& shared);
    // Events of its own type only; each one shows the popup once.
    bool HandleEvent(const ControllerEvent& event) override;
    void DisplayImpl() override;
    // A hexadecimal ARGB text; transparent white for anything else.
    void SetParamValueColour(const std::string& text);
    // Shows the popup once more.
    void DisplayPopup();

    PopupEventType eventType = NoEvents;
    bool valueNotKnob = false;
    std::string valueName;
    std::string valueText;
    uint8_t value = 0;
    uint32_t paramValueColour = 0;
    uint8_t splitKey = 0;
    int32_t part = 0;
    std::string partValueText;
    bool transpose = false;
    int32_t amount = 0;
};

} // namespace Brenvik::WrapperLib
