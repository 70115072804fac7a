#pragma once

#include <chrono>
#include <optional>
#include <string>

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

} // namespace Brenvik::Morv::testing
