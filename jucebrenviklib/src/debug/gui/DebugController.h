#pragma once

#include <memory>
#include <string>

namespace juce
{
class Component;
}

namespace Brenvik::JuceBrenvikLib
{
class Button;
namespace DeclarativeUI
{
class ISmartComponentListener;
}
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::Debug
{

// The debug window's controller.
class DebugController
{
public:
    // A push button in the popup-menu colours (0xFF00BCFA while on), heard by
    // listener, shown as a child of parent; the caller owns it. Callers that
    // want a switch make it toggleable.
    static std::unique_ptr<Button> CreateButton(juce::Component& parent,
                                                DeclarativeUI::ISmartComponentListener* listener,
                                                const std::string& name, const std::string& text);
};

} // namespace Brenvik::JuceBrenvikLib::Debug
