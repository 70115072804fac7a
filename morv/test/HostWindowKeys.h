#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Brenvik::Morv::testing
{

// A key press as a window received it.
struct ReceivedKey
{
    // X's name of the key's symbol: "s", "space", "F5".
    std::string symbol;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The key presses the X server delivers to the host's window and the
// windows in it (the one the editor's view was attached to), seen from a
// connection of the test's own. Throws std::runtime_error without a
// display or a window in the host's.
class HostWindowKeys
{
public:
    explicit HostWindowKeys(unsigned long hostWindow);
    ~HostWindowKeys();
    HostWindowKeys(const HostWindowKeys&) = delete;
    HostWindowKeys& operator=(const HostWindowKeys&) = delete;

    // The next key press delivered there; none when none came within limit.
    std::optional<ReceivedKey> Next(std::chrono::milliseconds limit);

private:
    void* mDisplay = nullptr;
};

// The letters of a text that the display's keyboard map lacks, each put on
// a free key of it (lower and upper case on one key) for as long as this
// lives, as a keyboard layout that has them holds them. xdotool then types
// them by those keys: a letter it has to lend a key for is taken back at
// once, and a busy client that reads the map only after that gets nothing.
class KeyboardLetters
{
public:
    explicit KeyboardLetters(const std::string& text);
    ~KeyboardLetters();
    KeyboardLetters(const KeyboardLetters&) = delete;
    KeyboardLetters& operator=(const KeyboardLetters&) = delete;

    // Empty when every letter is on a key; else why not.
    const std::string& WhyNot() const { return mWhyNot; }

private:
    void* mDisplay = nullptr;
    std::vector<int> mLent;
    std::string mWhyNot;
};

} // namespace Brenvik::Morv::testing
