#pragma once

#include <string>

namespace juce
{
class ModifierKeys;
}

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SmartComponent;
}

// The editor's list of accessibility layers and its keyboard shortcuts, as
// widgets query them. Message thread only.
class IAccessibilityLayersManager
{
public:
    virtual ~IAccessibilityLayersManager() = default;

    // The first (or last) component of the layer list; null when empty.
    virtual DeclarativeUI::SmartComponent* GetFirstOrLastComponent(bool first) = 0;
    // The shortcut text of a key; a key code of 0 or less is logged and
    // gives no shortcut.
    virtual std::string GetShortcutText(int keyCode, const juce::ModifierKeys& modifiers) = 0;
    // The component a shortcut text names; null when none.
    virtual DeclarativeUI::SmartComponent* FindShortcutComponent(const std::string& shortcut) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
