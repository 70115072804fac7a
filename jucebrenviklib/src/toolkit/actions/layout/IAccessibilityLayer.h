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

    // The next (or previous) component of the walk, into nested layers and
    // round through the root layer; null when the tree holds none. The walk
    // moves when a component actually gains the focus, not here.
    virtual DeclarativeUI::SmartComponent* GetNextFocusableItem(bool forward) = 0;
    // The manager of the layers; may be null.
    virtual IAccessibilityLayersManager* GetLayersManager() const = 0;
};

} // namespace Brenvik::JuceBrenvikLib
