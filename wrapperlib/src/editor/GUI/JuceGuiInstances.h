#pragma once

#include <juce_core/juce_core.h>

namespace Brenvik::WrapperLib
{

class BaseController;

// The UI library's lifetime across the plug-in instances of one process:
// the process-wide look and feel becomes the toolkit's default when the first
// editor opens (installing it starts the toolkit's desktop, which on Linux
// runs a settings query in a child process: no instance pays for that before
// it shows an editor), the last instance to terminate destroys the shared UI
// objects (look and feel, image manager). Runs on the message thread;
// called on another thread while the message thread runs, the work hops
// there and is done when the call returns.
class JuceGuiInstances
{
public:
    // Part of the controller's initialize.
    static void RegisterJuceGuiInstance(const BaseController* controller);
    // Before an editor is built; does nothing once installed.
    static void InstallLookAndFeel();
    // The last step of the controller's terminate.
    static void ReleaseJuceGuiInstance(const BaseController* controller);

    // The live controllers, in registration order; message thread only.
    static juce::Array<const BaseController*>& LiveGuiInstances();
};

} // namespace Brenvik::WrapperLib
