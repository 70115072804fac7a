#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Brenvik::vst3host
{

// How long one call into the plug-in may take before the host gives up on it.
constexpr std::chrono::seconds kCallTimeLimit{120};

// The exit code of a process that gave up on a plug-in call.
constexpr int kExitHung = 3;

// Ends the process with a message and kExitHung: a call into a plug-in that
// does not return cannot be abandoned safely, and the host must never wait
// forever.
[[noreturn]] void ExitOnHang(const std::string& what, std::chrono::milliseconds limit = kCallTimeLimit);

// Watches calls made on the caller's own thread (the audio thread's
// process calls): ExitOnHang when one stays armed past the limit.
class Watchdog
{
public:
    // The watching thread's name.
    static constexpr char kThreadName[] = "host-watchdog";

    explicit Watchdog(std::chrono::milliseconds limit = kCallTimeLimit);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    class Guard
    {
    public:
        Guard(Watchdog& watchdog, const char* what) : mWatchdog(watchdog) { mWatchdog.Arm(what); }
        ~Guard() { mWatchdog.Disarm(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Watchdog& mWatchdog;
    };

    // Whether the call armed now has hung by the given instant: armed, and
    // its deadline reached. The watch thread asks it when its wait ends.
    bool IsHung(std::chrono::steady_clock::time_point now);

private:
    bool IsHungLocked(std::chrono::steady_clock::time_point now) const;
    void Arm(const char* what);
    void Disarm();
    void Watch();

    const std::chrono::milliseconds mLimit;
    std::mutex mMutex;
    std::condition_variable mChanged;
    const char* mWhat = nullptr;
    std::chrono::steady_clock::time_point mDeadline;
    bool mStop = false;
    std::thread mThread;
};

} // namespace Brenvik::vst3host
