#include "HostWindowKeys.h"

#include <poll.h>

#include <X11/Xlib.h>

#include <stdexcept>

namespace Brenvik::Morv::testing
{

HostWindowKeys::HostWindowKeys(unsigned long hostWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        throw std::runtime_error("HostWindowKeys: no X display");
    mDisplay = display;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, hostWindow, &root, &parent, &children, &count) == 0 || count == 0)
    {
        XCloseDisplay(display);
        throw std::runtime_error("HostWindowKeys: the host's window holds no window");
    }
    // Many clients may take a window's key presses.
    XSelectInput(display, hostWindow, KeyPressMask);
    for (unsigned int child = 0; child < count; ++child)
        XSelectInput(display, children[child], KeyPressMask);
    XFree(children);
    XSync(display, False);
}

HostWindowKeys::~HostWindowKeys()
{
    XCloseDisplay(static_cast<Display*>(mDisplay));
}

std::optional<ReceivedKey> HostWindowKeys::Next(std::chrono::milliseconds limit)
{
    auto* display = static_cast<Display*>(mDisplay);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != KeyPress)
                continue;
            const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
            return ReceivedKey{.symbol = name != nullptr ? name : "",
                               .shift = (event.xkey.state & ShiftMask) != 0,
                               .ctrl = (event.xkey.state & ControlMask) != 0,
                               .alt = (event.xkey.state & Mod1Mask) != 0};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd connection{.fd = ConnectionNumber(display), .events = POLLIN, .revents = 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

} // namespace Brenvik::Morv::testing
