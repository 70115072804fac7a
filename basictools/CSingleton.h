#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace Brenvik {

// Process-wide (per library: symbols are hidden) instance created on first
// use. The flag is read first so that the common path takes no lock.
template <typename T>
class CSingleton
{
public:
    static T* GetInstance()
    {
        if (sCreated.load(std::memory_order_acquire))
            return sHolder.get();
        std::lock_guard<std::mutex> lock(sMutex);
        if (!sCreated.load(std::memory_order_relaxed))
        {
            sHolder.reset(new T());
            sCreated.store(true, std::memory_order_release);
        }
        return sHolder.get();
    }

protected:
    CSingleton() = default;

    // Destroys the instance; the next GetInstance builds a fresh one.
    static void DestroyInstance()
    {
        std::lock_guard<std::mutex> lock(sMutex);
        sCreated.store(false, std::memory_order_release);
        sHolder.reset();
    }

    static bool IsCreated() { return sCreated.load(std::memory_order_acquire); }

private:
    static inline std::atomic<bool> sCreated{false};
    static inline std::unique_ptr<T> sHolder;
    static inline std::mutex sMutex;
};

} // namespace Brenvik
