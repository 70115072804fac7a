// JUCE's X11 classes are only declared with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "X11HostKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::WrapperLib
{
namespace
{

// The toolkit's mark on the key codes of the keys without a character
// (arrows, function keys, the keypad), whose low byte is their X symbol's.
constexpr int kExtendedKey = 0x10000000;
constexpr unsigned long kFunctionKeys = 0xFF00;
// X's symbols for characters beyond Latin-1.
constexpr unsigned long kUnicodeSymbols = 0x01000000;
constexpr int kFirstPrintable = 0x20;
constexpr int kDeleteCharacter = 0x7F;
constexpr int kLatin1End = 0x100;
// X's event type of a key press; the toolkit's headers take its name away.
constexpr int kKeyPressEvent = 2;

} // namespace

unsigned long HostKeySymbol(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if ((code & kExtendedKey) != 0)
    {
        const int symbol = code & ~kExtendedKey;
        return symbol >= 0 && symbol < kLatin1End ? kFunctionKeys | static_cast<unsigned long>(symbol) : 0;
    }
    if (code <= 0)
        return 0;
    // X gives Ctrl+8 as the delete character; the host gets the 8.
    if (code == kDeleteCharacter && key.getModifiers().isCtrlDown())
        return '8';
    // Return, Escape, Backspace and Tab come as their control characters.
    if (code < kFirstPrintable || code == kDeleteCharacter)
        return kFunctionKeys | static_cast<unsigned long>(code);
    // The toolkit names letters by their capitals, shifted or not.
    if (code >= 'A' && code <= 'Z')
        return static_cast<unsigned long>(code - 'A' + 'a');
    if (code < kLatin1End)
        return static_cast<unsigned long>(code);
    return kUnicodeSymbols | static_cast<unsigned long>(code);
}

bool PassKeyToHost(const juce::KeyPress& key, unsigned long hostWindow)
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const unsigned long symbol = HostKeySymbol(key);
    if (display == nullptr || hostWindow == 0 || symbol == 0)
        return false;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    const ::KeyCode keyCode = x11.xKeysymToKeycode(display, static_cast<::KeySym>(symbol));
    if (keyCode == 0)
        return false;
    const juce::ModifierKeys modifiers = key.getModifiers();
    unsigned int state = 0;
    if (modifiers.isShiftDown())
        state |= ShiftMask;
    if (modifiers.isCtrlDown())
        state |= ControlMask;
    if (modifiers.isAltDown())
        state |= Mod1Mask;
    XEvent event{};
    event.xkey.type = kKeyPressEvent;
    event.xkey.send_event = True;
    event.xkey.display = display;
    event.xkey.window = static_cast<::Window>(hostWindow);
    event.xkey.root = x11.xDefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.state = state;
    event.xkey.keycode = keyCode;
    event.xkey.same_screen = True;
    // Propagated: the host's toolkit takes keys on its top-level window,
    // not always on the one it embedded the editor in.
    bool sent = x11.xSendEvent(display, event.xkey.window, True, KeyPressMask, &event) != 0;
    event.xkey.type = KeyRelease;
    sent = x11.xSendEvent(display, event.xkey.window, True, KeyReleaseMask, &event) != 0 && sent;
    x11.xFlush(display);
    return sent;
}

} // namespace Brenvik::WrapperLib
