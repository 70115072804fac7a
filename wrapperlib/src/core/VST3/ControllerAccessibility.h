#pragma once

#include <atomic>
#include <string>
#include <utility>

namespace Brenvik::WrapperLib
{

// The accessibility switch: one flag for the whole process, kept between
// runs in a state file, and the announcements screen readers speak while it
// is on.
class ControllerAccessibility
{
public:
    // Writes the state file and sets the process-wide flag. A file that
    // cannot be written is skipped: the flag still holds for this run.
    void WriteFlagFile(bool on);
    const std::string& GetAccessibilityStatePath() const { return mStatePath; }
    void SetAccessibilityStatePath(std::string path) { mStatePath = std::move(path); }

    static bool IsAccessibilityEnabled() { return sEnabled.load(std::memory_order_acquire); }
    static void SetAccessibilityEnabled(bool on) { sEnabled.store(on, std::memory_order_release); }
    // Dropped while the switch is off.
    static void PostAccessibilityAnnouncement(const std::string& text);

private:
    static inline std::atomic<bool> sEnabled{false};
    std::string mStatePath;
};

} // namespace Brenvik::WrapperLib
