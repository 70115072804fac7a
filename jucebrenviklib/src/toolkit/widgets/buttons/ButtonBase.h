#pragma once

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// What every button of the library has in common: an on/off state. Widgets
// that drive buttons (keyboard keys, tab controllers, popups) use only this
// pair and the listeners' toggle notification.
class ButtonBase : public DeclarativeUI::SmartComponent
{
public:
    using DeclarativeUI::SmartComponent::SmartComponent;

    virtual bool GetToggleState() const = 0;
    virtual void SetToggleState(bool on) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
