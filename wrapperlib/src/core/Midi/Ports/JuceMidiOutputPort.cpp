/*
 * Sends MIDI through the operating system's ports by way of JUCE. The factory opens a device by
 * list index or by identifier, and both ways run through one helper that turns a failure into a
 * log line and a null port. A port that exists therefore owns an open device and can send without
 * checking for one.
 */
#include <juce_audio_devices/juce_audio_devices.h>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The platform's port has no lock protocol: every question is answered from
// the open state, which holds for the port's whole life.
class JuceMidiOutputPort : public IMidiOutputPort
{
public:
    // Takes ownership of the device, which must not be null: the send methods use it unchecked.
    explicit JuceMidiOutputPort(std::unique_ptr<juce::MidiOutput> output) : mOutput(std::move(output)) {}

    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    int GetLockState() override { return 0; }
    bool SendMessageNow(const juce::MidiMessage& message) override
    {
        // JUCE's send call returns nothing, so the true below says that the message was handed
        // over, not that it arrived.
        mOutput->sendMessageNow(message);
        return true;
    }
    bool SendBlockOfMessagesNow(const juce::MidiBuffer& buffer) override
    {
        mOutput->sendBlockOfMessagesNow(buffer);
        return true;
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

class JuceMidiOutputPortFactory : public IMidiOutputPortFactory
{
public:
    std::unique_ptr<IMidiOutputPort> OpenPort(int index) override
    {
        return Open(
            [index]
            {
                // The index is looked up in the device list as it is now. If devices came or went
                // since the names were read, the same index can mean another device. An index
                // outside the list gives null.
                const juce::Array<juce::MidiDeviceInfo> devices = juce::MidiOutput::getAvailableDevices();
                return index >= 0 && index < devices.size()
                           ? juce::MidiOutput::openDevice(devices[index].identifier)
                           : nullptr;
            });
    }
    std::unique_ptr<IMidiOutputPort> OpenPortByIdentifier(const std::string& identifier) override
    {
        // Capturing the identifier by reference is fine here because Open runs the function before
        // it returns.
        return Open([&identifier]
                    { return juce::MidiOutput::openDevice(juce::String::fromUTF8(identifier.c_str())); });
    }
    std::string GetOpenPortErrorMessage(const std::string& name) override
    {
        return "Couldn't open port " + name + ".";
    }
    std::vector<std::string> GetPortNames() override { return GetPlatformMidiOutputNames(); }

private:
    template <typename OpenDevice> std::unique_ptr<IMidiOutputPort> Open(OpenDevice openDevice)
    {
        try
        {
            std::unique_ptr<juce::MidiOutput> output = openDevice();
            // A null device is turned into an exception so that it takes the same path as one
            // thrown while opening: logged, then null for the caller.
            if (output == nullptr)
                throw std::runtime_error("Couldn't open port");
            return std::make_unique<JuceMidiOutputPort>(std::move(output));
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG_AT("midi", kLogError, error.what());
            return nullptr;
        }
    }
};

} // namespace

// Keeps the order of JUCE's device list, which OpenPort indexes too. Devices of equal name each
// keep their own entry, so positions still match.
std::vector<std::string> GetPlatformMidiOutputNames()
{
    std::vector<std::string> names;
    for (const juce::MidiDeviceInfo& device : juce::MidiOutput::getAvailableDevices())
        names.push_back(device.name.toStdString());
    return names;
}

std::unique_ptr<IMidiOutputPortFactory> MakeJuceMidiOutputPortFactory()
{
    return std::make_unique<JuceMidiOutputPortFactory>();
}

} // namespace Brenvik::WrapperLib
