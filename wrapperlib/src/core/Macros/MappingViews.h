#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// A parameter selector of the editor as the mapping manager drives it. The
// editor's selector implements it and records itself with the manager while
// it lives; the manager writes its text, its defined state and its signals
// when mappings change.
class IParamSelectorView
{
public:
    virtual ~IParamSelectorView() = default;

    // The name of the selector's parameter in the main slot.
    virtual const std::string& GetSelectedParamName() const = 0;
    // The mapping position shown; -1: the parameter itself.
    virtual int32_t GetMappingIndex() const = 0;
    // Whether a destination's slot prefix goes before its name.
    virtual bool ShowsPrefix() const = 0;

    virtual void ShowText(const std::string& text) = 0;
    virtual void RepaintView() = 0;
    // Whether the text shown names a destination.
    virtual bool IsDefined() const = 0;
    virtual void SetDefined(bool defined) = 0;
    virtual bool IsClickable() const = 0;

    // The selector's signals "SetParamDefined", "SetAssociatedMacroDefined",
    // "SetNbDiscretizationSteps" and "SetBipolar".
    virtual void SendParamDefined(int value) = 0;
    virtual void SendAssociatedMacroDefined(int value) = 0;
    virtual void SendNbDiscretizationSteps(int value) = 0;
    virtual void SendBipolar(int value) = 0;
    // Takes clicks again and says so through "EnableClick".
    virtual void EnableClicks() = 0;
};

// The editor's macro content panel as the mapping manager drives it; the
// panel registers itself with the manager while it exists.
class IMacroPanelView
{
public:
    virtual ~IMacroPanelView() = default;

    // The rows of the edited macro's destinations.
    virtual void RefreshDestinations() = 0;
    // The macro widgets' bindings and enabled states.
    virtual void RefreshMacroRows() = 0;
    // Assign mode off and no assign target.
    virtual void QuitAssignMode() = 0;
    // The add-destination button shows the mode the manager has just set.
    virtual void ShowAssignMode(bool on) = 0;
    // Before the manager forgets a part's mappings.
    virtual void OnSlotCleared(uint32_t slot) = 0;
};

} // namespace Brenvik::WrapperLib
