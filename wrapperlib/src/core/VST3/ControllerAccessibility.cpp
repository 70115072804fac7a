#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/AtomicFileWrite.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"

namespace Brenvik::WrapperLib
{

void ControllerAccessibility::WriteFlagFile(bool on)
{
    WriteFileAtomically(mStatePath, on ? "1" : "0");
    SetAccessibilityEnabled(on);
}

void ControllerAccessibility::PostAccessibilityAnnouncement(const std::string& text)
{
    if (IsAccessibilityEnabled())
        juce::AccessibilityHandler::postAnnouncement(
            text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

} // namespace Brenvik::WrapperLib
