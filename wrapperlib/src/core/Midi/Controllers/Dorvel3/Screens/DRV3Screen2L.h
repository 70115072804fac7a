#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "wrapperlib/src/core/Midi/Controllers/Dorvel3/DRV3Format.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"

namespace Brenvik::WrapperLib
{

// A screen of two text lines with optional colours, up to two icons and the
// split-point hint, sent as one display message.
class DRV3Screen2L : public SysexScreen
{
public:
    static constexpr int kSplitHintTimer = 1;
    static constexpr int kSplitHintMs = 250;

    DRV3Screen2L(const std::string& name, OutputHWManager& hw);

    void timerCallback(int timerId) override;
    void DisplayImpl() override;
    void UpdateScreenContent(bool) override {}

    // "text-l1", "text-l2", "color-l1", "color-l2", "icon-left",
    // "icon-right".
    virtual void ReadTwoLineAttributes(const XmlNode& node, SysexShared& shared);
    // "settings", "delete" and "edit"; none for any other name.
    static std::optional<uint16_t> IconByName(std::string_view name);
    static std::string FirstLine(std::string_view text) { return std::string(DRV3::FirstLine(text)); }

    // Line 0 or 1 (taken as a byte); others are logged. Displays either way.
    void SetLineText(const std::string& text, int line);
    // The hint stays 250 ms after a release, then the content is recomputed.
    void DisplaySplitShortcut(int pressed);

    bool splitShortcut = false;
    DRV3Line line1;
    DRV3Line line2;
    std::optional<uint16_t> leftIcon;
    std::optional<uint16_t> rightIcon;
    uint16_t selectedIcon = 0;
    bool valueScreen = false;

protected:
    OutputHWManager& hardware;
};

// The preset-browsing screen: the browsed preset's name, its instruments'
// icons and its type, or the split-point hint.
class DRV3BrowsePresetsScreen : public DRV3Screen2L
{
public:
    DRV3BrowsePresetsScreen(const std::string& name, OutputHWManager& hw);
    ~DRV3BrowsePresetsScreen() override;

    // The encoder steps through presets; its release confirms.
    bool HandleEvent(const ControllerEvent& event) override;
    void UpdateScreenContent(bool display) override;
    // Also "is-hotswap-slot".
    void ReadTwoLineAttributes(const XmlNode& node, SysexShared& shared) override;

    void RefreshContent();
    void RefreshPresetName();

    bool hotswapSlot = false;

protected:
    // The instruments whose icons the screen shows: the preset's, or the two
    // parts' of a two-part sound.
    virtual std::pair<int32_t, int32_t> GetDisplayedInstruments() const;

private:
    boost::signals2::scoped_connection mPresetChanged;
    boost::signals2::scoped_connection mPresetModified;
};

// A screen that edits a few controls, each with one active parameter out of
// a fixed list (parameter 0: none).
class DRV3ParamControlScreen : public DRV3Screen2L
{
public:
    DRV3ParamControlScreen(const std::string& name, OutputHWManager& hw);

    // Keeps the declared line colours for later restores.
    void OnBuildComplete(SysexShared& shared) override;
    // Without an active parameter the encoder does nothing; the back key
    // returns to preset browsing.
    bool HandleEvent(const ControllerEvent& event) override;
    void UpdateScreenContent(bool) override {}

    virtual int32_t GetActiveControl() const = 0;
    virtual size_t GetControlCount() const = 0;
    virtual void SelectControl(size_t control) = 0;
    virtual int32_t GetActiveParam(size_t control) const = 0;
    // The no-parameter value included.
    virtual size_t GetParamCount() const = 0;
    virtual void SelectParam(size_t control, size_t param) = 0;
    virtual bool HasNoActiveParam(size_t control) const = 0;
    virtual std::string GetControlValueText(size_t control) const = 0;
    virtual void SetControlValueText(size_t control, const std::string& text) = 0;
    virtual std::string_view GetParamName(size_t control, int32_t param) const = 0;

    void SetActiveControl(int control);
    void SetControlActiveParam(int control, int param);
    // param counts from 0 here, from 1 in the active parameter.
    void SetParamValue(const std::string& text, int control, int param);

    DRV3Line defaultLine1;
    DRV3Line defaultLine2;
    bool backReturns = true;
};

} // namespace Brenvik::WrapperLib
