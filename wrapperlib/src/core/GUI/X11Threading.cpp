#include "X11Threading.h"

#include <dlfcn.h>

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{
namespace
{

using InitThreadsFunction = Status (*)();
using SetErrorHandlerFunction = XErrorHandler (*)(XErrorHandler);
using GetErrorTextFunction = int (*)(Display*, int, char*, int);
using IOErrorExitHandler = void (*)(Display*, void*);
using SetIOErrorHandlerFunction = XIOErrorHandler (*)(XIOErrorHandler);
using SetIOErrorExitHandlerFunction = void (*)(Display*, IOErrorExitHandler, void*);

// libX11 entry points, looked up at run time as JUCE itself does, so the
// plug-in does not link X11. The library stays loaded: Xlib keeps per-process
// thread state once XInitThreads ran.
struct X11Functions
{
    InitThreadsFunction initThreads = nullptr;
    SetErrorHandlerFunction setErrorHandler = nullptr;
    GetErrorTextFunction getErrorText = nullptr;
    SetIOErrorExitHandlerFunction setIOErrorExitHandler = nullptr;
    SetIOErrorHandlerFunction setIOErrorHandler = nullptr;
    bool threadsInitialised = false;
};

std::mutex& X11Mutex()
{
    static std::mutex mutex;
    return mutex;
}

X11Functions& Functions()
{
    static X11Functions functions = []
    {
        X11Functions found;
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
        {
            BRENVIK_LOG("gui", kLogInfo, "libX11 not available: ", dlerror());
            return found;
        }
        found.initThreads = reinterpret_cast<InitThreadsFunction>(dlsym(library, "XInitThreads"));
        found.setErrorHandler = reinterpret_cast<SetErrorHandlerFunction>(dlsym(library, "XSetErrorHandler"));
        found.getErrorText = reinterpret_cast<GetErrorTextFunction>(dlsym(library, "XGetErrorText"));
        // libX11 1.7 and later.
        found.setIOErrorHandler =
            reinterpret_cast<SetIOErrorHandlerFunction>(dlsym(library, "XSetIOErrorHandler"));
        found.setIOErrorExitHandler =
            reinterpret_cast<SetIOErrorExitHandlerFunction>(dlsym(library, "XSetIOErrorExitHandler"));
        return found;
    }();
    return functions;
}

XErrorHandler sReplacedHandler = nullptr;
XIOErrorHandler sReplacedIOHandler = nullptr;
bool sHandlerInstalled = false;
// The plug-in's own connection, whose loss the plug-in survives.
std::atomic<Display*> sWatchedDisplay{nullptr};

// A broken connection: the plug-in's own goes on to its exit handler; any
// other is the host's, handled as before.
int OnXIOError(Display* display)
{
    if (display != nullptr && display == sWatchedDisplay.load())
        return 0;
    return sReplacedIOHandler != nullptr ? sReplacedIOHandler(display) : 0;
}

// The toolkit reads and sets window properties named by atoms that only a
// window manager makes ("WM_STATE", "_NET_WM_STATE", ...): on a display
// without one those requests fail, harmlessly.
constexpr unsigned char kBadAtomError = 5;
constexpr unsigned char kChangePropertyRequest = 18;
constexpr unsigned char kGetPropertyRequest = 20;

// An X error in the plug-in's windows must not end the host: log and go on.
int LogXError(Display* display, XErrorEvent* event)
{
    char text[128] = {0};
    if (Functions().getErrorText != nullptr)
        Functions().getErrorText(display, event->error_code, text, sizeof(text) - 1);
    const bool noWindowManager = event->error_code == kBadAtomError &&
                                 event->request_code >= kChangePropertyRequest &&
                                 event->request_code <= kGetPropertyRequest;
    BRENVIK_LOG("gui", noWindowManager ? kLogDebug : kLogError, "X error ",
                static_cast<int>(event->error_code), " (", text, ") in request ",
                static_cast<int>(event->request_code), '.', static_cast<int>(event->minor_code),
                noWindowManager ? ": a property no window manager made" : "");
    return 0;
}

// Instead of exit(): the connection is dead, Xlib's later calls on it
// return at once, and the owner winds its thread down.
void OnIOErrorExit(Display*, void* onLoss)
{
    BRENVIK_LOG("gui", kLogError, "The connection to the X display broke");
    if (onLoss != nullptr)
        reinterpret_cast<void (*)()>(onLoss)();
}

} // namespace

bool WatchForDisplayLoss(void* display, void (*onLoss)())
{
    X11Functions& x11 = Functions();
    if (display == nullptr || x11.setIOErrorExitHandler == nullptr)
        return false;
    x11.setIOErrorExitHandler(static_cast<Display*>(display), &OnIOErrorExit,
                              reinterpret_cast<void*>(onLoss));
    sWatchedDisplay = static_cast<Display*>(display);
    return true;
}

void InstallX11ErrorHandler()
{
    std::lock_guard<std::mutex> lock(X11Mutex());
    X11Functions& x11 = Functions();
    if (!x11.threadsInitialised && x11.initThreads != nullptr)
    {
        if (x11.initThreads() == 0)
            BRENVIK_LOG("gui", kLogError, "XInitThreads failed: Xlib is not safe across threads");
        x11.threadsInitialised = true;
    }
    if (sHandlerInstalled || x11.setErrorHandler == nullptr)
        return;
    sReplacedHandler = x11.setErrorHandler(&LogXError);
    if (x11.setIOErrorHandler != nullptr)
        sReplacedIOHandler = x11.setIOErrorHandler(&OnXIOError);
    sHandlerInstalled = true;
}

void RemoveX11ErrorHandler()
{
    std::lock_guard<std::mutex> lock(X11Mutex());
    X11Functions& x11 = Functions();
    if (!sHandlerInstalled || x11.setErrorHandler == nullptr)
        return;
    XErrorHandler current = x11.setErrorHandler(sReplacedHandler);
    // Someone (the host) replaced ours meanwhile: theirs stays.
    if (current != &LogXError)
        x11.setErrorHandler(current);
    sReplacedHandler = nullptr;
    if (x11.setIOErrorHandler != nullptr)
    {
        XIOErrorHandler currentIO = x11.setIOErrorHandler(sReplacedIOHandler);
        if (currentIO != &OnXIOError)
            x11.setIOErrorHandler(currentIO);
    }
    sReplacedIOHandler = nullptr;
    sWatchedDisplay = nullptr;
    sHandlerInstalled = false;
}

bool IsX11ErrorHandlerInstalled()
{
    std::lock_guard<std::mutex> lock(X11Mutex());
    X11Functions& x11 = Functions();
    if (x11.setErrorHandler == nullptr)
        return false;
    XErrorHandler current = x11.setErrorHandler(&LogXError);
    x11.setErrorHandler(current);
    return current == &LogXError;
}

} // namespace Brenvik::WrapperLib
