#include "basictools/CSingleton.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Brenvik
{
namespace
{

struct KeptObject
{
    void* object = nullptr;
    void (*destroy)(void*) = nullptr;
};

// Plain data, with nothing to destroy: it is used after the library's
// statics went.
constinit std::array<KeptObject, 256> gKept{};
constinit std::atomic<size_t> gKeptCount{0};
constinit std::atomic<bool> gKeptToTheEnd{false};

// The library unloads, after its statics went; a process that exits
// without closing the library gets here at its very end.
[[gnu::destructor]] void DestroyKeptObjectsAtUnload()
{
    DestroyObjectsKeptForUsers();
}

} // namespace

void KeepForUsers(void* object, void (*destroy)(void*)) noexcept
{
    const size_t slot = gKeptCount.fetch_add(1, std::memory_order_acq_rel);
    if (slot < gKept.size())
        gKept[slot] = {object, destroy};
}

void DestroyObjectsKeptForUsers() noexcept
{
    if (gSingletonUsers.load(std::memory_order_acquire) != 0 || gKeptToTheEnd.load(std::memory_order_acquire))
        return;
    const size_t count = std::min(gKeptCount.exchange(0, std::memory_order_acq_rel), gKept.size());
    for (size_t k = 0; k < count; ++k)
        gKept[k].destroy(gKept[k].object);
}

void KeepObjectsToTheProcessEnd() noexcept
{
    gKeptToTheEnd.store(true, std::memory_order_release);
}

} // namespace Brenvik
