#include "JuceGuiInstances.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/FontScan.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The toolkit's desktop exists only while JUCE runs; outside it there is no
// default look and feel to change.
bool ToolkitIsRunning()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

} // namespace

juce::Array<const BaseController*>& JuceGuiInstances::LiveGuiInstances()
{
    static juce::Array<const BaseController*> instances;
    return instances;
}

void JuceGuiInstances::RegisterJuceGuiInstance(const BaseController* controller)
{
    MessageThread::RunForHostCall(
        [controller]
        {
            juce::Array<const BaseController*>& instances = LiveGuiInstances();
            if (!instances.isEmpty())
            {
                // Several instances in one host are a normal session.
                BRENVIK_LOG_AT("gui", kLogNotice, "JUCE already initialized, ", instances.size(),
                               " running.");
            }
            else
            {
                BRENVIK_LOG_AT("gui", kLogNotice, "JUCE INITIALIZE GUI");
                if (!ToolkitIsRunning())
                    BRENVIK_LOG("gui", kLogError, "JUCE is not running: no default look and feel installed");
                // Scanned while the rest of the instance starts up; the
                // next turn of the loop, before any call the host makes
                // after this one, waits for the end of the scan.
                JuceBrenvikLib::FontScan::Start();
                if (!MessageThread::Post([] { JuceBrenvikLib::FontScan::Finish(); }))
                    JuceBrenvikLib::FontScan::Finish();
            }
            instances.add(controller);
        });
}

void JuceGuiInstances::InstallLookAndFeel()
{
    MessageThread::RunForHostCall(
        []
        {
            if (LiveGuiInstances().isEmpty() || !ToolkitIsRunning())
                return;
            JuceBrenvikLib::FontScan::Finish();
            JuceBrenvikLib::ALookAndFeel* lookAndFeel =
                CSingleton<JuceBrenvikLib::ALookAndFeel>::GetInstance();
            if (&juce::LookAndFeel::getDefaultLookAndFeel() != lookAndFeel)
                juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
        });
}

void JuceGuiInstances::ReleaseJuceGuiInstance(const BaseController* controller)
{
    MessageThread::RunForHostCall(
        [controller]
        {
            juce::Array<const BaseController*>& instances = LiveGuiInstances();
            instances.removeFirstMatchingValue(controller);
            if (!instances.isEmpty())
            {
                BRENVIK_LOG("gui", kLogNotice, "JUCE shutdowned asked, still ", instances.size(),
                            " running.");
                return;
            }
            BRENVIK_LOG("gui", kLogNotice, "JUCE SHUTDOWN GUI ", instances.size(), " instance");
            JuceBrenvikLib::FontScan::Finish();

            // The toolkit must let go of the look and feel before it is
            // destroyed, or its components keep drawing with a dead one.
            if (JuceBrenvikLib::ALookAndFeel::IsCreated() && ToolkitIsRunning() &&
                &juce::LookAndFeel::getDefaultLookAndFeel() ==
                    CSingleton<JuceBrenvikLib::ALookAndFeel>::GetInstance())
                juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
            JuceBrenvikLib::ALookAndFeel::DestroyInstance();
            JuceBrenvikLib::BrenvikImageManager::DestroyInstance();
        });
}

} // namespace Brenvik::WrapperLib
