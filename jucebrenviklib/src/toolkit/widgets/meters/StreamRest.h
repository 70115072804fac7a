#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A stream reader's rest, message thread: a display with nothing to show
// leaves its wake with the stream instead of ticking, and takes it back
// when it looks again by itself.
class StreamRest
{
public:
    bool IsResting() const { return mResting; }

    // Rests on stream: once values wait, the stream's owner runs wake,
    // guarded as where, unless reader went meanwhile. False without a
    // stream, which leaves the reader awake.
    bool Begin(const std::weak_ptr<AudioHistoryBuffer>& stream, juce::Component& reader, const char* where,
               std::function<void()> wake)
    {
        const std::shared_ptr<AudioHistoryBuffer> live = stream.lock();
        if (live == nullptr)
            return false;
        mResting = true;
        live->SetRestingReader(
            [alive = juce::Component::SafePointer<juce::Component>(&reader), where, wake = std::move(wake)]
            {
                if (alive != nullptr)
                    DeclarativeUI::GuardCallback(where, wake);
            });
        return true;
    }

    // The reader looks by itself again: the stream keeps no wake.
    void End(const std::weak_ptr<AudioHistoryBuffer>& stream)
    {
        if (!std::exchange(mResting, false))
            return;
        if (const std::shared_ptr<AudioHistoryBuffer> live = stream.lock())
            live->SetRestingReader({});
    }

    // A wake came: whether the reader rested (a wake it took back finds it
    // awake). It rests no longer.
    bool Woken() { return std::exchange(mResting, false); }

private:
    bool mResting = false;
};

} // namespace Brenvik::JuceBrenvikLib
