#pragma once

#include <atomic>

#include "basictools/CSingleton.h"

namespace Brenvik
{

// A table made once and read by the plug-in's message thread while it builds
// or paints an editor: as the singletons, it stays while the process exits
// under live users (until the library unloads without them), and goes with
// the library when it is unloaded without them. Hold it in a function-local
// static.
template <typename T> class KeptStatic
{
public:
    template <typename Make> explicit KeptStatic(Make make) : mObject(new T(make())) {}
    ~KeptStatic()
    {
        if (gSingletonUsers.load(std::memory_order_acquire) == 0)
            delete mObject;
        else
            KeepForUsers(mObject, [](void* kept) { delete static_cast<T*>(kept); });
    }
    KeptStatic(const KeptStatic&) = delete;
    KeptStatic& operator=(const KeptStatic&) = delete;

    const T& Get() const { return *mObject; }
    // For an object its users also change, under a lock of its own.
    T& Get() { return *mObject; }

private:
    // Never cleared: a kept table stays reachable to the threads that read it.
    T* const mObject;
};

} // namespace Brenvik
