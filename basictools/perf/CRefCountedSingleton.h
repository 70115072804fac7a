#pragma once

#include <cstdint>
#include <mutex>

#include "basictools/CSingleton.h"

namespace Brenvik
{

// A singleton that lives exactly while references to it exist: the first Ref
// creates the instance, the last one destroys it. The count mutex is always
// taken before the instance mutex of CSingleton, and is held while the last
// Ref destroys the instance so that a new Ref cannot meet a half-destroyed one.
template <typename T> class CRefCountedSingleton : public CSingleton<T>
{
public:
    class Ref
    {
    public:
        Ref()
        {
            std::lock_guard<std::mutex> lock(sCountMutex);
            ++sCount;
            mInstance = CSingleton<T>::GetInstance();
        }
        ~Ref()
        {
            std::lock_guard<std::mutex> lock(sCountMutex);
            if (--sCount == 0 && CSingleton<T>::IsCreated())
                CSingleton<T>::DestroyInstance();
        }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;

        T* Get() const { return mInstance; }
        T* operator->() const { return mInstance; }

    private:
        T* mInstance = nullptr;
    };

    static int64_t GetRefCount()
    {
        std::lock_guard<std::mutex> lock(sCountMutex);
        return sCount;
    }

protected:
    CRefCountedSingleton() = default;

private:
    static inline std::mutex sCountMutex;
    static inline int64_t sCount = 0;
};

} // namespace Brenvik
