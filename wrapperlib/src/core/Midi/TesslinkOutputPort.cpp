/*
 * Opens and drives MIDI ports through function pointers looked up by name in a library loaded at
 * run time. The factory owns the library and the table of functions, and each port keeps a
 * reference to both the factory and that table, so ports must be destroyed before their factory.
 * The library's notifications come back through a static function, which finds the factory by way
 * of the port passed as context.
 */
#include "wrapperlib/src/core/Midi/TesslinkOutputPort.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <stdexcept>
#include <utility>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

namespace
{

// One port opened through the library; it calls the library through its
// factory, which outlives it.
class TesslinkOutputPort : public IMidiOutputPort
{
public:
    TesslinkOutputPort(int port, const TesslinkOutputPortFactory& owner)
        : factory(owner), mPort(port), mFunctions(owner.GetFunctions())
    {
    }
    // A port the library refused to open is not closed in it.
    ~TesslinkOutputPort() override
    {
        // The port number is tested as well as the handle: the library may accept port -1 and
        // return a valid handle, and such a port is still not closed.
        if (mPort >= 0 && mOpened)
            mFunctions.closePort(mHandle, mPort);
    }
    // A copy would hold the same handle and close it a second time.
    TesslinkOutputPort(const TesslinkOutputPort&) = delete;
    TesslinkOutputPort& operator=(const TesslinkOutputPort&) = delete;

    // Called once the library has accepted the port. Until then mOpened is false and the
    // destructor leaves the library alone.
    void SetHandle(int handle)
    {
        mHandle = handle;
        mOpened = handle >= 0;
    }

    bool LockPort() override { return mFunctions.lockPort(mHandle, mPort); }
    bool UnlockPort() override { return mFunctions.unlockPort(mHandle, mPort); }
    bool SendMessageNow(const juce::MidiMessage& message) override
    {
        if (mPort < 0)
            return false;
        return mFunctions.sendDataNowToPort(mHandle, mPort, message.getRawData(), message.getRawDataSize());
    }
    bool SendBlockOfMessagesNow(const juce::MidiBuffer& buffer) override
    {
        // Starts as true, so an empty buffer counts as sent.
        bool sent = true;
        for (const juce::MidiMessageMetadata event : buffer)
        {
            // The events go out one after another at once; their sample positions are not used.
            // The first failure ends the loop, and later events are not tried.
            sent = SendMessageNow(juce::MidiMessage(event.data, event.numBytes));
            if (!sent)
                break;
        }
        return sent;
    }
    bool SendSoftDisconnect() override { return mFunctions.sendSoftDisconnect(mHandle, mPort); }
    bool CanSpeak() override { return mFunctions.canSpeak(mHandle, mPort); }
    int GetLockState() override { return mFunctions.getLockState(mHandle, mPort); }

    // The library's notifications for this port reach its callback.
    const TesslinkOutputPortFactory& factory;

private:
    const int mPort;
    int mHandle = -1;
    bool mOpened = false;
    const TesslinkOutputPortFactory::Functions& mFunctions;
};

template <typename Function>
void BindFunction(Function& function, const char* name,
                  const TesslinkOutputPortFactory::FunctionLookup& lookup)
{
    // The lookup yields an untyped address, so nothing checks it against the signature in
    // Functions; name and pointer type have to be kept in step by hand.
    function = reinterpret_cast<Function>(lookup(name));
    if (function == nullptr)
        throw std::runtime_error(std::string("Could not locate the function ") + name + "\n");
}

} // namespace

TesslinkOutputPortFactory::TesslinkOutputPortFactory(std::function<void(bool)> portCallback)
    : mPortCallback(std::move(portCallback))
{
    // Throws "ERROR : unable to find libtesslinkout folder" when no shared
    // folder holds the file.
    const std::string path = MakeDylibFileName(kLibraryName);
    if (!mLibrary.Load(path.c_str(), false))
        throw std::runtime_error("Cannot locate the TesslinkOut shared lib");
    BRENVIK_LOG("midi", kLogDebug, "TesslinkOut file loaded succesfully !\n");
    // The library is closed by its destructor when a function is missing.
    Bind([this](const char* name) { return mLibrary.GetFunction(name, false); });
}

TesslinkOutputPortFactory::TesslinkOutputPortFactory(std::function<void(bool)> portCallback,
                                                     const FunctionLookup& lookup)
    : mPortCallback(std::move(portCallback))
{
    Bind(lookup);
}

TesslinkOutputPortFactory::~TesslinkOutputPortFactory()
{
    // The pointers lead into the library's code, so they are cleared before it is unloaded.
    mFunctions = {};
    mLibrary.Close();
}

void TesslinkOutputPortFactory::Bind(const FunctionLookup& lookup)
{
    // Binds all nine functions or none: the first missing one throws, and the table is emptied
    // before the exception goes on to the constructor's caller.
    try
    {
        BindFunction(mFunctions.openPort, "TesslinkOutput_OpenPort", lookup);
        BindFunction(mFunctions.isPortOpened, "TesslinkOutput_IsPortOpened", lookup);
        BindFunction(mFunctions.closePort, "TesslinkOutput_ClosePort", lookup);
        BindFunction(mFunctions.sendDataNowToPort, "TesslinkOutput_SendDataNowToPort", lookup);
        BindFunction(mFunctions.sendSoftDisconnect, "TesslinkOutput_SendSoftDisconnect", lookup);
        BindFunction(mFunctions.canSpeak, "TesslinkOutput_CanSpeak", lookup);
        BindFunction(mFunctions.getLockState, "TesslinkOutput_GetLockState", lookup);
        BindFunction(mFunctions.lockPort, "TesslinkOutput_LockPort", lookup);
        BindFunction(mFunctions.unlockPort, "TesslinkOutput_UnlockPort", lookup);
    }
    catch (...)
    {
        mFunctions = {};
        throw;
    }
}

std::unique_ptr<IMidiOutputPort> TesslinkOutputPortFactory::OpenPort(int index)
{
    auto port = std::make_unique<TesslinkOutputPort>(index, *this);
    // The port object has to exist before the library is called, since its address is the context
    // for later notifications. Returning the unique_ptr moves only the pointer, so that address
    // stays valid.
    const int handle = mFunctions.openPort(index, &TesslinkOutputPortFactory::PortEventCallback, port.get());
    if (handle < 0)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Can't open output midi port " + std::to_string(index));
        // The port is destroyed here without a handle, so no close call is made.
        return nullptr;
    }
    port->SetHandle(handle);
    return port;
}

std::unique_ptr<IMidiOutputPort> TesslinkOutputPortFactory::OpenPortByIdentifier(const std::string&)
{
    return nullptr;
}

std::string TesslinkOutputPortFactory::GetOpenPortErrorMessage(const std::string& name)
{
    return "To enjoy full controller integration with feedback, please disable the MIDI Port called " + name +
           " in the DAW's MIDI Out preferences, then click Retry.";
}

std::vector<std::string> TesslinkOutputPortFactory::GetPortNames()
{
    return GetPlatformMidiOutputNames();
}

void TesslinkOutputPortFactory::PortEventCallback(void* context, bool flag)
{
    // A notification without a port has no factory to go to and is dropped.
    if (context == nullptr)
        return;
    // The cast is valid because OpenPort passes exactly this type as context. The port must still
    // be alive at this moment.
    const TesslinkOutputPortFactory& factory = static_cast<TesslinkOutputPort*>(context)->factory;
    // Calling an empty std::function would throw, so a factory made without a callback ignores the
    // notification.
    if (factory.mPortCallback)
        factory.mPortCallback(flag);
}

std::unique_ptr<IMidiOutputPortFactory> MakeTesslinkOutputPortFactory(std::function<void(bool)> portCallback)
{
    // Exceptions from loading or binding pass through to the caller; this function does not return
    // null.
    return std::make_unique<TesslinkOutputPortFactory>(std::move(portCallback));
}

} // namespace Brenvik::WrapperLib
