/*
 * Listens for key presses in a host window, and lends missing letters keys on the X keyboard map,
 * each over an Xlib connection of its own that its destructor closes. The listener selects key
 * presses once, at construction, and Next then drains what arrives. The lender works out which
 * symbols the map lacks, puts them on unused keys and blanks those keys again at its end, so it
 * must outlive the typing.
 */
#include "HostWindowKeys.h"

#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <set>
#include <stdexcept>

#include "basictools/stlutils/Utf8Text.h"

namespace Brenvik::Morv::testing
{

// Only direct children present now are listened to, so build this after the editor's view is
// attached.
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
        // A throwing constructor runs no destructor, so the connection is closed here.
        XCloseDisplay(display);
        throw std::runtime_error("HostWindowKeys: the host's window holds no window");
    }
    // Many clients may take a window's key presses.
    XSelectInput(display, hostWindow, KeyPressMask);
    for (unsigned int child = 0; child < count; ++child)
        XSelectInput(display, children[child], KeyPressMask);
    XFree(children);
    // Waits until the server has taken the selections; a key pressed right after construction is
    // then not missed.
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
        // Empties Xlib's own queue before polling: poll sees only the socket, not events already
        // read from it.
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != KeyPress)
                continue;
            // Index 0 is the unshifted symbol: Shift+S gives "s" with shift set.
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
        // The result is not needed: after a timeout, a signal or other traffic, the loop looks at
        // queue and clock again.
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

KeyboardLetters::KeyboardLetters(const std::string& text)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        mWhyNot = "no X display";
        return;
    }
    // Kept before the early returns below, so the destructor closes the connection after those
    // too.
    mDisplay = display;
    // X's key symbols of Latin-1 letters are their code points, of the rest
    // the code point above 0x1000000.
    std::set<KeySym> missing;
    for (size_t at = 0; at < text.size();)
    {
        char32_t letter = 0;
        const size_t length = Utf8SequenceAt(text, at, letter);
        if (length == 0)
        {
            mWhyNot = "the text is no UTF-8";
            return;
        }
        at += length;
        // U+00DC stays 0xDC; U+540D becomes 0x100540D.
        const KeySym symbol = letter < 0x100 ? static_cast<KeySym>(letter) : 0x1000000 + letter;
        if (XKeysymToKeycode(display, symbol) == 0)
            missing.insert(symbol);
    }
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKey = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKey);
    if (map == nullptr)
    {
        mWhyNot = "the keyboard map cannot be read";
        return;
    }
    for (int code = last; code >= first && !missing.empty(); --code)
    {
        // With first 8 and perKey 7, code 10 starts at index 14.
        const KeySym* keys = map + static_cast<ptrdiff_t>(code - first) * perKey;
        bool free = true;
        for (int k = 0; k < perKey; ++k)
            free = free && keys[k] == NoSymbol;
        if (!free)
            continue;
        KeySym pair[2] = {};
        XConvertCase(*missing.begin(), &pair[0], &pair[1]);
        // Both cases go, as one key now serves both; a letter without case fills both places with
        // itself.
        missing.erase(pair[0]);
        missing.erase(pair[1]);
        XChangeKeyboardMapping(display, code, 2, pair, 1);
        mLent.push_back(code);
    }
    XFree(map);
    XSync(display, False);
    if (!missing.empty())
        mWhyNot = "the keyboard map has no free key left";
}

KeyboardLetters::~KeyboardLetters()
{
    auto* display = static_cast<Display*>(mDisplay);
    if (display == nullptr)
        return;
    KeySym none[2] = {NoSymbol, NoSymbol};
    // Only keys that were wholly empty were lent, so blanking restores them.
    for (const int code : mLent)
        XChangeKeyboardMapping(display, code, 2, none, 1);
    XCloseDisplay(display);
}

} // namespace Brenvik::Morv::testing
