#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// The listener side of the maker's stand-alone shell.
class IStandaloneHostListener
{
public:
    virtual ~IStandaloneHostListener() = default;
    virtual void OnStandaloneHostNotification(int32_t type, const void* data, size_t size) = 0;
};

// Numbered notifications to the stand-alone shell that hosts the plug-in.
// While no listener is attached the last data of each number is kept and
// handed over, in the order first kept, once one attaches. Message thread.
class StandaloneHostNotifier
{
public:
    // Bounds on what is kept for a shell that never attaches.
    static constexpr size_t kMaxKeptBytes = 1u << 20;

    virtual ~StandaloneHostNotifier() = default;

    void Notify(int32_t type, const void* data, size_t size);
    // Attaches listener (null detaches) and delivers what was kept.
    virtual void SetListener(IStandaloneHostListener* listener);
    IStandaloneHostListener* GetListener() const { return mListener; }
    size_t GetKeptCount() const { return mKept.size(); }

private:
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> mKept;
    IStandaloneHostListener* mListener = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib
