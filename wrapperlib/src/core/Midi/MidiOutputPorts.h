#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class MidiMessage;
class MidiBuffer;
} // namespace juce

namespace Brenvik::WrapperLib
{

// One open MIDI output towards a hardware controller; destroying it closes
// it. Besides sending it takes part in the lock protocol that lets one
// plug-in instance at a time drive a shared controller. Not thread-safe: the
// manager serialises every send.
class IMidiOutputPort
{
public:
    virtual bool LockPort() = 0;
    virtual bool UnlockPort() = 0;
    virtual bool SendMessageNow(const juce::MidiMessage& message) = 0;
    virtual bool SendBlockOfMessagesNow(const juce::MidiBuffer& buffer) = 0;
    virtual bool SendSoftDisconnect() = 0;
    virtual bool CanSpeak() = 0;
    // 1: free to be locked by this instance.
    virtual int GetLockState() = 0;
    virtual ~IMidiOutputPort() = default;
};

// Opens output ports; a port that cannot be opened is logged and answered
// with null, never an exception.
class IMidiOutputPortFactory
{
public:
    // index counts in the platform's list of MIDI outputs, from 0.
    virtual std::unique_ptr<IMidiOutputPort> OpenPort(int index) = 0;
    virtual std::unique_ptr<IMidiOutputPort> OpenPortByIdentifier(const std::string& identifier) = 0;
    virtual std::string GetOpenPortErrorMessage(const std::string& name) = 0;
    // The names of the ports OpenPort counts, in its order.
    virtual std::vector<std::string> GetPortNames() = 0;
    virtual ~IMidiOutputPortFactory() = default;
};

// The names of the platform's MIDI outputs, in the platform's order; none
// without a MIDI system.
std::vector<std::string> GetPlatformMidiOutputNames();

// Ports through the platform's MIDI outputs (the ALSA sequencer on Linux).
std::unique_ptr<IMidiOutputPortFactory> MakeJuceMidiOutputPortFactory();

// Ports through the maker's MIDI output library, loaded at run time. Throws
// std::runtime_error when the library or one of its functions is missing.
// portCallback receives the library's notification flag, on the library's
// thread.
std::unique_ptr<IMidiOutputPortFactory> MakeTesslinkOutputPortFactory(std::function<void(bool)> portCallback);

} // namespace Brenvik::WrapperLib
