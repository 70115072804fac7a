#pragma once

namespace Brenvik::JuceBrenvikLib
{

class IAccessibilityLayersManager;

namespace DeclarativeUI
{
class SmartComponent;
}

// A list of components that the Tab key walks through, possibly holding
// nested layers. What widgets ask of the layer they belong to. Message
// thread only.
class IAccessibilityLayer
{
public:
    virtual ~IAccessibilityLayer() = default;

    // The next (or previous) component that can take the keyboard focus,
    // walking into nested layers; null when there is none. The layer keeps
    // it as its current item.
    virtual DeclarativeUI::SmartComponent* GetNextFocusableItem(bool forward) = 0;
    // The manager of the layers; may be null.
    virtual IAccessibilityLayersManager* GetLayersManager() const = 0;
};

} // namespace Brenvik::JuceBrenvikLib
