#include <dlfcn.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Midi/MidiOutputPorts.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The library's entry points; a port is the index it was opened with.
struct TesslinkApi
{
    using LockStateCallback = void (*)(void* context, int state);
    int (*openPort)(int index, LockStateCallback callback, void* context) = nullptr;
    void (*closePort)(int port) = nullptr;
    int (*lockPort)(int port) = nullptr;
    int (*unlockPort)(int port) = nullptr;
    int (*sendDataNowToPort)(int port, const unsigned char* data, int count) = nullptr;
    int (*sendSoftDisconnect)(int port) = nullptr;
    int (*canSpeak)(int port) = nullptr;
    int (*getLockState)(int port) = nullptr;
};

class TesslinkOutputPort : public IMidiOutputPort
{
public:
    TesslinkOutputPort(const TesslinkApi& api, int port) : mApi(api), mPort(port) {}
    ~TesslinkOutputPort() override
    {
        if (mPort >= 0)
            mApi.closePort(mPort);
    }
    TesslinkOutputPort(const TesslinkOutputPort&) = delete;
    TesslinkOutputPort& operator=(const TesslinkOutputPort&) = delete;

    bool LockPort() override { return mApi.lockPort(mPort) != 0; }
    bool UnlockPort() override { return mApi.unlockPort(mPort) != 0; }
    bool SendSoftDisconnect() override { return mApi.sendSoftDisconnect(mPort) != 0; }
    bool CanSpeak() override { return mApi.canSpeak(mPort) != 0; }
    int GetLockState() override { return mApi.getLockState(mPort); }
    bool SendMessageNow(const juce::MidiMessage& message) override
    {
        if (mPort < 0)
            return false;
        return mApi.sendDataNowToPort(mPort, message.getRawData(), message.getRawDataSize()) != 0;
    }
    bool SendBlockOfMessagesNow(const juce::MidiBuffer& buffer) override
    {
        for (const juce::MidiMessageMetadata event : buffer)
        {
            if (!SendMessageNow(event.getMessage()))
                return false;
        }
        return true;
    }

private:
    const TesslinkApi& mApi;
    const int mPort;
};

class TesslinkOutputPortFactory : public IMidiOutputPortFactory
{
public:
    explicit TesslinkOutputPortFactory(std::function<void(int)> lockStateChanged)
        : mLockStateChanged(std::move(lockStateChanged))
    {
        mLibrary = dlopen("libtesslinkout.so", RTLD_NOW | RTLD_LOCAL);
        if (mLibrary == nullptr)
            throw std::runtime_error("Cannot locate the TesslinkOut shared lib");
        try
        {
            Bind(mApi.openPort, "TesslinkOutput_OpenPort");
            Bind(mApi.closePort, "TesslinkOutput_ClosePort");
            Bind(mApi.lockPort, "TesslinkOutput_LockPort");
            Bind(mApi.unlockPort, "TesslinkOutput_UnlockPort");
            Bind(mApi.sendDataNowToPort, "TesslinkOutput_SendDataNowToPort");
            Bind(mApi.sendSoftDisconnect, "TesslinkOutput_SendSoftDisconnect");
            Bind(mApi.canSpeak, "TesslinkOutput_CanSpeak");
            Bind(mApi.getLockState, "TesslinkOutput_GetLockState");
        }
        catch (...)
        {
            dlclose(mLibrary);
            throw;
        }
    }
    ~TesslinkOutputPortFactory() override { dlclose(mLibrary); }
    TesslinkOutputPortFactory(const TesslinkOutputPortFactory&) = delete;
    TesslinkOutputPortFactory& operator=(const TesslinkOutputPortFactory&) = delete;

    std::unique_ptr<IMidiOutputPort> OpenPort(int index) override
    {
        try
        {
            const int port = mApi.openPort(index, &TesslinkOutputPortFactory::OnLockState, this);
            if (port < 0)
                throw std::runtime_error("Can't open output midi port " + std::to_string(index));
            return std::make_unique<TesslinkOutputPort>(mApi, port);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG_AT("midi", kLogError, error.what());
            return nullptr;
        }
    }
    std::unique_ptr<IMidiOutputPort> OpenPortByIdentifier(const std::string& /*identifier*/) override
    {
        return nullptr;
    }
    std::vector<std::string> GetPortNames() override { return GetPlatformMidiOutputNames(); }
    std::string GetOpenPortErrorMessage(const std::string& name) override
    {
        return "To enjoy full controller integration with feedback, please disable the MIDI Port called " +
               name + " in the DAW's MIDI Out preferences, then click Retry.";
    }

private:
    template <typename Function> void Bind(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(mLibrary, name));
        if (function == nullptr)
            throw std::runtime_error(std::string("Could not locate the function ") + name);
    }
    static void OnLockState(void* context, int state)
    {
        auto* factory = static_cast<TesslinkOutputPortFactory*>(context);
        if (factory->mLockStateChanged)
            factory->mLockStateChanged(state);
    }

    std::function<void(int)> mLockStateChanged;
    void* mLibrary = nullptr;
    TesslinkApi mApi;
};

} // namespace

std::unique_ptr<IMidiOutputPortFactory>
MakeTesslinkOutputPortFactory(std::function<void(int)> lockStateChanged)
{
    return std::make_unique<TesslinkOutputPortFactory>(std::move(lockStateChanged));
}

} // namespace Brenvik::WrapperLib
