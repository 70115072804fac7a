#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace Brenvik
{

// The library's live users (plug-in instances). A process that exits under
// them (a host that never released its instances) runs the exit handlers
// while the host's threads still call in, on more than one thread at once
// and in no order one can rely on: the singletons then stay for the
// process's end instead of being destroyed under those threads.
inline std::atomic<int> gSingletonUsers{0};

// Hands over an object its holder kept for live users when the library's
// statics went: when the library unloads with no user left (a host that
// released the last of them during the process's exit, then closed the
// library), it is destroyed there, in the order kept. Never fails: past the
// list's room an object stays for the process's end.
void KeepForUsers(void* object, void (*destroy)(void*)) noexcept;
// Destroys what was kept, when no user is left (else nothing); the
// library's unload calls it.
void DestroyObjectsKeptForUsers() noexcept;
// Threads of the library run on to the process's end: what was kept stays
// for them, whatever the users.
void KeepObjectsToTheProcessEnd() noexcept;

// Process-wide (per library: symbols are hidden) instance created on first
// use. The flag is read first so that the common path takes no lock.
template <typename T> class CSingleton
{
public:
    static T* GetInstance()
    {
        if (sCreated.load(std::memory_order_acquire))
            return sInstance;
        std::lock_guard<std::mutex> lock(sMutex);
        if (!sCreated.load(std::memory_order_relaxed))
        {
            sHolder.reset(new T());
            sInstance = sHolder.get();
            sCreated.store(true, std::memory_order_release);
        }
        return sInstance;
    }

protected:
    CSingleton() = default;

    // Destroys the instance; the next GetInstance builds a fresh one.
    static void DestroyInstance()
    {
        std::lock_guard<std::mutex> lock(sMutex);
        sCreated.store(false, std::memory_order_release);
        sHolder.reset();
        sInstance = nullptr;
    }

    static bool IsCreated() { return sCreated.load(std::memory_order_acquire); }

private:
    // Owns the instance; sInstance, which is never destroyed, is what the
    // callers read, so that a kept instance stays reachable.
    struct Holder : std::unique_ptr<T>
    {
        ~Holder()
        {
            if (gSingletonUsers.load(std::memory_order_acquire) > 0)
                KeepForUsers(this->release(), [](void* kept) { delete static_cast<T*>(kept); });
        }
    };

    static inline std::atomic<bool> sCreated{false};
    static inline T* sInstance = nullptr;
    static inline Holder sHolder;
    static inline std::mutex sMutex;
};

} // namespace Brenvik
