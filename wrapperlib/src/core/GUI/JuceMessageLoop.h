#pragma once

#include <juce_events/juce_events.h>

namespace Brenvik::WrapperLib
{

// Asks a running JUCE message loop to end, from any thread; nothing when no
// loop runs. The stop itself runs on the message thread, after what is
// already queued: called from another thread, JUCE's stop still writes to
// the message manager after posting its quit, when the loop that quit may
// already be deleting the manager. This post, too, locks JUCE's queue after
// waking the loop: the loop must not delete JUCE before this returned.
inline void StopJuceMessageLoop()
{
    juce::MessageManager::callAsync(
        []
        {
            if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
                manager->stopDispatchLoop();
        });
}

} // namespace Brenvik::WrapperLib
