#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The debug window's marks on the editor's widgets, kept as component
// properties: "debug" while the window listens to the widget (an Option-click
// selects it instead of switching it), "debug-selected" while it is the
// selection (a Shift-drag moves it instead of changing its value).
namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

inline const juce::Identifier& DebugFlagName()
{
    static const juce::Identifier name("debug");
    return name;
}

inline const juce::Identifier& DebugSelectedFlagName()
{
    static const juce::Identifier name("debug-selected");
    return name;
}

// A flag is a property that is present while set.
inline void SetComponentFlag(juce::Component& component, const juce::Identifier& name, bool on)
{
    if (on)
        component.getProperties().set(name, true);
    else
        component.getProperties().remove(name);
}

inline void SetDebugFlag(juce::Component& component, bool on)
{
    SetComponentFlag(component, DebugFlagName(), on);
}

inline bool HasDebugFlag(const juce::Component& component)
{
    return component.getProperties().contains(DebugFlagName());
}

inline void SetDebugSelected(juce::Component& component, bool on)
{
    SetComponentFlag(component, DebugSelectedFlagName(), on);
}

inline bool IsDebugSelected(const juce::Component& component)
{
    return component.getProperties().contains(DebugSelectedFlagName());
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
