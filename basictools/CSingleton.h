#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>
#include <utility>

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
            // Used here, the holder is made with the library's statics.
            static_cast<void>(&sHolder);
            sOwned = new T();
            sInstance = sOwned;
            sCreated.store(true, std::memory_order_release);
        }
        return sInstance;
    }

protected:
    CSingleton() = default;

    // Destroys the instance; the next GetInstance builds a fresh one. Safe
    // at the process's exit, before or after the holder went (one
    // singleton's destructor often destroys another).
    static void DestroyInstance()
    {
        std::lock_guard<std::mutex> lock(sMutex);
        sCreated.store(false, std::memory_order_release);
        delete std::exchange(sOwned, nullptr);
        sInstance = nullptr;
    }

    static bool IsCreated() { return sCreated.load(std::memory_order_acquire); }

private:
    // Destroys the instance with the library's statics, or hands it over
    // for the live users. It holds nothing itself: what a destroyed object
    // held may not be read, and an optimiser drops the stores a destructor
    // makes to its own object; the state below has nothing to destroy and
    // stays valid to the end.
    struct Holder
    {
        ~Holder()
        {
            T* owned = nullptr;
            {
                std::lock_guard<std::mutex> lock(sMutex);
                owned = std::exchange(sOwned, nullptr);
                if (owned == nullptr)
                    return;
                if (gSingletonUsers.load(std::memory_order_acquire) > 0)
                {
                    KeepForUsers(owned, [](void* kept) { delete static_cast<T*>(kept); });
                    return;
                }
                sCreated.store(false, std::memory_order_release);
                sInstance = nullptr;
            }
            // Outside the lock: its destructor may reach its own singleton.
            delete owned;
        }
    };

    static inline std::atomic<bool> sCreated{false};
    // What the callers read; a kept instance stays reachable through it.
    static inline T* sInstance = nullptr;
    // What is the singleton's to destroy, under sMutex; not a kept instance.
    static inline T* sOwned = nullptr;
    static inline Holder sHolder;
    // Trivially destroyed as the rest (libstdc++'s mutex on a POSIX system).
    static inline std::mutex sMutex;
    static_assert(std::is_trivially_destructible_v<std::mutex>);
};

} // namespace Brenvik
