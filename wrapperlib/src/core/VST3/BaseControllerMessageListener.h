#pragma once

#include <cstdint>

#include <juce_events/juce_events.h>

#include "wrapperlib/src/model/Params/ParamValue.h"

namespace Brenvik::WrapperLib
{

class ControllerMessages;

// One piece of controller work carried to the message thread. The value
// belongs to the message until it is handled or dropped.
struct PostMessageToMessageQueue : public juce::Message
{
    PostMessageToMessageQueue(int32_t kind, int32_t firstValue, int32_t secondValue, ParamValue&& value)
        : mKind(kind), mFirstValue(firstValue), mSecondValue(secondValue), mValue(std::move(value))
    {
    }

    int32_t mKind;
    int32_t mFirstValue;
    int32_t mSecondValue;
    ParamValue mValue;
};

// Runs the controller's messages and carries its five timers, on the
// message thread. Destroying it stops the timers, and messages still queued
// for it are dropped.
class BaseControllerMessageListener : public juce::MessageListener, public juce::MultiTimer
{
public:
    explicit BaseControllerMessageListener(ControllerMessages* messages) : mMessages(messages) {}
    ~BaseControllerMessageListener() override;

    void handleMessage(const juce::Message& message) override;
    void timerCallback(int timerId) override;

private:
    ControllerMessages* mMessages;
};

} // namespace Brenvik::WrapperLib
