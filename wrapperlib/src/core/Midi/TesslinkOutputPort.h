#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/DynamicLibrary.h"
#include "wrapperlib/src/core/Midi/MidiOutputPorts.h"

namespace Brenvik::WrapperLib
{

// Ports through the maker's dedicated MIDI output library, "libtesslinkout",
// loaded at run time from the maker's shared folders. The library locks a
// port to one plug-in instance, tells whether the instance may speak on it,
// disconnects softly, and reports lock changes through a callback on its
// own thread.
class TesslinkOutputPortFactory : public IMidiOutputPortFactory
{
public:
    // The library's notification: the context is the port, the flag its
    // browser mode (on the library's thread).
    using PortCallbackFunction = void (*)(void* context, bool flag);
    // The address of one exported function, null when there is none.
    using FunctionLookup = std::function<void*(const char* name)>;

    // Finds, loads and binds the library. Throws std::runtime_error when its
    // folder, the file or one of its nine functions cannot be found; a
    // factory that exists is fully bound.
    explicit TesslinkOutputPortFactory(std::function<void(bool)> portCallback);
    // Binds the nine functions from lookup (a library already loaded, or a
    // stand-in); the same errors.
    TesslinkOutputPortFactory(std::function<void(bool)> portCallback, const FunctionLookup& lookup);
    ~TesslinkOutputPortFactory() override;
    TesslinkOutputPortFactory(const TesslinkOutputPortFactory&) = delete;
    TesslinkOutputPortFactory& operator=(const TesslinkOutputPortFactory&) = delete;

    // A negative handle from the library: logged, and no port.
    std::unique_ptr<IMidiOutputPort> OpenPort(int index) override;
    // Ports are opened by index only.
    std::unique_ptr<IMidiOutputPort> OpenPortByIdentifier(const std::string& identifier) override;
    // The port-busy sentence: another program holds the port.
    std::string GetOpenPortErrorMessage(const std::string& name) override;
    std::vector<std::string> GetPortNames() override;

    // What the library calls: forwards flag to the port callback when the
    // context is a port.
    static void PortEventCallback(void* context, bool flag);

    static constexpr const char* kLibraryName = "libtesslinkout";

    // The library's entry points. The handle comes from open port; every
    // other function takes the handle, then the port number.
    struct Functions
    {
        int (*openPort)(int port, PortCallbackFunction callback, void* context) = nullptr;
        bool (*isPortOpened)(int port) = nullptr;
        bool (*closePort)(int handle, int port) = nullptr;
        bool (*sendDataNowToPort)(int handle, int port, const unsigned char* data, int size) = nullptr;
        bool (*sendSoftDisconnect)(int handle, int port) = nullptr;
        bool (*canSpeak)(int handle, int port) = nullptr;
        int (*getLockState)(int handle, int port) = nullptr;
        bool (*lockPort)(int handle, int port) = nullptr;
        bool (*unlockPort)(int handle, int port) = nullptr;
    };
    const Functions& GetFunctions() const { return mFunctions; }

private:
    void Bind(const FunctionLookup& lookup);

    std::function<void(bool)> mPortCallback;
    Functions mFunctions;
    DynamicLibrary mLibrary;
};

} // namespace Brenvik::WrapperLib
