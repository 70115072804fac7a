#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/log/CLog.h"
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
    if (!IsAccessibilityEnabled())
        return;
    // Where no screen reader listens (this toolkit speaks to none on Linux),
    // the log still tells what it would have said.
    BRENVIK_LOG("gui", kLogDebug, "[Accessibility] announced: ", text);
    juce::AccessibilityHandler::postAnnouncement(text,
                                                 juce::AccessibilityHandler::AnnouncementPriority::medium);
}

} // namespace Brenvik::WrapperLib
